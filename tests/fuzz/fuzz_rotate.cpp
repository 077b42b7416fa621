// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz_support.h"

using namespace quiltwin;

// First byte: the transform and whether to trim; the rest is the source.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const std::string src = fuzz::scratch("rotate-src.jpg"), dst = fuzz::scratch("rotate-dst.jpg");
  fuzz::put(src, data + 1, size - 1);
  // Put back before each run, because the path is reused and the check below expects these bytes
  // whenever nothing was written.
  fuzz::put(dst, fuzz::sentinel().data(), fuzz::sentinel().size());
  const Rotation rotations[] = {Rotation::None,      Rotation::Rotate90,       Rotation::Rotate180,
                                Rotation::Rotate270, Rotation::FlipHorizontal, Rotation::FlipVertical,
                                Rotation::Transpose, Rotation::Transverse,     Rotation::Auto};
  // The low seven bits pick the transform modulo 9 and the top bit is the trim flag: 0x8A gives 10
  // % 9 = 1, Rotate90, with trim on.
  const Rotation r = rotations[(data[0] & 0x7F) % 9];
  const TransformResult result =
      rotate_jpeg_file(src, dst, r, (data[0] & 0x80) != 0, "", CODING_STANDARD, COPY_ALL, fuzz::small_limits());
  fuzz::check_output(result.written, dst, fuzz::sentinel());
  return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz_support.h"

using namespace quiltwin;

// First four bytes: region and coding; the rest is the source file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  static const std::string src = fuzz::scratch("crop-src.jpg"), dst = fuzz::scratch("crop-dst.jpg");
  fuzz::put(src, data + 4, size - 4);
  // Sizes are odd, 1 to 511, so never zero; offsets are multiples of 3 up to 189, on or off a
  // block grid. The mask leaves the top bits free for the choices below.
  const int w = 1 + data[0] * 2, h = 1 + data[1] * 2, x = (data[2] & 0x3F) * 3, y = (data[3] & 0x3F) * 3;
  // Known bytes go in before the crop, so that check_output can compare against them.
  fuzz::put(dst, fuzz::sentinel().data(), fuzz::sentinel().size());
  const TransformResult r = crop_jpeg_file(src, dst, {w, h, x, y}, data[2] & 0x80 ? "c" : "",
                                           static_cast<CodingMethod>(data[3] >> 6), COPY_ALL, fuzz::small_limits());
  fuzz::check_output(r.written, dst, fuzz::sentinel());
  return 0;
}

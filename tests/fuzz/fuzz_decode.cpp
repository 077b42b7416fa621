// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/document/decode.h"
#include "fuzz_support.h"

using namespace quiltwin;

// Decodes the input as a JPEG file under a small memory limit and traps if the resulting bitmap
// fails the block check; getting no bitmap is fine.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = fuzz::scratch("decode.jpg");
  fuzz::put(path, data, size);
  DibHandle dib = decode_jpeg_file(path, fuzz::small_limits()).dib;
  if (dib && !check_dib_block(dib->data(), dib->size())) __builtin_trap();  // our own bitmaps must pass
  return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/document/clipboard_dib.h"
#include "fuzz_support.h"

using namespace quiltwin;

// A pasted image/bmp: checked, then brought to a depth the views show.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> copy(data, data + size);  // exact size
  const bool well_formed = check_dib_block(copy.data(), copy.size());
  DibHandle dib = dib_from_pasted_bmp(copy.data(), copy.size());
  if (!dib) return 0;
  if (!check_dib_block(dib->data(), dib->size())) __builtin_trap();
  const int bits = dib_bit_count(dib->data());
  if (bits != 8 && bits != 24) __builtin_trap();
  (void)well_formed;
  palette_from_dib(dib.get());
  return 0;
}

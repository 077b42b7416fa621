// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>

#include "fuzz_support.h"
#include "support/drop_reference.h"
#include "support/said.h"

using quiltwin::testing::said;
using quiltwin::testing::unplaced;

using namespace quiltwin;

// Bytes 0-1: length of the base; byte 2: placement and coding; then the base
// and the drop image. The drop is held to the codec's own file drop.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::size_t base_size = std::min<std::size_t>((data[0] << 8) | data[1], size - 3);
  static const std::string base = fuzz::scratch("drop-base.jpg"), drop = fuzz::scratch("drop-image.jpg"),
                           dst = fuzz::scratch("drop-dst.jpg"), expected = fuzz::scratch("drop-expected.jpg");
  fuzz::put(base, data + 3, base_size);
  fuzz::put(drop, data + 3 + base_size, size - 3 - base_size);
  const std::uint8_t p = data[2];
  const DropPosition at = {p & 1 ? REGION_FROM_END : REGION_FROM_START, (p >> 2) & 7,
                           p & 2 ? REGION_FROM_END : REGION_FROM_START, (p >> 5) & 3};
  const auto coding = static_cast<CodingMethod>((p >> 6) % 3);
  const auto copy = static_cast<CopyOption>(p & 0x80 ? COPY_NONE : COPY_ALL);
  fuzz::put(dst, fuzz::sentinel().data(), fuzz::sentinel().size());
  fuzz::put(expected, fuzz::sentinel().data(), fuzz::sentinel().size());
  const TransformResult r = drop_jpeg_file(base, drop, dst, at, "", coding, copy, fuzz::small_limits());
  fuzz::check_output(r.written, dst, fuzz::sentinel());
  const TransformResult e = testing::drop_by_codec(base, drop, expected, at, "", coding, copy, fuzz::small_limits());
  // Written with warnings: the reference names the warning of whichever
  // image warned last, the drop the base's first, then the image's.
  const bool warned = r.written && !r.ok;
  if (r.ok != e.ok || r.written != e.written ||
      (warned ? e.reason.empty() : unplaced(r.reason) != unplaced(e.reason)) || r.pasted_nothing != e.pasted_nothing ||
      fuzz::get(dst) != fuzz::get(expected)) {
    std::fprintf(stderr, "drop: %d %d %s\nreference: %d %d %s\n", r.ok, r.written, said(r).c_str(), e.ok, e.written,
                 said(e).c_str());
    __builtin_trap();
  }
  return 0;
}

#include "fuzz_support.h"

using namespace quiltwin;

// Bytes 0-1: length of the base; byte 2: placement and coding; then the base
// and the drop image.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::size_t base_size = std::min<std::size_t>((data[0] << 8) | data[1], size - 3);
  static const std::string base = fuzz::scratch("drop-base.jpg"), drop = fuzz::scratch("drop-image.jpg"),
                           dst = fuzz::scratch("drop-dst.jpg");
  fuzz::put(base, data + 3, base_size);
  fuzz::put(drop, data + 3 + base_size, size - 3 - base_size);
  const std::uint8_t p = data[2];
  fuzz::put(dst, fuzz::sentinel().data(), fuzz::sentinel().size());
  const TransformResult r =
      drop_jpeg_file(base, drop, dst,
                     {p & 1 ? REGION_FROM_END : REGION_FROM_START, (p >> 2) & 7,
                      p & 2 ? REGION_FROM_END : REGION_FROM_START, (p >> 5) & 3},
                     "", static_cast<CodingMethod>((p >> 6) % 3),
                     static_cast<CopyOption>(p & 0x80 ? COPY_NONE : COPY_ALL), fuzz::small_limits());
  fuzz::check_output(r.written, dst, fuzz::sentinel());
  return 0;
}

#include "core/transform/blocks.h"

namespace quiltwin {

std::uint64_t BlockImage::bytes() const {
  std::uint64_t total = 0;
  for (const Plane& p : planes) total += std::uint64_t(p.stride) * p.held * sizeof(JBLOCK);
  return total;
}

std::string range_fault(const BlockImage& image, int coding) {
  char text[320];
  auto row_at = [&image](int ci, JDIMENSION r) {
    return const_cast<JBLOCKROW>(reinterpret_cast<const JBLOCK*>(image.planes[ci].block(r, 0)));
  };
  return range_ok(image.layout(), coding, row_at, text, sizeof text) ? std::string() : std::string(text);
}

}  // namespace quiltwin

#include <cstring>
#include <vector>

#include "core/transform/exif.h"

// First four bytes: the new size; the rest is the block after "Exif\0\0".
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  std::vector<std::uint8_t> block(data + 4, data + size);  // exact size: reads past it are caught
  const std::vector<std::uint8_t> before = block;
  quiltwin::fix_exif_dimensions(block.data(), block.size(), (data[0] << 8) | data[1], (data[2] << 8) | data[3]);
  if (block.size() != before.size()) __builtin_trap();
  return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstring>
#include <vector>

#include "core/transform/exif.h"
#include "core/transform/thumbnail.h"

// First four bytes: the new size; the rest is the block after "Exif\0\0".
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  std::vector<std::uint8_t> block(data + 4, data + size);  // exact size: reads past it are caught
  const std::vector<std::uint8_t> before = block;
  quiltwin::fix_exif_dimensions(block.data(), block.size(), (data[0] << 8) | data[1], (data[2] << 8) | data[3]);
  if (block.size() != before.size()) __builtin_trap();
  // The thumbnail turned with its photo: the block stays a marker's size,
  // and a thumbnail it still names lies inside it.
  std::vector<std::uint8_t> app1 = {'E', 'x', 'i', 'f', 0, 0};
  app1.insert(app1.end(), before.begin(), before.end());
  quiltwin::TransformControl control;
  control.memory_limit = std::uint64_t(64) << 20;
  const std::vector<std::uint8_t> turned =
      quiltwin::with_turned_thumbnail(app1.data(), app1.size(), quiltwin::Rotation::Rotate90, control);
  if (turned.size() > 65533 && turned.size() > app1.size()) __builtin_trap();
  std::size_t at = 0, length = 0;
  if (turned.size() > 6 && quiltwin::exif_thumbnail(turned.data() + 6, turned.size() - 6, &at, &length) &&
      at + length > turned.size() - 6)
    __builtin_trap();
  return 0;
}

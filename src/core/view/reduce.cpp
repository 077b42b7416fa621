// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/view/reduce.h"

#include <array>
#include <utility>

#include "core/transform/resample.h"

namespace quiltwin {

// Feeds a bitmap's rows to area_reduce in the order and format it is to average: top row first,
// three bytes a pixel. The row callback turns the stored order round and sends 8-bit pixels
// through a palette prepared beforehand. Each failure returns the same empty picture, with its
// sizes still 0.
ReducedPicture reduce_picture(const DibBlock& bitmap, int width, int height, const std::atomic<bool>* cancel) {
  ReducedPicture out;
  const std::uint8_t* header = bitmap.data();
  if (!header) return out;
  const int bits = dib_bit_count(header);
  const int sw = dib_width(header), sh = dib_height(header);
  if ((bits != 8 && bits != 24) || sw <= 0 || sh <= 0) return out;
  std::array<std::array<std::uint8_t, 3>, 256> palette{};
  if (bits == 8) {
    // An index past the table shows its first colour, as a paste does.
    const std::vector<PaletteEntry> table = palette_from_dib(&bitmap);
    // All 256 entries are filled however short the table is, so that any pixel byte is a valid
    // index.
    for (std::size_t i = 0; i < 256; ++i) {
      const PaletteEntry& e = table.empty() ? PaletteEntry{} : table[i < table.size() ? i : 0];
      palette[i] = {e.blue, e.green, e.red};
    }
  }
  const std::uint64_t source_stride = dib_stride(header);
  const std::uint8_t* source = dib_pixels(header);
  // One row's buffer, written anew at each call: for 8 bits, the pointer row returns holds its
  // pixels only until the next call.
  std::vector<std::uint8_t> through(bits == 8 ? std::size_t(sw) * 3 : 0);
  // Stored bottom row first: the picture's row y; 8 bits through the table.
  auto row = [&](int y) -> const std::uint8_t* {
    // With 10 rows, picture row 0 is stored row 9. The product is taken in 64 bits so that a large
    // bitmap does not overflow it.
    const std::uint8_t* stored = source + std::uint64_t(sh - 1 - y) * source_stride;
    if (bits == 24) return stored;
    for (int x = 0; x < sw; ++x) {
      const auto& c = palette[stored[x]];
      through[std::size_t(x) * 3] = c[0];
      through[std::size_t(x) * 3 + 1] = c[1];
      through[std::size_t(x) * 3 + 2] = c[2];
    }
    return through.data();
  };
  // Rounded up to a multiple of 4: a width of 5 takes 15 bytes and gets 16.
  const std::size_t stride = (std::size_t(width > 0 ? width : 0) * 3 + 3) / 4 * 4;
  std::vector<std::uint8_t> pixels = area_reduce(sw, sh, width, height, stride, row, cancel);
  if (pixels.empty()) return out;
  out.width = width;
  out.height = height;
  out.stride = stride;
  out.pixels = std::move(pixels);
  return out;
}

}  // namespace quiltwin

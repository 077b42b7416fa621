// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/document/clipboard_dib.h"

#include <cstring>

#include "core/document/le_bytes.h"

namespace quiltwin {
namespace {

using le::get16;
using le::get32;
using le::put32;

// Converts between a packed bitmap block (header, colour table, pixel rows) and the bytes of a
// bitmap file. Going out, a file header is put before the unchanged block. Coming in, the data is
// checked first, since the helpers work from what its header says; then 8- and 24-bit blocks
// behind an info header are copied, and the rest go pixel by pixel through pixel_of into a new
// 24-bit bitmap. Incoming bitmaps end up with bottom-up rows.
constexpr std::size_t kFileHeader = 14;

// Colour of pixel x of a stored row, as blue, green, red.
void pixel_of(const std::uint8_t* header, const std::uint8_t* row, std::uint32_t x, std::uint8_t out[3]) {
  const int bits = dib_bit_count(header);
  // Table entries take four bytes behind an info header and three behind a core header, so index 5
  // starts at byte 20 or 15.
  const std::size_t entry = get32(header) == kInfoHeaderSize ? 4 : 3;
  const std::uint8_t* table = header + get32(header);
  const std::uint32_t colours = dib_color_count(header);
  auto from_table = [&](std::uint32_t index) {
    if (index >= colours) index = 0;  // an index past the table shows its first colour
    std::memcpy(out, table + index * entry, 3);
  };
  switch (bits) {
    case 1:
      // The leftmost pixel is the highest bit: x = 10 is in byte 1, shifted down by 5.
      from_table((row[x / 8] >> (7 - x % 8)) & 1);
      break;
    case 4:
      from_table((row[x / 2] >> (x % 2 ? 0 : 4)) & 15);
      break;
    case 8:
      from_table(row[x]);
      break;
    case 16: {
      const unsigned v = get16(row + 2 * x);  // 5-5-5
      // Stretches 0..31 to 0..255, rounding down: 16 gives 131 and 31 gives 255.
      out[0] = static_cast<std::uint8_t>((v & 31) * 255 / 31);
      out[1] = static_cast<std::uint8_t>(((v >> 5) & 31) * 255 / 31);
      out[2] = static_cast<std::uint8_t>(((v >> 10) & 31) * 255 / 31);
      break;
    }
    case 24:
      std::memcpy(out, row + 3 * x, 3);
      break;
    default:
      std::memcpy(out, row + 4 * x, 3);
      break;  // 32: blue, green, red, unused
  }
}

}  // namespace

std::vector<std::uint8_t> bmp_file_from_dib(const DibBlock& block) {
  std::vector<std::uint8_t> file(kFileHeader + block.size());
  file[0] = 'B';
  file[1] = 'M';
  put32(file.data() + 2, static_cast<std::uint32_t>(file.size()));
  const std::uint8_t* h = block.data();
  // Offset of the pixels from the file's start: 14 + 40 + 1024 = 1078 for an info header with 256
  // colours.
  put32(file.data() + 10, static_cast<std::uint32_t>(kFileHeader + get32(h) + dib_color_table_size(h)));
  std::memcpy(file.data() + kFileHeader, block.data(), block.size());
  return file;
}

DibHandle dib_from_pasted_bmp(const std::uint8_t* data, std::size_t size) {
  if (data && size >= kFileHeader && data[0] == 'B' && data[1] == 'M') {
    data += kFileHeader;
    size -= kFileHeader;
  }
  if (!check_dib_block(data, size)) return nullptr;
  const int bits = dib_bit_count(data);
  const std::int32_t width = dib_width(data), height = dib_height(data);
  const bool keep = get32(data) == kInfoHeaderSize && (bits == 8 || bits == 24);
  // Many programs put their rows top-down (a negative height); the
  // document's bitmap is always bottom-up.
  const bool top_down = height < 0;
  // Negated in 64 bits, because the lowest 32-bit height has no positive counterpart.
  const std::uint32_t rows = static_cast<std::uint32_t>(top_down ? -static_cast<std::int64_t>(height) : height);
  const std::uint64_t stride = dib_stride(data);
  const std::uint8_t* src = dib_pixels(data);
  // y counts from the bottom: of 3 top-down rows, y = 0 reads stored row 2.
  auto source_row = [&](std::uint32_t y) { return src + (top_down ? rows - 1 - y : y) * stride; };
  if (keep) {
    const std::size_t head = get32(data) + dib_color_table_size(data);
    auto copy = std::make_unique<DibBlock>(head + rows * stride);
    if (!copy->data()) return nullptr;
    std::memcpy(copy->data(), data, head);
    // The copied header may still hold a negative height, which would contradict the rows as
    // ordered below.
    put32(copy->data() + 8, rows);
    std::uint8_t* dst = dib_pixels(copy->data());
    for (std::uint32_t y = 0; y < rows; ++y) std::memcpy(dst + y * stride, source_row(y), stride);
    return copy;
  }
  // Other depths and core headers become 24 bits.
  DibHandle out = allocate_dib(static_cast<std::uint32_t>(width), rows, 24);
  if (!out) return nullptr;
  std::uint8_t* dst = dib_pixels(out->data());
  const std::uint64_t out_stride = dib_stride(out->data());
  for (std::uint32_t y = 0; y < rows; ++y)
    for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(width); ++x)
      pixel_of(data, source_row(y), x, dst + y * out_stride + 3 * x);
  return out;
}

// The two strides are independent: source rows may carry padding, and only width * 3 bytes of each
// are read.
DibHandle dib_from_bgr_rows(const std::uint8_t* rows, std::size_t stride, std::uint32_t width, std::uint32_t height) {
  DibHandle out = allocate_dib(width, height, 24);
  if (!out) return nullptr;
  const std::uint64_t out_stride = dib_stride(out->data());
  std::uint8_t* dst = dib_pixels(out->data());
  for (std::uint32_t y = 0; y < height; ++y)  // bottom-up
    std::memcpy(dst + (height - 1 - y) * out_stride, rows + y * stride, std::size_t(width) * 3);
  return out;
}

}  // namespace quiltwin

// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/transform/exif.h"

namespace quiltwin {
namespace {

// Reads and patches directory entries of a TIFF-structured Exif block in place, and can build a
// minimal block from scratch. Calls that take a block start at first_directory, which settles the
// byte order and the first directory's offset; the rest walk 12-byte entries from there. No state
// is kept between calls, so each one parses the header again. Lookups return a pointer into the
// caller's buffer, or null, and the setters then do nothing.
struct ByteOrder {
  bool big;
  unsigned get16(const std::uint8_t* p) const { return big ? (p[0] << 8) | p[1] : p[0] | (p[1] << 8); }
  std::uint32_t get32(const std::uint8_t* p) const {
    return big ? std::uint32_t(get16(p)) << 16 | get16(p + 2) : std::uint32_t(get16(p + 2)) << 16 | get16(p);
  }
};

// Overwrites type, count and value but keeps the tag, so an entry stored as SHORT becomes one
// LONG. Only the low 16 bits of value are kept: 4000 is 0x0FA0, so the big-endian value bytes are
// 0, 0, 0x0F, 0xA0.
void write_long_entry(std::uint8_t* entry, bool big, std::uint32_t value) {
  const std::uint8_t lo = value & 0xFF, hi = (value >> 8) & 0xFF;
  const std::uint8_t be[10] = {0, 4, 0, 0, 0, 1, 0, 0, hi, lo};
  const std::uint8_t le[10] = {4, 0, 1, 0, 0, 0, lo, hi, 0, 0};
  const std::uint8_t* src = big ? be : le;
  for (int i = 0; i < 10; ++i) entry[2 + i] = src[i];
}

// The TIFF header: byte order and where the first directory starts; false
// when malformed or out of the block.
[[nodiscard]] bool first_directory(const std::uint8_t* data, std::size_t length, ByteOrder* order,
                                   std::size_t* offset) {
  // This minimum also keeps the unsigned length - 2, length - 4 and length - 12 here and in the
  // callers from wrapping around.
  if (length < 12) return false;
  if (data[0] == 0x49 && data[1] == 0x49) {
    // The upper half of the 32-bit offset must be zero, so the two bytes read below hold all of
    // it.
    if (data[2] != 0x2A || data[3] != 0 || data[6] != 0 || data[7] != 0) return false;
    order->big = false;
    *offset = data[4] + 256u * data[5];
  } else if (data[0] == 0x4D && data[1] == 0x4D) {
    if (data[2] != 0 || data[3] != 0x2A || data[4] != 0 || data[5] != 0) return false;
    order->big = true;
    *offset = 256u * data[6] + data[7];
  } else {
    return false;
  }
  // Leaves room for the directory's two-byte entry count, which callers read without another
  // check.
  return *offset <= length - 2;
}

// The orientation entry of the first directory (a SHORT), or null.
std::uint8_t* orientation_entry(std::uint8_t* data, std::size_t length, ByteOrder* order) {
  std::size_t offset;
  if (!first_directory(data, length, order, &offset)) return nullptr;
  unsigned n = order->get16(data + offset);
  offset += 2;
  // The count comes from the block and may claim too much, so the bound is tested for each entry.
  // With length 26 and entries from 10, the one at 10 fits (10 <= 14) and the one at 22 ends the
  // loop.
  for (; n > 0 && offset <= length - 12; --n, offset += 12)
    if (order->get16(data + offset) == 0x0112)
      return order->get16(data + offset + 2) == 3 ? data + offset : nullptr;  // type SHORT
  return nullptr;
}

}  // namespace

int exif_orientation(const std::uint8_t* data, std::size_t length) {
  ByteOrder order{};
  const std::uint8_t* entry = orientation_entry(const_cast<std::uint8_t*>(data), length, &order);
  // A SHORT fills the first two bytes of the four-byte value field in either byte order.
  return entry ? static_cast<int>(order.get16(entry + 8)) : 0;
}

void set_exif_orientation(std::uint8_t* data, std::size_t length, int value) {
  ByteOrder order{};
  std::uint8_t* entry = orientation_entry(data, length, &order);
  if (!entry) return;
  const auto v = static_cast<std::uint8_t>(value);
  entry[8] = order.big ? 0 : v;
  entry[9] = order.big ? v : 0;
}

void drop_exif_thumbnail(std::uint8_t* data, std::size_t length) {
  ByteOrder order{};
  std::size_t offset;
  if (!first_directory(data, length, &order, &offset)) return;
  // The link to the next directory follows the count and the entries: offset 8 with 3 entries
  // gives 8 + 2 + 36 = 46.
  const std::size_t next = offset + 2 + 12 * std::size_t(order.get16(data + offset));
  if (next > length - 4) return;
  // Zero reads the same in both byte orders. Afterwards thumbnail_entry finds no second directory;
  // the thumbnail's own bytes stay where they are.
  for (int i = 0; i < 4; ++i) data[next + i] = 0;
}

namespace {

// The thumbnail directory's entry for tag (a LONG, one value), or null.
std::uint8_t* thumbnail_entry(std::uint8_t* data, std::size_t length, ByteOrder* order, unsigned tag) {
  std::size_t offset;
  if (!first_directory(data, length, order, &offset)) return nullptr;
  const std::size_t next = offset + 2 + 12 * std::size_t(order->get16(data + offset));
  if (next > length - 4) return nullptr;
  // Unlike the first directory's offset, this one may use all 32 bits.
  std::size_t ifd1 = order->get32(data + next);
  if (ifd1 == 0 || ifd1 > length - 2) return nullptr;
  unsigned n = order->get16(data + ifd1);
  for (ifd1 += 2; n > 0 && ifd1 <= length - 12; --n, ifd1 += 12)
    if (order->get16(data + ifd1) == tag)
      return order->get16(data + ifd1 + 2) == 4 && order->get32(data + ifd1 + 4) == 1 ? data + ifd1 : nullptr;
  return nullptr;
}

}  // namespace

bool exif_thumbnail(const std::uint8_t* data, std::size_t length, std::size_t* at, std::size_t* size) {
  ByteOrder order{};
  auto* d = const_cast<std::uint8_t*>(data);
  const std::uint8_t* start = thumbnail_entry(d, length, &order, 0x0201);
  const std::uint8_t* bytes = thumbnail_entry(d, length, &order, 0x0202);
  if (!start || !bytes) return false;
  *at = order.get32(start + 8);
  *size = order.get32(bytes + 8);
  // *at is tested before the subtraction so that it cannot wrap. With length 1000 and *at 900, a
  // size of 100 passes and 101 fails.
  return *size > 0 && *at < length && *size <= length - *at;
}

namespace {

void set_thumbnail_entry(std::uint8_t* data, std::size_t length, unsigned tag, std::uint32_t value) {
  ByteOrder order{};
  std::uint8_t* entry = thumbnail_entry(data, length, &order, tag);
  if (!entry) return;
  // The shifts run 24, 16, 8, 0 for big-endian and 0, 8, 16, 24 for little-endian.
  for (int i = 0; i < 4; ++i) entry[8 + i] = static_cast<std::uint8_t>(value >> (order.big ? 24 - 8 * i : 8 * i));
}

}  // namespace

void set_exif_thumbnail_length(std::uint8_t* data, std::size_t length, std::uint32_t size) {
  set_thumbnail_entry(data, length, 0x0202, size);
}

void set_exif_thumbnail_offset(std::uint8_t* data, std::size_t length, std::uint32_t offset) {
  set_thumbnail_entry(data, length, 0x0201, offset);
}

void fix_exif_dimensions(std::uint8_t* data, std::size_t length, std::uint32_t width, std::uint32_t height) {
  ByteOrder order{};
  std::size_t offset;
  if (!first_directory(data, length, &order, &offset)) return;
  unsigned n = order.get16(data + offset);
  if (n == 0) return;
  offset += 2;
  // Find the Exif sub-directory pointer in the first directory.
  for (;;) {
    if (offset > length - 12) return;
    if (order.get16(data + offset) == 0x8769) break;
    if (--n == 0) return;
    offset += 12;
  }
  const std::uint8_t* value = data + offset + 8;
  std::size_t e;
  if (order.big) {
    if (value[0] != 0 || value[1] != 0) return;
    e = 256u * value[2] + value[3];
  } else {
    if (value[3] != 0 || value[2] != 0) return;
    e = value[0] + 256u * value[1];
  }
  if (e > length - 2) return;
  unsigned m = order.get16(data + e);
  // A sub-directory with fewer than two entries is left alone; this also keeps --m below from
  // wrapping at zero.
  if (m < 2) return;
  e += 2;
  while (e <= length - 12) {
    unsigned tag = order.get16(data + e);
    if (tag == 0xA002)
      write_long_entry(data + e, order.big, width);
    else if (tag == 0xA003)
      write_long_entry(data + e, order.big, height);
    e += 12;
    if (--m == 0) break;
  }
}

std::vector<std::uint8_t> orientation_only_exif(int orientation) {
  // Little-endian TIFF header, one directory of one SHORT entry, no next.
  const auto v = static_cast<std::uint8_t>(orientation);
  // 32 bytes: 6 of identifier, 8 of header, 2 of count, 12 of entry and 4 of zero link. The
  // directory offset 8 counts from the header, not from the identifier.
  return {'E',  'x',  'i', 'f', 0, 0, 'I', 'I', 0x2A, 0, 8, 0, 0, 0, 1, 0,
          0x12, 0x01, 3,   0,   1, 0, 0,   0,   v,    0, 0, 0, 0, 0, 0, 0};
}

}  // namespace quiltwin

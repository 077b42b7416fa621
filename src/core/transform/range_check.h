// SPDX-License-Identifier: GPL-3.0-or-later
// Whether every coefficient of an output is one its coding can carry: what
// the encoder would otherwise write as a file that does not decode.
#pragma once

#include <cstdio>  // jpeglib.h needs FILE and size_t first

#include <jpeglib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "core/vocabulary/operation.h"

#include "core/vocabulary/reason.h"

namespace quiltwin {

// The block layout of an image as the encoder codes it.
struct BlockLayout {
  int components = 0;
  int precision = 8;
  JDIMENSION mcu_cols = 0;  // MCUs per row when interleaved
  int h[MAX_COMPONENTS] = {}, v[MAX_COMPONENTS] = {};
  JDIMENSION width_in_blocks[MAX_COMPONENTS] = {}, height_in_blocks[MAX_COMPONENTS] = {};
  [[nodiscard]] bool interleaved() const { return components > 1; }
};

// After jpeg_write_coefficients, which computed the sizes.
BlockLayout layout_of(j_compress_ptr dstinfo);

// The layout an encoder gives an image of that size and sampling (h, v per
// component, 1x1 for a single component).
BlockLayout layout_for(int components, const int* h, const int* v, JDIMENSION width, JDIMENSION height, int precision);

// The largest magnitudes a coding can carry: Huffman codes have categories
// up to precision + 2 bits for AC values and precision + 3 for DC
// differences; the arithmetic decoder takes magnitudes below 2^15.
struct CoefficientBounds {
  long ac, dc_difference;
};

CoefficientBounds bounds_for(int coding_method, int precision);

// The largest DC value among count blocks.
[[nodiscard]] inline int largest_dc(const JBLOCK* blocks, JDIMENSION count) {
  int largest = 0;
  for (JDIMENSION b = 0; b < count; ++b) largest = std::max(largest, std::abs(int(blocks[b][0])));
  return largest;
}

// Whether blocks only moved or copied need no range check: their AC values
// bounded by the tables, and no DC difference of theirs, at most twice the
// largest DC value moved (-1: not known), beyond the coding's reach.
[[nodiscard]] inline bool moved_blocks_fit(bool ac_bounded, long largest, int coding_method, int precision) {
  return ac_bounded && largest >= 0 && 2 * largest <= bounds_for(coding_method, precision).dc_difference;
}

// Whether every AC value the decoder can give for this source is one the
// coding can carry, whatever its scan holds, so that blocks copied, moved
// or mirrored (not rescaled) need their DC differences checked alone. A
// single sequential Huffman scan codes each AC value by its category, the
// low four bits of an AC table's symbol, and gives nothing larger than the
// largest category its tables can name; arithmetic coding, progressive
// scans (shifted values) and tables that later scans may redefine prove
// nothing. After jpeg_read_header.
[[nodiscard]] bool ac_bounded_by_tables(j_decompress_ptr cinfo, int coding_method);

// Whether an AC value lies beyond +-ac (at most 32767). Branch-free, in
// signed 16-bit compares, so that a block's values are checked together;
// this runs over every block of every output. All 64 are looked at first
// (the loop vectorizes whole); the DC value, rarely beyond the AC bound, is
// told apart only then.
[[nodiscard]] inline bool ac_out_of_range(const JCOEF* coef, long ac) {
  const auto high = static_cast<std::int16_t>(ac), low = static_cast<std::int16_t>(-ac);
  int any = 0;
  for (int k = 0; k < DCTSIZE2; ++k) any |= int(coef[k] > high) | int(coef[k] < low);
  if (!any) return false;
  int out = 0;
  for (int k = 1; k < DCTSIZE2; ++k) out |= int(coef[k] > high) | int(coef[k] < low);
  return out != 0;
}

// Checks an output band by band in the order the encoder codes its blocks:
// per component, MCU by MCU when interleaved (a band is one MCU row), else
// row by row. Dummy blocks at the edges repeat their predecessor's DC, so
// the differences are those between real blocks. Stops looking at the
// first fault.
class RangeCheck {
 public:
  // dc_only: the DC differences alone, for blocks whose AC values are
  // known to be within range.
  RangeCheck(const BlockLayout& layout, int coding_method, bool dc_only = false)
      : layout_(layout), bounds_(bounds_for(coding_method, layout.precision)), dc_only_(dc_only) {}

  // Block rows in one band of component ci.
  JDIMENSION band_rows(int ci) const { return layout_.interleaved() ? layout_.v[ci] : 1; }
  // Block rows of component ci.
  JDIMENSION rows(int ci) const { return layout_.height_in_blocks[ci]; }

  // The band of component ci whose first block row is r; rows[j] is row r + j.
  void band(int ci, JDIMENSION r, const JBLOCKROW* rows);

  // Every band of component ci, from the start; row_at(ci, r) gives block
  // row r of ci.
  template <class RowAt>
  void bands_of(int ci, RowAt&& row_at) {
    const JDIMENSION v = band_rows(ci);
    for (JDIMENSION r = 0; r < layout_.height_in_blocks[ci] && !found; r += v) {
      JBLOCKROW rows[MAX_SAMP_FACTOR];
      for (JDIMENSION j = 0; j < v && r + j < layout_.height_in_blocks[ci]; ++j) rows[j] = row_at(ci, r + j);
      band(ci, r, rows);
    }
  }

  // Every band of every component.
  template <class RowAt>
  void all(RowAt&& row_at) {
    for (int ci = 0; ci < layout_.components && !found; ++ci) bands_of(ci, row_at);
  }

  // The bands of each component from block row first[ci] (a band's first
  // row) to the end; the DC difference of the first block counted from the
  // block coded last before it.
  template <class RowAt>
  void from(const JDIMENSION* first, RowAt&& row_at) {
    for (int ci = 0; ci < layout_.components && !found; ++ci) {
      const JDIMENSION v = band_rows(ci), wb = layout_.width_in_blocks[ci], hb = layout_.height_in_blocks[ci];
      previous_dc_[ci] = 0;
      if (first[ci] > 0 && first[ci] <= hb) {
        const JDIMENSION r = first[ci] - v, real_rows = std::min(v, hb - r);
        const JDIMENSION last_col = layout_.interleaved() ? std::min(layout_.mcu_cols * layout_.h[ci], wb) - 1 : wb - 1;
        previous_dc_[ci] = row_at(ci, r + real_rows - 1)[last_col][0];
      }
      for (JDIMENSION r = first[ci]; r < hb && !found; r += v) {
        JBLOCKROW rows[MAX_SAMP_FACTOR];
        for (JDIMENSION j = 0; j < v && r + j < hb; ++j) rows[j] = row_at(ci, r + j);
        band(ci, r, rows);
      }
    }
  }

  bool found = false;
  bool dc = false;
  int component = 0;
  JDIMENSION row = 0, col = 0;
  long value = 0;

 private:
  void fault(int ci, JDIMENSION r, JDIMENSION c, bool is_dc, long v);

  BlockLayout layout_;
  CoefficientBounds bounds_;
  bool dc_only_ = false;
  long previous_dc_[MAX_COMPONENTS] = {};
};

// A coefficient out of range, where it is ("Coefficient out of range for
// ... coding: ..."), and whether arithmetic coding could carry the whole
// output: plain data, which may cross the codec's jumps.
struct RangeFault {
  char text[320] = "";
  bool arithmetic_can = false;
};
void format_range_fault(RangeFault* out, const RangeCheck& fault, int coding_method, bool arithmetic_can);
[[nodiscard]] Reason range_reason(const RangeFault& fault);

// Checks every band with the coding's bounds, and when that finds a fault,
// also whether arithmetic coding could carry them; fault receives where.
// False when a coefficient is out of range.
template <class RowAt>
[[nodiscard]] bool range_ok(const BlockLayout& layout, int coding_method, RowAt&& row_at, RangeFault* fault,
                            bool dc_only = false) {
  RangeCheck check(layout, coding_method, dc_only);
  check.all(row_at);
  if (!check.found) return true;
  bool arithmetic_can = false;
  if (coding_method != CODING_ARITHMETIC) {
    RangeCheck arithmetic(layout, CODING_ARITHMETIC, dc_only);
    arithmetic.all(row_at);
    arithmetic_can = !arithmetic.found;
  }
  format_range_fault(fault, check, coding_method, arithmetic_can);
  return false;
}

}  // namespace quiltwin

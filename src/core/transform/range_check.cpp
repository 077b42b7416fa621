// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/transform/range_check.h"

#include <algorithm>
#include <cstdint>

#include "core/vocabulary/operation.h"

namespace quiltwin {
namespace {

// Finds the first coefficient of an output that its entropy coding could not carry, and words it
// as a reason. A block layout, read from a set-up encoder or computed from a size and sampling,
// fixes the order in which blocks are visited, and the coding method and precision fix the bounds.
// Bands are then checked against both, with each component's last DC value carried from one band
// to the next, so a component's bands must come in coding order. The first fault is kept and ends
// the checking. Separately, a source's Huffman tables can show that its AC values need no check.
long first_ac_beyond(const JCOEF* coef, long ac) {
  for (int k = 1; k < DCTSIZE2; ++k)
    if (std::labs(coef[k]) > ac) return coef[k];
  return 0;
}

}  // namespace

bool ac_bounded_by_tables(j_decompress_ptr cinfo, int coding_method) {
  if (cinfo->arith_code || cinfo->progressive_mode || cinfo->data_precision != 8 || jpeg_has_multiple_scans(cinfo))
    return false;
  int largest = 0;
  for (int i = 0; i < cinfo->comps_in_scan; ++i) {
    const int no = cinfo->cur_comp_info[i]->ac_tbl_no;
    const JHUFF_TBL* t = no >= 0 && no < NUM_HUFF_TBLS ? cinfo->ac_huff_tbl_ptrs[no] : nullptr;
    if (!t) return false;  // the decoder's defaults: not looked into
    int count = 0;
    for (int len = 1; len <= 16; ++len) count += t->bits[len];
    // Only the low four bits count: symbol 0xA5 is a run of ten zeros, then a value of category 5.
    for (int k = 0; k < count && k < 256; ++k) largest = std::max(largest, t->huffval[k] & 15);
  }
  // Category n reaches magnitude 2^n - 1: with 10 as the largest, 1023 just meets the 8-bit
  // Huffman bound, while 11 gives 2047 and fails.
  return (1L << largest) - 1 <= bounds_for(coding_method, 8).ac;
}

BlockLayout layout_of(j_compress_ptr dstinfo) {
  BlockLayout l;
  l.components = dstinfo->num_components;
  l.precision = dstinfo->data_precision;
  const JDIMENSION mcu_w = DCTSIZE * dstinfo->max_h_samp_factor;
  l.mcu_cols = (dstinfo->image_width + mcu_w - 1) / mcu_w;
  for (int ci = 0; ci < l.components && ci < MAX_COMPONENTS; ++ci) {
    const jpeg_component_info& c = dstinfo->comp_info[ci];
    l.h[ci] = c.h_samp_factor;
    l.v[ci] = c.v_samp_factor;
    l.width_in_blocks[ci] = c.width_in_blocks;
    l.height_in_blocks[ci] = c.height_in_blocks;
  }
  return l;
}

BlockLayout layout_for(int components, const int* h, const int* v, JDIMENSION width, JDIMENSION height, int precision) {
  BlockLayout l;
  l.components = components;
  l.precision = precision;
  int max_h = 1, max_v = 1;
  for (int ci = 0; ci < components; ++ci) {
    // A lone component is coded block by block, so its sampling factors must not enlarge the MCU.
    l.h[ci] = components == 1 ? 1 : h[ci];
    l.v[ci] = components == 1 ? 1 : v[ci];
    max_h = std::max(max_h, l.h[ci]);
    max_v = std::max(max_v, l.v[ci]);
  }
  const auto up = [](std::uint64_t a, std::uint64_t b) { return static_cast<JDIMENSION>((a + b - 1) / b); };
  l.mcu_cols = up(width, DCTSIZE * max_h);
  for (int ci = 0; ci < components; ++ci) {
    // Real blocks only, without the padding to whole MCUs: at width 17 with h 2 of 2, 34/16 rounds
    // up to 3 blocks, though the 2 MCUs have room for 4. The product is taken in 64 bits so that
    // it cannot wrap.
    l.width_in_blocks[ci] = up(std::uint64_t(width) * l.h[ci], DCTSIZE * max_h);
    l.height_in_blocks[ci] = up(std::uint64_t(height) * l.v[ci], DCTSIZE * max_v);
  }
  return l;
}

CoefficientBounds bounds_for(int coding_method, int precision) {
  if (coding_method == CODING_ARITHMETIC) return {32767, 32767};
  // At precision 8 this gives 1023 for AC values and 2047 for DC differences.
  return {(1L << (precision + 2)) - 1, (1L << (precision + 3)) - 1};
}

void RangeCheck::band(int ci, JDIMENSION r, const JBLOCKROW* rows) {
  if (found) return;
  const JDIMENSION wb = layout_.width_in_blocks[ci];
  const JDIMENSION h = layout_.interleaved() ? layout_.h[ci] : 1;
  const JDIMENSION count = layout_.interleaved() ? layout_.mcu_cols : wb;
  // The last band may be cut short by the image's bottom; rows past it are not set by the callers.
  // r must lie below the component's height, or the unsigned subtraction wraps.
  const JDIMENSION real_rows = std::min(band_rows(ci), layout_.height_in_blocks[ci] - r);
  // A reference, so that the next band goes on from this one's last block.
  long& previous = previous_dc_[ci];
  for (JDIMENSION m = 0; m < count; ++m)
    for (JDIMENSION y = 0; y < real_rows; ++y)
      for (JDIMENSION col = m * h; col < (m + 1) * h && col < wb; ++col) {
        const JCOEF* coef = rows[y][col];
        if (std::labs(coef[0] - previous) > bounds_.dc_difference) return fault(ci, r + y, col, true, coef[0]);
        previous = coef[0];
        if (!dc_only_ && ac_out_of_range(coef, bounds_.ac))
          return fault(ci, r + y, col, false, first_ac_beyond(coef, bounds_.ac));
      }
}

void RangeCheck::fault(int ci, JDIMENSION r, JDIMENSION c, bool is_dc, long v) {
  found = true;
  component = ci;
  row = r;
  col = c;
  dc = is_dc;
  value = v;
}

void format_range_fault(RangeFault* out, const RangeCheck& f, int coding_method, bool arithmetic_can) {
  out->arithmetic_can = arithmetic_can;
  static_cast<void>(std::snprintf(
      out->text, sizeof out->text, "Coefficient out of range for %s coding: component %d, block %u,%u holds %s %ld%s",
      coding_method == CODING_ARITHMETIC ? "arithmetic" : "Huffman", f.component, f.col, f.row,
      f.dc ? "a DC value of" : "an AC value of", f.value, arithmetic_can ? " (arithmetic coding can carry it)" : ""));
}

Reason range_reason(const RangeFault& fault) {
  return reason_of(ReasonCode::ValueOutOfRange, {fault.arithmetic_can ? 1 : 0}, fault.text);
}

}  // namespace quiltwin

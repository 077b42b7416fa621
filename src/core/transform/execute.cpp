// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <jerror.h>

#include "core/transform/error_mgr.h"
#include "core/transform/lossless.h"
#include "core/transform/range_check.h"
#include "core/transform/rotate.h"
#include "core/vocabulary/operation.h"

namespace quiltwin {
namespace {

j_common_ptr common(j_decompress_ptr cinfo) { return reinterpret_cast<j_common_ptr>(cinfo); }

void zero_blocks(JBLOCKROW row, JDIMENSION count) {
  if (count) std::memset(row, 0, count * sizeof(JBLOCK));
}

// The output's arrays, row by row, for the range check.
struct ArrayRows {
  j_decompress_ptr srcinfo;
  jvirt_barray_ptr* arrays;
  JBLOCKROW operator()(int ci, JDIMENSION r) const {
    return (*srcinfo->mem->access_virt_barray)(common(srcinfo), arrays[ci], r, 1, FALSE)[0];
  }
};

// Fails the operation with the fault, naming arithmetic coding when that
// could carry the output, whose rows row_at gives.
template <class RowAt>
[[noreturn]] void report_range_fault(j_decompress_ptr srcinfo, j_compress_ptr dstinfo, RowAt&& row_at,
                                     const RangeCheck& f, int coding_method) {
  bool arithmetic_can = false;
  if (coding_method != CODING_ARITHMETIC) {
    RangeCheck arithmetic(layout_of(dstinfo), CODING_ARITHMETIC);
    arithmetic.all(row_at);
    arithmetic_can = !arithmetic.found;
  }
  RangeFault fault;
  format_range_fault(&fault, f, coding_method, arithmetic_can);
  unwind_with(common(srcinfo), ReasonCode::ValueOutOfRange, {arithmetic_can ? 1 : 0}, fault.text);
}

// A component's blocks in the used part of the source, and in the output
// with its iMCUs' padding.
struct TurnSpan {
  JDIMENSION used_wide, used_high, out_wide, out_high;
};

TurnSpan turn_span(j_decompress_ptr srcinfo, j_compress_ptr dstinfo, const TransformOptions& info, int ci) {
  const bool single = dstinfo->num_components == 1;
  const JDIMENSION src_hmax = single ? 1 : srcinfo->max_h_samp_factor;
  const JDIMENSION src_vmax = single ? 1 : srcinfo->max_v_samp_factor;
  const jpeg_component_info& out = dstinfo->comp_info[ci];
  const jpeg_component_info& in = srcinfo->comp_info[ci];
  const JDIMENSION h = single ? 1 : in.h_samp_factor, v = single ? 1 : in.v_samp_factor;
  TurnSpan t;
  t.used_wide = (info.used_width * h + 8 * src_hmax - 1) / (8 * src_hmax);
  t.used_high = (info.used_height * v + 8 * src_vmax - 1) / (8 * src_vmax);
  t.out_high = (out.height_in_blocks + out.v_samp_factor - 1) / out.v_samp_factor * out.v_samp_factor;
  t.out_wide = (out.width_in_blocks + out.h_samp_factor - 1) / out.h_samp_factor * out.h_samp_factor;
  return t;
}

// The output's top-left blocks the turned used part covers; the rest is
// the padding of a partial edge, which nothing maps to.
struct Mapped {
  JDIMENSION wide, high;
};
Mapped mapped_of(const TransformOptions::Span& t, bool swap) {
  return {std::min(t.out_wide, swap ? t.used_high : t.used_wide),
          std::min(t.out_high, swap ? t.used_wide : t.used_high)};
}

// The output blocks nothing maps to zeroed.
void zero_unmapped(JBLOCKARRAY rows, const TransformOptions::Span& t, bool swap) {
  const Mapped m = mapped_of(t, swap);
  for (JDIMENSION oy = 0; oy < t.out_high; ++oy) {
    if (oy >= m.high)
      zero_blocks(rows[oy], t.out_wide);
    else if (m.wide < t.out_wide)
      zero_blocks(rows[oy] + m.wide, t.out_wide - m.wide);
  }
}

// What the range check needs of blocks that are only moved (a turn moves
// DC values but keeps them, and AC values keep their magnitudes): the
// largest DC value, and where the tables do not bound the AC values,
// whether each is within the coding's reach, looked at while the blocks
// are at hand.
void note_moved(TransformOptions& info, const JBLOCK* blocks, JDIMENSION count) {
  info.largest_dc = std::max<long>(info.largest_dc, largest_dc(blocks, count));
  if (info.ac_bounded || !info.ac_in_range) return;
  for (JDIMENSION b = 0; b < count; ++b)
    if (ac_out_of_range(blocks[b], info.ac_bound)) {
      info.ac_in_range = false;
      return;
    }
}

// Source blocks of row sy to the places the transform gives them, turned.
void turn_row(TransformOptions& info, const BlockTransform& turn, const TransformOptions::Span& t, JDIMENSION sy,
              JBLOCKROW from, JBLOCKARRAY rows) {
  if (t.used_wide == 0) return;
  note_moved(info, from, t.used_wide);
  // Along a source row the place moves by one block, the same way each
  // step: found from the first two blocks' places.
  std::uint32_t ox, oy, nx = 0, ny = 0;
  output_block(info.rotation, 0, sy, t.used_wide, t.used_high, &ox, &oy);
  if (t.used_wide > 1) output_block(info.rotation, 1, sy, t.used_wide, t.used_high, &nx, &ny);
  const std::int64_t dx = std::int64_t(nx) - ox, dy = std::int64_t(ny) - oy;
  std::int64_t x = ox, y = oy;
  for (JDIMENSION sx = 0; sx < t.used_wide; ++sx, x += dx, y += dy)
    if (x < t.out_wide && y < t.out_high) transform_block(turn, from[sx], rows[y][x]);
}

TransformOptions::Span span_of(j_decompress_ptr srcinfo, j_compress_ptr dstinfo, const TransformOptions& info, int ci) {
  const TurnSpan t = turn_span(srcinfo, dstinfo, info, ci);
  return {t.used_wide, t.used_high, t.out_wide, t.out_high};
}

// Every source block of the used part to the place the transform gives it,
// turned: the source row by row (its arrays allow no more at a time), the
// output held whole, which its request allows. Output blocks nothing maps
// to are zeroed; nothing else is written twice.
void rotate_blocks(j_decompress_ptr srcinfo, j_compress_ptr dstinfo, jvirt_barray_ptr* src_arrays,
                   jvirt_barray_ptr* workspace, TransformOptions& info) {
  const BlockTransform turn = block_transform(info.rotation);
  for (int ci = 0; ci < dstinfo->num_components; ++ci) {
    const TransformOptions::Span t = span_of(srcinfo, dstinfo, info, ci);
    JBLOCKARRAY rows = (*srcinfo->mem->access_virt_barray)(common(srcinfo), workspace[ci], 0, t.out_high, TRUE);
    zero_unmapped(rows, t, transposes(info.rotation));
    if (info.turned_while_reading) continue;
    for (JDIMENSION sy = 0; sy < t.used_high; ++sy) {
      JBLOCKROW from = (*srcinfo->mem->access_virt_barray)(common(srcinfo), src_arrays[ci], sy, 1, FALSE)[0];
      turn_row(info, turn, t, sy, from, rows);
    }
  }
}

// Once, at a sink's first band, when the arrays it fills exist: their
// pages faulted in on another thread while the rest is read. Each row is
// taken for writing, in order, as the sink will take it; none is cleared
// (the workspace is not, nor are a mirror's arrays).
void warm(TransformOptions* info, jvirt_barray_ptr* arrays) {
  if (info->warmer.started()) return;
  for (int c = 0; c < info->component_count; ++c)
    for (JDIMENSION y = 0; y < info->spans[c].out_high; ++y)
      info->warmer.add(info->reader->standard_access(common(info->reading), arrays[c], y, 1, TRUE)[0],
                       std::size_t(info->spans[c].out_wide) * sizeof(JBLOCK));
  info->warmer.start();
}

// The sink of a turn made while reading.
void turn_band(void* context, int ci, JDIMENSION start_row, JDIMENSION count, JBLOCKARRAY band) {
  auto* info = static_cast<TransformOptions*>(context);
  j_decompress_ptr srcinfo = info->reading;
  if (ci >= info->component_count) return;
  warm(info, info->workspace_arrays);
  const TransformOptions::Span& t = info->spans[ci];
  const BlockTransform turn = block_transform(info->rotation);
  JBLOCKARRAY rows =
      (*srcinfo->mem->access_virt_barray)(common(srcinfo), info->workspace_arrays[ci], 0, t.out_high, TRUE);
  for (JDIMENSION r = 0; r < count && start_row + r < t.used_high; ++r)
    turn_row(*info, turn, t, start_row + r, band[r], rows);
}

// The sink of a mirror made while reading: each band, mirrored, into the
// source's own rows, which the decoder never writes. Every row the encoder
// reads is written here, so they are not cleared first.
void mirror_band(void* context, int ci, JDIMENSION start_row, JDIMENSION count, JBLOCKARRAY band) {
  auto* info = static_cast<TransformOptions*>(context);
  if (ci >= info->component_count) return;
  const TransformOptions::Span& t = info->spans[ci];
  PartialSource* src = info->reader;
  warm(info, src->arrays);
  const BlockTransform turn = block_transform(Rotation::FlipHorizontal);
  JBLOCKARRAY rows = src->standard_access(common(info->reading), src->arrays[ci], start_row, count, TRUE);
  for (JDIMENSION r = 0; r < count && start_row + r < t.out_high; ++r) {
    JBLOCKROW to = rows[r];
    if (start_row + r >= t.used_high) {
      zero_blocks(to, t.out_wide);
      continue;
    }
    const JBLOCKROW from = band[r];
    note_moved(*info, from, t.used_wide);
    for (JDIMENSION x = 0; x < t.used_wide; ++x) transform_block(turn, from[x], to[t.used_wide - 1 - x]);
    if (t.out_wide > t.used_wide) zero_blocks(to + t.used_wide, t.out_wide - t.used_wide);
  }
}

// A mirror left to right in the source's own arrays, band by band: the used
// part's blocks exchanged across each row, each mirrored; what lies beyond
// the used part (a trimmed edge, the padding) zeroed as a workspace would
// have it. Each band is range-checked while it is at hand.
void mirror_in_place(j_decompress_ptr srcinfo, j_compress_ptr dstinfo, jvirt_barray_ptr* arrays,
                     const TransformOptions& info, RangeCheck* check) {
  const BlockTransform turn = block_transform(Rotation::FlipHorizontal);
  JBLOCK a, b;
  auto mirror_row = [&](JBLOCKROW row, JDIMENSION used_wide, JDIMENSION out_wide) {
    for (JDIMENSION x = 0, z = used_wide - 1; x < used_wide / 2; ++x, --z) {
      transform_block(turn, row[x], a);
      transform_block(turn, row[z], b);
      std::memcpy(row[x], b, sizeof(JBLOCK));
      std::memcpy(row[z], a, sizeof(JBLOCK));
    }
    if (used_wide % 2) {
      transform_block(turn, row[used_wide / 2], a);
      std::memcpy(row[used_wide / 2], a, sizeof(JBLOCK));
    }
    if (out_wide > used_wide) zero_blocks(row + used_wide, out_wide - used_wide);
  };
  for (int ci = 0; ci < dstinfo->num_components; ++ci) {
    const auto [used_wide, used_high, out_wide, out_high] = turn_span(srcinfo, dstinfo, info, ci);
    const JDIMENSION height = dstinfo->comp_info[ci].height_in_blocks;
    const JDIMENSION band = check->band_rows(ci);
    for (JDIMENSION y = 0; y < out_high; y += band) {
      const JDIMENSION n = std::min(band, out_high - y);
      JBLOCKARRAY rows = (*srcinfo->mem->access_virt_barray)(common(srcinfo), arrays[ci], y, n, TRUE);
      for (JDIMENSION j = 0; j < n; ++j) {
        if (y + j >= used_high)
          zero_blocks(rows[j], out_wide);
        else
          mirror_row(rows[j], used_wide, out_wide);
      }
      if (y < height) check->band(ci, y, rows);
    }
  }
}

}  // namespace

bool turn_while_reading(j_decompress_ptr srcinfo, PartialSource* src, TransformOptions* info) {
  const bool in_place = !info->workspace_arrays;
  if ((in_place && info->rotation != Rotation::FlipHorizontal) || jpeg_has_multiple_scans(srcinfo)) return false;
  const bool single = srcinfo->num_components == 1, swap = transposes(info->rotation);
  const JDIMENSION src_hmax = single ? 1 : srcinfo->max_h_samp_factor;
  const JDIMENSION src_vmax = single ? 1 : srcinfo->max_v_samp_factor;
  // The output's sampling is the source's, exchanged when it transposes;
  // its blocks are as the encoder will count them.
  const JDIMENSION out_hmax = swap ? src_vmax : src_hmax, out_vmax = swap ? src_hmax : src_vmax;
  for (int ci = 0; ci < srcinfo->num_components && ci < MAX_COMPONENTS; ++ci) {
    const jpeg_component_info& in = srcinfo->comp_info[ci];
    const JDIMENSION h = single ? 1 : in.h_samp_factor, v = single ? 1 : in.v_samp_factor;
    const JDIMENSION oh = swap ? v : h, ov = swap ? h : v;
    const JDIMENSION out_wib = (info->result_width * oh + 8 * out_hmax - 1) / (8 * out_hmax);
    const JDIMENSION out_hib = (info->result_height * ov + 8 * out_vmax - 1) / (8 * out_vmax);
    TransformOptions::Span& t = info->spans[ci];
    t.used_wide = (info->used_width * h + 8 * src_hmax - 1) / (8 * src_hmax);
    t.used_high = (info->used_height * v + 8 * src_vmax - 1) / (8 * src_vmax);
    t.out_wide = (out_wib + oh - 1) / oh * oh;
    t.out_high = (out_hib + ov - 1) / ov * ov;
  }
  info->reading = srcinfo;
  info->reader = src;
  if (!pass_bands(srcinfo, src, in_place ? mirror_band : turn_band, info)) return false;
  src->sink_fills_arrays = in_place;
  info->turned_while_reading = true;
  return true;
}

namespace {

// Output row oy of component ci, turned from the source's rows, into out:
// what the workspace's row would hold.
void turned_row(const TransformOptions& info, int ci, JDIMENSION oy, JBLOCKROW out) {
  const TransformOptions::Span& t = info.spans[ci];
  const auto [mapped_wide, mapped_high] = mapped_of(t, transposes(info.rotation));
  const BlockTransform& turn = info.as_written.turn;
  if (oy >= mapped_high) {
    zero_blocks(out, t.out_wide);
    return;
  }
  const std::vector<JBLOCKROW>& from = info.as_written.from[ci];
  // Along an output row the source block moves by one, the same way each step.
  std::uint32_t sx, sy, nx = 0, ny = 0;
  source_block(info.rotation, 0, oy, t.used_wide, t.used_high, &sx, &sy);
  if (mapped_wide > 1) source_block(info.rotation, 1, oy, t.used_wide, t.used_high, &nx, &ny);
  const std::int64_t dx = std::int64_t(nx) - sx, dy = std::int64_t(ny) - sy;
  std::int64_t x = sx, y = sy;
  for (JDIMENSION ox = 0; ox < mapped_wide; ++ox, x += dx, y += dy) transform_block(turn, from[y][x], out[ox]);
  if (t.out_wide > mapped_wide) zero_blocks(out + mapped_wide, t.out_wide - mapped_wide);
}

// The encoder's access to the arrays of a turn made as it writes: each
// band turned as it is taken, checked the first time it is (an optimizing
// coder takes them twice). The codec is given nothing else of ours.
JBLOCKARRAY turned_as_taken(j_common_ptr cinfo, jvirt_barray_ptr array, JDIMENSION start_row, JDIMENSION num_rows,
                            boolean writable) {
  auto* info = static_cast<TransformOptions*>(cinfo->client_data);
  TransformOptions::AsWritten& w = info->as_written;
  for (int ci = 0; ci < info->component_count; ++ci) {
    if (w.handles[ci] != array) continue;
    if (writable || num_rows > w.rows[ci].size()) ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    for (JDIMENSION j = 0; j < num_rows; ++j) turned_row(*info, ci, start_row + j, w.rows[ci][j]);
    if (start_row == w.checked[ci]) {
      w.checked[ci] = start_row + num_rows;
      if (start_row < w.check->rows(ci)) w.check->band(ci, start_row, w.rows[ci].data());
      if (w.check->found) {
        // Rows for the question whether arithmetic coding could carry it.
        const auto row_at = [info](int c, JDIMENSION r) {
          JBLOCKROW row = info->as_written.rows[c][r % info->as_written.rows[c].size()];
          turned_row(*info, c, r, row);
          return row;
        };
        report_range_fault(info->reading, reinterpret_cast<j_compress_ptr>(cinfo), row_at, *w.check,
                           info->coding_method);
      }
    }
    return w.rows[ci].data();
  }
  return w.standard_access(cinfo, array, start_row, num_rows, writable);
}

// The encoder set up to turn the source's bands as it takes them.
void turn_as_taken(j_decompress_ptr srcinfo, j_compress_ptr dstinfo, jvirt_barray_ptr* src_arrays,
                   TransformOptions* info) {
  TransformOptions::AsWritten& w = info->as_written;
  for (int ci = 0; ci < dstinfo->num_components; ++ci) {
    const TransformOptions::Span t = info->spans[ci] = span_of(srcinfo, dstinfo, *info, ci);
    w.from[ci].resize(t.used_high);
    for (JDIMENSION sy = 0; sy < t.used_high; ++sy)
      w.from[ci][sy] = (*srcinfo->mem->access_virt_barray)(common(srcinfo), src_arrays[ci], sy, 1, FALSE)[0];
    const auto band = static_cast<JDIMENSION>(dstinfo->comp_info[ci].v_samp_factor);
    w.blocks[ci].assign(std::size_t(band) * t.out_wide * DCTSIZE2, 0);
    w.rows[ci].resize(band);
    for (JDIMENSION j = 0; j < band; ++j)
      w.rows[ci][j] = reinterpret_cast<JBLOCKROW>(w.blocks[ci].data() + std::size_t(j) * t.out_wide * DCTSIZE2);
  }
  w.turn = block_transform(info->rotation);
  w.check = std::make_unique<RangeCheck>(layout_of(dstinfo), info->coding_method, info->ac_bounded);
  info->reading = srcinfo;
  w.standard_access = dstinfo->mem->access_virt_barray;
  dstinfo->client_data = info;
  dstinfo->mem->access_virt_barray = turned_as_taken;
}

void warm_once_realized(void* context) {
  auto* info = static_cast<TransformOptions*>(context);
  j_decompress_ptr srcinfo = info->reading;
  warm_decoder_arrays(srcinfo, info->reader, &info->warmer);
  // The workspace is not cleared: its rows, taken for writing in order as
  // the turn takes them.
  for (int ci = 0; info->workspace_arrays && ci < info->component_count; ++ci)
    for (JDIMENSION y = 0; y < info->workspace_rows[ci]; ++y)
      info->warmer.add((*srcinfo->mem->access_virt_barray)(common(srcinfo), info->workspace_arrays[ci], y, 1, TRUE)[0],
                       std::size_t(info->workspace_cols[ci]) * sizeof(JBLOCK));
  info->warmer.start();
}

}  // namespace

void warm_while_reading(j_decompress_ptr srcinfo, PartialSource* src, TransformOptions* info) {
  info->reading = srcinfo;
  info->reader = src;
  src->realized = warm_once_realized;
  src->realized_context = info;
}

void lossless_execute(j_decompress_ptr srcinfo, j_compress_ptr dstinfo, jvirt_barray_ptr* src_coef_arrays,
                      TransformOptions* info) {
  if (info->turn_as_written) {
    turn_as_taken(srcinfo, dstinfo, src_coef_arrays, info);
    return;
  }
  jvirt_barray_ptr* written = info->workspace_arrays ? info->workspace_arrays : src_coef_arrays;
  if (info->workspace_arrays) {
    rotate_blocks(srcinfo, dstinfo, src_coef_arrays, written, *info);
  } else if (!info->turned_while_reading) {
    // A mirror made in the arrays once read checks each band as it goes.
    RangeCheck check(layout_of(dstinfo), info->coding_method, info->ac_bounded);
    mirror_in_place(srcinfo, dstinfo, src_coef_arrays, *info, &check);
    if (check.found) report_range_fault(srcinfo, dstinfo, ArrayRows{srcinfo, written}, check, info->coding_method);
    return;
  }
  // Blocks only moved keep their AC values, within reach where the tables
  // bound them or where each was seen to be as it moved; a DC difference is
  // at most twice the largest DC value moved.
  const bool ac_known = info->ac_bounded || info->ac_in_range;
  if (moved_blocks_fit(ac_known, info->largest_dc, info->coding_method, dstinfo->data_precision)) return;
  RangeCheck check(layout_of(dstinfo), info->coding_method, ac_known);
  check.all(ArrayRows{srcinfo, written});
  if (check.found) report_range_fault(srcinfo, dstinfo, ArrayRows{srcinfo, written}, check, info->coding_method);
}

}  // namespace quiltwin

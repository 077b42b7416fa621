// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/transform/grid_steps.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <jerror.h>

#include "core/transform/lossless.h"

namespace quiltwin {
namespace {

// Whether a DC difference the encoder codes for component ci exceeds bound,
// the blocks scaled by their frame's factor: among the blocks of bands
// [first, end), the first against the block coded before them, and the
// block coded after them against the last.
[[nodiscard]] bool dc_fault(const Grid& g, int ci, const std::int64_t* scale, long bound, JDIMENSION first,
                            JDIMENSION end) {
  const BlockLayout& l = g.layout;
  const JDIMENSION wb = l.width_in_blocks[ci], hb = l.height_in_blocks[ci];
  const JDIMENSION h = l.interleaved() ? l.h[ci] : 1, v = l.interleaved() ? l.v[ci] : 1;
  const JDIMENSION count = l.interleaved() ? l.mcu_cols : wb;
  const JDIMENSION bands = (hb + v - 1) / v;
  const JCOEF* dc = g.dc[ci].data();
  const std::uint8_t* owner = g.owner[ci].data();
  auto value = [&](std::size_t at) { return static_cast<long>(dc[at] * scale[owner[at]]); };
  long previous = 0;
  if (first > 0) {  // the last block of the band before: last row of its last MCU
    const JDIMENSION r = (first - 1) * v, real_rows = std::min(v, hb - r);
    previous = value(std::size_t(r + real_rows - 1) * wb + std::min(count * h, wb) - 1);
  }
  end = std::min(end, bands);
  for (JDIMENSION b = first; b < end; ++b) {
    const JDIMENSION r = b * v, real_rows = std::min(v, hb - r);
    for (JDIMENSION m = 0; m < count; ++m)
      for (JDIMENSION y = 0; y < real_rows; ++y) {
        const std::size_t at = std::size_t(r + y) * wb;
        for (JDIMENSION col = m * h; col < (m + 1) * h && col < wb; ++col) {
          const long current = value(at + col);
          if (std::labs(current - previous) > bound) return true;
          previous = current;
        }
      }
  }
  // The first block of the next band, against the last of these.
  return end < bands && std::labs(value(std::size_t(end * v) * wb) - previous) > bound;
}

}  // namespace

bool allocate_arrays(Grid* g, std::uint64_t limit, bool lent) {
  if (setjmp(g->err.jump_buffer)) return false;
  init_error_mgr(&g->err, &g->reason, 0);
  g->holder.err = &g->err.pub;
  jpeg_create_compress(&g->holder);
  g->created = true;
  g->holder.mem->max_memory_to_use = static_cast<long>(limit);
  j_common_ptr c = reinterpret_cast<j_common_ptr>(&g->holder);
  for (int ci = 0; ci < g->components; ++ci)
    g->arrays[ci] =
        (*c->mem->request_virt_barray)(c, JPOOL_IMAGE, TRUE, g->array_cols(ci), g->array_rows(ci), g->array_rows(ci));
  if (lent) return true;
  // Handles only: the blocks are zeroed memory of the grid's own, which the
  // system gives as it is first written, so that the grid takes memory as
  // frames land in it, not all at once before the first is read.
  std::uint64_t bytes = 0;
  for (int ci = 0; ci < g->components; ++ci) bytes += g->array_bytes(ci);
  if (bytes > limit) ERREXIT(c, JERR_NO_BACKING_STORE);  // as the codec's own arrays would be refused
  for (int ci = 0; ci < g->components; ++ci) {
    const JDIMENSION rows = g->array_rows(ci), cols = g->array_cols(ci);
    g->blocks[ci].reset(static_cast<JBLOCK*>(std::calloc(std::size_t(rows) * cols, sizeof(JBLOCK))));
    if (!g->blocks[ci]) ERREXIT1(c, JERR_OUT_OF_MEMORY, 0);
    g->block_rows[ci].resize(rows);
    for (JDIMENSION y = 0; y < rows; ++y) g->block_rows[ci][y] = g->blocks[ci].get() + std::size_t(y) * cols;
    g->rows[ci] = g->block_rows[ci].data();
  }
  return true;
}

void GridSteps::summarize(int i, const BlockImage& frame) {
  Rendered& r = rendered_[i];
  r.ready = true;
  r.components = frame.components;
  r.color = frame.color;
  r.sampling = frame.sampling;
  for (int ci = 0; ci < frame.components && ci < MAX_COMPONENTS; ++ci) {
    std::memcpy(r.table[ci], frame.tables.of(ci), sizeof r.table[ci]);
    const Plane& p = frame.planes[ci];
    if (!alone())
      for (std::size_t b = 0; b < p.coef.size(); b += DCTSIZE2) r.whole.add(ci, p.coef.data() + b);
  }
}

// The grid cut from the first frame: only its complete iMCUs where the grid
// is larger, all of it along an edge where the grid is as large.
void GridSteps::place_first(BlockImage& frame, std::vector<JBLOCKROW>* lent) {
  Rendered& r = rendered_[0];
  if (alone()) {  // the grid is the frame: its planes, or the rows lent, are taken as they are
    for (int ci = 0; ci < grid_.components; ++ci) {
      const Plane& p = frame.planes[ci];
      if (lent ? lent[ci].size() < grid_.array_rows(ci)
               : p.stride < grid_.array_cols(ci) || p.held < grid_.array_rows(ci))
        throw std::logic_error("a frame's planes do not hold its grid's arrays");
      r.rows[ci] = p.height;
      r.cols[ci] = p.width;
      std::vector<JBLOCKROW>& rows = grid_.lent_rows[ci];
      if (lent) {
        rows = std::move(lent[ci]);
      } else {
        rows.resize(grid_.array_rows(ci));
        for (JDIMENSION y = 0; y < rows.size(); ++y) rows[y] = frame.planes[ci].row(y);
      }
      grid_.rows[ci] = rows.data();
    }
    grid_.lent = std::move(frame.planes);
    r.pasted = true;
    tables_ = frame.tables;
    return;
  }
  const bool extend_x = grid_.width > frame.width, extend_y = grid_.height > frame.height;
  const JDIMENSION full_cols = frame.width / frame.imcu_width(), full_rows = frame.height / frame.imcu_height();
  for (int ci = 0; ci < grid_.components; ++ci) {
    const Plane& p = frame.planes[ci];
    // Where the grid is smaller (a frame moved onto the block grid grows
    // past its cell), only the grid's own blocks, as the crop to it takes.
    const JDIMENSION wb = grid_.layout.width_in_blocks[ci], hb = grid_.layout.height_in_blocks[ci];
    r.rows[ci] = std::min(hb, extend_y ? std::min(p.height, full_rows * frame.sampling.v[ci]) : p.height);
    r.cols[ci] = std::min(wb, extend_x ? std::min(p.width, full_cols * frame.sampling.h[ci]) : p.width);
    for (JDIMENSION y = 0; y < r.rows[ci]; ++y) {
      const JCOEF* from = p.block(y, 0);
      std::memcpy(grid_.rows[ci][y], from, std::size_t(r.cols[ci]) * sizeof(JBLOCK));
      if (alone()) continue;
      std::memset(grid_.owner[ci].data() + std::size_t(y) * wb, 1, r.cols[ci]);
      JCOEF* dc = grid_.dc[ci].data() + std::size_t(y) * wb;
      for (JDIMENSION x = 0; x < r.cols[ci]; ++x) {
        dc[x] = from[x * DCTSIZE2];
        r.placed.add(ci, from + x * DCTSIZE2);
      }
    }
  }
  r.pasted = true;
  tables_ = frame.tables;
}

Rendered GridSteps::locate(int i, const FrameShape& frame) const {
  Rendered r;
  const GridCell& cell = plan_.cells[i];
  const DropPlacement place = place_drop(
      grid_.width, grid_.height, grid_.sampling, grid_.color, frame.width, frame.height, frame.sampling, frame.color,
      {REGION_FROM_START, static_cast<int>(cell.x), REGION_FROM_START, static_cast<int>(cell.y)});
  r.refusal = place.refusal;
  r.empty = !place.refusal && !place.pasted();
  if (place.refusal || r.empty) return r;
  const RegionResult& region = place.region;
  r.imcus = {region.x_offset_imcus, region.y_offset_imcus, region.drop_width_imcus, region.drop_height_imcus};
  const BlockLayout planes =
      layout_for(frame.components, frame.sampling.h, frame.sampling.v, frame.width, frame.height, grid_.precision);
  for (int ci = 0; ci < grid_.components; ++ci) {
    const JDIMENSION h = grid_.layout.h[ci], v = grid_.layout.v[ci];
    r.row0[ci] = region.y_offset_imcus * v;
    r.col0[ci] = region.x_offset_imcus * h;
    // Only the grid's own blocks: an edge iMCU's padding is the encoder's.
    const JDIMENSION wb = grid_.layout.width_in_blocks[ci], hb = grid_.layout.height_in_blocks[ci];
    r.cols[ci] = r.col0[ci] < wb ? std::min(region.drop_width_imcus * h, wb - r.col0[ci]) : 0;
    r.rows[ci] = r.row0[ci] < hb ? std::min(region.drop_height_imcus * v, hb - r.row0[ci]) : 0;
    // Those must be the frame's own: its decoder holds each component's
    // rows in bands of its own height, and its columns to its iMCU's (a
    // greyscale frame goes in as luma).
    if (ci < frame.components &&
        (r.rows[ci] > round_up_to(planes.height_in_blocks[ci], JDIMENSION(frame.sampling.v[ci])) ||
         r.cols[ci] > round_up_to(planes.width_in_blocks[ci], JDIMENSION(frame.sampling.h[ci]))))
      r.bogus = true;
  }
  return r;
}

bool GridSteps::lands_whole(const FrameShape& frame, const Rendered& where) const {
  if (!where.lands() || frame.components != grid_.components) return false;
  const BlockLayout planes =
      layout_for(frame.components, frame.sampling.h, frame.sampling.v, frame.width, frame.height, grid_.precision);
  for (int ci = 0; ci < grid_.components; ++ci)
    if (planes.width_in_blocks[ci] > where.cols[ci] || planes.height_in_blocks[ci] > where.rows[ci]) return false;
  return true;
}

void GridSteps::place(int i, const BlockImage& frame) {
  Rendered& r = rendered_[i];
  const Rendered at = locate(i, {frame.width, frame.height, frame.components, frame.color, frame.sampling});
  r.refusal = at.refusal;
  r.empty = at.empty;
  r.bogus = at.bogus;
  if (!r.lands()) return;
  claim(&r, at);
  for (int ci = 0; ci < grid_.components; ++ci) {
    if (ci >= frame.components) continue;  // zero
    for (JDIMENSION y = 0; y < r.rows[ci]; ++y)
      std::memcpy(grid_.rows[ci][r.row0[ci] + y] + r.col0[ci], frame.planes[ci].block(y, 0),
                  std::size_t(r.cols[ci]) * sizeof(JBLOCK));
  }
  note_placed(i);
}

void GridSteps::claim(Rendered* r, const Rendered& at) {
  std::copy(std::begin(at.row0), std::end(at.row0), std::begin(r->row0));
  std::copy(std::begin(at.col0), std::end(at.col0), std::begin(r->col0));
  std::copy(std::begin(at.rows), std::end(at.rows), std::begin(r->rows));
  std::copy(std::begin(at.cols), std::end(at.cols), std::begin(r->cols));
  r->imcus = at.imcus;
}

// The owner, DC value and magnitudes of frame i's blocks in the grid.
void GridSteps::note_placed(int i) {
  Rendered& r = rendered_[i];
  const std::uint8_t owner = static_cast<std::uint8_t>(i + 1);
  for (int ci = 0; ci < grid_.components; ++ci) {
    const JDIMENSION wb = grid_.layout.width_in_blocks[ci];
    for (JDIMENSION y = 0; y < r.rows[ci]; ++y) {
      const JDIMENSION gy = r.row0[ci] + y;
      std::memset(grid_.owner[ci].data() + std::size_t(gy) * wb + r.col0[ci], owner, r.cols[ci]);
      const JBLOCKROW from = grid_.rows[ci][gy] + r.col0[ci];
      JCOEF* dc = grid_.dc[ci].data() + std::size_t(gy) * wb + r.col0[ci];
      for (JDIMENSION x = 0; x < r.cols[ci]; ++x) {
        dc[x] = from[x][0];
        r.placed.add(ci, from[x]);
      }
    }
  }
  r.pasted = true;
}

void GridSteps::adopt(int i, const BlockImage& frame, const Rendered& at) {
  Rendered& r = rendered_[i];
  r.ready = true;
  r.components = frame.components;
  r.color = frame.color;
  r.sampling = frame.sampling;
  for (int ci = 0; ci < frame.components; ++ci) std::memcpy(r.table[ci], frame.tables.of(ci), sizeof r.table[ci]);
  claim(&r, at);
  note_placed(i);
  r.whole = r.placed;  // every block of it landed
}

void GridSteps::clear(const Rendered& at) {
  for (int ci = 0; ci < grid_.components; ++ci)
    for (JDIMENSION y = 0; y < at.rows[ci]; ++y)
      std::memset(grid_.rows[ci][at.row0[ci] + y] + at.col0[ci], 0, std::size_t(at.cols[ci]) * sizeof(JBLOCK));
}

// Whether the grid with the frames in `in`, each scaled so, holds a
// coefficient its coding cannot carry; fault: where, as the range check
// over the whole output says it.
// The grid as it was passed the check; `added` is the frame that joins it
// (-1: check everything), rescaled[ci] whether the DC values of ci changed.
bool GridSteps::range_fails(const std::vector<bool>& in, const std::vector<Scale>& scale, int added,
                            const bool* rescaled, Reason* fault_reason) const {
  const CoefficientBounds bounds = bounds_for(plan_.coding, grid_.precision);
  bool fault = false;
  for (std::size_t f = 0; f < in.size() && !fault; ++f) {
    if (!in[f] || !rendered_[f].pasted) continue;
    for (int ci = 0; ci < grid_.components && !fault; ++ci)
      for (int k = 1; k < DCTSIZE2; ++k)
        if (rendered_[f].placed.m[ci][k] * scale[f].k[ci][k] > bounds.ac) {
          fault = true;
          break;
        }
  }
  std::int64_t by_owner[256];
  for (int ci = 0; ci < grid_.components && !fault; ++ci) {
    std::fill(std::begin(by_owner), std::end(by_owner), 0);
    for (std::size_t f = 0; f < in.size() && f < 255; ++f)
      if (in[f]) by_owner[f + 1] = scale[f].k[ci][0];
    // Only the bands of the frame that joins change, unless DC values were
    // rescaled.
    const JDIMENSION v = grid_.layout.interleaved() ? grid_.layout.v[ci] : 1;
    JDIMENSION first = 0, end = ~JDIMENSION(0);
    if (added >= 0 && !rescaled[ci]) {
      const Rendered& r = rendered_[added];
      if (!r.pasted || r.rows[ci] == 0) continue;
      first = r.row0[ci] / v;
      end = (r.row0[ci] + r.rows[ci] - 1) / v + 1;
    }
    fault = dc_fault(grid_, ci, by_owner, bounds.dc_difference, first, end);
  }
  if (!fault) return false;
  // Where exactly, as the range check over the written grid says it.
  std::vector<JCOEF> scratch[4];
  auto row_at = [&](int ci, JDIMENSION r) {
    const JDIMENSION wb = grid_.layout.width_in_blocks[ci];
    std::vector<JCOEF>& out = scratch[r % 4];
    out.assign(std::size_t(wb) * DCTSIZE2, 0);
    const std::uint8_t* owner = grid_.owner[ci].data() + std::size_t(r) * wb;
    const JBLOCKROW row = grid_.rows[ci][r];
    for (JDIMENSION col = 0; col < wb; ++col) {
      const int o = owner[col];
      if (o == 0 || !in[o - 1]) continue;
      for (int k = 0; k < DCTSIZE2; ++k)
        out[std::size_t(col) * DCTSIZE2 + k] = static_cast<JCOEF>(row[col][k] * scale[o - 1].k[ci][k]);
    }
    return reinterpret_cast<JBLOCKROW>(out.data());
  };
  RangeFault where;
  if (range_ok(grid_.layout, plan_.coding, row_at, &where)) return false;
  *fault_reason = range_reason(where);
  return true;
}

void GridSteps::run() {
  const std::size_t n = plan_.cells.size();
  in_.assign(n, false);
  scale_.resize(n);
  if (!rendered_[0].ready) return;
  outcomes_[0].tried = true;
  made_ = first_step();
  if (!made_) return;
  for (std::size_t j = 1; j < n; ++j)
    if (rendered_[j].ready) step(static_cast<int>(j));
}

bool GridSteps::first_step() {
  std::vector<bool> in(in_.size(), false);
  in[0] = true;
  scale_[0].ones();
  Reason fault;
  // A frame saved alone is the grid: it passed the range check as it was cut
  // and stamped.
  if (!alone() && range_fails(in, scale_, -1, nullptr, &fault)) {
    outcomes_[0].placement.reason = fault;
    return false;
  }
  outcomes_[0].placement.ok = outcomes_[0].placement.written = true;
  in_ = in;
  return true;
}

// Drops frame j into the grid as the file operation would: its place, its
// colour space and sampling; the tables aligned and both images rescaled,
// without any coefficient overflowing; its blocks read in the grid's bands;
// the whole grid then within what the coding carries.
void GridSteps::step(int j) {
  const Rendered& r = rendered_[j];
  CellOutcome& o = outcomes_[j];
  o.tried = true;
  auto fail = [&](const Reason& reason) { o.placement.reason = reason; };
  if (r.refusal) return fail(r.refusal);
  const int n = grid_.components;
  Tables next = tables_;
  int grid_ratio[MAX_COMPONENTS][DCTSIZE2], drop_ratio[MAX_COMPONENTS][DCTSIZE2];
  bool grid_any[MAX_COMPONENTS] = {}, drop_any[MAX_COMPONENTS] = {};
  if (!r.empty) {
    const UINT16* base[MAX_COMPONENTS] = {};
    const UINT16* drop[MAX_COMPONENTS] = {};
    UINT16* slot[MAX_COMPONENTS] = {};
    for (int i = 0; i < n; ++i) {
      base[i] = tables_.of(i);
      if (i < r.components) drop[i] = r.table[i];
      slot[i] = next.q[next.slot[i]];
    }
    if (align_tables(n, std::min(n, r.components), base, drop, slot)) {
      for (int i = 0; i < n; ++i) {
        grid_any[i] = rescale_ratios(tables_.of(i), slot[i], grid_ratio[i]);
        if (grid_any[i])
          for (std::size_t f = 0; f < in_.size(); ++f) {
            if (!in_[f] || !rendered_[f].pasted) continue;
            for (int k = 0; k < DCTSIZE2; ++k)
              if (grid_ratio[i][k] != 1 &&
                  rendered_[f].placed.m[i][k] * scale_[f].k[i][k] * grid_ratio[i][k] > kMaxAligned) {
                return fail(alignment_overflow(i));
              }
          }
        if (i < r.components && rescale_ratios(r.table[i], slot[i], drop_ratio[i])) {
          drop_any[i] = true;
          for (int k = 0; k < DCTSIZE2; ++k)
            if (drop_ratio[i][k] != 1 && std::int64_t(r.whole.m[i][k]) * drop_ratio[i][k] > kMaxAligned) {
              return fail(alignment_overflow(i));
            }
        }
      }
    }
    if (r.bogus) return fail(codec_reason(JERR_BAD_VIRTUAL_ACCESS));
  }
  std::vector<Scale> would = scale_;
  std::vector<bool> in = in_;
  for (std::size_t f = 0; f < in.size(); ++f)
    if (in[f])
      for (int i = 0; i < n; ++i)
        if (grid_any[i]) would[f].times(i, grid_ratio[i]);
  would[j].ones();
  for (int i = 0; i < n && i < r.components; ++i)
    if (drop_any[i]) would[j].times(i, drop_ratio[i]);
  in[j] = true;
  bool rescaled[MAX_COMPONENTS] = {};
  for (int i = 0; i < n; ++i) rescaled[i] = grid_any[i] && grid_ratio[i][0] != 1;
  Reason fault;
  if (range_fails(in, would, j, rescaled, &fault)) return fail(fault);
  in_ = in;
  scale_ = would;
  tables_ = next;
  o.placement.ok = o.placement.written = true;
  o.grey = n == 1 && r.components > 1;
}

void GridSteps::express_in_final_tables() {
  // Frames not placed leave their cells as the grid had them; the rest are
  // expressed in the grid's final tables.
  for (std::size_t f = 0; f < rendered_.size(); ++f) {
    const Rendered& r = rendered_[f];
    if (!r.pasted) continue;
    const bool zero = !in_[f];
    if (!zero && scale_[f].unit()) continue;
    for (int ci = 0; ci < grid_.components; ++ci)
      for (JDIMENSION y = 0; y < r.rows[ci]; ++y) {
        JBLOCKROW row = grid_.rows[ci][r.row0[ci] + y] + r.col0[ci];
        if (zero) {
          std::memset(row, 0, std::size_t(r.cols[ci]) * sizeof(JBLOCK));
          continue;
        }
        for (JDIMENSION x = 0; x < r.cols[ci]; ++x)
          for (int k = 0; k < DCTSIZE2; ++k) row[x][k] = static_cast<JCOEF>(row[x][k] * scale_[f].k[ci][k]);
      }
  }
}

}  // namespace quiltwin

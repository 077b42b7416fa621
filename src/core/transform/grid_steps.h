// SPDX-License-Identifier: GPL-3.0-or-later
// The grid's blocks, and the steps of the chain decided on them: each
// frame's blocks go into its cell as the frame comes (in its own tables),
// with the summaries the checks need; then, in frame order, whether the
// step that makes the grid from the first frame, or drops a frame into it,
// would succeed as the file operation would decide; at the end the placed
// frames are expressed in the grid's final tables, ready to be written.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "core/transform/blocks.h"
#include "core/transform/drop_blocks.h"
#include "core/transform/error_mgr.h"
#include "core/transform/grid_plan.h"
#include "core/transform/lossless.h"
#include "core/transform/range_check.h"

namespace quiltwin {

// Per component and coefficient, what a frame's blocks in the grid are
// multiplied by to express them in the grid's tables. Capped: beyond 2^20
// only zeros survive the checks.
struct Scale {
  std::int64_t k[MAX_COMPONENTS][DCTSIZE2];
  void ones() { std::fill(&k[0][0], &k[0][0] + MAX_COMPONENTS * DCTSIZE2, 1); }
  void times(int ci, const int* ratio) {
    for (int i = 0; i < DCTSIZE2; ++i) k[ci][i] = std::min<std::int64_t>(k[ci][i] * ratio[i], std::int64_t(1) << 20);
  }
  bool unit() const {
    for (const auto& c : k)
      for (std::int64_t v : c)
        if (v != 1) return false;
    return true;
  }
};

// What the grid's steps need of a frame that was cut.
struct Rendered {
  bool ready = false;
  int components = 0;
  J_COLOR_SPACE color = JCS_UNKNOWN;
  SamplingFactors sampling;
  UINT16 table[MAX_COMPONENTS][DCTSIZE2] = {};
  Magnitudes whole;     // all its blocks: a rescale of the drop covers them
  Magnitudes placed;    // those that land in the grid
  Reason refusal;       // the drop fails before its tables are aligned
  bool empty = false;   // no whole iMCU of it lands in the grid
  bool bogus = false;   // its arrays cannot be read in the grid's bands
  bool pasted = false;  // its blocks are in the grid's arrays (in its own tables)
  JDIMENSION row0[MAX_COMPONENTS] = {}, col0[MAX_COMPONENTS] = {};
  JDIMENSION rows[MAX_COMPONENTS] = {}, cols[MAX_COMPONENTS] = {};
  // The grid's iMCUs it covers, before the grid's edges cut them: x, y,
  // width, height.
  std::array<JDIMENSION, 4> imcus = {};
  // Its place is one its blocks go to.
  [[nodiscard]] bool lands() const { return refusal.empty() && !empty && !bogus; }
};

// What placing a frame depends on.
struct FrameShape {
  JDIMENSION width, height;
  int components;
  J_COLOR_SPACE color;
  SamplingFactors sampling;
};

// The grid's arrays, owned by a codec object of their own so that the
// encoder can write them, and each block's DC value and frame (1 + its
// index, 0 for none) for the checks of each step.
struct Grid {
  int components = 0;
  J_COLOR_SPACE color = JCS_UNKNOWN;
  int precision = 8;
  SamplingFactors sampling;
  JDIMENSION width = 0, height = 0;
  BlockLayout layout;
  jpeg_compress_struct holder;
  TransformErrorMgr err;
  Reason reason;
  bool created = false;
  jvirt_barray_ptr arrays[MAX_COMPONENTS] = {};
  JBLOCKARRAY rows[MAX_COMPONENTS] = {};
  // A frame that is the whole grid lends it its planes: the arrays are
  // then handles only, their rows these.
  std::vector<Plane> lent;
  std::vector<JBLOCKROW> lent_rows[MAX_COMPONENTS];
  std::vector<JCOEF> dc[MAX_COMPONENTS];
  std::vector<std::uint8_t> owner[MAX_COMPONENTS];
  // The blocks of a grid of its own, and their rows.
  struct FreeBlocks {
    void operator()(JBLOCK* blocks) const { std::free(blocks); }
  };
  std::unique_ptr<JBLOCK[], FreeBlocks> blocks[MAX_COMPONENTS];
  std::vector<JBLOCKROW> block_rows[MAX_COMPONENTS];

  JDIMENSION array_rows(int ci) const {
    return static_cast<JDIMENSION>(round_up_to(layout.height_in_blocks[ci], layout.v[ci]));
  }
  JDIMENSION array_cols(int ci) const {
    return static_cast<JDIMENSION>(round_up_to(layout.width_in_blocks[ci], layout.h[ci]));
  }
  std::uint64_t array_bytes(int ci) const { return std::uint64_t(array_rows(ci)) * array_cols(ci) * sizeof(JBLOCK); }
  // With each block's DC value and frame.
  std::uint64_t bytes() const {
    std::uint64_t total = 0;
    for (int ci = 0; ci < components; ++ci)
      total += array_bytes(ci) + std::uint64_t(layout.width_in_blocks[ci]) * layout.height_in_blocks[ci] * 3;
    return total;
  }
  ~Grid() {
    if (created) jpeg_destroy_compress(&holder);
  }
};

// The grid's arrays within the memory limit; false with grid->reason.
// With lent, their rows come from the first frame's planes (place_first).
[[nodiscard]] bool allocate_arrays(Grid* g, std::uint64_t limit, bool lent = false);

class GridSteps {
 public:
  // outcomes: the cells' outcomes, which the steps fill in.
  GridSteps(const GridPlan& plan, std::vector<CellOutcome>& outcomes)
      : plan_(plan), outcomes_(outcomes), rendered_(plan.cells.size()) {}

  Grid& grid() { return grid_; }
  const Grid& grid() const { return grid_; }
  const Tables& tables() const { return tables_; }
  [[nodiscard]] bool made() const { return made_; }
  // One frame that is the whole grid: no later step needs its summaries.
  [[nodiscard]] bool alone() const { return plan_.fit_first && plan_.cells.size() == 1; }

  // What the steps need of frame i once it is cut and stamped.
  void summarize(int i, const BlockImage& frame);
  // The grid cut from the first frame; a frame alone lends its planes, or
  // the rows given (every row of each of its arrays), which must then live
  // until the grid is written.
  void place_first(BlockImage& frame, std::vector<JBLOCKROW>* rows = nullptr);
  // Frame i dropped into its cell, as far as the drop would go.
  void place(int i, const BlockImage& frame);
  // Where frame i of that shape goes, as place() puts it: refusal, empty,
  // bogus and the blocks it covers.
  [[nodiscard]] Rendered locate(int i, const FrameShape& frame) const;
  // Whether all of a frame's blocks, and nothing else, go into the grid,
  // where locate put it.
  [[nodiscard]] bool lands_whole(const FrameShape& frame, const Rendered& where) const;
  // Frame i, whose blocks were written into the grid where it lands whole:
  // summarized and placed as place() would have it. frame holds its tables
  // and shape.
  void adopt(int i, const BlockImage& frame, const Rendered& where);
  // Zero where a frame written into the grid was: it fails.
  void clear(const Rendered& where);
  // The steps in frame order, once every frame was placed.
  void run();
  // The frames in the grid in its final tables, those left out zero.
  void express_in_final_tables();

 private:
  [[nodiscard]] bool range_fails(const std::vector<bool>& in, const std::vector<Scale>& scale, int added,
                                 const bool* rescaled, Reason* fault) const;
  [[nodiscard]] bool first_step();
  static void claim(Rendered* r, const Rendered& at);
  void note_placed(int i);
  void step(int j);

  const GridPlan& plan_;
  std::vector<CellOutcome>& outcomes_;
  Grid grid_;
  std::vector<Rendered> rendered_;
  // The grid's tables, which frames are in, and how they are scaled.
  Tables tables_;
  std::vector<bool> in_;
  std::vector<Scale> scale_;
  bool made_ = false;
};

}  // namespace quiltwin

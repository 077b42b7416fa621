// SPDX-License-Identifier: GPL-3.0-or-later
// Where a join's cells go, planned before any is read: the grid's shape
// from its first frame, and which cells the read may write straight into
// the grid (placed as cut, all their blocks landing, away from every other
// cell's). Each source's header is read for it; a source that reads
// otherwise later fails its cells.
#pragma once

#include <string>
#include <vector>

#include "core/transform/grid_plan.h"
#include "core/transform/grid_steps.h"
#include "core/transform/source_blocks.h"

namespace quiltwin {

// A source of the join and the cells cut from it.
struct GridSource {
  std::string path;
  std::vector<int> cells;
};

// A source as the cells' places were planned from it: what its cuts and
// their places depend on.
struct Seen {
  bool opened = false;
  JDIMENSION width = 0, height = 0;
  int components = 0, precision = 0;
  J_COLOR_SPACE color = JCS_UNKNOWN;
  SamplingFactors sampling;
  long long file_bytes = 0;  // the memory budget looks at it
  bool operator==(const Seen& o) const {
    return opened == o.opened && width == o.width && height == o.height && components == o.components &&
           precision == o.precision && color == o.color && file_bytes == o.file_bytes && sampling == o.sampling;
  }
};

Seen seen_of(const SourceBlocks& src, bool opened);

// The frame a cut of src gives, as placing it depends on it.
FrameShape shape_of(const SourceBlocks& src, const SourceBlocks::Cut& cut);

class PlacePlan {
 public:
  PlacePlan(const GridPlan& plan, GridSteps& steps) : plan_(plan), steps_(steps) {}

  // Reads each source's header and plans every cell's place (the first
  // frame's source shapes the grid). Throws when memory runs out.
  void plan(const std::vector<GridSource>& sources, const TransformControl& control);
  // Plans nothing: every cell is copied in, and no source is held to what
  // it was.
  void forget() {
    direct_.clear();
    seen_.clear();
  }
  // Whether cell i's blocks are read straight into the grid.
  [[nodiscard]] bool direct(int i) const {
    return i >= 0 && static_cast<std::size_t>(i) < direct_.size() && direct_[static_cast<std::size_t>(i)];
  }
  // Whether source s opens as it did when the places were planned.
  [[nodiscard]] bool as_seen(std::size_t s, const SourceBlocks& src) const;
  // The grid's shape, from the first frame's source and cut.
  void shape_grid(const SourceBlocks& src, const SourceBlocks::Cut& first);

 private:
  const GridPlan& plan_;
  GridSteps& steps_;
  std::vector<char> direct_;
  std::vector<Seen> seen_;  // of each source, as the places were planned
};

}  // namespace quiltwin

// SPDX-License-Identifier: GPL-3.0-or-later
// What a grid of frames is to hold, and what became of each cell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/vocabulary/crop_rect.h"
#include "core/vocabulary/operation.h"

namespace quiltwin {

struct GridCell {
  std::string source_path;
  CropRect crop;
  std::string logo_path;    // empty: no logo
  std::string legend_path;  // empty: no legend
  // The cell's top-left corner in the grid; the frame goes there as a drop.
  std::uint32_t x = 0, y = 0;
  // A drop into a whole photo, as the file operation makes it: the frame is
  // the whole source (crop is not looked at), the logo goes where logo_at
  // says, and damage in the source or the logo is a warning, not a failure.
  bool whole_drop = false;
  DropPosition logo_at = {REGION_FROM_START, 0, REGION_FROM_END, 0};
  // The frame turned so, once cut and before its logo and legend go in, as
  // a turn of its file with trimming would turn it: a photo stored turned
  // joins upright. The first frame's orientation tag then becomes 1.
  Rotation turn = Rotation::None;
  // A frame saved as its photo lies, stored turned: the logo and legend go
  // in turned so (the inverse of the turn that shows the photo upright),
  // the legend where legend_at says, so that they stand upright in the
  // corners the photo shows at its bottom.
  Rotation drop_turn = Rotation::None;
  DropPosition legend_at = {REGION_FROM_END, 0, REGION_FROM_END, 0};
  // The room the turned frame was planned for, from the block size it was
  // framed with; a frame that turns out larger (its photo has smaller
  // block groups now) fails, as it would reach into the next cell.
  std::uint32_t turn_room_width = 0, turn_room_height = 0;
};

struct GridPlan {
  std::vector<GridCell> cells;  // in join order; the first makes the grid
  std::uint32_t width = 0, height = 0;
  // The grid is as large as the first frame (a frame saved on its own):
  // width and height are not looked at.
  bool fit_first = false;
  std::string comment;  // goes into the grid
  CodingMethod coding = CODING_STANDARD;
  CopyOption copy = COPY_ALL;
  // Markers the copy option leaves out still give the grid the first
  // frame's orientation tag (for a frame saved alone).
  bool keep_orientation = false;
  // A grid of frames shows them as they are placed: its tag says upright,
  // whatever the first frame's photo said.
  bool tag_upright = false;
};

struct [[nodiscard]] CellOutcome {
  TransformResult crop;  // the frame cut from its source
  bool turn_asked = false;
  TransformResult turn;  // a failed one leaves the cell empty
  bool trimmed = false;  // the turn left a partial block group out
  Reason warning;        // a whole drop's first warning: the source's, else the logo's
  bool logo_asked = false, legend_asked = false;
  TransformResult logo, legend;  // a failed one leaves the frame without it
  bool tried = false;            // cut: making the grid from it, or dropping it in, was tried
  TransformResult placement;
  bool grey = false;  // placed in a greyscale grid, the frame having colour
};

struct [[nodiscard]] GridOutcome {
  // Nothing was written: the join cannot run within the memory limit, or
  // was cancelled; reason says why.
  bool refused = false;
  bool cancelled = false;
  Reason reason;
  std::vector<CellOutcome> cells;
  bool made = false;           // the first cell made a grid, which was written...
  TransformResult write;       // ...with this result
  int most_read_at_once = 0;   // sources held at the same time
  int most_whole_at_once = 0;  // of them, sources of several scans (their arrays held whole)
  int read_into_grid = 0;      // frames the read wrote straight into their cells
};

}  // namespace quiltwin

// Frames of many photos joined into one grid in one pass: each source read
// once however many frames come from it (several at a time, as far as the
// memory limit allows), each logo and legend image once, the grid's blocks
// filled once and written once.
//
// The result is the one a chain of plain operations gives: each frame cut
// into a file of its own, its logo and legend dropped in, the first cut to
// the grid's size and every other dropped into the grid, one after another.
// Each step of that chain is decided here as the file operation would
// decide it, from what the blocks hold, and a step that would fail leaves
// the grid as it was.
#pragma once

#include <cstdint>
#include <functional>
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
};

struct [[nodiscard]] CellOutcome {
  TransformResult crop;  // the frame cut from its source
  bool logo_asked = false, legend_asked = false;
  TransformResult logo, legend;  // a failed one leaves the frame without it
  bool tried = false;            // cut: making the grid from it, or dropping it in, was tried
  TransformResult placement;
  bool grey = false;  // placed in a greyscale grid, the frame having colour
};

struct [[nodiscard]] GridOutcome {
  // Nothing was written: the join cannot run within the memory limit, or
  // was cancelled; message says why.
  bool refused = false;
  bool cancelled = false;
  std::string message;
  std::vector<CellOutcome> cells;
  bool made = false;          // the first cell made a grid, which was written...
  TransformResult write;      // ...with this result
  int most_read_at_once = 0;  // sources held at the same time
};

// Builds the grid and writes it to path (a new file of the caller's, which
// the caller commits). ready(i) is called on the calling thread, in order,
// once cell i has been read.
GridOutcome build_grid(const GridPlan& plan, const std::string& path, const TransformControl& control,
                       const std::function<void(int)>& ready = {});

}  // namespace quiltwin

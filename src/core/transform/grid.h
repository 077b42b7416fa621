// SPDX-License-Identifier: GPL-3.0-or-later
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

#include "core/transform/grid_plan.h"
#include "core/vocabulary/operation.h"

namespace quiltwin {

// The plan of a grid that is one frame saved alone (its size the frame's).
GridPlan one_cell_plan(const GridCell& cell, const std::string& comment, CodingMethod coding, CopyOption copy);

// Why a turned frame fails that is larger than the room planned for it.
Reason turned_past_room(std::uint32_t width, std::uint32_t height);

// Builds the grid and writes it to path (a new file of the caller's, which
// the caller commits). ready(i) is called on the calling thread, in order,
// once cell i has been read.
GridOutcome build_grid(const GridPlan& plan, const std::string& path, const TransformControl& control,
                       const std::function<void(int)>& ready = {});

}  // namespace quiltwin

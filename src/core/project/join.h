// SPDX-License-Identifier: GPL-3.0-or-later
// Joining the project's frames into one JPEG grid, losslessly.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/project/frame_list.h"
#include "core/transform/jpeg_transform.h"

namespace quiltwin {

struct ProjectLayout {
  int columns = 5;
  int rows = 2;
  int h_spacing = 16;
  int v_spacing = 16;
  std::string comment;
};

struct JoinGeometry {
  int max_w = 0, max_h = 0;
  int cell_w = 0, cell_h = 0;
  int canvas_w = 0, canvas_h = 0;
};

// A frame's size in the grid: turned upright when it asks, trimmed where a
// partial block group of the size it was framed with would move (one too
// small to turn keeps its size, turned, though it is not placed).
struct FrameSize {
  int width, height;
};
FrameSize placed_size(const Frame& frame);

JoinGeometry join_geometry(const FrameList& list, const ProjectLayout& layout);

// The chroma sampling of a block group of width x height pixels, in the
// usual words ("4:2:0" for 16 x 16); "WxH" for one without a name.
[[nodiscard]] std::string sampling_name(int block_width, int block_height);

// The grid that fits frames frames: ceil(sqrt(frames)) columns and the rows
// they need (two frames 2 x 1, five 3 x 2); 1 x 1 for none.
void fit_layout(int frames, int& columns, int& rows);

// What befell one frame of a join.
enum class FrameIssue {
  // Failures: the frame is missing from the grid, or lacks its logo or legend.
  OutsideGrid,       // values: the grid's columns and rows
  SourceUnreadable,  // reason
  CannotTurn,        // reason
  NoLogo,            // reason
  NoLegend,          // values: the legend; reason
  CannotMakeGrid,    // the first frame; reason
  NoGrid,            // the first frame made none
  NotPlaced,         // reason
  // Of another chroma sampling than the grid's; values: its block group's
  // width and height as placed, the grid's (its first frame's).
  OtherSampling,
  // Notes: placed otherwise than it is.
  PlacedInGrey,
  TrimmedUpright,     // values: its size placed
  ProfileNotCarried,  // its ICC profile, the grid none
  NoProfile,          // none, the grid frame 1's
  OtherProfile,       // not the grid's
};

struct JoinFailure {
  int index;  // from 0
  std::string title;
  FrameIssue issue;
  Reason reason;
  int values[4] = {};
};

struct [[nodiscard]] JoinReport {
  // The join was refused before anything was written (reason says why).
  bool refused = false;
  // What went wrong for the join as a whole; empty when nothing did.
  Reason reason;
  // Whether a file now stands at the output path.
  bool written = false;
  // The output is a source that is damaged where one of its frames lies:
  // it was left as it was (message says so), as a crop leaves it.
  bool source_kept = false;
  // Stopped through the control's cancel flag: nothing was written.
  bool cancelled = false;
  // Frames that are missing from the file, or lack their logo or legend.
  std::vector<JoinFailure> failures;
  // Frames placed otherwise than they are (colour frames in a grey grid).
  std::vector<JoinFailure> notes;
};

// The note of a frame turned upright whose partial block group was left out.
JoinFailure upright_trim_note(int index, const Frame& frame);

// Notes each frame placed (placed[i]) whose ICC colour profile is not the
// grid's: the grid carries the first frame's when the markers are copied,
// else none, and each frame's colours are shown as that one describes them.
void note_colour_profiles(const FrameList& list, const RenderOptions& options, const std::vector<bool>& placed,
                          JoinReport* report);

// "Frame 3 (title): reason" lines in English, one per failure (or note).
std::string describe(const JoinFailure& failure);
std::string describe_failures(const JoinReport& report);
std::string describe_notes(const JoinReport& report);

// Called before each frame with its index and the number of frames.
using JoinProgress = std::function<void(int index, int count)>;

// Lays the frames out row by row in a grid of cells of the largest frame's
// size plus spacing. The grid is built in a new file next to the output and
// moved over it at the end, so the sources (the output may be one of them)
// are read intact and an interrupted join leaves the old output alone. A
// frame that fails leaves the grid as it was before it; a failure to write
// the grid itself writes nothing.
JoinReport join_project(const FrameList& list, const ProjectLayout& layout, const RenderOptions& options,
                        const std::string& output, const JoinProgress& progress = {},
                        const TransformControl& control = {});

}  // namespace quiltwin

// SPDX-License-Identifier: GPL-3.0-or-later
// A frame of a photo and how it is saved: the crop, then the logo at the
// bottom-left and the legend at the bottom-right, losslessly. The one record
// of a frame for the document, the project and the command line.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/transform/grid.h"
#include "core/transform/jpeg_transform.h"
#include "core/vocabulary/crop_rect.h"

namespace quiltwin {

// The logo ([0]) and legend ([1..3]) images, as templates ending in
// "_xxx.jpg" whose digits name the block size.
struct DropImages {
  std::array<std::string, 4> templates;
  // Folders of the images that come with the program, for a template whose
  // own folder does not exist.
  std::vector<std::string> shipped;
  // The variant for a block size: "_xxx.jpg" becomes "_2x1.jpg" for 16 x 8
  // blocks; the shipped one of that name when the template's folder is
  // missing and a shipped folder has it.
  std::string path(int index, int block_width, int block_height) const;
};

// How frames are written.
struct RenderOptions {
  CodingMethod coding = CODING_STANDARD;
  CopyOption copy = COPY_ALL;
  DropImages drops;
  // Markers the copy option leaves out still give the frame its photo's
  // orientation tag, so that it shows as it was framed.
  bool keep_orientation = false;
};

struct Frame {
  std::string source_path;
  std::string title;  // for lists and reports
  CropRect crop;      // its left and top edges on the block grid
  int block_width = 8;
  int block_height = 8;
  int drop_logo = 0;    // 1: the logo goes into the bottom-left corner
  int drop_legend = 0;  // 1..3: that legend goes into the bottom-right corner
  // The turn that shows the frame upright, as its photo was shown (from its
  // orientation tag): a join places it so, its logo and legend in the
  // upright frame's corners. A frame saved on its own keeps the photo's
  // lie and tag; its logo and legend go in turned to lie so, in the corners
  // the photo shows at its bottom.
  Rotation upright = Rotation::None;
};

// The rectangle with its left and top edges moved left and up onto the
// block grid, its right and bottom edges where they were: what a crop of it
// cuts.
CropRect align_to_blocks(const CropRect& rect, int block_width, int block_height);

// The step of saving a frame that failed: cutting it, dropping its logo or
// legend, or making or replacing its file.
enum class FrameStep { None, Cut, Logo, Legend, Write };

// What each step of a render did; a step not asked for (or not reached)
// stays unset.
struct [[nodiscard]] RenderResult {
  TransformResult crop;
  bool logo_asked = false, legend_asked = false;
  TransformResult logo, legend;
  // The first step that failed, and why; None when every step asked for
  // succeeded.
  FrameStep failed = FrameStep::None;
  Reason failure;
  explicit operator bool() const { return failed == FrameStep::None; }
};

// The frame as a cell of a grid (at 0, 0): its source, rectangle, and the
// logo and legend images for its block size.
[[nodiscard]] GridCell grid_cell(const Frame& frame, const RenderOptions& options);

// Where Save Frame As puts a frame's logo or legend: its image, turned as
// it goes in, and the place of its pasted blocks in the frame as saved (the
// frame's own pixels, as the file lies), or why it does not go in.
struct DropShown {
  bool asked = false;
  std::string path;
  Rotation turn = Rotation::None;
  CropRect at;     // empty when it does not go in
  Reason refusal;  // why not
};
struct FrameDrops {
  DropShown logo, legend;
};
// Reads the photo's header and the images' (with control's drop cache when
// it has one): for a thread beside a window.
[[nodiscard]] FrameDrops frame_drops(const Frame& frame, const RenderOptions& options,
                                     const TransformControl& control = {});

// Writes the frame into path (a file of the caller's, e.g. an OutputFile's
// new file): the crop, then the drops asked for, in memory, the file written
// once. The bytes are those of the crop to a file and each drop into it in
// turn, with comment in the last step asked for; a drop that fails leaves
// the frame as the step before left it, and the next goes on from there.
RenderResult render_frame(const Frame& frame, const RenderOptions& options, const std::string& path,
                          const std::string& comment, const TransformControl& control);

struct [[nodiscard]] SaveResult {
  bool ok = false;
  FrameStep failed = FrameStep::None;  // which step failed
  int legend = 0;                      // the legend asked for
  Reason reason;                       // why not
  // Saved, exact, from a source damaged where the frame does not reach:
  // that damage, for the caller to say; empty when the source is whole.
  Reason damage_outside;
};

// The damage of a cut's source where the frame does not reach, or none.
Reason damage_outside(const TransformResult& crop);

// A failed save in English: "Cannot drop legend 2: the logo or legend
// image drop/legend2_2x2.jpg is missing".
std::string describe_failure(const SaveResult& result);
// "the frame is exact; photo.jpg is damaged outside it: damaged at byte
// 1234: the file ends early (...)".
std::string describe_damage_outside(const std::string& source, const Reason& damage);

// Renders into a new file next to target, which replaces target only when
// the whole save succeeded: a failed save leaves whatever was at target (the
// source itself included) as it was. The file keeps target's permissions.
SaveResult save_frame(const Frame& frame, const RenderOptions& options, const std::string& target,
                      const std::string& comment = "", const TransformControl& control = {});

}  // namespace quiltwin

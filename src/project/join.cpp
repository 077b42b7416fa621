/*
 * Builds one JPEG contact sheet from a list of cropped frames. join_geometry sizes a uniform grid
 * from the largest crop; join_project then cuts each frame to a temporary file, drops the optional
 * logo and legend on it, and places it in the grid file, which is committed at the end. A problem
 * with one frame goes into the report's failures and the loop goes on, while a bad layout or an
 * output that cannot be opened refuses the whole job.
 */
#include "project/join.h"

#include <algorithm>

#include "transform/jpeg_transform.h"
#include "transform/safe_output.h"

namespace quiltwin {

JoinGeometry join_geometry(const FrameList& list, const ProjectLayout& layout) {
  JoinGeometry g;
  for (int i = 0; i < list.count; ++i) {
    g.max_w = std::max(g.max_w, list.entries[i].crop.width);
    g.max_h = std::max(g.max_h, list.entries[i].crop.height);
  }
  g.cell_w = g.max_w + layout.h_spacing;
  g.cell_h = g.max_h + layout.v_spacing;
  // The spacing lies between cells only, so the one after the last column is taken off: 3 columns
  // of 160 with spacing 16 give 3 * 176 - 16 = 512.
  g.canvas_w = layout.columns * g.cell_w - layout.h_spacing;
  g.canvas_h = layout.rows * g.cell_h - layout.v_spacing;
  return g;
}

std::string describe_failures(const JoinReport& report) {
  std::string text;
  for (const JoinFailure& f : report.failures)
    text += "Frame " + std::to_string(f.index + 1) + " (" + f.title + "): " + f.reason + "\n";
  return text;
}

JoinReport join_project(const FrameList& list, const ProjectLayout& layout, AppOptions& options,
                        const std::string& output, const JoinProgress& progress) {
  JoinReport report;
  if (layout.columns < 1 || layout.rows < 1 || layout.h_spacing < 0 || layout.v_spacing < 0) {
    report.refused = true;
    report.message = "The layout needs at least one column and one row, and no negative spacing.";
    return report;
  }
  if (list.count == 0) return report;
  const JoinGeometry g = join_geometry(list, layout);
  OutputFile grid(output);
  if (!grid.ok()) {
    report.refused = true;
    report.message = grid.error();
    return report;
  }
  const int coding = options.coding_method, copy = options.copy_option;
  bool canvas = false;  // the first frame made the grid file
  for (int i = 0; i < list.count; ++i) {
    const FrameEntry& e = list.entries[i];
    if (progress) progress(i, list.count);
    auto fail = [&](const std::string& reason) { report.failures.push_back({i, e.title, reason}); };
    // Frames fill the grid row by row, so a 2 x 2 layout takes indexes 0 to 3 and each later one
    // is reported, not placed.
    if (i >= layout.columns * layout.rows) {
      fail("outside the grid of " + std::to_string(layout.columns) + " x " + std::to_string(layout.rows));
      continue;
    }
    OutputFile frame(output);  // removed again after this frame
    if (!frame.ok()) {
      fail(frame.error());
      continue;
    }
    const std::string& temp = frame.path();
    if (!crop_jpeg_file(e.source_path, temp, e.crop.x_offset, e.crop.y_offset, e.crop.width, e.crop.height,
                        "", coding, copy)) {
      fail(with_transform_message("cannot read the source"));
      continue;
    }
    // A logo or legend that fails is reported, but the frame is still placed without it.
    if (e.drop_logo == 1 &&
        !drop_jpeg_file(temp, drop_image_path(options, 0, e.block_width, e.block_height), temp,
                        REGION_FROM_START, 0, REGION_FROM_END, 0, "", coding, copy))
      fail(with_transform_message("no logo"));
    if (e.drop_legend >= 1 && e.drop_legend <= 3 &&
        !drop_jpeg_file(temp, drop_image_path(options, e.drop_legend, e.block_width, e.block_height), temp,
                        REGION_FROM_END, 0, REGION_FROM_END, 0, "", coding, copy))
      fail(with_transform_message("no legend " + std::to_string(e.drop_legend)));

    const std::string& comment = i == list.count - 1 ? layout.comment : std::string();
    // Frame 0 becomes the canvas, its crop widened to the full grid size. If it fails at any
    // earlier step, canvas stays false and no later frame can be placed.
    if (i == 0) {
      canvas = crop_jpeg_file(temp, grid.path(), 0, 0, g.canvas_w, g.canvas_h, comment, coding, copy);
      if (!canvas) fail(with_transform_message("cannot make the grid"));
    } else if (!canvas) {
      fail("not placed: the grid could not be made from the first frame");
    } else if (!drop_jpeg_file(grid.path(), temp, grid.path(), REGION_FROM_START, (i % layout.columns) * g.cell_w,
                               REGION_FROM_START, (i / layout.columns) * g.cell_h, comment, coding, copy)) {
      fail(with_transform_message("not placed"));
    }
  }
  if (canvas) {
    report.written = grid.commit();
    if (!report.written) report.message = grid.error();
  }
  return report;
}

}  // namespace quiltwin

#include "core/project/join.h"

#include <algorithm>
#include <cstdint>

#include "core/document/decode.h"
#include "core/transform/safe_output.h"

namespace quiltwin {
namespace {

constexpr std::int64_t kMaxDimension = 65500;

std::string describe(const std::vector<JoinFailure>& list) {
  std::string text;
  for (const JoinFailure& f : list)
    text += "Frame " + std::to_string(f.index + 1) + " (" + f.title + "): " + f.reason + "\n";
  return text;
}

// Why the layout and frames cannot make a JPEG grid, or "". Everything is
// checked before any arithmetic that could overflow.
std::string check_layout(const FrameList& list, const ProjectLayout& layout) {
  if (layout.columns < 1 || layout.rows < 1 || layout.h_spacing < 0 || layout.v_spacing < 0)
    return "The layout needs at least one column and one row, and no negative spacing.";
  if (layout.columns > kMaxDimension || layout.rows > kMaxDimension || layout.h_spacing > kMaxDimension ||
      layout.v_spacing > kMaxDimension)
    return "The layout's numbers must be at most 65500.";
  if (layout.comment.size() > 65533) return "The comment is longer than a JPEG comment can be (65533 bytes).";
  for (int i = 0; i < list.count; ++i) {
    const CropRect& c = list.entries[i].crop;
    if (c.width < 0 || c.height < 0 || c.x_offset < 0 || c.y_offset < 0 || c.width > kMaxDimension ||
        c.height > kMaxDimension || c.x_offset > kMaxDimension || c.y_offset > kMaxDimension)
      return "Frame " + std::to_string(i + 1) + " lies outside the 65500-pixel limit of a JPEG image.";
  }
  std::int64_t max_w = 0, max_h = 0;
  for (int i = 0; i < list.count; ++i) {
    max_w = std::max<std::int64_t>(max_w, list.entries[i].crop.width);
    max_h = std::max<std::int64_t>(max_h, list.entries[i].crop.height);
  }
  const std::int64_t w = layout.columns * (max_w + layout.h_spacing) - layout.h_spacing;
  const std::int64_t h = layout.rows * (max_h + layout.v_spacing) - layout.v_spacing;
  if (w > kMaxDimension || h > kMaxDimension)
    return "The grid would be " + std::to_string(w) + " x " + std::to_string(h) +
           " pixels; a JPEG image holds at most 65500 x 65500.";
  return "";
}

}  // namespace

JoinGeometry join_geometry(const FrameList& list, const ProjectLayout& layout) {
  JoinGeometry g;
  for (int i = 0; i < list.count; ++i) {
    g.max_w = std::max(g.max_w, list.entries[i].crop.width);
    g.max_h = std::max(g.max_h, list.entries[i].crop.height);
  }
  g.cell_w = g.max_w + layout.h_spacing;
  g.cell_h = g.max_h + layout.v_spacing;
  g.canvas_w = layout.columns * g.cell_w - layout.h_spacing;
  g.canvas_h = layout.rows * g.cell_h - layout.v_spacing;
  return g;
}

std::string describe_failures(const JoinReport& report) { return describe(report.failures); }

std::string describe_notes(const JoinReport& report) { return describe(report.notes); }

JoinReport join_project(const FrameList& list, const ProjectLayout& layout, const RenderOptions& options,
                        const std::string& output, const JoinProgress& progress, const TransformControl& control) {
  JoinReport report;
  report.message = check_layout(list, layout);
  if (!report.message.empty()) {
    report.refused = true;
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
  // A damaged frame is not placed: the grid keeps what it had before it.
  // Every step writes a file of ours; the grid's commit syncs.
  TransformControl careful = control;
  careful.keep_damaged_output = false;
  careful.sync_output = false;
  bool canvas = false;  // the first frame made the grid file
  int grid_components = 0;
  for (int i = 0; i < list.count; ++i) {
    const Frame& e = list.entries[i];
    if (control.cancel && control.cancel->load()) {
      // The grid's new file goes with `grid`; the output stays as it was.
      report.cancelled = true;
      report.message = "Cancelled: nothing was written";
      return report;
    }
    if (progress) progress(i, list.count);
    auto fail = [&](const std::string& reason) { report.failures.push_back({i, e.title, reason}); };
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
    const RenderResult rendered = render_frame(e, options, temp, "", careful, false);
    if (!rendered.crop) {
      fail(with_message("cannot read the source", rendered.crop));
      continue;
    }
    // A frame whose logo or legend is missing is placed without it.
    if (rendered.logo_asked && !rendered.logo) fail(with_message("no logo", rendered.logo));
    if (rendered.legend_asked && !rendered.legend)
      fail(with_message("no legend " + std::to_string(e.drop_legend), rendered.legend));

    const std::string& comment = i == list.count - 1 ? layout.comment : std::string();
    TransformResult r;
    if (i == 0) {
      r = crop_jpeg_file(temp, grid.path(), {g.canvas_w, g.canvas_h, 0, 0}, comment, options.coding, options.copy,
                         careful);
      canvas = r.ok;
      grid_components = read_jpeg_info(temp).components;
      if (!canvas) fail(with_message("cannot make the grid", r));
    } else if (!canvas) {
      fail("not placed: the grid could not be made from the first frame");
      continue;
    } else {
      r = drop_jpeg_file(
          grid.path(), temp, grid.path(),
          {REGION_FROM_START, (i % layout.columns) * g.cell_w, REGION_FROM_START, (i / layout.columns) * g.cell_h},
          comment, options.coding, options.copy, careful);
      if (!r) fail(with_message("not placed", r));
      if (r && grid_components == 1 && read_jpeg_info(temp).components > 1)
        report.notes.push_back({i, e.title, "placed in grey: the grid is greyscale, as its first frame"});
    }
    if (r.write_failed) {
      // The grid itself could not be written: nothing is, and whatever
      // stands at the output stays.
      report.message = with_message("Cannot write the grid", r);
      return report;
    }
  }
  if (canvas) {
    report.written = grid.commit();
    if (!report.written) report.message = grid.error();
  }
  return report;
}

}  // namespace quiltwin

// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/project/join.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/document/decode.h"
#include "core/files/safe_output.h"
#include "core/messages/reasons.h"
#include "core/transform/grid.h"
#include "core/transform/rotate.h"

namespace quiltwin {
namespace {

// Joins a project's frames into one grid and reports what became of each. join_project checks the
// layout, works out the geometry, hands build_grid a plan with one cell per frame that fits, then
// turns the outcomes into failures and notes; replacing the output comes last, so every earlier
// return leaves it alone. The check, the geometry and the cells all take a frame's size from
// placed_size, so they agree. The plain int arithmetic in join_geometry relies on check_layout
// having passed for the same list and layout.
constexpr std::int64_t kMaxDimension = 65500;

// Each entry ends its own line, and an empty list gives an empty string. This function hides the
// other describe overloads by name inside the unnamed namespace; the call in the loop finds the
// right one through the namespace of its argument.
std::string describe(const std::vector<JoinFailure>& list) {
  std::string text;
  for (const JoinFailure& f : list) text += describe(f) + "\n";
  return text;
}

// Why the layout and frames cannot make a JPEG grid, or none. Everything is
// checked before any arithmetic that could overflow.
Reason check_layout(const FrameList& list, const ProjectLayout& layout) {
  // Zero spacing is allowed, while zero columns or rows are not, which also keeps the later
  // division by columns sound.
  if (layout.columns < 1 || layout.rows < 1 || layout.h_spacing < 0 || layout.v_spacing < 0)
    return reason_of(ReasonCode::LayoutEmpty);
  if (layout.columns > kMaxDimension || layout.rows > kMaxDimension || layout.h_spacing > kMaxDimension ||
      layout.v_spacing > kMaxDimension)
    return reason_of(ReasonCode::LayoutTooLarge);
  if (layout.comment.size() > 65533)
    return reason_of(ReasonCode::CommentTooLong, {static_cast<long long>(layout.comment.size())});
  // Runs before placed_size is called on any frame, so the block and rotation arithmetic, with its
  // casts to unsigned, starts from crop numbers between 0 and 65500. A width or height of zero
  // passes.
  for (int i = 0; i < list.count; ++i) {
    const CropRect& c = list.entries[i].crop;
    if (c.width < 0 || c.height < 0 || c.x_offset < 0 || c.y_offset < 0 || c.width > kMaxDimension ||
        c.height > kMaxDimension || c.x_offset > kMaxDimension || c.y_offset > kMaxDimension)
      return reason_of(ReasonCode::FrameBeyondJpeg, {i + 1});
  }
  // 64 bits are needed here: the checks above still let through 65500 columns of 65500 + 65500
  // pixels, about 8.6 billion, which an int of 32 bits cannot hold.
  std::int64_t max_w = 0, max_h = 0;
  for (int i = 0; i < list.count; ++i) {
    const FrameSize s = placed_size(list.entries[i]);
    max_w = std::max<std::int64_t>(max_w, s.width);
    max_h = std::max<std::int64_t>(max_h, s.height);
  }
  // Spacing lies only between cells, so the one after the last column is taken off: 5 columns of
  // 640 pixels with 16 between them make 5 x 656 - 16 = 3264.
  const std::int64_t w = std::int64_t(layout.columns) * (max_w + layout.h_spacing) - layout.h_spacing;
  const std::int64_t h = std::int64_t(layout.rows) * (max_h + layout.v_spacing) - layout.v_spacing;
  if (w > kMaxDimension || h > kMaxDimension) return reason_of(ReasonCode::GridBeyondJpeg, {w, h});
  return {};
}

}  // namespace

// An upright frame keeps its crop's size untouched. A turned one is aligned to its blocks and
// planned with trimming, and the plan's output size is returned; where no plan can be made, the
// crop's size stands, with its sides swapped if the turn transposes.
FrameSize placed_size(const Frame& f) {
  const bool swap = transposes(f.upright);
  const FrameSize whole = swap ? FrameSize{f.crop.height, f.crop.width} : FrameSize{f.crop.width, f.crop.height};
  if (f.upright == Rotation::None) return whole;
  const CropRect r = align_to_blocks(f.crop, f.block_width, f.block_height);
  // The casts below would make huge unsigned numbers of negative sides, so such a frame leaves
  // before them.
  if (r.width <= 0 || r.height <= 0 || f.block_width <= 0 || f.block_height <= 0) return whole;
  const RotationPlan p = plan_rotation(f.upright, std::uint32_t(r.width), std::uint32_t(r.height),
                                       std::uint32_t(f.block_width), std::uint32_t(f.block_height), true);
  if (!p.valid) return whole;
  return {static_cast<int>(p.out_width), static_cast<int>(p.out_height)};
}

// Finds the smallest column count whose square holds the frames, then rounds the rows up: 7 frames
// give 3 columns and (7 + 2) / 3 = 3 rows. Counts below 1 are treated as 1.
void fit_layout(int frames, int& columns, int& rows) {
  frames = std::max(frames, 1);
  columns = 1;
  while (columns * columns < frames) ++columns;
  rows = (frames + columns - 1) / columns;
}

// The widest and the tallest frame may be different ones, so a cell can be larger than any single
// frame. cell_w and cell_h include the spacing and serve as the step from one cell to the next;
// the canvas drops the last spacing.
JoinGeometry join_geometry(const FrameList& list, const ProjectLayout& layout) {
  JoinGeometry g;
  for (int i = 0; i < list.count; ++i) {
    const FrameSize s = placed_size(list.entries[i]);
    g.max_w = std::max(g.max_w, s.width);
    g.max_h = std::max(g.max_h, s.height);
  }
  g.cell_w = g.max_w + layout.h_spacing;
  g.cell_h = g.max_h + layout.v_spacing;
  g.canvas_w = layout.columns * g.cell_w - layout.h_spacing;
  g.canvas_h = layout.rows * g.cell_h - layout.v_spacing;
  return g;
}

// The size goes into the first two values, where describe looks for it under TrimmedUpright.
JoinFailure upright_trim_note(int index, const Frame& f) {
  const FrameSize s = placed_size(f);
  return {index, f.title, FrameIssue::TrimmedUpright, {}, {s.width, s.height, 0, 0}};
}

// Sizes are in pixels of a whole block group, so two blocks side by side, 16 x 8, are "4:2:2". The
// order of the sides matters: 8 x 16 is "4:4:0", and 24 x 8, not in the table, becomes "24x8".
std::string sampling_name(int block_width, int block_height) {
  const struct {
    int w, h;
    const char* name;
  } kNames[] = {{8, 8, "4:4:4"}, {16, 8, "4:2:2"}, {16, 16, "4:2:0"}, {8, 16, "4:4:0"}, {32, 8, "4:1:1"}};
  for (const auto& n : kNames)
    if (n.w == block_width && n.h == block_height) return n.name;
  return std::to_string(block_width) + "x" + std::to_string(block_height);
}

// Which values are read depends on the issue, so code that builds a JoinFailure must fill them as
// the matching case expects. Indexes start at 0 in the data and at 1 in the text: index 2 is
// "Frame 3".
std::string describe(const JoinFailure& f) {
  const std::string why = describe(f.reason);
  // Adds the colon and the cause only when the reason has words, so an empty reason leaves no
  // dangling colon.
  auto with = [&why](const std::string& what) { return why.empty() ? what : what + ": " + why; };
  std::string said;
  switch (f.issue) {
    case FrameIssue::OutsideGrid:
      said = "outside the grid of " + std::to_string(f.values[0]) + " x " + std::to_string(f.values[1]);
      break;
    case FrameIssue::SourceUnreadable:
      said = with("cannot read the source");
      break;
    case FrameIssue::CannotTurn:
      said = with("cannot be turned upright");
      break;
    case FrameIssue::NoLogo:
      said = with("no logo");
      break;
    case FrameIssue::NoLegend:
      said = with("no legend " + std::to_string(f.values[0]));
      break;
    case FrameIssue::CannotMakeGrid:
      said = with("cannot make the grid");
      break;
    case FrameIssue::NoGrid:
      said = "not placed: the grid could not be made from the first frame";
      break;
    case FrameIssue::NotPlaced:
      said = with("not placed");
      break;
    // The stored reason is left out of the text, since the two sampling names already say what
    // differs.
    case FrameIssue::OtherSampling:
      said = "not placed: its chroma sampling is " + sampling_name(f.values[0], f.values[1]) + ", the grid's " +
             sampling_name(f.values[2], f.values[3]) + " (a grid holds one sampling, that of its first frame)";
      break;
    case FrameIssue::PlacedInGrey:
      said = "placed in grey: the grid is greyscale, as its first frame";
      break;
    case FrameIssue::TrimmedUpright:
      said = "turned upright and trimmed to " + std::to_string(f.values[0]) + " x " + std::to_string(f.values[1]) +
             ": a partial block group cannot move";
      break;
    case FrameIssue::ProfileNotCarried:
      said =
          "its colours are described by an ICC profile the grid does not carry: they are shown as the grid's "
          "plain colours";
      break;
    case FrameIssue::NoProfile:
      said =
          "it has no ICC colour profile, the grid has frame 1's: its colours are shown as that profile "
          "describes them";
      break;
    case FrameIssue::OtherProfile:
      said =
          "its ICC colour profile is not the grid's (frame 1's): its colours are shown as the grid's profile "
          "describes them";
      break;
  }
  return "Frame " + std::to_string(f.index + 1) + " (" + f.title + "): " + said;
}

// Compares profiles byte for byte, with an empty one standing for none; two frames without a
// profile therefore match and give no note.
void note_colour_profiles(const FrameList& list, const RenderOptions& options, const std::vector<bool>& placed,
                          JoinReport* report) {
  if (list.count == 0) return;
  std::vector<std::vector<std::uint8_t>> profiles;  // by source, read once each
  std::vector<std::string> read;
  // Several frames often come from one photo, so paths and profiles are kept at matching indexes
  // and a path is read once. The reference returned holds only until the next call, which may grow
  // the vector and move its elements.
  auto profile_of = [&](const std::string& path) -> const std::vector<std::uint8_t>& {
    for (std::size_t k = 0; k < read.size(); ++k)
      if (read[k] == path) return profiles[k];
    read.push_back(path);
    profiles.push_back(read_icc_profile(path));
    return profiles.back();
  };
  // Held as a copy, because the calls in the loop below can move what profile_of returned. Unless
  // all markers are copied it stays empty, and then each placed frame with a profile of its own is
  // noted.
  const std::vector<std::uint8_t> grid =
      options.copy == COPY_ALL ? profile_of(list.entries[0].source_path) : std::vector<std::uint8_t>();
  for (int i = 0; i < list.count; ++i) {
    if (i >= static_cast<int>(placed.size()) || !placed[i]) continue;
    const std::vector<std::uint8_t>& own = profile_of(list.entries[i].source_path);
    if (own == grid) continue;
    // The order of the tests matters: once the grid's profile is known not to be empty, an empty
    // one of the frame's means NoProfile, and what remains is two different profiles.
    report->notes.push_back({i,
                             list.entries[i].title,
                             grid.empty()  ? FrameIssue::ProfileNotCarried
                             : own.empty() ? FrameIssue::NoProfile
                                           : FrameIssue::OtherProfile,
                             {},
                             {}});
  }
}

std::string describe_failures(const JoinReport& report) { return describe(report.failures); }

std::string describe_notes(const JoinReport& report) { return describe(report.notes); }

// Failures of single frames go into the report and the join carries on; refusal, cancelling, a
// grid that was not made, a damaged source at the output and a failed write each end it before the
// commit.
JoinReport join_project(const FrameList& list, const ProjectLayout& layout, const RenderOptions& options,
                        const std::string& output, const JoinProgress& progress, const TransformControl& control) {
  JoinReport report;
  report.reason = check_layout(list, layout);
  if (report.reason) {
    report.refused = true;
    return report;
  }
  // With no frames, a valid layout returns a report that is neither refused nor written, before
  // the output is touched.
  if (list.count == 0) return report;
  const JoinGeometry g = join_geometry(list, layout);
  OutputFile grid(output);
  if (!grid.ok()) {
    report.refused = true;
    report.reason = grid.error();
    return report;
  }
  // Frames beyond the grid's cells come last; the rest are its cells.
  const int cells = static_cast<int>(std::min<std::int64_t>(list.count, std::int64_t(layout.columns) * layout.rows));
  GridPlan plan;
  plan.width = static_cast<std::uint32_t>(g.canvas_w);
  plan.height = static_cast<std::uint32_t>(g.canvas_h);
  plan.comment = layout.comment;
  plan.coding = options.coding;
  plan.copy = options.copy;
  plan.tag_upright = true;
  for (int i = 0; i < cells; ++i) {
    // Turned upright, its logo and legend are those of its block size as turned.
    Frame f = list.entries[i];
    if (transposes(f.upright)) std::swap(f.block_width, f.block_height);
    GridCell c = grid_cell(f, options);
    c.turn = f.upright;
    // Measured from the list's own entry, not from f: placed_size deals with the turn itself and
    // needs the block sides as they were before the swap above.
    const FrameSize room = placed_size(list.entries[i]);
    c.turn_room_width = static_cast<std::uint32_t>(room.width);
    c.turn_room_height = static_cast<std::uint32_t>(room.height);
    // Fills row by row: in 5 columns, index 7 goes to column 2 and row 1, so x is 2 x cell_w and y
    // is 1 x cell_h.
    c.x = static_cast<std::uint32_t>((i % layout.columns) * g.cell_w);
    c.y = static_cast<std::uint32_t>((i / layout.columns) * g.cell_h);
    plan.cells.push_back(c);
  }
  // Progress is optional, and calling an empty std::function throws, hence the test. Frames beyond
  // the cells are not part of the plan; the loop below reports their progress.
  const GridOutcome made = build_grid(plan, grid.path(), control, [&](int i) {
    if (progress) progress(i, list.count);
  });
  if (made.refused || made.cancelled) {
    report.refused = made.refused;
    report.cancelled = made.cancelled;
    report.reason = made.reason;
    return report;
  }
  for (int i = 0; i < list.count; ++i) {
    const Frame& e = list.entries[i];
    // The single value lands in values[0], which only NoLegend uses here, for the legend's number.
    auto fail = [&](FrameIssue issue, const Reason& reason = {}, int value = 0) {
      report.failures.push_back({i, e.title, issue, reason, {value, 0, 0, 0}});
    };
    // Must come before made.cells is indexed, since the plan has no cell for these frames.
    if (i >= cells) {
      if (progress) progress(i, list.count);
      report.failures.push_back({i, e.title, FrameIssue::OutsideGrid, {}, {layout.columns, layout.rows, 0, 0}});
      continue;
    }
    const CellOutcome& o = made.cells[i];
    // Outcomes are tested in the order crop, turn, logo and legend, placement; leaving at a failed
    // crop or turn keeps later steps from being reported as failures of their own.
    if (!o.crop) {
      fail(FrameIssue::SourceUnreadable, o.crop.reason);
      // Written over, the damaged photo would be lost with what the codec
      // could not read of it, and this frame is not in the grid.
      if (o.crop.damaged_at >= 0 && same_file(e.source_path, output)) report.source_kept = true;
      continue;
    }
    if (o.turn_asked && !o.turn) {
      fail(FrameIssue::CannotTurn, o.turn.reason);
      continue;
    }
    // A frame whose logo or legend is missing is placed without it.
    if (o.logo_asked && !o.logo) fail(FrameIssue::NoLogo, o.logo.reason);
    if (o.legend_asked && !o.legend) fail(FrameIssue::NoLegend, o.legend.reason, e.drop_legend);
    // The first frame decides whether there is a grid at all, so its failed placement is named as
    // the cause. If no grid was made, the others get NoGrid before their own placement is looked
    // at.
    if (i == 0) {
      if (!o.placement) fail(FrameIssue::CannotMakeGrid, o.placement.reason);
    } else if (!made.made) {
      fail(FrameIssue::NoGrid);
    } else if (!o.placement && o.placement.reason.code == ReasonCode::SamplingDiffers) {
      // Named with both samplings as the files have them, as placed (a
      // turn swaps a block group's sides).
      const Frame& first = list.entries[0];
      auto placed = [](const Frame& f) {
        const JpegInfo info = read_jpeg_info(f.source_path);
        return transposes(f.upright) ? std::pair{info.block_height, info.block_width}
                                     : std::pair{info.block_width, info.block_height};
      };
      const auto [w, h] = placed(e);
      const auto [gw, gh] = placed(first);
      report.failures.push_back({i, e.title, FrameIssue::OtherSampling, o.placement.reason, {w, h, gw, gh}});
    } else if (!o.placement) {
      fail(FrameIssue::NotPlaced, o.placement.reason);
    } else if (o.grey) {
      report.notes.push_back({i, e.title, FrameIssue::PlacedInGrey, {}, {}});
    }
    // Only a placed frame gets this note, the first one included; one that failed is already among
    // the failures.
    if (o.trimmed && o.placement) report.notes.push_back(upright_trim_note(i, e));
  }
  // The report's own reason stays empty here; the failures tell why there is no grid.
  if (!made.made) return report;
  // Frames beyond the cells stay false, so their profiles are not compared.
  std::vector<bool> placed(static_cast<std::size_t>(list.count), false);
  for (int i = 0; i < cells; ++i) {
    const CellOutcome& o = made.cells[i];
    placed[i] = o.crop && o.placement && !(o.turn_asked && !o.turn);
  }
  note_colour_profiles(list, options, placed, &report);
  // Decided before the commit, so the damaged source at the output is not replaced even though a
  // grid was built. Failures and notes are already in the report by now.
  if (report.source_kept) {
    report.reason = reason_of(ReasonCode::OutputIsDamagedSource);
    report.reason.file = output;
    return report;
  }
  if (!made.write) {
    // The grid itself could not be written: nothing is, and whatever
    // stands at the output stays. Said of the output, not the new file
    // beside it.
    report.reason = made.write.reason;
    report.reason.use = FileUse::Write;
    report.reason.file = output;
    return report;
  }
  // The hook runs at the last moment before the output is replaced, after every check above has
  // passed.
  if (control.before_replace) control.before_replace();
  report.written = grid.commit(true, control.keep_date);
  if (!report.written) report.reason = grid.error();
  return report;
}

}  // namespace quiltwin

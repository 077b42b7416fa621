// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/document/frame.h"

#include <sys/stat.h>

#include <cstdint>
#include <utility>

#include "core/document/decode.h"
#include "core/files/safe_output.h"
#include "core/messages/reasons.h"
#include "core/transform/drop_blocks.h"
#include "core/transform/grid.h"
#include "core/transform/rotate.h"

namespace quiltwin {

// Saves a frame by running it as a grid of one cell, and tells where its logo and legend would
// land. save_frame opens the output, lets render_frame write into it and commits only when every
// step asked for succeeded. frame_drops and render_frame both start from saved_cell, so the places
// shown and the file written come from the same images, corners and turn. An empty image path in
// that cell stands for a drop not asked for.
std::string DropImages::path(int index, int block_width, int block_height) const {
  std::string p = templates[index];
  // The template ends in "_?x?.jpg".
  if (p.size() >= 7) {
    // The digits sit 7 and 5 characters from the end: blocks of 16 x 8 write '2' and '1', giving
    // "_2x1.jpg". Each side has room for one digit only.
    p[p.size() - 7] = static_cast<char>('0' + block_width / 8);
    p[p.size() - 5] = static_cast<char>('0' + block_height / 8);
  }
  struct stat st;
  // A template folder that exists wins even when the image is missing from it; the shipped folders
  // are searched, in order, only when it does not.
  if (shipped.empty() || stat(folder_of(p).c_str(), &st) == 0) return p;
  const std::string name = name_of(p);
  for (const std::string& folder : shipped)
    if (stat((folder + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) return folder + "/" + name;
  return p;  // missing: the message names what the user would provide
}

CropRect align_to_blocks(const CropRect& r, int block_width, int block_height) {
  // The size grows by what the offset loses, which keeps the far edge in place: x 21 and width 100
  // on 16-pixel blocks become x 16 and width 105, both ending at 121. A block side of 0 leaves its
  // axis as it is.
  const int dx = block_width > 0 ? r.x_offset % block_width : 0;
  const int dy = block_height > 0 ? r.y_offset % block_height : 0;
  return {r.width + dx, r.height + dy, r.x_offset - dx, r.y_offset - dy};
}

namespace {

// The corner of the file that r puts at the upright picture's bottom-left
// (right: bottom-right), as a drop position.
DropPosition file_corner(Rotation r, bool right) {
  // Treats the picture as 2 x 2 blocks and looks for the one the turn sends to the bottom row in
  // the wanted column; where it came from names the file's corner. For a half turn, the shown
  // bottom-left comes from sx 1, sy 0, the file's top-right.
  for (std::uint32_t sy = 0; sy < 2; ++sy)
    for (std::uint32_t sx = 0; sx < 2; ++sx) {
      std::uint32_t ox, oy;
      output_block(r, sx, sy, 2, 2, &ox, &oy);
      if (oy == 1 && ox == (right ? 1u : 0u))
        return {sx ? REGION_FROM_END : REGION_FROM_START, 0, sy ? REGION_FROM_END : REGION_FROM_START, 0};
    }
  return {REGION_FROM_START, 0, REGION_FROM_END, 0};
}

Rotation inverse(Rotation r) {
  if (r == Rotation::Rotate90) return Rotation::Rotate270;
  if (r == Rotation::Rotate270) return Rotation::Rotate90;
  return r;  // the others undo themselves
}

}  // namespace

GridCell grid_cell(const Frame& f, const RenderOptions& o) {
  GridCell cell;
  cell.source_path = f.source_path;
  cell.crop = f.crop;
  if (f.drop_logo) cell.logo_path = o.drops.path(0, f.block_width, f.block_height);
  // The legend's number is also its index in the templates, 0 being the logo. A number outside 1
  // to 3 leaves the path empty, so no legend is dropped.
  if (f.drop_legend >= 1 && f.drop_legend <= 3)
    cell.legend_path = o.drops.path(f.drop_legend, f.block_width, f.block_height);
  return cell;
}

namespace {

// The frame saved on its own, as the one cell of a grid as large as it.
GridCell saved_cell(const Frame& f, const RenderOptions& o) {
  if (f.upright == Rotation::None) return grid_cell(f, o);
  // Saved as the photo lies, its tag kept: the logo and legend of the
  // picture as shown, turned to lie as the photo does, in the corners the
  // picture shows at its bottom.
  Frame shown = f;
  // A quarter turn swaps the sides of a block: 16 x 8 in the file is 8 x 16 as shown, so the
  // "_1x2" image is the one to pick.
  if (transposes(f.upright)) std::swap(shown.block_width, shown.block_height);
  GridCell cell = grid_cell(shown, o);
  // The photo is shown turned by f.upright, so an image made for the shown picture is turned the
  // opposite way to lie as the file does.
  cell.drop_turn = inverse(f.upright);
  cell.logo_at = file_corner(f.upright, false);
  cell.legend_at = file_corner(f.upright, true);
  return cell;
}

DropShown shown_drop(const std::string& path, const DropPosition& at, Rotation turn, const JpegInfo& base,
                     const CropRect& cut, const TransformControl& control) {
  DropShown d;
  d.asked = true;
  d.path = path;
  d.turn = turn;
  // Declared outside the branch so that the reference below stays valid to the end of the function
  // when there is no cache to lend the image.
  DropImage owned;
  if (!control.drops) owned = read_drop_image(path, control, turn);
  const DropImage& image = control.drops ? control.drops->get(path, turn, control) : owned;
  if (image.open_error) {
    d.refusal = image.open_error;
    return d;
  }
  // The frame as saved: the base of the drop, of the photo's sampling (a
  // single component is coded block by block).
  SamplingFactors sampling = base.sampling;
  if (sampling.count == 1) sampling.h[0] = sampling.v[0] = sampling.max_h = sampling.max_v = 1;
  const DropPlacement p = place_drop(static_cast<JDIMENSION>(cut.width), static_cast<JDIMENSION>(cut.height), sampling,
                                     static_cast<J_COLOR_SPACE>(base.color_space), image.width, image.height,
                                     image.sampling, image.color, at);
  if (!p.refusal.empty()) {
    d.refusal = p.refusal;
    return d;
  }
  if (!p.pasted()) {
    d.refusal = reason_of(ReasonCode::FrameOutside);
    return d;
  }
  // The region counts in whole interleaved blocks; these are their sides in pixels, 16 x 16 when
  // the largest sampling factors are 2 x 2.
  const int iw = DCTSIZE * sampling.max_h, ih = DCTSIZE * sampling.max_v;
  const int x = static_cast<int>(p.region.x_offset_imcus) * iw, y = static_cast<int>(p.region.y_offset_imcus) * ih;
  // A drop may reach into the partial block at the right or bottom edge, so its size is cut to the
  // frame: in a width of 100, three 16-pixel blocks from x 64 would span 48 but show 36.
  d.at = {std::min(static_cast<int>(p.region.drop_width_imcus) * iw, cut.width - x),
          std::min(static_cast<int>(p.region.drop_height_imcus) * ih, cut.height - y), x, y};
  return d;
}

}  // namespace

FrameDrops frame_drops(const Frame& f, const RenderOptions& o, const TransformControl& control) {
  FrameDrops drops;
  const GridCell cell = saved_cell(f, o);
  // With no drop asked for, the photo's header need not be read.
  if (cell.logo_path.empty() && cell.legend_path.empty()) return drops;
  const JpegInfo base = read_jpeg_info(f.source_path);
  if (!base.ok) return drops;
  // Aligns to the block size just read from the photo, not to the one stored in the frame.
  const CropRect cut = align_to_blocks(f.crop, base.block_width, base.block_height);
  if (!cell.logo_path.empty())
    drops.logo = shown_drop(cell.logo_path, cell.logo_at, cell.drop_turn, base, cut, control);
  if (!cell.legend_path.empty())
    drops.legend = shown_drop(cell.legend_path, cell.legend_at, cell.drop_turn, base, cut, control);
  return drops;
}

RenderResult render_frame(const Frame& f, const RenderOptions& o, const std::string& path, const std::string& comment,
                          const TransformControl& control) {
  // The crop and the drops in memory, the frame written once: the grid of
  // one cell as large as the frame.
  const GridCell cell = saved_cell(f, o);
  GridPlan plan = one_cell_plan(cell, comment, o.coding, o.copy);
  plan.keep_orientation = o.keep_orientation;
  RenderResult r;
  // Noted before the build, so that a drop never reached can be told from one not asked for.
  r.logo_asked = !cell.logo_path.empty();
  r.legend_asked = !cell.legend_path.empty();
  GridOutcome g = build_grid(plan, path, control);
  auto fail = [&r](FrameStep step, const Reason& why) {
    r.failed = step;
    r.failure = why;
  };
  // Outcomes of the whole grid come first; the cell is looked at only once the grid was neither
  // refused nor cancelled.
  if (g.refused || g.cancelled) {
    r.crop.reason = g.reason;
    fail(FrameStep::Cut, r.crop.reason);
    return r;
  }
  CellOutcome& c = g.cells[0];
  r.crop = c.crop;
  r.logo = c.logo;
  r.legend = c.legend;
  if (!r.crop || !g.made) {
    fail(FrameStep::Cut, r.crop ? c.placement.reason : r.crop.reason);
    return r;
  }
  if (!g.write) {
    // A failed write takes the place of the crop's result and is reported as the Cut step.
    r.crop = g.write;
    fail(FrameStep::Cut, r.crop.reason);
    return r;
  }
  // The logo is tested first because failed names the first step that went wrong. A legend that
  // failed as well still has its reason in r.legend.
  if (r.logo_asked && !r.logo) {
    fail(FrameStep::Logo, r.logo.reason);
  } else if (r.legend_asked && !r.legend) {
    fail(FrameStep::Legend, r.legend.reason);
  }
  return r;
}

SaveResult save_frame(const Frame& frame, const RenderOptions& options, const std::string& target,
                      const std::string& comment, const TransformControl& control) {
  SaveResult saved;
  saved.legend = frame.drop_legend;
  auto fail = [&saved](FrameStep step, const Reason& why) {
    saved.failed = step;
    saved.reason = why;
    return saved;
  };
  OutputFile out(target);
  if (!out.ok()) return fail(FrameStep::Write, out.error());
  TransformControl step = control;  // the steps write our new file; its commit syncs
  step.sync_output = false;
  // Cleared for the inner steps so that the caller's hook runs once, below, after the render has
  // succeeded and just before the target is replaced.
  step.before_replace = nullptr;
  const RenderResult r = render_frame(frame, options, out.path(), comment, step);
  // Returning before commit is what leaves the target as it was.
  if (!r) return fail(r.failed, r.failure);
  if (control.before_replace) control.before_replace();
  if (!out.commit(true, control.keep_date)) return fail(FrameStep::Write, out.error());
  saved.ok = true;
  saved.damage_outside = damage_outside(r.crop);
  return saved;
}

Reason damage_outside(const TransformResult& crop) {
  // A negative position means no damage was met; a failed crop reports its reason as the failure
  // instead.
  if (!crop.ok || crop.damaged_at < 0) return {};
  Reason damage = crop.reason;
  damage.at = crop.damaged_at;
  return damage;
}

std::string describe_failure(const SaveResult& r) {
  const std::string why = describe(r.reason);
  std::string step;
  switch (r.failed) {
    case FrameStep::None:
      return "";
    case FrameStep::Write:
      // Trouble with the file itself stands without a step in front, unlike the cases below.
      return why;
    case FrameStep::Cut:
      step = "Cannot cut the frame";
      break;
    case FrameStep::Logo:
      step = "Cannot drop the logo";
      break;
    case FrameStep::Legend:
      step = "Cannot drop legend " + std::to_string(r.legend);
      break;
  }
  return why.empty() ? step : step + ": " + why;
}

std::string describe_damage_outside(const std::string& source, const Reason& damage) {
  return "the frame is exact; " + source + " is damaged outside it: " + describe(damage);
}

}  // namespace quiltwin

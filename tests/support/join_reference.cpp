// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/join_reference.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "core/document/decode.h"
#include "core/files/safe_output.h"
#include "core/messages/reasons.h"
#include "core/transform/drop_blocks.h"
#include "core/transform/exif.h"
#include "core/transform/grid.h"
#include "core/view/orientation.h"
#include "support/drop_reference.h"

namespace quiltwin::testing {

namespace {

// A frame stored turned gets its logo and legend as the picture shows them:
// the image for the upright block size, turned back by a file turn, into
// the file's corner that shows as the picture's bottom-left (or -right).
struct Stamp {
  std::string image;  // the file to drop
  DropPosition at;
  std::string turned;  // a file of ours to remove after
  Reason refusal;      // the image exists but cannot be turned
};

Stamp stamp_for(const Frame& f, const RenderOptions& o, int index, bool right, const std::string& beside,
                const TransformControl& control) {
  if (f.upright == Rotation::None)
    return {o.drops.path(index, f.block_width, f.block_height),
            {right ? REGION_FROM_END : REGION_FROM_START, 0, REGION_FROM_END, 0},
            "",
            {}};
  int tag = 1;
  while (tag < 8 && rotation_for_orientation(tag) != f.upright) ++tag;
  const bool swap = transposes(f.upright);
  const std::string image =
      o.drops.path(index, swap ? f.block_height : f.block_width, swap ? f.block_width : f.block_height);
  const Rotation back = f.upright == Rotation::Rotate90    ? Rotation::Rotate270
                        : f.upright == Rotation::Rotate270 ? Rotation::Rotate90
                                                           : f.upright;
  Stamp s;
  s.turned = beside + ".drop" + std::to_string(index) + ".jpg";
  s.image = image;
  if (FILE* f = std::fopen(image.c_str(), "rb")) {  // one that cannot be opened fails as any drop image does
    static_cast<void>(std::fclose(f));
    // Turned only when it decodes cleanly, as a thumbnail is turned.
    if (rotate_jpeg_file(image, s.turned, back, true, "", CODING_STANDARD, COPY_NONE, control))
      s.image = s.turned;
    else
      s.refusal = drop_turn_refusal(image);
  }
  // The picture's bottom corner, in a frame of 2 x 2 pixels: which corner of
  // the file it is.
  const Point corner = to_file(Point{right ? 1 : 0, 1}, 2, 2, tag);
  s.at = {corner.x ? REGION_FROM_END : REGION_FROM_START, 0, corner.y ? REGION_FROM_END : REGION_FROM_START, 0};
  return s;
}

TransformResult refused(const Reason& reason) {
  TransformResult r;
  r.reason = reason;
  return r;
}

// The grid's own write failed: said of the output, not its new file.
Reason of_output(Reason why, const std::string& output) {
  why.use = FileUse::Write;
  why.file = output;
  return why;
}

}  // namespace

RenderResult render_frame_by_steps(const Frame& f, const RenderOptions& o, const std::string& path,
                                   const std::string& comment, const TransformControl& control) {
  RenderResult r;
  r.logo_asked = f.drop_logo != 0;
  r.legend_asked = f.drop_legend >= 1 && f.drop_legend <= 3;
  r.crop = crop_jpeg_file(f.source_path, path, f.crop, r.logo_asked || r.legend_asked ? "" : comment, o.coding, o.copy,
                          control);
  if (!r.crop) {
    r.failed = FrameStep::Cut;
    r.failure = r.crop.reason;
    return r;
  }
  if (r.logo_asked) {
    const Stamp s = stamp_for(f, o, 0, false, path, control);
    r.logo = !s.refusal
                 ? drop_by_codec(path, s.image, path, s.at, r.legend_asked ? "" : comment, o.coding, o.copy, control)
                 : refused(s.refusal);
    if (!s.turned.empty()) std::remove(s.turned.c_str());
    if (!r.logo) {
      r.failed = FrameStep::Logo;
      r.failure = r.logo.reason;
    }
  }
  if (r.legend_asked) {
    const Stamp s = stamp_for(f, o, f.drop_legend, true, path, control);
    r.legend =
        !s.refusal ? drop_by_codec(path, s.image, path, s.at, comment, o.coding, o.copy, control) : refused(s.refusal);
    if (!s.turned.empty()) std::remove(s.turned.c_str());
    if (!r.legend && r.failed == FrameStep::None) {
      r.failed = FrameStep::Legend;
      r.failure = r.legend.reason;
    }
  }
  return r;
}

SaveResult save_frame_by_steps(const Frame& frame, const RenderOptions& options, const std::string& target,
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
  TransformControl step = control;
  step.sync_output = false;
  const RenderResult r = render_frame_by_steps(frame, options, out.path(), comment, step);
  if (!r) return fail(r.failed, r.failure);
  if (!out.commit()) return fail(FrameStep::Write, out.error());
  saved.ok = true;
  return saved;
}

JoinReport join_frame_by_frame(const FrameList& list, const ProjectLayout& layout, const RenderOptions& options,
                               const std::string& output, const TransformControl& control) {
  JoinReport report;
  if (list.count == 0) return report;
  const JoinGeometry g = join_geometry(list, layout);
  OutputFile grid(output);
  if (!grid.ok()) {
    report.refused = true;
    report.reason = grid.error();
    return report;
  }
  // A damaged frame is not placed: the grid keeps what it had before it.
  // Every step writes a file of ours; the grid's commit syncs.
  TransformControl careful = control;
  careful.keep_damaged_output = false;
  careful.sync_output = false;
  bool canvas = false;  // the first frame made the grid file
  bool commented = layout.comment.empty();
  int grid_components = 0;
  std::vector<bool> placed(static_cast<std::size_t>(list.count), false);
  for (int i = 0; i < list.count; ++i) {
    const Frame& e = list.entries[i];
    if (control.cancel && control.cancel->load()) {
      // The grid's new file goes with `grid`; the output stays as it was.
      report.cancelled = true;
      report.reason = reason_of(ReasonCode::Cancelled);
      return report;
    }
    auto fail = [&](FrameIssue issue, const Reason& reason = {}, int value = 0) {
      report.failures.push_back({i, e.title, issue, reason, {value, 0, 0, 0}});
    };
    if (i >= std::int64_t(layout.columns) * layout.rows) {
      report.failures.push_back({i, e.title, FrameIssue::OutsideGrid, {}, {layout.columns, layout.rows, 0, 0}});
      continue;
    }
    OutputFile frame(output);  // removed again after this frame
    if (!frame.ok()) {
      fail(FrameIssue::NotPlaced, frame.error());
      continue;
    }
    OutputFile turned_frame(output);  // a frame turned upright is joined from here
    if (!turned_frame.ok()) {
      fail(FrameIssue::NotPlaced, turned_frame.error());
      continue;
    }
    const std::string& temp = e.upright == Rotation::None ? frame.path() : turned_frame.path();
    bool trimmed = false;
    RenderResult rendered;
    if (e.upright == Rotation::None) {
      rendered = render_frame_by_steps(e, options, temp, "", careful);
    } else {
      // Saved as the frame of the file, turned as a file is turned, and
      // joined as that turned file's frame.
      Frame bare = e;
      bare.drop_logo = bare.drop_legend = 0;
      rendered = render_frame_by_steps(bare, options, frame.path(), "", careful);
      if (rendered.crop) {
        const JpegInfo cut = read_jpeg_info(frame.path());
        const Rotation asked = rotation_for_orientation(cut.orientation) == e.upright ? Rotation::Auto : e.upright;
        const TransformResult t =
            rotate_jpeg_file(frame.path(), frame.path(), asked, true, "", options.coding, options.copy, careful);
        if (!t) {
          fail(FrameIssue::CannotTurn, t.reason);
          continue;
        }
        const JpegInfo up = read_jpeg_info(frame.path());
        const FrameSize room = placed_size(e);
        if (up.width > room.width || up.height > room.height) {
          fail(FrameIssue::CannotTurn, turned_past_room(std::uint32_t(room.width), std::uint32_t(room.height)));
          continue;
        }
        trimmed = transposes(e.upright) ? up.width != cut.height || up.height != cut.width
                                        : up.width != cut.width || up.height != cut.height;
        Frame upright = e;
        upright.source_path = frame.path();
        upright.crop = {up.width, up.height, 0, 0};
        upright.upright = Rotation::None;
        if (transposes(e.upright)) std::swap(upright.block_width, upright.block_height);
        rendered = render_frame_by_steps(upright, options, temp, "", careful);
      }
    }
    if (!rendered.crop) {
      fail(FrameIssue::SourceUnreadable, rendered.crop.reason);
      continue;
    }
    // A frame whose logo or legend is missing is placed without it.
    if (rendered.logo_asked && !rendered.logo) fail(FrameIssue::NoLogo, rendered.logo.reason);
    if (rendered.legend_asked && !rendered.legend) fail(FrameIssue::NoLegend, rendered.legend.reason, e.drop_legend);

    const std::string& comment = i == list.count - 1 ? layout.comment : std::string();
    TransformResult r;
    if (i == 0) {
      r = crop_jpeg_file(temp, grid.path(), {g.canvas_w, g.canvas_h, 0, 0}, comment, options.coding, options.copy,
                         careful);
      canvas = r.ok;
      grid_components = read_jpeg_info(temp).components;
      if (!canvas) fail(FrameIssue::CannotMakeGrid, r.reason);
    } else if (!canvas) {
      fail(FrameIssue::NoGrid);
      continue;
    } else {
      r = drop_by_codec(
          grid.path(), temp, grid.path(),
          {REGION_FROM_START, (i % layout.columns) * g.cell_w, REGION_FROM_START, (i / layout.columns) * g.cell_h},
          comment, options.coding, options.copy, careful);
      if (!r && r.reason.code == ReasonCode::SamplingDiffers) {
        // Both samplings as the files say: the frame as placed, the grid.
        const JpegInfo placed = read_jpeg_info(temp), made = read_jpeg_info(grid.path());
        report.failures.push_back({i,
                                   e.title,
                                   FrameIssue::OtherSampling,
                                   r.reason,
                                   {placed.block_width, placed.block_height, made.block_width, made.block_height}});
      } else if (!r) {
        fail(FrameIssue::NotPlaced, r.reason);
      }
      if (r && grid_components == 1 && read_jpeg_info(temp).components > 1)
        report.notes.push_back({i, e.title, FrameIssue::PlacedInGrey, {}, {}});
    }
    if (r && trimmed) report.notes.push_back(upright_trim_note(i, e));
    if (r) placed[static_cast<std::size_t>(i)] = true;
    if (r && !comment.empty()) commented = true;
    if (r.write_failed) {
      // The grid itself could not be written: nothing is, and whatever
      // stands at the output stays.
      report.reason = of_output(r.reason, output);
      return report;
    }
  }
  // The project's comment goes into the grid even when the last frame was
  // not placed: one more step that copies the grid as it is.
  if (canvas && !commented) {
    const TransformResult r = crop_jpeg_file(grid.path(), grid.path(), {g.canvas_w, g.canvas_h, 0, 0}, layout.comment,
                                             options.coding, options.copy, careful);
    if (!r) {
      report.reason = of_output(r.reason, output);
      return report;
    }
  }
  if (canvas) {
    note_colour_profiles(list, options, placed, &report);
    // A grid shows its frames as placed: its tag says so.
    std::vector<std::uint8_t> file;
    if (FILE* f = std::fopen(grid.path().c_str(), "rb")) {
      for (int c; (c = std::fgetc(f)) != EOF;) file.push_back(static_cast<std::uint8_t>(c));
      static_cast<void>(std::fclose(f));
    }
    for (std::size_t at = 2; at + 10 < file.size() && file[at] == 0xFF && file[at + 1] != 0xDA;) {
      const std::size_t length = (std::size_t(file[at + 2]) << 8) | file[at + 3];
      if (file[at + 1] == 0xE1 && length > 8 && std::memcmp(&file[at + 4], "Exif\0\0", 6) == 0) {
        set_exif_orientation(&file[at + 10], length - 8, 1);
        break;
      }
      at += 2 + length;
    }
    if (FILE* f = std::fopen(grid.path().c_str(), "r+b")) {
      static_cast<void>(std::fwrite(file.data(), 1, file.size(), f));
      static_cast<void>(std::fclose(f));
    }
    report.written = grid.commit();
    if (!report.written) report.reason = grid.error();
  }
  return report;
}

}  // namespace quiltwin::testing

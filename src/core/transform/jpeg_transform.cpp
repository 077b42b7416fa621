// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/transform/jpeg_transform.h"

#include <jerror.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <optional>
#include <vector>

#include "core/files/safe_output.h"
#include "core/transform/codec_setup.h"
#include "core/transform/error_mgr.h"
#include "core/transform/grid.h"
#include "core/transform/lossless.h"
#include "core/transform/partial_source.h"
#include "core/transform/thumbnail.h"

namespace quiltwin {

namespace {

// Copies the kept markers, except a JFIF or Adobe marker that the encoder
// writes itself.
void write_saved_markers(j_decompress_ptr srcinfo, j_compress_ptr dstinfo) {
  for (jpeg_saved_marker_ptr m = srcinfo->marker_list; m; m = m->next)
    if (!written_by_encoder(dstinfo, m->marker, m->data, m->data_length))
      jpeg_write_marker(dstinfo, m->marker, m->data, m->data_length);
}

// Everything one operation holds. It lives in the caller of the function
// that sets the jump points, so its fields keep their values across a jump.
struct Operation {
  const char* src_path;
  const char* dst_path;
  const char* comment;
  std::size_t comment_length;
  int coding_method;
  int copy_option;
  TransformControl control;
  TransformOptions info;
  jpeg_decompress_struct src;
  jpeg_compress_struct dst;
  TransformErrorMgr src_err, dst_err;
  jpeg_progress_mgr src_progress;
  PartialSource src_reader;  // a turn's source, which tells where damage was met
  FileIdentity input;
  bool in_place;  // the destination was the source when the source was opened
  bool src_created, dst_created;
  FILE* file;  // the source, then the new destination file
  std::optional<OutputFile> out;
  Reason reason;
  std::vector<std::uint8_t> exif_block;  // the source's, its thumbnail turned
};

void release(Operation* op) {
  op->info.warmer.finish();  // before the workspace goes
  if (op->dst_created) jpeg_destroy_compress(&op->dst);
  if (op->src_created) jpeg_destroy_decompress(&op->src);
  op->dst_created = op->src_created = false;
  if (op->file) static_cast<void>(std::fclose(op->file));
  op->file = nullptr;
}

void create_decoder(Operation* op, jpeg_decompress_struct* cinfo, TransformErrorMgr* err, jpeg_progress_mgr* progress,
                    bool* created) {
  create_decoder(cinfo, err, progress, &op->reason, op->control);
  *created = true;
}

void create_encoder(Operation* op) {
  init_error_mgr(&op->dst_err, &op->reason, op->control.max_scans);
  op->dst.err = &op->dst_err.pub;
  jpeg_create_compress(&op->dst);
  op->dst_created = true;
}

// From the opened, closed source to the finished destination, all in the
// new file beside dst_path.
void write_destination(Operation* op, jvirt_barray_ptr* src_arrays, jvirt_barray_ptr* out_arrays) {
  op->out.emplace(op->dst_path);
  // In place, the file replaced must be the one that was read.
  if (op->in_place) op->out->expect(op->input);
  // The output's reason outlives the jump: it is the operation's.
  if (!op->out->ok()) unwind_with(reinterpret_cast<j_common_ptr>(&op->dst), op->out->error());
  op->file = op->out->open_stream();
  if (!op->file) {
    *operation_reason(reinterpret_cast<j_common_ptr>(&op->dst)) = system_reason(errno, FileUse::Write, op->dst_path);
    unwind(reinterpret_cast<j_common_ptr>(&op->dst));
  }
  file_destination(&op->dst, op->file);
  jpeg_write_coefficients(&op->dst, out_arrays);
  write_comment(&op->dst, op->comment, op->comment_length);
  write_saved_markers(&op->src, &op->dst);
  lossless_execute(&op->src, &op->dst, src_arrays, &op->info);
  jpeg_finish_compress(&op->dst);
}

// The source's parameters to the encoder, the blocks moved, the new file
// written; the source file closed first, as all of it is in memory now and
// the destination may be the same file.
void write_from_source(Operation* op, jvirt_barray_ptr* src_arrays) {
  jpeg_copy_critical_parameters(&op->src, &op->dst);
  jvirt_barray_ptr* out_arrays = lossless_adjust_parameters(&op->src, &op->dst, src_arrays, &op->info);
  // The Exif thumbnail turns with the photo.
  if (op->info.rotation != Rotation::None)
    for (jpeg_saved_marker_ptr m = op->src.marker_list; m; m = m->next)
      if (is_exif_block(m->marker, m->data, m->data_length)) {
        op->exif_block = with_turned_thumbnail(m->data, m->data_length, op->info.rotation, op->control);
        m->data = op->exif_block.data();
        m->data_length = static_cast<unsigned>(op->exif_block.size());
        break;
      }
  set_coding(&op->dst, op->coding_method);
  static_cast<void>(std::fclose(op->file));
  op->file = nullptr;
  write_destination(op, src_arrays, out_arrays);
  jpeg_destroy_compress(&op->dst);
  op->dst_created = false;
}

long warnings_of(const TransformErrorMgr& m) { return m.pub.num_warnings; }

// Closes the new file and, when the whole operation allows, moves it over
// the destination.
TransformResult finish(Operation* op, long warnings) {
  TransformResult r;
  const bool closed = std::fclose(op->file) == 0;
  op->file = nullptr;
  if (!closed) {
    r.reason = system_reason(errno, FileUse::Write, op->dst_path);
    r.write_failed = true;
    return r;
  }
  r.ok = warnings == 0;
  r.reason = op->reason;
  r.damaged_at = op->src_err.first_warning_at;
  // A damaged input is never replaced by its own re-encoding: what the
  // codec could not read is still in it, and may yet be repaired.
  if (!r.ok && names_file(op->dst_path, op->input)) {
    r.source_kept = true;
    return r;
  }
  if (r.ok || op->control.keep_damaged_output) {
    if (op->control.before_replace) op->control.before_replace();
    r.written = op->out->commit(op->control.sync_output, op->control.keep_date);
    if (!r.written) {
      r.ok = false;
      r.reason = op->out->error();
      r.write_failed = true;
    }
  }
  return r;
}

TransformResult failed(Operation* op, bool writing) {
  release(op);
  TransformResult r;
  r.reason = op->reason;
  r.write_failed = writing;
  r.damaged_at = op->src_err.first_warning_at;
  return r;
}

TransformResult run_rotate(Operation* op) {
  if (setjmp(op->src_err.jump_buffer)) return failed(op, false);
  if (setjmp(op->dst_err.jump_buffer)) return failed(op, true);
  create_decoder(op, &op->src, &op->src_err, &op->src_progress, &op->src_created);
  create_encoder(op);

  op->file =
      open_or_unwind(reinterpret_cast<j_common_ptr>(&op->src), op->src_path, FileUse::Read, &op->info.source_bytes);
  op->input = identity_of(op->file);
  op->in_place = names_file(op->dst_path, op->input);
  install_partial_source(&op->src, &op->src_reader, op->file, &op->src_err);
  save_markers(&op->src, op->copy_option);
  if (op->info.rotation == Rotation::Auto && op->copy_option != COPY_ALL) {
    keep_markers(&op->src, JPEG_APP0 + 1);  // for the orientation tag only
    op->info.drop_app_markers = true;
  }
  jpeg_read_header(&op->src, TRUE);
  const bool upright_asked = op->info.rotation == Rotation::Auto;
  lossless_request_workspace(&op->src, &op->info);
  // Already upright, in place: nothing to write (its bytes and date stay).
  if (upright_asked && op->info.rotation == Rotation::None && op->in_place) {
    release(op);
    TransformResult r;
    r.ok = r.unchanged = true;
    return r;
  }
  // A single scan's blocks go to their turned places as they are read;
  // other sources, read whole, are turned as the encoder takes each band.
  if (!turn_while_reading(&op->src, &op->src_reader, &op->info))
    warm_while_reading(&op->src, &op->src_reader, &op->info);
  jvirt_barray_ptr* src_arrays = read_coefficients(&op->src, &op->src_reader);
  if (!src_arrays) unwind_with(reinterpret_cast<j_common_ptr>(&op->src), ReasonCode::ReadFailed);
  write_from_source(op, src_arrays);
  jpeg_finish_decompress(&op->src);
  jpeg_destroy_decompress(&op->src);
  op->src_created = false;
  return finish(op, warnings_of(op->src_err) + warnings_of(op->dst_err));
}

void fill_request(Operation* op, const std::string& dst_path, const std::string& comment, CodingMethod coding_method,
                  CopyOption copy_option, const TransformControl& control) {
  op->dst_path = dst_path.c_str();
  op->comment = comment.c_str();
  op->comment_length = comment.size();
  op->coding_method = coding_method;
  op->copy_option = copy_option;
  op->control = control;
  op->info.control = &op->control;
  op->info.coding_method = coding_method;
}

// The new file beside the target could not be made or committed.
TransformResult output_failure(const OutputFile& out) {
  TransformResult r;
  r.reason = out.error();
  r.write_failed = true;
  return r;
}

}  // namespace

TransformResult crop_jpeg_file(const std::string& src_path, const std::string& dst_path, const CropRect& rect,
                               const std::string& comment, CodingMethod coding, CopyOption copy,
                               const TransformControl& control) {
  // The frame's own machinery: a grid of one cell as large as the frame.
  TransformResult r;
  OutputFile out(dst_path);
  if (!out.ok()) return output_failure(out);
  GridCell cell;
  cell.source_path = src_path;
  cell.crop = rect;
  const GridOutcome g = build_grid(one_cell_plan(cell, comment, coding, copy), out.path(), control);
  if (g.refused || g.cancelled) {
    r.reason = g.reason;
    return r;
  }
  const CellOutcome& c = g.cells[0];
  if (!c.crop || !g.made) {
    r = c.crop ? c.placement : c.crop;
    r.ok = r.written = false;
    r.source_kept = r.damaged_at >= 0 && same_file(src_path, dst_path);
    return r;
  }
  if (!g.write) return g.write;
  if (control.before_replace) control.before_replace();
  if (!out.commit(control.sync_output, control.keep_date)) return output_failure(out);
  r.ok = r.written = true;
  // The frame is exact; the source may be damaged where it does not reach.
  r.reason = c.crop.reason;
  r.damaged_at = c.crop.damaged_at;
  return r;
}

TransformResult drop_jpeg_file(const std::string& base_path, const std::string& drop_path, const std::string& dst_path,
                               const DropPosition& position, const std::string& comment, CodingMethod coding,
                               CopyOption copy, const TransformControl& control) {
  // The frame's own machinery: a grid of one cell, the whole base, with the
  // image dropped in.
  TransformResult r;
  OutputFile out(dst_path);
  if (!out.ok()) return output_failure(out);
  GridCell cell;
  cell.source_path = base_path;
  cell.whole_drop = true;
  cell.logo_path = drop_path;
  cell.logo_at = position;
  const GridOutcome g = build_grid(one_cell_plan(cell, comment, coding, copy), out.path(), control);
  if (g.refused || g.cancelled) {
    r.reason = g.reason;
    return r;
  }
  const CellOutcome& c = g.cells[0];
  if (!c.crop) return c.crop;
  if (!c.logo) return c.logo;
  if (!g.made) return c.placement;
  if (!g.write) return g.write;
  r.pasted_nothing = c.logo.pasted_nothing;
  r.ok = c.warning.empty();
  r.reason = c.warning;
  r.damaged_at = c.crop.damaged_at;
  // A damaged input is never replaced by its own re-encoding.
  if (!r.ok && (same_file(base_path, dst_path) || same_file(drop_path, dst_path))) {
    r.source_kept = true;
    return r;
  }
  if (!r.ok && !control.keep_damaged_output) return r;
  if (control.before_replace) control.before_replace();
  if (!out.commit(control.sync_output, control.keep_date)) return output_failure(out);
  r.written = true;
  return r;
}

TransformResult rotate_jpeg_file(const std::string& src_path, const std::string& dst_path, Rotation rotation, bool trim,
                                 const std::string& comment, CodingMethod coding, CopyOption copy,
                                 const TransformControl& control) {
  Operation op{};
  op.src_path = src_path.c_str();
  fill_request(&op, dst_path, comment, coding, copy, control);
  op.info.rotation = rotation;
  op.info.trim = trim;
  return run_rotate(&op);
}

}  // namespace quiltwin

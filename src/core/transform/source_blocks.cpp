// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/transform/source_blocks.h"

#include <jerror.h>

#include <algorithm>
#include <cstring>

#include "core/files/safe_output.h"
#include "core/transform/codec_setup.h"
#include "core/transform/exif.h"
#include "core/transform/lossless.h"
#include "core/transform/page_warmer.h"
#include "core/transform/partial_source.h"

namespace quiltwin {
namespace {

j_common_ptr common(j_decompress_ptr cinfo) { return reinterpret_cast<j_common_ptr>(cinfo); }

SamplingFactors sampling_written(j_decompress_ptr cinfo) {
  SamplingFactors f = sampling_of(cinfo);
  if (f.count == 1) f.h[0] = f.v[0] = f.max_h = f.max_v = 1;
  return f;
}

// The encoder's output goes nowhere: for setting it up only.
struct NullDestination {
  jpeg_destination_mgr pub;
  JOCTET buffer[4096];
};

void null_init(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<NullDestination*>(cinfo->dest);
  d->pub.next_output_byte = d->buffer;
  d->pub.free_in_buffer = sizeof d->buffer;
}

boolean null_empty(j_compress_ptr cinfo) {
  null_init(cinfo);
  return TRUE;
}

void null_term(j_compress_ptr) {}

}  // namespace

struct SourceBlocks::Codec {
  std::string path;
  bool orientation_only = false;  // APP1 kept only for the orientation tag
  TransformControl control;
  CopyOption copy;
  jpeg_decompress_struct src;
  TransformErrorMgr err;
  jpeg_progress_mgr progress;
  PartialSource reader;
  bool created = false;
  FILE* file = nullptr;
  long long file_bytes = 0;
  Reason reason;
  std::vector<FrameWatch> watches;  // one for each cut
  jvirt_barray_ptr* arrays = nullptr;
  NullDestination null_destination;
  // A source of several scans: the pages of the arrays the codec holds
  // whole, faulted in beside the read.
  PageWarmer warmer;

  void release() {
    warmer.finish();  // before the arrays go
    if (created) jpeg_destroy_decompress(&src);
    created = false;
    if (file) static_cast<void>(std::fclose(file));
    file = nullptr;
    arrays = nullptr;
    watches.clear();
    reason = {};
    reader.first_warning = {};
  }
};

namespace {

using Codec = SourceBlocks::Codec;

[[nodiscard]] bool open_codec(Codec* c) {
  if (setjmp(c->err.jump_buffer)) return false;
  create_decoder(&c->src, &c->err, &c->progress, &c->reason, c->control);
  c->created = true;
  c->file = open_or_unwind(common(&c->src), c->path.c_str(), FileUse::Read, &c->file_bytes);
  install_partial_source(&c->src, &c->reader, c->file, &c->err);
  save_markers(&c->src, c->copy);
  if (c->orientation_only) keep_markers(&c->src, JPEG_APP0 + 1);
  jpeg_read_header(&c->src, TRUE);
  return true;
}

// The header again, for a read that starts at a restart marker below the
// top or ends at one above the bottom (see plan_resume, plan_stop); when
// the decoder does not see the image planned, the header once more for a
// whole read.
[[nodiscard]] bool reread_header(Codec* c, JDIMENSION width) {
  if (setjmp(c->err.jump_buffer)) return false;
  for (int attempt = 0; attempt < 2; ++attempt) {
    jpeg_abort_decompress(&c->src);
    if (!rewind_partial_source(&c->reader)) unwind_with(common(&c->src), ReasonCode::ReadFailed);
    jpeg_read_header(&c->src, TRUE);
    if (c->reader.height_at < 0) return true;
    if (c->src.image_height == c->reader.resumed_height && c->src.image_width == width &&
        c->src.err->num_warnings == 0 && !jpeg_has_multiple_scans(&c->src))
      return true;
    cancel_resume(&c->reader);
  }
  return true;
}

[[nodiscard]] bool read_codec(Codec* c, JDIMENSION keep_rows) {
  if (setjmp(c->err.jump_buffer)) return false;
  keep_imcu_rows(&c->src, &c->reader, keep_rows);
  c->arrays = read_coefficients(&c->src, &c->reader);
  if (!c->arrays) unwind_with(common(&c->src), ReasonCode::ReadFailed);
  return true;
}

using Encoder = SourceBlocks::Encoder;

// The crop's encoder, set up from the source as far as writing the header:
// what fails there fails for every frame of the source.
[[nodiscard]] bool set_up_encoder(Codec* c, Encoder* e, jvirt_barray_ptr* arrays, int coding) {
  if (setjmp(e->err.jump_buffer)) return false;
  init_error_mgr(&e->err, &e->reason, c->control.max_scans);
  e->cinfo.err = &e->err.pub;
  jpeg_create_compress(&e->cinfo);
  e->created = true;
  jpeg_copy_critical_parameters(&c->src, &e->cinfo);
  if (e->cinfo.num_components == 1) e->cinfo.comp_info[0].h_samp_factor = e->cinfo.comp_info[0].v_samp_factor = 1;
  e->write_JFIF_header = e->cinfo.write_JFIF_header;
  e->write_Adobe_marker = e->cinfo.write_Adobe_marker;
  set_coding(&e->cinfo, coding);
  c->null_destination.pub.init_destination = null_init;
  c->null_destination.pub.empty_output_buffer = null_empty;
  c->null_destination.pub.term_destination = null_term;
  e->cinfo.dest = &c->null_destination.pub;
  jpeg_write_coefficients(&e->cinfo, arrays);
  jpeg_abort_compress(&e->cinfo);
  e->cinfo.dest = nullptr;
  return true;
}

// Where a source row of one component goes in a cut's plane, as a crop
// places its blocks: on an extended canvas only the source's complete iMCUs.
struct RowPlace {
  JDIMENSION xo = 0, yo = 0, cw = 0, ch = 0;
  bool extend_x = false, extend_y = false;
  // The row of a plane of that height that source row from_row goes to,
  // plus one; 0 for none.
  JDIMENSION plane_row(JDIMENSION from_row, JDIMENSION height) const {
    JDIMENSION r;
    if (extend_y) {
      if (from_row >= ch) return 0;
      r = from_row + yo;
    } else {
      if (from_row < yo) return 0;
      r = from_row - yo;
    }
    return r < height ? r + 1 : 0;
  }
  // A source row's blocks into a row of width blocks.
  void put(JBLOCKROW to, JDIMENSION width, JBLOCKROW from) const {
    if (extend_x) {
      const JDIMENSION n = std::min(cw, width > xo ? width - xo : 0);
      if (n) std::memcpy(to + xo, from, n * sizeof(JBLOCK));
    } else {
      std::memcpy(to, from + xo, width * sizeof(JBLOCK));
    }
  }
  // The plane's row written, or 0 for none, plus one.
  JDIMENSION copy(Plane* p, JDIMENSION from_row, JBLOCKROW from) const {
    const JDIMENSION r = plane_row(from_row, p->height);
    if (r) put(p->row(r - 1), p->width, from);
    return r;
  }
  // The source row that plane row r comes from, if any.
  [[nodiscard]] bool source_row(JDIMENSION r, JDIMENSION* from_row) const {
    if (!extend_y) {
      *from_row = r + yo;
      return true;
    }
    if (r < yo || r >= yo + ch) return false;
    *from_row = r - yo;
    return true;
  }
};

RowPlace row_place(j_decompress_ptr src, const RegionResult& region, const BlockImage& out, int ci) {
  RowPlace m;
  const JDIMENSION full_cols = src->image_width / (DCTSIZE * out.sampling.max_h);
  const JDIMENSION full_rows = src->image_height / (DCTSIZE * out.sampling.max_v);
  const JDIMENSION h = out.sampling.h[ci], v = out.sampling.v[ci];
  m.extend_x = out.width > src->image_width;
  m.extend_y = out.height > src->image_height;
  m.xo = region.x_offset_imcus * h;
  m.yo = region.y_offset_imcus * v;
  m.cw = full_cols * h;
  m.ch = full_rows * v;
  return m;
}

}  // namespace

struct SourceBlocks::Target {
  BlockImage image;  // into a destination: its planes' sizes alone
  RowPlace place[MAX_COMPONENTS];
  JDIMENSION filled[MAX_COMPONENTS] = {};  // rows written, from the top
  Destination into;
  bool direct = false;
  JBLOCKROW row(int ci, JDIMENSION r) { return direct ? into.rows[ci][r] + into.col[ci] : image.planes[ci].row(r); }
};

namespace {

// The size, sampling and planes of a cut's frame, and where each source row
// goes in them. The copying writes every block it reaches; the rest, where
// an extended canvas leaves it, is zero. Without hold, the planes get their
// sizes only: the blocks go to a destination that is zero already.
void shape_cut(j_decompress_ptr src, const RegionResult& region, BlockImage* out, RowPlace* places, bool hold = true) {
  out->components = src->num_components;
  out->color = src->jpeg_color_space;
  out->precision = src->data_precision;
  out->width = region.result_width;
  out->height = region.result_height;
  out->sampling = sampling_written(src);
  const BlockLayout l = out->layout();
  out->planes.assign(out->components, Plane());
  for (int ci = 0; ci < out->components; ++ci) {
    Plane& p = out->planes[ci];
    const RowPlace m = places[ci] = row_place(src, region, *out, ci);
    if (!hold) {
      p.width = l.width_in_blocks[ci];
      p.height = l.height_in_blocks[ci];
      continue;
    }
    p.resize(l.width_in_blocks[ci], l.height_in_blocks[ci], false, l.h[ci], l.v[ci]);
    const JDIMENSION x1 = m.xo + std::min(m.cw, p.width > m.xo ? p.width - m.xo : 0);
    for (JDIMENSION r = 0; r < p.height; ++r) {
      JDIMENSION from_row;
      if (!m.source_row(r, &from_row)) {
        std::fill(p.at(r, 0), p.at(r, p.width), JCOEF(0));
      } else if (m.extend_x) {
        std::fill(p.at(r, 0), p.at(r, std::min(m.xo, p.width)), JCOEF(0));
        if (x1 < p.width) std::fill(p.at(r, x1), p.at(r, p.width), JCOEF(0));
      }
    }
  }
}

// Copies the cut's real blocks out of the source's arrays.
[[nodiscard]] bool copy_cut(Codec* c, jvirt_barray_ptr* arrays, const RowPlace* places, BlockImage* out) {
  if (setjmp(c->err.jump_buffer)) return false;
  j_decompress_ptr src = &c->src;
  for (int ci = 0; ci < out->components; ++ci) {
    Plane& p = out->planes[ci];
    const RowPlace& m = places[ci];
    for (JDIMENSION r = 0; r < p.height; ++r) {
      JDIMENSION from_row;
      if (!m.source_row(r, &from_row)) continue;  // zero
      m.copy(&p, from_row, (*src->mem->access_virt_barray)(common(src), arrays[ci], from_row, 1, FALSE)[0]);
    }
  }
  return true;
}

// Every row of the codec's arrays, where they are: the whole arrays of a
// source of several scans, which stay where they are until the codec is
// destroyed.
[[nodiscard]] bool lend_rows(Codec* c, const BlockImage& out, std::vector<JBLOCKROW>* rows) {
  if (setjmp(c->err.jump_buffer)) return false;
  j_decompress_ptr src = &c->src;
  const BlockLayout l = out.layout();
  for (int ci = 0; ci < out.components; ++ci) {
    rows[ci].resize(static_cast<std::size_t>(round_up_to(l.height_in_blocks[ci], l.v[ci])));
    for (JDIMENSION r = 0; r < rows[ci].size(); ++r)
      rows[ci][r] = (*src->mem->access_virt_barray)(common(src), c->arrays[ci], r, 1, FALSE)[0];
  }
  return true;
}

}  // namespace

SourceBlocks::SourceBlocks(const std::string& path, const TransformControl& control, CopyOption copy, int coding)
    : codec_(new Codec), coding_(coding) {
  codec_->path = path;
  codec_->control = control;
  codec_->copy = copy;
}

SourceBlocks::~SourceBlocks() {
  codec_->release();
  delete codec_;
  if (encoder_) destroy_encoder(encoder_);
}

bool SourceBlocks::open() {
  opened_ = {};
  codec_->orientation_only = keep_orientation_ && codec_->copy != COPY_ALL;
  if (!open_codec(codec_)) {
    opened_.reason = codec_->reason;
    opened_.damaged_at = codec_->err.first_warning_at;
    return false;
  }
  opened_.ok = true;
  header_ = {codec_->src.image_width, codec_->src.image_height, codec_->src.num_components, codec_->src.data_precision};
  // Asked now: after a failed read the decoder answers no more questions.
  multi_scan_ = jpeg_has_multiple_scans(&codec_->src);
  ac_bounded_ = ac_bounded_by_tables(&codec_->src, coding_);
  bytes_ = coefficient_bytes(&codec_->src);
  file_bytes_ = codec_->file_bytes;
  return true;
}

JDIMENSION SourceBlocks::width() const { return codec_->src.image_width; }
JDIMENSION SourceBlocks::height() const { return header_.height; }
int SourceBlocks::components() const { return codec_->src.num_components; }
J_COLOR_SPACE SourceBlocks::color_space() const { return codec_->src.jpeg_color_space; }
int SourceBlocks::precision() const { return codec_->src.data_precision; }
SamplingFactors SourceBlocks::written_sampling() const { return sampling_written(&codec_->src); }

SourceBlocks::Cut SourceBlocks::plan(const CropRect& rect) const {
  Cut cut;
  const j_decompress_ptr src = &codec_->src;
  const bool single = src->num_components == 1;
  const int hf = single ? 1 : src->max_h_samp_factor, vf = single ? 1 : src->max_v_samp_factor;
  RegionRequest rq;
  rq.kind = TRANSFORM_CROP;
  rq.region_width = static_cast<std::uint32_t>(rect.width);
  rq.region_height = static_cast<std::uint32_t>(rect.height);
  rq.region_x = static_cast<std::uint32_t>(rect.x_offset);
  rq.region_y = static_cast<std::uint32_t>(rect.y_offset);
  rq.region_width_code = rq.region_height_code = rq.region_x_code = rq.region_y_code = REGION_FROM_START;
  cut.region = compute_region(rq, src->image_width, src->image_height, DCTSIZE * hf, DCTSIZE * vf);
  if (!cut.region.valid) {
    cut.refusal = codec_reason(QW_ERR_BAD_CROP_SPEC);
    return cut;
  }
  if (cut.region.result_width > JPEG_MAX_DIMENSION || cut.region.result_height > JPEG_MAX_DIMENSION) {
    const int limit = JPEG_MAX_DIMENSION;
    cut.refusal = codec_reason(JERR_IMAGE_TOO_BIG, &limit, 1);
    return cut;
  }
  // The memory the crop would ask for: the source's blocks and, when the
  // frame does not start at the source's corner, a workspace in whole iMCUs.
  std::uint64_t crop_needs = bytes_;
  if (cut.region.needs_workspace) {
    const std::uint64_t cols = (cut.region.result_width + DCTSIZE * hf - 1) / (DCTSIZE * hf);
    const std::uint64_t rows = (cut.region.result_height + DCTSIZE * vf - 1) / (DCTSIZE * vf);
    for (int ci = 0; ci < src->num_components; ++ci) {
      const jpeg_component_info& c = src->comp_info[ci];
      crop_needs += cols * (single ? 1 : c.h_samp_factor) * rows * (single ? 1 : c.v_samp_factor) * sizeof(JBLOCK);
    }
  }
  if (check_budget(codec_->control, crop_needs, src->image_width, src->image_height, file_bytes_, &cut.refusal) !=
      BudgetVerdict::Fits)
    return cut;
  cut.rows =
      imcu_rows_needed(cut.region, DCTSIZE * vf, src->image_width, src->image_height, DCTSIZE * src->max_v_samp_factor);
  // An extended canvas places the source's rows from its top.
  if (cut.region.result_height <= src->image_height)
    cut.top = cut.region.y_offset_imcus * static_cast<JDIMENSION>(vf) / static_cast<JDIMENSION>(src->max_v_samp_factor);
  const SamplingFactors f = sampling_written(src);
  const BlockLayout l =
      layout_for(f.count, f.h, f.v, cut.region.result_width, cut.region.result_height, src->data_precision);
  for (int ci = 0; ci < l.components; ++ci)
    cut.bytes += std::uint64_t(l.width_in_blocks[ci]) * l.height_in_blocks[ci] * sizeof(JBLOCK);
  return cut;
}

SourceBlocks::Cut SourceBlocks::plan_whole_drop(std::uint64_t drop_bytes, long long drop_file_bytes) const {
  Cut cut;
  cut.whole_drop = true;
  const j_decompress_ptr src = &codec_->src;
  cut.region.valid = true;
  cut.region.result_width = src->image_width;
  cut.region.result_height = src->image_height;
  // The drop writes into the source's own blocks; both images are held.
  if (check_budget(codec_->control, bytes_ + drop_bytes, src->image_width, src->image_height,
                   file_bytes_ + drop_file_bytes, &cut.refusal) != BudgetVerdict::Fits)
    return cut;
  // Every iMCU row of the decoder's.
  const JDIMENSION imcu_height = DCTSIZE * static_cast<JDIMENSION>(src->max_v_samp_factor);
  cut.rows = (src->image_height + imcu_height - 1) / imcu_height;
  const SamplingFactors f = sampling_written(src);
  const BlockLayout l = layout_for(f.count, f.h, f.v, src->image_width, src->image_height, src->data_precision);
  for (int ci = 0; ci < l.components; ++ci)
    cut.bytes += std::uint64_t(l.width_in_blocks[ci]) * l.height_in_blocks[ci] * sizeof(JBLOCK);
  return cut;
}

void SourceBlocks::read(const std::vector<Cut>& cuts, const std::vector<Destination>& into) {
  cuts_ = cuts;
  const JDIMENSION deepest = plan_bands(cuts, into);
  if (deepest == 0) return;  // no cut to read for: each says why
  read_blocks(cuts, deepest);
  zero_rows_not_given();
  save_markers();
  if (!read_failed_ && codec_->arrays) set_up_writing();
}

// The deepest iMCU row any cut needs; and, when the frames take no more
// than keeping the rows down to it and cutting them one by one, the frames
// a single scan's bands go straight into (banded_).
JDIMENSION SourceBlocks::plan_bands(const std::vector<Cut>& cuts, const std::vector<Destination>& into) {
  Codec* c = codec_;
  JDIMENSION deepest = 0;
  std::uint64_t frames = 0, largest = 0;
  auto to_destination = [&](std::size_t n) { return n < into.size() && into[n].rows[0]; };
  for (std::size_t n = 0; n < cuts.size(); ++n) {
    const Cut& cut = cuts[n];
    if (!!cut.refusal) continue;
    deepest = std::max(deepest, cut.rows);
    if (to_destination(n)) continue;  // held elsewhere
    frames += cut.bytes;
    largest = std::max(largest, cut.bytes);
  }
  if (deepest == 0) return 0;
  // The whole file is read, as a crop reads it. A single scan's blocks go
  // straight into the frames as the decoder leaves each band, when the
  // frames take no more than keeping the rows down to the deepest and
  // cutting the frames from them one by one; otherwise that is done.
  const JDIMENSION imcu_rows = (header_.height + DCTSIZE * c->src.max_v_samp_factor - 1) /
                               (DCTSIZE * static_cast<JDIMENSION>(c->src.max_v_samp_factor));
  const std::uint64_t kept = bytes_ / std::max<JDIMENSION>(imcu_rows, 1) * std::min(deepest, imcu_rows);
  // A source of several scans is held whole by the codec anyway: when every
  // frame has a place of its own to go to, its bands go there from the
  // arrays once read, each band's memory given back as it goes.
  bool every_placed = multi_scan_;
  for (std::size_t n = 0; n < cuts.size() && every_placed; ++n)
    every_placed = !!cuts[n].refusal || (to_destination(n) && !cuts[n].whole_drop);
  if (!c->control.read_whole_source &&
      (every_placed || (frames <= kept + largest && pass_bands(&c->src, &c->reader, take_band, this)))) {
    banded_ = true;
    largest_dc_ = 0;
    targets_.resize(cuts.size());
    for (std::size_t n = 0; n < cuts.size(); ++n) {
      if (!!cuts[n].refusal) continue;
      Target& t = targets_[n];
      t.direct = to_destination(n) && !cuts[n].whole_drop;
      if (t.direct) t.into = into[n];
      shape_cut(&c->src, cuts[n].region, &t.image, t.place, !t.direct);
    }
  }
  return deepest;
}

// The read itself, each frame's rows watched for damage; read again from
// the top when a read that started lower finds the file broken.
void SourceBlocks::read_blocks(const std::vector<Cut>& cuts, JDIMENSION deepest) {
  Codec* c = codec_;
  // The frames' planes are new memory, faulted in beside the read.
  PageWarmer warmer;
  for (Target& t : targets_)
    for (const Plane& p : t.image.planes)
      if (!p.coef.empty()) warmer.add(p.coef.data(), p.coef.size() * sizeof(JCOEF));
  warmer.start();
  // Each frame's rows are watched for damage. A read that hands its bands
  // to the frames need not decode the intervals above them all.
  c->watches.assign(cuts.size(), FrameWatch());
  JDIMENSION top = deepest;
  for (std::size_t n = 0; n < cuts.size(); ++n)
    if (!cuts[n].refusal && !cuts[n].whole_drop) {
      c->watches[n].top = cuts[n].top;
      c->watches[n].rows = cuts[n].rows;
      top = std::min(top, cuts[n].top);
    } else if (!cuts[n].refusal) {
      top = 0;
    }
  watch_frames(&c->src, &c->reader, &c->watches);
  if (multi_scan_) {
    c->reader.realized = [](void* codec) {
      auto* k = static_cast<Codec*>(codec);
      warm_decoder_arrays(&k->src, &k->reader, &k->warmer);
      k->warmer.start();
    };
    c->reader.realized_context = c;
  }
  // A read that hands its bands to the frames may also start at the restart
  // marker above them and end at the one below them.
  if (banded_ && !multi_scan_) {
    const bool resumes = plan_resume(&c->src, &c->reader, top) > 0;
    const bool stops = plan_stop(&c->src, &c->reader, deepest) > 0;
    read_failed_ = (resumes || stops) && !reread_header(c, header_.width);
  }
  if (!read_failed_) read_failed_ = !read_codec(c, c->control.read_whole_source || banded_ ? 0 : deepest);
  if (!read_failed_ && banded_ && multi_scan_) hand_over_arrays(deepest);
  if (read_failed_ && (c->reader.skipped_rows || c->reader.stop_at >= 0)) {
    // The file is broken; a read of every interval names its first damage,
    // which may lie above where this one started.
    cancel_resume(&c->reader);
    c->reason = {};
    c->err.first_warning_at = -1;
    c->err.exiting = false;
    for (FrameWatch& w : c->watches) {
      FrameWatch fresh;
      fresh.top = w.top;
      fresh.rows = w.rows;
      fresh.clean_after = w.clean_after;
      fresh.clean_row = w.clean_row;
      w = fresh;
    }
    for (Target& t : targets_) std::fill(std::begin(t.filled), std::end(t.filled), JDIMENSION(0));
    read_failed_ = !reread_header(c, header_.width) || !read_codec(c, 0);
  }
  if (read_failed_) {
    read_error_ = c->reason;
    error_damaged_at_ = c->err.first_warning_at;
    // A marker the read failed on (a second frame header) may have changed
    // the image's numbers before the codec refused it: back to those the
    // frames were read with.
    c->src.image_width = header_.width;
    c->src.image_height = header_.height;
    c->src.num_components = header_.components;
    c->src.data_precision = header_.precision;
  }
}

// A source of several scans, once read: the codec's arrays handed to the
// frames band by band, as a single scan's decoder hands them, down to the
// deepest row a frame needs. Nothing reads the arrays again, so each band's
// pages go back to the system once handed.
void SourceBlocks::hand_over_arrays(JDIMENSION deepest) {
  Codec* c = codec_;
  c->warmer.finish();  // nothing faults them in again
  const j_common_ptr common_src = common(&c->src);
  for (int ci = 0; ci < c->reader.array_count && ci < c->src.num_components; ++ci) {
    const auto v = static_cast<JDIMENSION>(c->src.comp_info[ci].v_samp_factor);
    const JDIMENSION rows = std::min(deepest * v, c->reader.array_rows[ci]);
    const JDIMENSION width = c->reader.array_widths[ci];
    // The pages before it are back; where the rows lie in one piece.
    const void* given = rows_in_one_piece(&c->src, &c->reader, ci);
    for (JDIMENSION y = 0; y < rows; y += v) {
      const JDIMENSION n = std::min(v, rows - y);
      const JBLOCKARRAY band = (*c->src.mem->access_virt_barray)(common_src, c->arrays[ci], y, n, FALSE);
      take_band(this, ci, y, n, band);
      if (!given) continue;
      const auto* end = reinterpret_cast<const char*>(band[n - 1] + width);
      given = give_back(given, static_cast<std::size_t>(end - static_cast<const char*>(given)));
    }
  }
}

// Rows a decoder that stopped short never gave are zero, not whatever the
// memory held.
void SourceBlocks::zero_rows_not_given() {
  for (Target& t : targets_)
    for (int ci = 0; ci < t.image.components; ++ci) {
      Plane& p = t.image.planes[ci];
      const RowPlace& m = t.place[ci];
      const JDIMENSION first = std::max(t.filled[ci], m.extend_y ? m.yo : 0);
      const JDIMENSION end = m.extend_y ? std::min(m.yo + m.ch, p.height) : p.height;
      if (!t.direct && first < end) std::fill(p.at(first, 0), p.at(end, 0), JCOEF(0));
      for (JDIMENSION r = first; t.direct && r < end; ++r)
        std::memset(t.row(ci, r), 0, std::size_t(p.width) * sizeof(JBLOCK));
    }
}

// The saved markers, before anything changes them.
void SourceBlocks::save_markers() {
  Codec* c = codec_;
  int orientation = 0;
  for (jpeg_saved_marker_ptr m = c->src.marker_list; m; m = m->next) {
    if (c->orientation_only && m->marker == JPEG_APP0 + 1) {
      if (!orientation && is_exif_block(m->marker, m->data, m->data_length))
        orientation = exif_orientation(m->data + 6, m->data_length - 6);
      continue;
    }
    markers_.push_back({m->marker, std::vector<JOCTET>(m->data, m->data + m->data_length)});
  }
  if (orientation > 1 && orientation <= 8)
    markers_.insert(markers_.begin(), {JPEG_APP0 + 1, orientation_only_exif(orientation)});
}

// The encoder for what the read gave, and what it would refuse once it
// writes.
void SourceBlocks::set_up_writing() {
  Codec* c = codec_;
  jvirt_barray_ptr* arrays = c->arrays;
  // A table defined anew fails every cut; the encoder is set up with the
  // tables the blocks were read with, for the messages of what comes after.
  end_mismatch_ = first_mismatched_table(&c->src);
  if (end_mismatch_ >= 0)
    for (int ci = 0; ci < c->src.num_components; ++ci) {
      jpeg_component_info& comp = c->src.comp_info[ci];
      if (comp.quant_table && c->src.quant_tbl_ptrs[comp.quant_tbl_no])
        std::memcpy(c->src.quant_tbl_ptrs[comp.quant_tbl_no]->quantval, comp.quant_table->quantval,
                    sizeof comp.quant_table->quantval);
    }
  encoder_ = new Encoder;
  if (!set_up_encoder(c, encoder_, arrays, coding_)) {
    encoder_error_ = encoder_->reason;
    destroy_encoder(encoder_);
    encoder_ = nullptr;
  }
  // What the encoder refuses only once it starts writing the blocks.
  const SamplingFactors f = sampling_written(&c->src);
  int blocks = 0;
  for (int ci = 0; ci < f.count; ++ci) blocks += f.h[ci] * f.v[ci];
  if (f.count > MAX_COMPS_IN_SCAN) {
    const int n[2] = {f.count, MAX_COMPS_IN_SCAN};
    finish_error_ = codec_reason(JERR_COMPONENT_COUNT, n, 2);
  } else if (f.count > 1 && blocks > C_MAX_BLOCKS_IN_MCU) {
    finish_error_ = codec_reason(JERR_BAD_MCU_SIZE);
  }
}

void SourceBlocks::take_band(void* context, int ci, JDIMENSION start_row, JDIMENSION rows, JBLOCKARRAY band) {
  auto* self = static_cast<SourceBlocks*>(context);
  // The largest DC value, while the band is at hand: a frame's DC
  // differences are at most twice it.
  if (self->ac_bounded_)
    for (JDIMENSION r = 0; r < rows; ++r)
      self->largest_dc_ = std::max(self->largest_dc_, largest_dc(band[r], self->codec_->reader.array_widths[ci]));
  // Rows left out above a read that started below the top.
  start_row +=
      self->codec_->reader.skipped_rows * static_cast<JDIMENSION>(self->codec_->src.comp_info[ci].v_samp_factor);
  for (Target& t : self->targets_) {
    if (ci >= t.image.components) continue;
    const RowPlace& m = t.place[ci];
    const JDIMENSION width = t.image.planes[ci].width, height = t.image.planes[ci].height;
    for (JDIMENSION r = 0; r < rows; ++r)
      if (const JDIMENSION to = m.plane_row(start_row + r, height)) {
        m.put(t.row(ci, to - 1), width, band[r]);
        t.filled[ci] = std::max(t.filled[ci], to);
      }
  }
}

bool SourceBlocks::lends(std::size_t n) const {
  if (n >= cuts_.size() || banded_ || read_failed_ || !multi_scan_ || !codec_->arrays) return false;
  const Cut& cut = cuts_[n];
  const jpeg_component_info& first = codec_->src.comp_info[0];
  // One component is written 1x1: its arrays are laid out so only when it
  // is sampled so.
  const bool layout_kept = header_.components > 1 || (first.h_samp_factor == 1 && first.v_samp_factor == 1);
  return !cut.refusal && !cut.whole_drop && layout_kept && cut.region.x_offset_imcus == 0 &&
         cut.region.y_offset_imcus == 0 && cut.region.result_width == header_.width &&
         cut.region.result_height == header_.height;
}

StepResult SourceBlocks::cut(std::size_t n, BlockImage* out, std::vector<JBLOCKROW>* lent) {
  StepResult r;
  const Cut& cut = cuts_[n];
  if (cut.refusal) {
    r.reason = cut.refusal;
    return r;
  }
  Codec* c = codec_;
  if (read_failed_) {  // anywhere in the file: it holds what the codec could not read
    r.reason = read_error_;
    r.damaged_at = error_damaged_at_;
    return r;
  }
  // Damage fails the cut once nothing else has: the codec's errors come first.
  // An error says where the file's first damage was, as the crop's does.
  FrameVerdict verdict{true, {}, -1};
  if (!cut.whole_drop) verdict = frame_verdict(&c->src, &c->reader, c->watches[n]);
  if (!verdict.sound) r.reason = verdict.reason;
  r.damaged_at = c->err.first_warning_at;
  // A drop into the whole source writes what the decoder made of it.
  if (cut.whole_drop && c->err.pub.num_warnings > 0) r.warning = c->reason;
  if (end_mismatch_ >= 0) {
    r.reason = codec_reason(JERR_MISMATCHED_QUANT_TABLE, &end_mismatch_, 1);
    return r;
  }
  if (encoder_error_) {
    r.reason = encoder_error_;
    return r;
  }
  const j_decompress_ptr src = &c->src;
  if (lent && !lends(n)) lent = nullptr;
  if (banded_) {
    *out = std::move(targets_[n].image);
    targets_[n].image = BlockImage();
  } else if (lent) {
    RowPlace places[MAX_COMPONENTS];
    shape_cut(src, cut.region, out, places, false);
    if (!lend_rows(c, *out, lent)) {
      r.reason = c->reason;
      return r;
    }
  } else {
    RowPlace places[MAX_COMPONENTS];
    shape_cut(src, cut.region, out, places);
    if (!copy_cut(c, c->arrays, places, out)) {
      r.reason = c->reason;
      return r;
    }
  }
  // The tables the blocks were quantized with, as the crop's read had them.
  for (int ci = 0; ci < out->components; ++ci) {
    const int t = src->comp_info[ci].quant_tbl_no;
    if (t < 0 || t >= NUM_QUANT_TBLS) {
      const int n = t;
      r.reason = codec_reason(JERR_NO_QUANT_TABLE, &n, 1);
      return r;
    }
    out->tables.slot[ci] = t;
    if (const JQUANT_TBL* q = latched_table(src, ci))
      std::memcpy(out->tables.q[t], q->quantval, sizeof out->tables.q[t]);
  }
  // Blocks only copied keep AC values the tables bound; their DC
  // differences need no look when twice the largest DC value is in reach.
  const bool fits = moved_blocks_fit(ac_bounded_, largest_dc_, coding_, out->precision);
  Reason fault;
  if (!cut.whole_drop && !fits && lent) {
    RangeFault where;
    if (!range_ok(
            out->layout(), coding_, [&](int ci, JDIMENSION r) { return lent[ci][r]; }, &where, ac_bounded_))
      fault = range_reason(where);
  } else if (!cut.whole_drop && !fits && !direct(n)) {
    fault = range_fault(*out, coding_, ac_bounded_);
  } else if (!cut.whole_drop && !fits) {
    Target& t = targets_[n];
    RangeFault where;
    if (!range_ok(
            out->layout(), coding_, [&](int ci, JDIMENSION r) { return t.row(ci, r); }, &where, ac_bounded_))
      fault = range_reason(where);
  }
  if (fault) {
    r.reason = fault;
    return r;
  }
  if (finish_error_) {
    r.reason = finish_error_;
    return r;
  }
  r.ok = verdict.sound;
  if (!r.ok) r.damaged_at = r.reason.at = verdict.damaged_at;
  // Exact, but the source is damaged where the frame does not reach: said.
  if (r.ok && !cut.whole_drop && c->err.pub.num_warnings > 0) r.reason = c->reason;
  return r;
}

bool SourceBlocks::direct(std::size_t n) const { return n < targets_.size() && targets_[n].direct; }

SourceBlocks::Encoder* SourceBlocks::take_encoder() {
  Encoder* e = encoder_;
  encoder_ = nullptr;
  return e;
}

}  // namespace quiltwin

#include "core/transform/frame_blocks.h"

#include <jerror.h>

#include <algorithm>
#include <cstring>

#include "core/files/safe_output.h"
#include "core/transform/codec_setup.h"
#include "core/transform/lossless.h"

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

std::uint64_t BlockImage::bytes() const {
  std::uint64_t total = 0;
  for (const Plane& p : planes) total += std::uint64_t(p.stride) * p.held * sizeof(JBLOCK);
  return total;
}

struct SourceBlocks::Codec {
  std::string path;
  const char* what = "source";
  TransformControl control;
  CopyOption copy;
  jpeg_decompress_struct src;
  TransformErrorMgr err;
  jpeg_progress_mgr progress;
  PartialSource reader;
  bool created = false;
  FILE* file = nullptr;
  long long file_bytes = 0;
  std::string message;
  std::vector<RowMark> marks;
  jvirt_barray_ptr* arrays = nullptr;
  NullDestination null_destination;

  void release() {
    if (created) jpeg_destroy_decompress(&src);
    created = false;
    if (file) static_cast<void>(std::fclose(file));
    file = nullptr;
    arrays = nullptr;
    marks.clear();
    message.clear();
    reader.first_warning.clear();
    reader.marks = nullptr;
  }
};

namespace {

using Codec = SourceBlocks::Codec;

[[nodiscard]] bool open_codec(Codec* c) {
  if (setjmp(c->err.jump_buffer)) return false;
  create_decoder(&c->src, &c->err, &c->progress, &c->message, c->control);
  c->created = true;
  c->file = open_or_unwind(common(&c->src), c->path.c_str(), c->what, &c->file_bytes);
  install_partial_source(&c->src, &c->reader, c->file, &c->err);
  save_markers(&c->src, c->copy);
  jpeg_read_header(&c->src, TRUE);
  return true;
}

[[nodiscard]] bool read_codec(Codec* c, JDIMENSION keep_rows) {
  if (setjmp(c->err.jump_buffer)) return false;
  c->reader.marks = &c->marks;
  keep_imcu_rows(&c->src, &c->reader, keep_rows);
  c->arrays = read_coefficients(&c->src, &c->reader);
  if (!c->arrays) unwind_with_message(common(&c->src), "Cannot read the source's blocks");
  return true;
}

using Encoder = SourceBlocks::Encoder;

// The crop's encoder, set up from the source as far as writing the header:
// what fails there fails for every frame of the source.
[[nodiscard]] bool set_up_encoder(Codec* c, Encoder* e, jvirt_barray_ptr* arrays, int coding) {
  if (setjmp(e->err.jump_buffer)) return false;
  init_error_mgr(&e->err, &e->message, c->control.max_scans);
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
  // The plane's row written, or 0 for none, plus one.
  JDIMENSION copy(Plane* p, JDIMENSION from_row, JBLOCKROW from) const {
    JDIMENSION r;
    if (extend_y) {
      if (from_row >= ch) return 0;
      r = from_row + yo;
    } else {
      if (from_row < yo) return 0;
      r = from_row - yo;
    }
    if (r >= p->height) return 0;
    JBLOCKROW to = p->row(r);
    if (extend_x) {
      const JDIMENSION n = std::min(cw, p->width > xo ? p->width - xo : 0);
      if (n) std::memcpy(to + xo, from, n * sizeof(JBLOCK));
    } else {
      std::memcpy(to, from + xo, p->width * sizeof(JBLOCK));
    }
    return r + 1;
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
  BlockImage image;
  RowPlace place[MAX_COMPONENTS];
  JDIMENSION filled[MAX_COMPONENTS] = {};  // rows written, from the top
};

namespace {

// The size, sampling and planes of a cut's frame, and where each source row
// goes in them. The copying writes every block it reaches; the rest, where
// an extended canvas leaves it, is zero.
void shape_cut(j_decompress_ptr src, const RegionResult& region, BlockImage* out, RowPlace* places) {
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
    p.resize(l.width_in_blocks[ci], l.height_in_blocks[ci], false, l.h[ci], l.v[ci]);
    const RowPlace m = places[ci] = row_place(src, region, *out, ci);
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

}  // namespace

SourceBlocks::SourceBlocks(const std::string& path, const TransformControl& control, CopyOption copy, int coding,
                           const char* what)
    : codec_(new Codec), coding_(coding) {
  codec_->path = path;
  codec_->what = what;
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
  if (!open_codec(codec_)) {
    opened_.message = codec_->message;
    opened_.damaged_at = codec_->err.first_warning_at;
    return false;
  }
  opened_.ok = true;
  header_ = {codec_->src.image_width, codec_->src.image_height, codec_->src.num_components, codec_->src.data_precision};
  // Asked now: after a failed read the decoder answers no more questions.
  multi_scan_ = jpeg_has_multiple_scans(&codec_->src);
  bytes_ = coefficient_bytes(&codec_->src);
  file_bytes_ = codec_->file_bytes;
  return true;
}

JDIMENSION SourceBlocks::width() const { return codec_->src.image_width; }
JDIMENSION SourceBlocks::height() const { return codec_->src.image_height; }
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
    cut.refusal = codec_message(QW_ERR_BAD_CROP_SPEC);
    return cut;
  }
  if (cut.region.result_width > JPEG_MAX_DIMENSION || cut.region.result_height > JPEG_MAX_DIMENSION) {
    const int limit = JPEG_MAX_DIMENSION;
    cut.refusal = codec_message(JERR_IMAGE_TOO_BIG, &limit, 1);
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
  std::string why;
  if (check_budget(codec_->control, crop_needs, src->image_width, src->image_height, file_bytes_, &why) !=
      BudgetVerdict::Fits) {
    cut.refusal = why;
    return cut;
  }
  cut.rows =
      imcu_rows_needed(cut.region, DCTSIZE * vf, src->image_width, src->image_height, DCTSIZE * src->max_v_samp_factor);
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
  const bool single = src->num_components == 1;
  const int hf = single ? 1 : src->max_h_samp_factor, vf = single ? 1 : src->max_v_samp_factor;
  cut.region.valid = true;
  cut.region.result_width = src->image_width;
  cut.region.result_height = src->image_height;
  // The drop writes into the source's own blocks; both images are held.
  std::string why;
  if (check_budget(codec_->control, bytes_ + drop_bytes, src->image_width, src->image_height,
                   file_bytes_ + drop_file_bytes, &why) != BudgetVerdict::Fits) {
    cut.refusal = why;
    return cut;
  }
  cut.rows = (src->image_height + DCTSIZE * vf - 1) / (DCTSIZE * vf);
  static_cast<void>(hf);
  const SamplingFactors f = sampling_written(src);
  const BlockLayout l = layout_for(f.count, f.h, f.v, src->image_width, src->image_height, src->data_precision);
  for (int ci = 0; ci < l.components; ++ci)
    cut.bytes += std::uint64_t(l.width_in_blocks[ci]) * l.height_in_blocks[ci] * sizeof(JBLOCK);
  return cut;
}

void SourceBlocks::read(const std::vector<Cut>& cuts) {
  Codec* c = codec_;
  cuts_ = cuts;
  JDIMENSION deepest = 0;
  std::uint64_t frames = 0, largest = 0;
  for (const Cut& cut : cuts)
    if (cut.refusal.empty()) {
      deepest = std::max(deepest, cut.rows);
      frames += cut.bytes;
      largest = std::max(largest, cut.bytes);
    }
  if (deepest == 0) return;  // no cut to read for: each says why
  // The whole file is read, as a crop reads it. A single scan's blocks go
  // straight into the frames as the decoder leaves each band, when the
  // frames take no more than keeping the rows down to the deepest and
  // cutting the frames from them one by one; otherwise that is done.
  const JDIMENSION imcu_rows = (header_.height + DCTSIZE * c->src.max_v_samp_factor - 1) /
                               (DCTSIZE * static_cast<JDIMENSION>(c->src.max_v_samp_factor));
  const std::uint64_t kept = bytes_ / std::max<JDIMENSION>(imcu_rows, 1) * std::min(deepest, imcu_rows);
  if (!c->control.read_whole_source && frames <= kept + largest && pass_bands(&c->src, &c->reader, take_band, this)) {
    banded_ = true;
    targets_.resize(cuts.size());
    for (std::size_t n = 0; n < cuts.size(); ++n) {
      if (!cuts[n].refusal.empty()) continue;
      Target& t = targets_[n];
      shape_cut(&c->src, cuts[n].region, &t.image, t.place);
    }
  }
  read_failed_ = !read_codec(c, c->control.read_whole_source || banded_ ? 0 : deepest);
  if (read_failed_) {
    read_error_ = c->message;
    error_damaged_at_ = c->err.first_warning_at;
    // A marker the read failed on (a second frame header) may have changed
    // the image's numbers before the codec refused it: back to those the
    // frames were read with.
    c->src.image_width = header_.width;
    c->src.image_height = header_.height;
    c->src.num_components = header_.components;
    c->src.data_precision = header_.precision;
  }
  // Rows a decoder that stopped short never gave are zero, not whatever
  // the memory held.
  for (Target& t : targets_)
    for (int ci = 0; ci < t.image.components; ++ci) {
      Plane& p = t.image.planes[ci];
      const RowPlace& m = t.place[ci];
      const JDIMENSION first = std::max(t.filled[ci], m.extend_y ? m.yo : 0);
      const JDIMENSION end = m.extend_y ? std::min(m.yo + m.ch, p.height) : p.height;
      if (first < end) std::fill(p.at(first, 0), p.at(end, 0), JCOEF(0));
    }
  // The saved markers, before anything changes them.
  for (jpeg_saved_marker_ptr m = c->src.marker_list; m; m = m->next)
    markers_.push_back({m->marker, std::vector<JOCTET>(m->data, m->data + m->data_length)});

  jvirt_barray_ptr* arrays = read_failed_ ? nullptr : c->arrays;
  if (!arrays) return;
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
    encoder_error_ = encoder_->message;
    destroy_encoder(encoder_);
    encoder_ = nullptr;
  }
  // What the encoder refuses only once it starts writing the blocks.
  const SamplingFactors f = sampling_written(&c->src);
  int blocks = 0;
  for (int ci = 0; ci < f.count; ++ci) blocks += f.h[ci] * f.v[ci];
  if (f.count > MAX_COMPS_IN_SCAN) {
    const int n[2] = {f.count, MAX_COMPS_IN_SCAN};
    finish_error_ = codec_message(JERR_COMPONENT_COUNT, n, 2);
  } else if (f.count > 1 && blocks > C_MAX_BLOCKS_IN_MCU) {
    finish_error_ = codec_message(JERR_BAD_MCU_SIZE);
  }
}

void SourceBlocks::take_band(void* context, int ci, JDIMENSION start_row, JDIMENSION rows, JBLOCKARRAY band) {
  auto* self = static_cast<SourceBlocks*>(context);
  for (Target& t : self->targets_) {
    if (ci >= t.image.components) continue;
    Plane* p = &t.image.planes[ci];
    for (JDIMENSION r = 0; r < rows; ++r)
      t.filled[ci] = std::max(t.filled[ci], t.place[ci].copy(p, start_row + r, band[r]));
  }
}

StepResult SourceBlocks::cut(std::size_t n, BlockImage* out) {
  StepResult r;
  const Cut& cut = cuts_[n];
  if (!cut.refusal.empty()) {
    r.message = cut.refusal;
    return r;
  }
  Codec* c = codec_;
  if (read_failed_) {  // anywhere in the file: it holds what the codec could not read
    r.message = read_error_;
    r.damaged_at = error_damaged_at_;
    return r;
  }
  // Damage fails the cut once nothing else has: the codec's errors come first.
  // An error says where the file's first damage was, as the crop's does.
  FrameVerdict verdict{true, "", -1};
  if (!cut.whole_drop) verdict = frame_verdict(&c->src, &c->reader, c->marks, cut.rows);
  if (!verdict.sound) r.message = verdict.message;
  r.damaged_at = c->err.first_warning_at;
  // A drop into the whole source writes what the decoder made of it.
  if (cut.whole_drop && c->err.pub.num_warnings > 0) r.warning = c->message;
  if (end_mismatch_ >= 0) {
    r.message = codec_message(JERR_MISMATCHED_QUANT_TABLE, &end_mismatch_, 1);
    return r;
  }
  if (!encoder_error_.empty()) {
    r.message = encoder_error_;
    return r;
  }
  const j_decompress_ptr src = &c->src;
  if (banded_) {
    *out = std::move(targets_[n].image);
    targets_[n].image = BlockImage();
  } else {
    RowPlace places[MAX_COMPONENTS];
    shape_cut(src, cut.region, out, places);
    if (!copy_cut(c, c->arrays, places, out)) {
      r.message = c->message;
      return r;
    }
  }
  // The tables the blocks were quantized with, as the crop's read had them.
  for (int ci = 0; ci < out->components; ++ci) {
    const int t = src->comp_info[ci].quant_tbl_no;
    if (t < 0 || t >= NUM_QUANT_TBLS) {
      const int n = t;
      r.message = codec_message(JERR_NO_QUANT_TABLE, &n, 1);
      return r;
    }
    out->tables.slot[ci] = t;
    if (const JQUANT_TBL* q = latched_table(src, ci))
      std::memcpy(out->tables.q[t], q->quantval, sizeof out->tables.q[t]);
  }
  const std::string fault = cut.whole_drop ? std::string() : range_fault(*out, coding_);
  if (!fault.empty()) {
    r.message = fault;
    return r;
  }
  if (!finish_error_.empty()) {
    r.message = finish_error_;
    return r;
  }
  r.ok = verdict.sound;
  if (!r.ok) r.damaged_at = verdict.damaged_at;
  return r;
}

SourceBlocks::Encoder* SourceBlocks::take_encoder() {
  Encoder* e = encoder_;
  encoder_ = nullptr;
  return e;
}

void destroy_encoder(SourceBlocks::Encoder* e) {
  if (e->created) jpeg_destroy_compress(&e->cinfo);
  delete e;
}

namespace {

struct DropRead {
  jpeg_decompress_struct cinfo;
  TransformErrorMgr err;
  jpeg_progress_mgr progress;
  std::string message;
  FILE* file = nullptr;
  bool created = false;
  bool header = false;  // read
};

[[nodiscard]] bool read_drop(DropRead* d, const char* path, const TransformControl& control, DropImage* out) {
  if (setjmp(d->err.jump_buffer)) return false;
  create_decoder(&d->cinfo, &d->err, &d->progress, &d->message, control);
  d->created = true;
  long long size = 0;
  d->file = open_or_unwind(common(&d->cinfo), path, "drop image", &size);
  jpeg_stdio_src(&d->cinfo, d->file);
  jpeg_read_header(&d->cinfo, TRUE);
  d->header = true;
  j_decompress_ptr c = &d->cinfo;
  out->bytes = coefficient_bytes(c);
  out->file_bytes = size;
  out->components = c->num_components;
  out->color = c->jpeg_color_space;
  out->width = c->image_width;
  out->height = c->image_height;
  out->sampling = sampling_of(c);
  jvirt_barray_ptr* arrays = jpeg_read_coefficients(c);
  out->planes.assign(c->num_components, Plane());
  for (int ci = 0; ci < c->num_components && ci < MAX_COMPONENTS; ++ci) {
    const jpeg_component_info& comp = c->comp_info[ci];
    if (const JQUANT_TBL* t = latched_table(c, ci)) {
      std::memcpy(out->tables[ci], t->quantval, sizeof out->tables[ci]);
      out->has_table[ci] = true;
    }
    const JDIMENSION rows = static_cast<JDIMENSION>(round_up_to(comp.height_in_blocks, comp.v_samp_factor));
    Plane& p = out->planes[ci];
    p.resize(comp.width_in_blocks, rows);
    for (JDIMENSION r = 0; r < rows; ++r) {
      JBLOCKROW from = (*c->mem->access_virt_barray)(common(c), arrays[ci], r, 1, FALSE)[0];
      std::memcpy(p.row(r), from, p.width * sizeof(JBLOCK));
    }
  }
  jpeg_finish_decompress(c);
  out->warnings = d->err.pub.num_warnings;
  if (out->warnings) out->first_warning = d->message;
  return true;
}

}  // namespace

DropImage read_drop_image(const std::string& path, const TransformControl& control) {
  DropImage image;
  DropRead d;
  if (!read_drop(&d, path.c_str(), control, &image)) {
    (d.header ? image.read_error : image.open_error) = d.message;
    image.planes.clear();
  }
  if (d.created) jpeg_destroy_decompress(&d.cinfo);
  if (d.file) static_cast<void>(std::fclose(d.file));
  return image;
}

namespace {

StepResult failure(const std::string& message) {
  StepResult r;
  r.message = message;
  return r;
}

}  // namespace

namespace {

// Whether the bands of each component from block row first[ci] on (a
// band's first row) hold only what the coding carries, the DC differences
// counted from the block coded before them.
[[nodiscard]] bool range_ok_from(const BlockImage& image, int coding, const JDIMENSION* first) {
  const BlockLayout layout = image.layout();
  RangeCheck check(layout, coding);
  auto row_at = [&image](int ci, JDIMENSION r) {
    return const_cast<JBLOCKROW>(reinterpret_cast<const JBLOCK*>(image.planes[ci].block(r, 0)));
  };
  check.from(first, row_at);
  return !check.found;
}

// Multiplies each of the blocks by the ratios, in place, up to the first
// block with a product beyond what alignment allows (which is left as it
// was); the blocks multiplied. A ratio of 1 leaves its value as it is,
// whatever it is. Also the largest magnitude of each coefficient after.
// Ratios that fit 16 bits (all real tables' do) multiply as 16 by 16 bits,
// which the compiler vectorizes; the product fits 32 bits either way.
template <class Ratio>
std::size_t scale_blocks_as(JCOEF* coef, std::size_t blocks, const Ratio* ratio, std::int32_t* largest) {
  for (std::size_t b = 0; b < blocks; ++b, coef += DCTSIZE2) {
    std::int32_t product[DCTSIZE2];
    int out = 0;
    for (int k = 0; k < DCTSIZE2; ++k) {
      product[k] = std::int32_t(coef[k]) * std::int32_t(ratio[k]);
      out |= int(ratio[k] != 1) & (int(product[k] > kMaxAligned) | int(product[k] < -kMaxAligned));
    }
    if (out) return b;
    for (int k = 0; k < DCTSIZE2; ++k) {
      coef[k] = static_cast<JCOEF>(product[k]);
      largest[k] = std::max(largest[k], std::abs(product[k]));
    }
  }
  return blocks;
}

std::size_t scale_blocks(JCOEF* coef, std::size_t blocks, const int* ratio, std::int32_t* largest) {
  std::int16_t narrow[DCTSIZE2];
  for (int k = 0; k < DCTSIZE2; ++k) {
    if (ratio[k] > 32767) return scale_blocks_as(coef, blocks, ratio, largest);
    narrow[k] = static_cast<std::int16_t>(ratio[k]);
  }
  return scale_blocks_as(coef, blocks, narrow, largest);
}

void unscale_blocks(JCOEF* coef, std::size_t blocks, const int* ratio) {
  for (std::size_t b = 0; b < blocks; ++b, coef += DCTSIZE2)
    for (int k = 0; k < DCTSIZE2; ++k) coef[k] = static_cast<JCOEF>(coef[k] / ratio[k]);
}

// Whether every product of the blocks and the ratios is within what
// alignment allows.
[[nodiscard]] bool scales_within(const JCOEF* coef, std::size_t blocks, const int* ratio) {
  bool out = false;
  for (std::size_t b = 0; b < blocks && !out; ++b, coef += DCTSIZE2)
    for (int k = 0; k < DCTSIZE2; ++k) {
      const std::int32_t product = std::int32_t(coef[k]) * ratio[k];
      out |= ratio[k] != 1 && (product > kMaxAligned || product < -kMaxAligned);
    }
  return !out;
}

// Whether a frame that passed the range check holds only what the coding
// carries once some of its planes (scaled[ci]) were rescaled, to at most
// largest, and a drop pasted at xo, yo (cols by rows blocks): the AC values
// of the rescaled planes by their largest, those of the paste block by
// block, the DC differences everywhere. False may be a fault or not.
[[nodiscard]] bool rescaled_range_ok(const BlockImage& frame, int coding, const Magnitudes& largest, const bool* scaled,
                                     const JDIMENSION* xo, const JDIMENSION* yo, const JDIMENSION* cols,
                                     const JDIMENSION* rows) {
  const long ac = bounds_for(coding, frame.precision).ac;
  for (int ci = 0; ci < frame.components; ++ci) {
    if (scaled[ci])
      for (int k = 1; k < DCTSIZE2; ++k)
        if (largest.m[ci][k] > ac) return false;
    for (JDIMENSION r = 0; r < rows[ci]; ++r)
      for (JDIMENSION c = 0; c < cols[ci]; ++c)
        if (ac_out_of_range(frame.planes[ci].block(yo[ci] + r, xo[ci] + c), ac)) return false;
  }
  RangeCheck check(frame.layout(), coding, true);
  check.all([&frame](int ci, JDIMENSION r) {
    return const_cast<JBLOCKROW>(reinterpret_cast<const JBLOCK*>(frame.planes[ci].block(r, 0)));
  });
  return !check.found;
}

}  // namespace

std::string range_fault(const BlockImage& image, int coding) {
  char text[320];
  auto row_at = [&image](int ci, JDIMENSION r) {
    return const_cast<JBLOCKROW>(reinterpret_cast<const JBLOCK*>(image.planes[ci].block(r, 0)));
  };
  return range_ok(image.layout(), coding, row_at, text, sizeof text) ? std::string() : std::string(text);
}

DropPlacement place_drop(JDIMENSION base_width, JDIMENSION base_height, const SamplingFactors& base_sampling,
                         J_COLOR_SPACE base_color, JDIMENSION width, JDIMENSION height, const SamplingFactors& sampling,
                         J_COLOR_SPACE color, const DropPosition& position) {
  DropPlacement p;
  RegionRequest rq;
  rq.kind = TRANSFORM_DROP;
  rq.region_width = width;
  rq.region_height = height;
  rq.region_width_code = rq.region_height_code = REGION_FROM_START;
  rq.region_x = static_cast<std::uint32_t>(position.x);
  rq.region_x_code = position.x_code;
  rq.region_y = static_cast<std::uint32_t>(position.y);
  rq.region_y_code = position.y_code;
  p.region = compute_region(rq, base_width, base_height, DCTSIZE * base_sampling.max_h, DCTSIZE * base_sampling.max_v);
  if (!p.region.valid) {
    p.refusal = codec_message(QW_ERR_BAD_CROP_SPEC);
  } else if (p.pasted() && !color_spaces_mix(base_color, color)) {
    const std::string text = std::string(color_space_name(color)) + " into " + color_space_name(base_color);
    p.refusal = codec_message(QW_ERR_DROP_COLOR_SPACE, nullptr, 0, text.c_str());
  } else if (p.pasted()) {
    const SamplingMismatch m = check_sampling(base_sampling, sampling);
    const int n[6] = {m.component, m.drop_factor, m.drop_max, m.source_factor, m.source_max, m.axis};
    if (m.mismatch) p.refusal = codec_message(QW_ERR_BAD_DROP_SAMPLING, n, 6);
  }
  return p;
}

StepResult drop_into(BlockImage* frame, const DropImage& drop, const DropPosition& position, int coding, bool whole) {
  if (!drop.open_error.empty()) return failure(drop.open_error);
  const DropPlacement place = place_drop(frame->width, frame->height, frame->sampling, frame->color, drop.width,
                                         drop.height, drop.sampling, drop.color, position);
  if (!place.refusal.empty()) return failure(place.refusal);
  const RegionResult& region = place.region;
  const bool pasted = place.pasted();
  if (!drop.read_error.empty()) return failure(drop.read_error);

  // The frame is changed in place; every check that can fail before the
  // range check comes first, and what the range check refuses is undone.
  const int n = frame->components;
  const Tables before = frame->tables;
  int frame_ratio[MAX_COMPONENTS][DCTSIZE2];
  bool frame_scaled[MAX_COMPONENTS] = {};
  int drop_ratio[MAX_COMPONENTS][DCTSIZE2];
  bool drop_scaled[MAX_COMPONENTS] = {};
  Tables aligned = frame->tables;
  JDIMENSION xo[MAX_COMPONENTS] = {}, yo[MAX_COMPONENTS] = {}, cols[MAX_COMPONENTS] = {}, rows[MAX_COMPONENTS] = {};
  if (pasted) {
    const UINT16* base[MAX_COMPONENTS] = {};
    const UINT16* dropped[MAX_COMPONENTS] = {};
    UINT16* slot[MAX_COMPONENTS] = {};
    for (int i = 0; i < n; ++i) {
      base[i] = frame->tables.of(i);
      if (i < drop.components) dropped[i] = drop.latched(i);
      slot[i] = aligned.q[aligned.slot[i]];
    }
    if (align_tables(n, std::min(n, drop.components), base, dropped, slot))
      for (int i = 0; i < n; ++i) {
        frame_scaled[i] = rescale_ratios(frame->tables.of(i), slot[i], frame_ratio[i]);
        drop_scaled[i] =
            i < drop.components && drop.latched(i) && rescale_ratios(drop.latched(i), slot[i], drop_ratio[i]);
      }
    for (int ci = 0; ci < n; ++ci) {
      const JDIMENSION h = frame->sampling.h[ci], v = frame->sampling.v[ci];
      xo[ci] = region.x_offset_imcus * h;
      yo[ci] = region.y_offset_imcus * v;
      cols[ci] = region.drop_width_imcus * h;
      rows[ci] = region.drop_height_imcus * v;
    }
  }
  // What the paste covers, to put back if the result is refused.
  std::vector<std::vector<JCOEF>> covered(n);
  for (int ci = 0; ci < n && pasted; ++ci) {
    Plane& p = frame->planes[ci];
    covered[ci].resize(std::size_t(rows[ci]) * cols[ci] * DCTSIZE2);
    for (JDIMENSION r = 0; r < rows[ci]; ++r)
      std::memcpy(covered[ci].data() + std::size_t(r) * cols[ci] * DCTSIZE2, p.at(yo[ci] + r, xo[ci]),
                  std::size_t(cols[ci]) * sizeof(JBLOCK));
  }
  // The frame is rescaled as it is checked, component by component, each
  // before the drop's: an overflow in either undoes what was rescaled. A
  // ratio of 0 (a table entry below the shared one) cannot be divided back:
  // such a plane is kept as it was.
  std::vector<decltype(Plane::coef)> kept(n);
  std::size_t scaled_blocks[MAX_COMPONENTS] = {};
  Magnitudes largest;        // of the rescaled planes
  auto undo_rescale = [&] {  // the products divide back exactly
    for (int ci = 0; ci < n; ++ci) {
      if (!frame_scaled[ci]) continue;
      auto& c = frame->planes[ci].coef;
      if (!kept[ci].empty())
        c = std::move(kept[ci]);
      else
        unscale_blocks(c.data(), scaled_blocks[ci], frame_ratio[ci]);
    }
  };
  auto overflow = [&](int ci) {
    undo_rescale();
    char text[160];
    format_alignment_overflow(text, sizeof text, ci);
    return failure(text);
  };
  bool any_scaled = false;
  for (int ci = 0; ci < n && pasted; ++ci) {
    if (frame_scaled[ci]) {
      any_scaled = true;
      auto& c = frame->planes[ci].coef;
      if (std::find(frame_ratio[ci], frame_ratio[ci] + DCTSIZE2, 0) != frame_ratio[ci] + DCTSIZE2) kept[ci] = c;
      const std::size_t blocks = c.size() / DCTSIZE2;
      scaled_blocks[ci] = scale_blocks(c.data(), blocks, frame_ratio[ci], largest.m[ci]);
      if (scaled_blocks[ci] < blocks) return overflow(ci);
    }
    if (drop_scaled[ci]) {
      const auto& c = drop.planes[ci].coef;
      if (!scales_within(c.data(), c.size() / DCTSIZE2, drop_ratio[ci])) return overflow(ci);
    }
  }
  for (int ci = 0; ci < n && pasted; ++ci)
    if (ci < drop.components && rows[ci] > drop.planes[ci].height) {
      undo_rescale();
      return failure(codec_message(JERR_BAD_VIRTUAL_ACCESS));
    }
  if (pasted) frame->tables = aligned;
  for (int ci = 0; ci < n && pasted; ++ci) {
    Plane& p = frame->planes[ci];
    for (JDIMENSION r = 0; r < rows[ci]; ++r) {
      JCOEF* to = p.at(yo[ci] + r, xo[ci]);
      if (ci >= drop.components) {
        std::memset(to, 0, std::size_t(cols[ci]) * sizeof(JBLOCK));
        continue;
      }
      const JCOEF* from = drop.planes[ci].block(r, 0);
      if (!drop_scaled[ci]) {
        std::memcpy(to, from, std::size_t(cols[ci]) * sizeof(JBLOCK));
        continue;
      }
      for (std::size_t i = 0; i < std::size_t(cols[ci]) * DCTSIZE2; ++i)
        to[i] = static_cast<JCOEF>(from[i] * drop_ratio[ci][i % DCTSIZE2]);
    }
  }
  // The frame passed the check before; with its own tables kept, only the
  // bands from the paste's first one on can hold something new.
  std::string fault;
  if (whole || (any_scaled ? !rescaled_range_ok(*frame, coding, largest, frame_scaled, xo, yo, cols, rows)
                           : !pasted || !range_ok_from(*frame, coding, yo)))
    fault = range_fault(*frame, coding);
  if (fault.empty() && (!drop.warnings || whole)) {
    StepResult ok;
    ok.ok = true;
    ok.pasted_nothing = !pasted;
    if (drop.warnings) ok.warning = drop.first_warning;
    return ok;
  }
  // Undone in reverse: the rescale first, then what the paste covered,
  // which was kept before the rescale.
  undo_rescale();
  for (int ci = 0; ci < n && pasted; ++ci) {
    Plane& p = frame->planes[ci];
    for (JDIMENSION r = 0; r < rows[ci]; ++r)
      std::memcpy(p.at(yo[ci] + r, xo[ci]), covered[ci].data() + std::size_t(r) * cols[ci] * DCTSIZE2,
                  std::size_t(cols[ci]) * sizeof(JBLOCK));
  }
  frame->tables = before;
  return failure(fault.empty() ? drop.first_warning : fault);
}

namespace {

// The encoder's access to the arrays it writes: their rows as given.
JBLOCKARRAY given_rows(j_common_ptr cinfo, jvirt_barray_ptr array, JDIMENSION start_row, JDIMENSION, boolean) {
  const Encoder* e = static_cast<const Encoder*>(cinfo->client_data);
  for (int ci = 0; ci < e->count; ++ci)
    if (e->arrays[ci] == array) return e->rows[ci] + start_row;
  ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
  return nullptr;
}

[[nodiscard]] bool write_encoder(Encoder* e, FILE* file, JDIMENSION width, JDIMENSION height, const Tables& tables,
                                 int components, int coding, jvirt_barray_ptr* arrays, const JBLOCKARRAY* rows,
                                 const std::string* comment, const std::vector<SourceBlocks::Saved>* markers,
                                 bool exif_first) {
  if (setjmp(e->err.jump_buffer)) return false;
  j_compress_ptr c = &e->cinfo;
  c->image_width = width;
  c->image_height = height;
  for (int ci = 0; ci < components; ++ci) {
    const int t = c->comp_info[ci].quant_tbl_no;
    std::memcpy(c->quant_tbl_ptrs[t]->quantval, tables.q[t], sizeof tables.q[t]);
  }
  set_coding(c, coding);
  c->write_JFIF_header = e->write_JFIF_header && !exif_first;
  c->write_Adobe_marker = e->write_Adobe_marker;
  jpeg_stdio_dest(c, file);
  e->arrays = arrays;
  e->rows = rows;
  e->count = components;
  c->client_data = e;
  c->mem->access_virt_barray = given_rows;
  jpeg_write_coefficients(c, arrays);
  write_comment(c, comment->data(), comment->size());
  for (const SourceBlocks::Saved& m : *markers) {
    const auto length = static_cast<unsigned>(m.data.size());
    if (!written_by_encoder(c, m.code, m.data.data(), length)) jpeg_write_marker(c, m.code, m.data.data(), length);
  }
  jpeg_finish_compress(c);
  return true;
}

}  // namespace

StepResult finish_encoder(SourceBlocks::Encoder* e, FILE* file, JDIMENSION width, JDIMENSION height,
                          const Tables& tables, int components, int coding, jvirt_barray_ptr* arrays,
                          const JBLOCKARRAY* rows, const std::string& comment,
                          const std::vector<SourceBlocks::Saved>& markers, bool exif_first) {
  StepResult r;
  r.ok =
      write_encoder(e, file, width, height, tables, components, coding, arrays, rows, &comment, &markers, exif_first);
  if (!r.ok) r.message = e->message;
  destroy_encoder(e);
  return r;
}

}  // namespace quiltwin

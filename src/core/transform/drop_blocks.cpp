// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/transform/drop_blocks.h"

#include <jerror.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/transform/codec_setup.h"
#include "core/transform/error_mgr.h"
#include "core/transform/lossless.h"
#include "core/transform/range_check.h"
#include "core/transform/thumbnail.h"

namespace quiltwin {
namespace {

j_common_ptr common(j_decompress_ptr cinfo) { return reinterpret_cast<j_common_ptr>(cinfo); }

}  // namespace

namespace {

struct DropRead {
  jpeg_decompress_struct cinfo;
  TransformErrorMgr err;
  jpeg_progress_mgr progress;
  Reason reason;
  FILE* file = nullptr;
  bool created = false;
  bool header = false;  // read
};

// From the file at path, or (path null) from bytes.
[[nodiscard]] bool read_drop(DropRead* d, const char* path, const std::vector<JOCTET>* bytes,
                             const TransformControl& control, DropImage* out) {
  if (setjmp(d->err.jump_buffer)) return false;
  create_decoder(&d->cinfo, &d->err, &d->progress, &d->reason, control);
  d->created = true;
  long long size = 0;
  if (path) {
    d->file = open_or_unwind(common(&d->cinfo), path, FileUse::ReadDrop, &size);
    jpeg_stdio_src(&d->cinfo, d->file);
  } else {
    size = static_cast<long long>(bytes->size());
    jpeg_mem_src(&d->cinfo, bytes->data(), static_cast<unsigned long>(bytes->size()));
  }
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
  // Its declared size held to the limit before any block is read: the
  // codec's arrays and the planes copied from them.
  if (check_budget(control, 2 * out->bytes, out->width, out->height, size, &d->reason) != BudgetVerdict::Fits)
    unwind(common(c));
  jvirt_barray_ptr* arrays = jpeg_read_coefficients(c);
  out->planes.assign(c->num_components, Plane());
  for (int ci = 0; ci < c->num_components && ci < MAX_COMPONENTS; ++ci) {
    const jpeg_component_info& comp = c->comp_info[ci];
    if (const JQUANT_TBL* t = latched_table(c, ci)) {
      std::memcpy(out->tables[ci], t->quantval, sizeof out->tables[ci]);
      out->has_table[ci] = true;
    }
    const JDIMENSION rows = static_cast<JDIMENSION>(round_up_to(comp.height_in_blocks, comp.v_samp_factor));
    // With the dummy blocks of its last iMCU column, which a drop flush
    // against a partial edge may reach (they land beyond the frame's edge).
    Plane& p = out->planes[ci];
    p.resize(comp.width_in_blocks, rows, false, static_cast<JDIMENSION>(comp.h_samp_factor));
    for (JDIMENSION r = 0; r < rows; ++r) {
      JBLOCKROW from = (*c->mem->access_virt_barray)(common(c), arrays[ci], r, 1, FALSE)[0];
      std::memcpy(p.row(r), from, std::size_t(p.stride) * sizeof(JBLOCK));
    }
  }
  jpeg_finish_decompress(c);
  out->warnings = d->err.pub.num_warnings;
  if (out->warnings) out->first_warning = d->reason;
  return true;
}

}  // namespace

const DropImage& DropCache::get(const std::string& path, Rotation turn, const TransformControl& control) {
  Entry* e;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    std::unique_ptr<Entry>& slot = images_[{path, turn}];
    if (!slot) slot = std::make_unique<Entry>();
    e = slot.get();
  }
  std::call_once(e->once, [&] { e->image = read_drop_image(path, control, turn); });
  return e->image;
}

Reason drop_turn_refusal(const std::string& path) {
  Reason r = reason_of(ReasonCode::DropCannotTurn);
  r.use = FileUse::ReadDrop;
  r.file = path;
  return r;
}

DropImage read_drop_image(const std::string& path, const TransformControl& control, Rotation turn) {
  DropImage image;
  DropRead d;
  std::vector<JOCTET> turned;
  if (turn != Rotation::None) {
    // Turned as a turn of its file with trimming turns it, then read.
    // One that cannot be opened is named as any drop image is, below.
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
      std::vector<JOCTET> bytes;
      unsigned char chunk[65536];
      for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) {
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (static_cast<long long>(bytes.size()) > kMaxDropFileBytes) break;
      }
      static_cast<void>(std::fclose(f));
      if (static_cast<long long>(bytes.size()) <= kMaxDropFileBytes)
        turned = turned_jpeg(bytes.data(), bytes.size(), turn, control);
      if (turned.empty()) {
        image.open_error = drop_turn_refusal(path);
        return image;
      }
    }
  }
  if (!read_drop(&d, turned.empty() ? path.c_str() : nullptr, &turned, control, &image)) {
    // Said as the drop image's, not the photo's.
    d.reason.use = FileUse::ReadDrop;
    d.reason.file = path;
    (d.header ? image.read_error : image.open_error) = d.reason;
    image.planes.clear();
  }
  if (d.created) jpeg_destroy_decompress(&d.cinfo);
  if (d.file) static_cast<void>(std::fclose(d.file));
  return image;
}

namespace {

StepResult failure(const Reason& reason) {
  StepResult r;
  r.reason = reason;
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
[[nodiscard]] __attribute__((always_inline)) inline std::size_t scale_blocks_as(JCOEF* coef, std::size_t blocks,
                                                                                const Ratio* ratio,
                                                                                std::int32_t* largest) {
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

// Twice as wide where the processor has it: this pass goes over every
// block of a frame whose logo or legend rescales it. Not under a sanitizer,
// whose runtime is not up yet when the loader picks the copy.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define QUILTWIN_SANITIZED
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUILTWIN_SANITIZED
#endif
#if defined(__x86_64__) && !defined(QUILTWIN_SANITIZED)
#define QUILTWIN_WIDEST_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define QUILTWIN_WIDEST_VECTORS
#endif
// (clang takes no nodiscard beside target_clones; scale_blocks, which
// returns its result, has it.)
QUILTWIN_WIDEST_VECTORS std::size_t scale_blocks_narrow(JCOEF* coef, std::size_t blocks, const std::int16_t* ratio,
                                                        std::int32_t* largest) {
  return scale_blocks_as(coef, blocks, ratio, largest);
}

[[nodiscard]] std::size_t scale_blocks(JCOEF* coef, std::size_t blocks, const int* ratio, std::int32_t* largest) {
  std::int16_t narrow[DCTSIZE2];
  for (int k = 0; k < DCTSIZE2; ++k) {
    if (ratio[k] > 32767) return scale_blocks_as(coef, blocks, ratio, largest);
    narrow[k] = static_cast<std::int16_t>(ratio[k]);
  }
  return scale_blocks_narrow(coef, blocks, narrow, largest);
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
// block; the DC differences of a component everywhere, unless twice its
// largest DC value is within reach (a rescaled plane's, the paste's).
// False may be a fault or not.
[[nodiscard]] bool rescaled_range_ok(const BlockImage& frame, int coding, const Magnitudes& largest, const bool* scaled,
                                     const JDIMENSION* xo, const JDIMENSION* yo, const JDIMENSION* cols,
                                     const JDIMENSION* rows) {
  const CoefficientBounds bounds = bounds_for(coding, frame.precision);
  bool dc_in_reach[MAX_COMPONENTS] = {};
  for (int ci = 0; ci < frame.components; ++ci) {
    if (scaled[ci])
      for (int k = 1; k < DCTSIZE2; ++k)
        if (largest.m[ci][k] > bounds.ac) return false;
    long dc = scaled[ci] ? largest.m[ci][0] : -1;
    for (JDIMENSION r = 0; r < rows[ci]; ++r) {
      const JCOEF* paste = frame.planes[ci].block(yo[ci] + r, xo[ci]);
      for (JDIMENSION c = 0; c < cols[ci]; ++c)
        if (ac_out_of_range(paste + c * DCTSIZE2, bounds.ac)) return false;
      if (dc >= 0) dc = std::max<long>(dc, largest_dc(reinterpret_cast<const JBLOCK*>(paste), cols[ci]));
    }
    dc_in_reach[ci] = dc >= 0 && 2 * dc <= bounds.dc_difference;
  }
  RangeCheck check(frame.layout(), coding, true);
  for (int ci = 0; ci < frame.components && !check.found; ++ci)
    if (!dc_in_reach[ci])
      check.bands_of(ci, [&frame](int c, JDIMENSION r) {
        return const_cast<JBLOCKROW>(reinterpret_cast<const JBLOCK*>(frame.planes[c].block(r, 0)));
      });
  return !check.found;
}

}  // namespace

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
  rq.drop_imcu_w = DCTSIZE * (sampling.count == 1 ? 1 : sampling.max_h);
  rq.drop_imcu_h = DCTSIZE * (sampling.count == 1 ? 1 : sampling.max_v);
  const DropNeed need = drop_need(sampling.count, base_sampling.count, base_sampling.h, base_sampling.v,
                                  base_sampling.max_h, base_sampling.max_v);
  rq.drop_need_w = need.width;
  rq.drop_need_h = need.height;
  p.region = compute_region(rq, base_width, base_height, DCTSIZE * base_sampling.max_h, DCTSIZE * base_sampling.max_v);
  // An image that cannot go in is refused alike whether or not a whole
  // block group of it lands.
  if (!p.region.valid) {
    p.refusal = codec_reason(QW_ERR_BAD_CROP_SPEC);
  } else if (!color_spaces_mix(base_color, color)) {
    const std::string text = std::string(color_space_name(color)) + " into " + color_space_name(base_color);
    p.refusal = codec_reason(QW_ERR_DROP_COLOR_SPACE, nullptr, 0, text.c_str());
  } else {
    const SamplingMismatch m = check_sampling(base_sampling, sampling);
    const int n[6] = {m.component, m.drop_factor, m.drop_max, m.source_factor, m.source_max, m.axis};
    if (m.mismatch) p.refusal = codec_reason(QW_ERR_BAD_DROP_SAMPLING, n, 6);
  }
  return p;
}

namespace {

// One drop into a frame in memory, in its named steps: the tables both
// share, where the drop's blocks go, what they cover, the frame and the
// drop rescaled to the shared tables and checked as they are, the paste,
// the range check, and the undoing of all of it when something refuses.
class Drop {
 public:
  Drop(BlockImage* frame, const DropImage& drop, const RegionResult& region, bool pasted)
      : frame_(frame),
        drop_(drop),
        region_(region),
        pasted_(pasted),
        n_(frame->components),
        before_(frame->tables),
        aligned_(frame->tables),
        covered_(static_cast<std::size_t>(n_)),
        kept_(static_cast<std::size_t>(n_)) {}

  // The tables the frame and the drop are both expressed in, and each
  // one's ratios to them.
  void share_tables() {
    const UINT16* base[MAX_COMPONENTS] = {};
    const UINT16* dropped[MAX_COMPONENTS] = {};
    UINT16* slot[MAX_COMPONENTS] = {};
    for (int i = 0; i < n_; ++i) {
      base[i] = frame_->tables.of(i);
      if (i < drop_.components) dropped[i] = drop_.latched(i);
      slot[i] = aligned_.q[aligned_.slot[i]];
    }
    if (align_tables(n_, std::min(n_, drop_.components), base, dropped, slot))
      for (int i = 0; i < n_; ++i) {
        frame_scaled_[i] = rescale_ratios(frame_->tables.of(i), slot[i], frame_ratio_[i]);
        drop_scaled_[i] =
            i < drop_.components && drop_.latched(i) && rescale_ratios(drop_.latched(i), slot[i], drop_ratio_[i]);
      }
  }

  // Each component's blocks the drop covers: only the frame's own, as an
  // edge iMCU's padding is the encoder's.
  void place_cells() {
    for (int ci = 0; ci < n_; ++ci) {
      const JDIMENSION h = frame_->sampling.h[ci], v = frame_->sampling.v[ci];
      xo_[ci] = region_.x_offset_imcus * h;
      yo_[ci] = region_.y_offset_imcus * v;
      const Plane& p = frame_->planes[ci];
      cols_[ci] = xo_[ci] < p.width ? std::min(region_.drop_width_imcus * h, p.width - xo_[ci]) : 0;
      rows_[ci] = yo_[ci] < p.height ? std::min(region_.drop_height_imcus * v, p.height - yo_[ci]) : 0;
    }
  }

  // What the paste covers, to put back if the result is refused.
  void keep_covered() {
    for (int ci = 0; ci < n_; ++ci) {
      Plane& p = frame_->planes[ci];
      covered_[ci].resize(std::size_t(rows_[ci]) * cols_[ci] * DCTSIZE2);
      for (JDIMENSION r = 0; r < rows_[ci]; ++r)
        std::memcpy(covered_[ci].data() + std::size_t(r) * cols_[ci] * DCTSIZE2, p.at(yo_[ci] + r, xo_[ci]),
                    std::size_t(cols_[ci]) * sizeof(JBLOCK));
    }
  }

  // The frame is rescaled as it is checked, component by component, each
  // before the drop's: an overflow in either undoes what was rescaled. A
  // ratio of 0 (a table entry below the shared one) cannot be divided back:
  // such a plane is kept as it was.
  [[nodiscard]] Reason rescale_and_check() {
    for (int ci = 0; ci < n_; ++ci) {
      if (frame_scaled_[ci]) {
        any_scaled_ = true;
        auto& c = frame_->planes[ci].coef;
        if (std::find(frame_ratio_[ci], frame_ratio_[ci] + DCTSIZE2, 0) != frame_ratio_[ci] + DCTSIZE2) kept_[ci] = c;
        const std::size_t blocks = c.size() / DCTSIZE2;
        scaled_blocks_[ci] = scale_blocks(c.data(), blocks, frame_ratio_[ci], largest_.m[ci]);
        if (scaled_blocks_[ci] < blocks) return overflow(ci);
      }
      if (drop_scaled_[ci]) {  // its own blocks: the dummy ones stay as they are
        const Plane& d = drop_.planes[ci];
        for (JDIMENSION r = 0; r < d.height; ++r)
          if (!scales_within(d.block(r, 0), d.width, drop_ratio_[ci])) return overflow(ci);
      }
    }
    // The blocks pasted (the base's real ones) must be the drop's own.
    for (int ci = 0; ci < n_; ++ci)
      if (ci < drop_.components && (rows_[ci] > drop_.planes[ci].held || cols_[ci] > drop_.planes[ci].stride)) {
        undo_rescale();
        return codec_reason(JERR_BAD_VIRTUAL_ACCESS);
      }
    return {};
  }

  // The drop's blocks in place of what they cover, in the shared tables; a
  // component the drop lacks gets blocks of nothing.
  void paste() {
    frame_->tables = aligned_;
    for (int ci = 0; ci < n_; ++ci) {
      Plane& p = frame_->planes[ci];
      for (JDIMENSION r = 0; r < rows_[ci]; ++r) {
        JCOEF* to = p.at(yo_[ci] + r, xo_[ci]);
        if (ci >= drop_.components) {
          std::memset(to, 0, std::size_t(cols_[ci]) * sizeof(JBLOCK));
          continue;
        }
        const JCOEF* from = drop_.planes[ci].block(r, 0);
        if (!drop_scaled_[ci]) {
          std::memcpy(to, from, std::size_t(cols_[ci]) * sizeof(JBLOCK));
          continue;
        }
        for (std::size_t i = 0; i < std::size_t(cols_[ci]) * DCTSIZE2; ++i)
          to[i] = static_cast<JCOEF>(from[i] * drop_ratio_[ci][i % DCTSIZE2]);
      }
    }
  }

  // The frame passed the check before; with its own tables kept, only the
  // bands from the paste's first one on can hold something new.
  [[nodiscard]] Reason range_fault_of(int coding, bool whole) const {
    if (whole || (any_scaled_ ? !rescaled_range_ok(*frame_, coding, largest_, frame_scaled_, xo_, yo_, cols_, rows_)
                              : !pasted_ || !range_ok_from(*frame_, coding, yo_)))
      return range_fault(*frame_, coding);
    return {};
  }

  // Undone in reverse: the rescale first, then what the paste covered,
  // which was kept before the rescale.
  void undo() {
    undo_rescale();
    for (int ci = 0; ci < n_ && pasted_; ++ci) {
      Plane& p = frame_->planes[ci];
      for (JDIMENSION r = 0; r < rows_[ci]; ++r)
        std::memcpy(p.at(yo_[ci] + r, xo_[ci]), covered_[ci].data() + std::size_t(r) * cols_[ci] * DCTSIZE2,
                    std::size_t(cols_[ci]) * sizeof(JBLOCK));
    }
    frame_->tables = before_;
  }

 private:
  void undo_rescale() {  // the products divide back exactly
    for (int ci = 0; ci < n_; ++ci) {
      if (!frame_scaled_[ci]) continue;
      auto& c = frame_->planes[ci].coef;
      if (!kept_[ci].empty())
        c = std::move(kept_[ci]);
      else
        unscale_blocks(c.data(), scaled_blocks_[ci], frame_ratio_[ci]);
    }
  }
  [[nodiscard]] Reason overflow(int ci) {
    undo_rescale();
    return alignment_overflow(ci);
  }

  BlockImage* frame_;
  const DropImage& drop_;
  const RegionResult& region_;
  const bool pasted_;
  const int n_;
  const Tables before_;
  Tables aligned_;
  int frame_ratio_[MAX_COMPONENTS][DCTSIZE2] = {};
  bool frame_scaled_[MAX_COMPONENTS] = {};
  int drop_ratio_[MAX_COMPONENTS][DCTSIZE2] = {};
  bool drop_scaled_[MAX_COMPONENTS] = {};
  JDIMENSION xo_[MAX_COMPONENTS] = {}, yo_[MAX_COMPONENTS] = {}, cols_[MAX_COMPONENTS] = {}, rows_[MAX_COMPONENTS] = {};
  std::vector<std::vector<JCOEF>> covered_;
  std::vector<decltype(Plane::coef)> kept_;
  std::size_t scaled_blocks_[MAX_COMPONENTS] = {};
  Magnitudes largest_;  // of the rescaled planes
  bool any_scaled_ = false;
};

}  // namespace

StepResult drop_into(BlockImage* frame, const DropImage& drop, const DropPosition& position, int coding, bool whole) {
  if (drop.open_error) return failure(drop.open_error);
  const DropPlacement place = place_drop(frame->width, frame->height, frame->sampling, frame->color, drop.width,
                                         drop.height, drop.sampling, drop.color, position);
  if (place.refusal) return failure(place.refusal);
  if (drop.read_error) return failure(drop.read_error);
  // The frame is changed in place; every check that can fail before the
  // range check comes first, and what the range check refuses is undone.
  const bool pasted = place.pasted();
  Drop step(frame, drop, place.region, pasted);
  if (pasted) {
    step.share_tables();
    step.place_cells();
    step.keep_covered();
    if (const Reason refused = step.rescale_and_check()) return failure(refused);
    step.paste();
  }
  const Reason fault = step.range_fault_of(coding, whole);
  if (!fault && (!drop.warnings || whole)) {
    StepResult ok;
    ok.ok = true;
    ok.pasted_nothing = !pasted;
    if (drop.warnings) ok.warning = drop.first_warning;
    return ok;
  }
  step.undo();
  return failure(fault ? fault : drop.first_warning);
}

}  // namespace quiltwin

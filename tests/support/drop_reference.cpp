// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/drop_reference.h"

#include <jerror.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <optional>

#include "core/files/safe_output.h"
#include "core/transform/codec_setup.h"
#include "core/transform/error_mgr.h"
#include "core/transform/geometry.h"
#include "core/transform/lossless.h"
#include "core/transform/range_check.h"

namespace quiltwin::testing {
namespace {

// libjpeg opens both the compress and decompress structs with the fields of jpeg_common_struct,
// which is what makes this cast valid.
j_common_ptr common(j_decompress_ptr cinfo) { return reinterpret_cast<j_common_ptr>(cinfo); }

// The codec's file source, reading 64 KiB at a time as the engine's reader
// does: what the codec makes of damaged data can depend on where its buffer
// ends, and a reference must not differ from the engine by that alone.
struct WideSource {
  // Must stay the first member: cinfo->src points here, and the callbacks cast that pointer back
  // to the whole WideSource.
  jpeg_source_mgr pub;
  FILE* file;
  // True until the first bytes arrive, so that wide_fill can tell an empty file from one that ends
  // early.
  bool start_of_file;
  JOCTET buffer[65536];
};

void wide_init(j_decompress_ptr cinfo) { reinterpret_cast<WideSource*>(cinfo->src)->start_of_file = true; }

// Never suspends: it returns TRUE or leaves through the error exit. An empty file is an error. A
// file that merely ends early gets a warning and a made-up end-of-image marker, so decoding
// finishes and drop_by_codec sees the damage in the warning count.
boolean wide_fill(j_decompress_ptr cinfo) {
  auto* s = reinterpret_cast<WideSource*>(cinfo->src);
  const std::size_t n = std::fread(s->buffer, 1, sizeof s->buffer, s->file);
  if (n == 0) {
    if (s->start_of_file) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    // Static because the decoder goes on reading these two bytes after this function has returned.
    static const JOCTET end_of_image[2] = {0xFF, JPEG_EOI};
    s->pub.next_input_byte = end_of_image;
    s->pub.bytes_in_buffer = 2;
    return TRUE;
  }
  s->start_of_file = false;
  s->pub.next_input_byte = s->buffer;
  s->pub.bytes_in_buffer = n;
  return TRUE;
}

// Skips across as many refills as it takes. With 1000 bytes buffered and 70000 to skip, 69000
// remain after the first pass and 3464 after a full 65536-byte buffer; those are then stepped over
// in the next one. Past the end of the file each refill supplies two bytes, so the loop still
// ends.
void wide_skip(j_decompress_ptr cinfo, long count) {
  jpeg_source_mgr* s = cinfo->src;
  if (count <= 0) return;
  while (count > static_cast<long>(s->bytes_in_buffer)) {
    count -= static_cast<long>(s->bytes_in_buffer);
    static_cast<void>(wide_fill(cinfo));
  }
  s->next_input_byte += count;
  s->bytes_in_buffer -= static_cast<std::size_t>(count);
}

void wide_term(j_decompress_ptr) {}

void wide_source(j_decompress_ptr cinfo, FILE* file) {
  // The permanent pool lives until the decoder is destroyed, so nobody frees this struct by hand.
  // The stream is not owned here; Drop closes it.
  auto* s = static_cast<WideSource*>((*cinfo->mem->alloc_small)(common(cinfo), JPOOL_PERMANENT, sizeof(WideSource)));
  s->file = file;
  s->start_of_file = true;
  s->pub.init_source = wide_init;
  s->pub.fill_input_buffer = wide_fill;
  s->pub.skip_input_data = wide_skip;
  s->pub.resync_to_restart = jpeg_resync_to_restart;
  s->pub.term_source = wide_term;
  s->pub.next_input_byte = nullptr;
  // An empty buffer makes the decoder call wide_fill before it reads its first byte.
  s->pub.bytes_in_buffer = 0;
  cinfo->src = &s->pub;
}

// Everything one drop holds; it lives in the caller of the function that
// sets the jump points, so its fields keep their values across a jump.
struct Drop {
  std::string base_path, drop_path, dst_path, comment;
  DropPosition position;
  int coding = CODING_STANDARD, copy = COPY_ALL;
  TransformControl control;
  jpeg_decompress_struct src, drop;
  jpeg_compress_struct dst;
  TransformErrorMgr src_err, drop_err, dst_err;
  jpeg_progress_mgr src_progress, drop_progress;
  // Each is set right after its struct is created, so release destroys just what exists, however
  // far run got.
  bool src_created = false, drop_created = false, dst_created = false;
  FILE* file = nullptr;  // the base, then the new file
  FILE* drop_file = nullptr;
  // Taken from the open streams, for drop_by_codec to compare with the output path once both are
  // closed.
  FileIdentity inputs[2];
  std::optional<OutputFile> out;
  // The one place failures are recorded: all three error managers are set up with its address.
  Reason reason;
  RegionResult region;
};

// Works from any stage run may have reached. Flags and pointers are cleared as it goes, so a
// second call does nothing.
void release(Drop* d) {
  if (d->dst_created) jpeg_destroy_compress(&d->dst);
  if (d->drop_created) jpeg_destroy_decompress(&d->drop);
  if (d->src_created) jpeg_destroy_decompress(&d->src);
  d->dst_created = d->drop_created = d->src_created = false;
  if (d->file) static_cast<void>(std::fclose(d->file));
  if (d->drop_file) static_cast<void>(std::fclose(d->drop_file));
  d->file = d->drop_file = nullptr;
}

// Where the image goes, and whether it may go there, before any block is read.
void check_request(Drop* d, long long source_bytes) {
  j_decompress_ptr src = &d->src;
  // A single-component image is counted in 8 x 8 steps whatever sampling factors it states, since
  // its scan has one block per unit. A grey file stating 2x2 is placed in steps of 8 pixels, a
  // colour one with 2x2 luma in steps of 16.
  const bool single = src->num_components == 1;
  RegionRequest rq;
  rq.kind = TRANSFORM_DROP;
  rq.region_width = d->drop.image_width;
  rq.region_height = d->drop.image_height;
  rq.region_width_code = rq.region_height_code = REGION_FROM_START;
  rq.region_x = static_cast<std::uint32_t>(d->position.x);
  rq.region_x_code = d->position.x_code;
  rq.region_y = static_cast<std::uint32_t>(d->position.y);
  rq.region_y_code = d->position.y_code;
  const bool drop_single = d->drop.num_components == 1;
  rq.drop_imcu_w = 8 * (drop_single ? 1 : d->drop.max_h_samp_factor);
  rq.drop_imcu_h = 8 * (drop_single ? 1 : d->drop.max_v_samp_factor);
  int base_h[MAX_COMPONENTS] = {}, base_v[MAX_COMPONENTS] = {};
  for (int i = 0; i < src->num_components && i < MAX_COMPONENTS; ++i) {
    base_h[i] = src->comp_info[i].h_samp_factor;
    base_v[i] = src->comp_info[i].v_samp_factor;
  }
  const DropNeed need = drop_need(d->drop.num_components, src->num_components, base_h, base_v,
                                  single ? 1 : src->max_h_samp_factor, single ? 1 : src->max_v_samp_factor);
  rq.drop_need_w = need.width;
  rq.drop_need_h = need.height;
  d->region = compute_region(rq, src->image_width, src->image_height, 8 * (single ? 1 : src->max_h_samp_factor),
                             8 * (single ? 1 : src->max_v_samp_factor));
  if (!d->region.valid) ERREXIT(src, QW_ERR_BAD_CROP_SPEC);
  // The reasons go straight to the operation's: nothing here outlives the jump.
  bool refused = false;
  {
    // Colour space is judged before sampling, so an image that fails both is refused for its
    // colour space.
    const SamplingMismatch m = check_sampling(sampling_of(src), sampling_of(&d->drop));
    const int n[6] = {m.component, m.drop_factor, m.drop_max, m.source_factor, m.source_max, m.axis};
    if (!color_spaces_mix(src->jpeg_color_space, d->drop.jpeg_color_space)) {
      const std::string text =
          std::string(color_space_name(d->drop.jpeg_color_space)) + " into " + color_space_name(src->jpeg_color_space);
      d->reason = codec_reason(QW_ERR_DROP_COLOR_SPACE, nullptr, 0, text.c_str());
      refused = true;
    } else if (m.mismatch) {
      d->reason = codec_reason(QW_ERR_BAD_DROP_SAMPLING, n, 6);
      refused = true;
    }
  }
  // Jumps only now, with the strings and other locals of the block above destroyed: a longjmp
  // would not run their destructors.
  if (refused) unwind(common(src));
  if (src->image_width > JPEG_MAX_DIMENSION || src->image_height > JPEG_MAX_DIMENSION)
    ERREXIT1(src, JERR_IMAGE_TOO_BIG, static_cast<unsigned>(JPEG_MAX_DIMENSION));
  // Both images count, since run holds the coefficients of both in full at the same time.
  if (check_budget(d->control, coefficient_bytes(src) + coefficient_bytes(&d->drop), src->image_width,
                   src->image_height, source_bytes, &d->reason) != BudgetVerdict::Fits)
    unwind(common(src));
}

// Multiplies each coefficient by own step / target step, which leaves the value it stands for
// unchanged: 5 at step 16 becomes 10 at step 8, both 80. Failures go through the decoder given as
// unwind, not cinfo: align passes the base's for both images, so run does not report an overflow
// as a read error of the drop image.
void rescale(j_decompress_ptr cinfo, int ci, jvirt_barray_ptr array, const UINT16* target, j_decompress_ptr unwind) {
  const jpeg_component_info& comp = cinfo->comp_info[ci];
  const JQUANT_TBL* own = latched_table(cinfo, ci);
  int ratio[DCTSIZE2];
  if (!own || !target || !rescale_ratios(own->quantval, target, ratio)) return;
  // Steps by whole bands of v_samp_factor rows, the unit libjpeg allocates these arrays in. With 5
  // rows and a factor of 2 the last band is rows 4 and 5, and row 5 exists as padding.
  for (JDIMENSION row = 0; row < comp.height_in_blocks; row += comp.v_samp_factor) {
    JBLOCKARRAY band = (*cinfo->mem->access_virt_barray)(common(cinfo), array, row, comp.v_samp_factor, TRUE);
    for (int j = 0; j < comp.v_samp_factor; ++j)
      for (JDIMENSION b = 0; b < comp.width_in_blocks; ++b)
        for (int k = 0; k < DCTSIZE2; ++k) {
          if (ratio[k] == 1) continue;
          const long value = static_cast<long>(band[j][b][k]) * ratio[k];
          // Tested while still a long; the cast to JCOEF below would otherwise wrap silently.
          if (value > kMaxAligned || value < -kMaxAligned) {
            *operation_reason(common(unwind)) = alignment_overflow(ci);
            // Qualified because the parameter of the same name hides the function.
            quiltwin::unwind(common(unwind));
          }
          band[j][b][k] = static_cast<JCOEF>(value);
        }
  }
}

// One table per component that divides both images' own, both images'
// coefficients expressed in it.
void align(Drop* d, jvirt_barray_ptr* src_arrays, jvirt_barray_ptr* drop_arrays) {
  const UINT16* base[MAX_COMPONENTS] = {};
  const UINT16* drop[MAX_COMPONENTS] = {};
  UINT16* slot[MAX_COMPONENTS] = {};
  // Components the base lacks are left out: a colour image dropped on a grey base takes part with
  // its first component alone.
  const int n = std::min(d->dst.num_components, MAX_COMPONENTS);
  for (int i = 0; i < n; ++i) {
    if (const JQUANT_TBL* s = latched_table(&d->src, i)) base[i] = s->quantval;
    if (i < d->drop.num_components)
      if (const JQUANT_TBL* t = latched_table(&d->drop, i)) drop[i] = t->quantval;
    // Points into the encoder's own tables, so what align_tables writes here is what the new file
    // carries. Components that share a table number share the slot.
    if (JQUANT_TBL* t = d->dst.quant_tbl_ptrs[d->src.comp_info[i].quant_tbl_no]) slot[i] = t->quantval;
  }
  if (!align_tables(n, std::min(n, d->drop.num_components), base, drop, slot)) return;
  for (int i = 0; i < n; ++i) {
    rescale(&d->src, i, src_arrays[i], slot[i], &d->src);
    if (i < d->drop.num_components) rescale(&d->drop, i, drop_arrays[i], slot[i], &d->src);
  }
}

// The image's rows one at a time, through its own decoder.
void paste(Drop* d, jvirt_barray_ptr* src_arrays, jvirt_barray_ptr* drop_arrays) {
  // Needs the encoder's block dimensions, which jpeg_write_coefficients fills in, so it cannot run
  // before that call.
  for (int ci = 0; ci < d->dst.num_components; ++ci) {
    const jpeg_component_info& comp = d->dst.comp_info[ci];
    const JDIMENSION h = comp.h_samp_factor, v = comp.v_samp_factor;
    // Offsets are in whole iMCUs, turned into blocks per component: an x offset of 3 is block 6
    // for luma with factor 2 and block 3 for chroma with factor 1.
    const JDIMENSION xo = d->region.x_offset_imcus * h, yo = d->region.y_offset_imcus * v;
    // The base's real blocks only: the encoder makes its padding anew.
    const JDIMENSION n =
        std::min(d->region.drop_width_imcus * h, comp.width_in_blocks - std::min(xo, comp.width_in_blocks));
    const JDIMENSION rows = d->region.drop_height_imcus * v;
    // The inner min keeps the unsigned subtraction from wrapping when the offset lies past the
    // last real row; the result is then 0. The width above is clipped the same way: 10 blocks
    // wide, offset 8, image 4 wide gives 2.
    const JDIMENSION real_rows = comp.height_in_blocks - std::min(yo, comp.height_in_blocks);
    for (JDIMENSION r = 0; r < rows; r += v) {
      JBLOCKARRAY to = (*d->src.mem->access_virt_barray)(common(&d->src), src_arrays[ci], yo + r, v, TRUE);
      for (JDIMENSION j = 0; j < v && r + j < real_rows; ++j) {
        // A base component the image lacks is cleared: a grey image on a YCbCr base gets zero
        // chroma, which decodes to neutral grey instead of keeping the base's old colour.
        if (ci < d->drop.num_components)
          std::memcpy(to[j] + xo,
                      (*d->drop.mem->access_virt_barray)(common(&d->drop), drop_arrays[ci], r + j, 1, FALSE)[0],
                      n * sizeof(JBLOCK));
        else
          std::memset(to[j] + xo, 0, n * sizeof(JBLOCK));
      }
    }
  }
}

// Looks at the finished arrays, so the base's own blocks are checked along with the pasted ones.
void check_range(Drop* d, jvirt_barray_ptr* arrays) {
  auto row_at = [&](int ci, JDIMENSION r) {
    return (*d->src.mem->access_virt_barray)(common(&d->src), arrays[ci], r, 1, FALSE)[0];
  };
  RangeFault fault;
  if (!range_ok(layout_of(&d->dst), d->coding, row_at, &fault)) {
    d->reason = range_reason(fault);
    unwind(common(&d->src));
  }
}

// Reads, checks, aligns, pastes and encodes. On true, d->file is the new file, still open for the
// caller to close; on false the caller releases whatever was made. The jump points come first
// because any codec call after them may land there.
[[nodiscard]] bool run(Drop* d) {
  if (setjmp(d->src_err.jump_buffer)) return false;
  if (setjmp(d->drop_err.jump_buffer)) {
    // Said as the drop image's, not the base's.
    d->reason.use = FileUse::ReadDrop;
    d->reason.file = d->drop_path;
    return false;
  }
  if (setjmp(d->dst_err.jump_buffer)) return false;
  create_decoder(&d->src, &d->src_err, &d->src_progress, &d->reason, d->control);
  d->src_created = true;
  create_decoder(&d->drop, &d->drop_err, &d->drop_progress, &d->reason, d->control);
  d->drop_created = true;
  init_error_mgr(&d->dst_err, &d->reason, d->control.max_scans);
  d->dst.err = &d->dst_err.pub;
  jpeg_create_compress(&d->dst);
  d->dst_created = true;

  long long base_bytes = 0, drop_bytes = 0;
  d->file = open_or_unwind(common(&d->src), d->base_path.c_str(), FileUse::Read, &base_bytes);
  d->inputs[0] = identity_of(d->file);
  d->drop_file = open_or_unwind(common(&d->drop), d->drop_path.c_str(), FileUse::ReadDrop, &drop_bytes);
  d->inputs[1] = identity_of(d->drop_file);
  wide_source(&d->src, d->file);
  wide_source(&d->drop, d->drop_file);
  // Has to precede jpeg_read_header, which reads past the markers. Only the base's are saved; the
  // drop image contributes none.
  save_markers(&d->src, d->copy);
  jpeg_read_header(&d->src, TRUE);
  jpeg_read_header(&d->drop, TRUE);
  check_request(d, base_bytes + drop_bytes);
  jvirt_barray_ptr* src_arrays = jpeg_read_coefficients(&d->src);
  jvirt_barray_ptr* drop_arrays = jpeg_read_coefficients(&d->drop);

  jpeg_copy_critical_parameters(&d->src, &d->dst);
  // Matches the 8 x 8 steps check_request used for a single component.
  if (d->dst.num_components == 1) d->dst.comp_info[0].h_samp_factor = d->dst.comp_info[0].v_samp_factor = 1;
  const bool pasted = d->region.drop_width_imcus && d->region.drop_height_imcus;
  // Done before the encoder starts, as it changes the encoder's tables. When nothing is pasted,
  // the base keeps its own tables and coefficients.
  if (pasted) align(d, src_arrays, drop_arrays);
  // No JFIF marker before an Exif block that comes first.
  const jpeg_saved_marker_ptr first = d->src.marker_list;
  if (first && is_exif_block(first->marker, first->data, first->data_length)) d->dst.write_JFIF_header = FALSE;
  set_coding(&d->dst, d->coding);
  // jpeg_read_coefficients has read through the end of the image, so the base's decoder needs no
  // more input, even for its finish call below. The field is then free for the new file.
  static_cast<void>(std::fclose(d->file));
  d->file = nullptr;

  d->out.emplace(d->dst_path);
  if (!d->out->ok()) unwind_with(common(&d->src), d->out->error());
  d->file = d->out->open_stream();
  if (!d->file) unwind_with(common(&d->src), ReasonCode::SystemError, {errno}, "Cannot open the new file");
  jpeg_stdio_dest(&d->dst, d->file);
  // Starts the file but encodes no blocks yet; the arrays are read in jpeg_finish_compress.
  // Markers, the paste and the range check therefore all fit in between.
  jpeg_write_coefficients(&d->dst, src_arrays);
  write_comment(&d->dst, d->comment.data(), d->comment.size());
  for (jpeg_saved_marker_ptr m = d->src.marker_list; m; m = m->next)
    if (!written_by_encoder(&d->dst, m->marker, m->data, m->data_length))
      jpeg_write_marker(&d->dst, m->marker, m->data, m->data_length);
  if (pasted) paste(d, src_arrays, drop_arrays);
  check_range(d, src_arrays);
  jpeg_finish_compress(&d->dst);
  jpeg_destroy_compress(&d->dst);
  d->dst_created = false;
  // The decoders finish last: the arrays the encoder reads belong to them, and finishing frees
  // those.
  jpeg_finish_decompress(&d->drop);
  jpeg_finish_decompress(&d->src);
  return true;
}

}  // namespace

// Runs the drop into a new file and commits it only at the end, so any earlier return leaves
// dst_path as it was. This lets dst_path be the base itself, as the joining code does.
TransformResult drop_by_codec(const std::string& base_path, const std::string& drop_path, const std::string& dst_path,
                              const DropPosition& position, const std::string& comment, CodingMethod coding,
                              CopyOption copy, const TransformControl& control) {
  Drop d;
  d.base_path = base_path;
  d.drop_path = drop_path;
  d.dst_path = dst_path;
  d.comment = comment;
  d.position = position;
  d.coding = coding;
  d.copy = copy;
  d.control = control;
  TransformResult r;
  const bool ran = run(&d);
  const long warnings = d.src_err.pub.num_warnings + d.drop_err.pub.num_warnings + d.dst_err.pub.num_warnings;
  // Taken away from release so that the close below can be checked: buffered data may fail to
  // reach the disk only then.
  FILE* written = ran ? d.file : nullptr;
  if (ran) d.file = nullptr;
  release(&d);
  r.reason = d.reason;
  r.damaged_at = d.src_err.first_warning_at;
  if (!ran) return r;
  if (std::fclose(written) != 0) {
    r.reason = system_reason(errno, FileUse::Write, dst_path);
    r.write_failed = true;
    return r;
  }
  // A single codec warning from any of the three makes the result not ok, even though a whole file
  // was written.
  r.ok = warnings == 0;
  r.pasted_nothing = !(d.region.drop_width_imcus && d.region.drop_height_imcus);
  // A damaged result never replaces one of its own inputs, not even when keep_damaged_output is
  // set.
  if (!r.ok && (names_file(dst_path, d.inputs[0]) || names_file(dst_path, d.inputs[1]))) {
    r.source_kept = true;
    return r;
  }
  if (r.ok || control.keep_damaged_output) {
    r.written = d.out->commit(control.sync_output, control.keep_date);
    if (!r.written) {
      r.ok = false;
      r.reason = d.out->error();
      r.write_failed = true;
    }
  }
  return r;
}

}  // namespace quiltwin::testing

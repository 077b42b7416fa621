#include "core/transform/partial_source.h"

#include <jerror.h>

#include <algorithm>
#include <cstring>

namespace quiltwin {
namespace {

PartialSource* source_of(j_decompress_ptr cinfo) { return reinterpret_cast<PartialSource*>(cinfo->src); }
PartialSource* source_of(j_common_ptr cinfo) { return source_of(reinterpret_cast<j_decompress_ptr>(cinfo)); }

const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

void init_source(j_decompress_ptr) {}

boolean fill_input_buffer(j_decompress_ptr cinfo) {
  PartialSource* src = source_of(cinfo);
  const std::size_t n = std::fread(src->buffer, 1, sizeof src->buffer, src->file);
  if (n == 0) {
    // As the codec's own file source: an empty file is an error, a short
    // one a warning and then an end of image.
    if (src->start_of_file) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    if (src->ended_at < 0) src->ended_at = src->read_total;
    // The damage is the end itself (the decoder may not have handed back
    // the bytes it holds).
    if (src->err->first_warning_at < 0) src->err->first_warning_at = src->read_total;
    WARNMS(cinfo, JWRN_JPEG_EOF);
    cinfo->src->next_input_byte = kEndOfImage;
    cinfo->src->bytes_in_buffer = sizeof kEndOfImage;
    return TRUE;
  }
  src->start_of_file = false;
  src->read_total += static_cast<long long>(n);
  cinfo->src->next_input_byte = src->buffer;
  cinfo->src->bytes_in_buffer = n;
  return TRUE;
}

void skip_input_data(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* s = cinfo->src;
  while (count > static_cast<long>(s->bytes_in_buffer)) {
    count -= static_cast<long>(s->bytes_in_buffer);
    (void)(*s->fill_input_buffer)(cinfo);
  }
  s->next_input_byte += count;
  s->bytes_in_buffer -= static_cast<std::size_t>(count);
}

void term_source(j_decompress_ptr) {}

// The decoder's place in the file: what it took, less what is still
// buffered.
long long position(j_decompress_ptr cinfo) {
  const PartialSource* src = source_of(cinfo);
  return src->read_total - static_cast<long long>(cinfo->src->bytes_in_buffer);
}

// Every warning passes here. The file's early end, and all the decoder
// then finds amiss (the end marker put in its place, missing restart
// markers), are told apart from damage.
void sort_warning(j_common_ptr cinfo, int level) {
  PartialSource* src = source_of(cinfo);
  if (level < 0) {
    const bool early_end = src->ended_at >= 0;
    const bool first = src->first_warning.empty();
    if ((!early_end && src->first_damage_at < 0) || first) {
      char text[JMSG_LENGTH_MAX];
      (*cinfo->err->format_message)(cinfo, text);
      // No exception may cross the codec's frames.
      try {
        if (first) src->first_warning = text;
        if (!early_end && src->first_damage_at < 0) src->first_damage = text;
      } catch (...) {
      }
      if (!early_end && src->first_damage_at < 0)
        src->first_damage_at = position(reinterpret_cast<j_decompress_ptr>(cinfo));
    }
  }
  src->standard_emit(cinfo, level);
}

// The coefficient arrays the decoder requests while it sets up the read, one
// per component in order.
jvirt_barray_ptr catch_request(j_common_ptr cinfo, int pool, boolean pre_zero, JDIMENSION blocks_per_row,
                               JDIMENSION rows, JDIMENSION max_access) {
  PartialSource* src = source_of(cinfo);
  jvirt_barray_ptr array = src->standard_request(cinfo, pool, pre_zero, blocks_per_row, rows, max_access);
  if (src->array_count < MAX_COMPONENTS) {
    src->array_widths[src->array_count] = blocks_per_row;
    src->arrays[src->array_count++] = array;
  }
  return array;
}

// The band a sink has not been given yet, given.
void hand_over(PartialSource* src, int ci) {
  if (src->pending_rows[ci] == 0) return;
  src->sink(src->sink_context, ci, src->pending_start[ci], src->pending_rows[ci], src->scratch[ci]);
  src->pending_rows[ci] = 0;
}

// Rows below those kept, or all rows for a sink, are decoded into a band
// that is used again and again.
JBLOCKARRAY limited_access(j_common_ptr cinfo, jvirt_barray_ptr array, JDIMENSION start_row, JDIMENSION num_rows,
                           boolean writable) {
  PartialSource* src = source_of(cinfo);
  const j_decompress_ptr d = reinterpret_cast<j_decompress_ptr>(cinfo);
  for (int ci = 0; ci < src->array_count && ci < d->num_components; ++ci) {
    if (src->arrays[ci] != array) continue;
    const JDIMENSION kept = src->sink ? 0 : src->keep_rows * static_cast<JDIMENSION>(d->comp_info[ci].v_samp_factor);
    if (!writable || start_row < kept) break;
    if (src->sink) hand_over(src, ci);
    if (num_rows > src->scratch_rows[ci]) {
      src->scratch[ci] = (*cinfo->mem->alloc_barray)(cinfo, JPOOL_IMAGE, src->array_widths[ci], num_rows);
      src->scratch_rows[ci] = num_rows;
    }
    if (src->sink) {
      // The decoder writes only a block's nonzero coefficients: the band
      // must start as a fresh array's rows would.
      for (JDIMENSION r = 0; r < num_rows; ++r)
        std::memset(src->scratch[ci][r], 0, std::size_t(src->array_widths[ci]) * sizeof(JBLOCK));
      src->pending_start[ci] = start_row;
      src->pending_rows[ci] = num_rows;
    }
    return src->scratch[ci];
  }
  return src->standard_access(cinfo, array, start_row, num_rows, writable);
}

// From the progress monitor, after each iMCU row read.
void between_rows(j_decompress_ptr cinfo) {
  PartialSource* src = source_of(cinfo);
  if (!src->marks) return;
  // No exception may cross the codec's frames: out of memory leaves as
  // the codec's own error.
  bool kept = true;
  try {
    src->marks->push_back({cinfo->input_iMCU_row, cinfo->err->num_warnings, src->err->first_warning_at});
  } catch (...) {
    kept = false;
  }
  if (!kept) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
}

// The restart markers of the scan that starts at offset, in order, found by
// looking through the bytes (entropy-coded data holds 0xFF only as 0xFF
// 0x00, as fill, or before a marker); false when one is misnumbered.
[[nodiscard]] bool find_restarts(FILE* file, long long offset, std::vector<long long>* at) {
  if (fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
  JOCTET buffer[65536];
  bool after_ff = false;
  long long place = offset;
  for (;;) {
    const std::size_t count = std::fread(buffer, 1, sizeof buffer, file);
    if (count == 0) return true;  // the file ends: the markers found are all
    for (std::size_t i = 0; i < count; ++i, ++place) {
      const JOCTET b = buffer[i];
      if (!after_ff) {
        after_ff = b == 0xFF;
        continue;
      }
      if (b == 0xFF) continue;
      after_ff = false;
      if (b == 0x00) continue;
      if (b < JPEG_RST0 || b > JPEG_RST0 + 7) return true;  // the scan's end
      if (b != JPEG_RST0 + at->size() % 8) return false;
      at->push_back(place - 1);
    }
  }
}

// The MCUs of the scan that the top `rows` iMCU rows take, and all of them.
void mcus_of(j_decompress_ptr cinfo, JDIMENSION rows, unsigned long long* top, unsigned long long* total) {
  if (cinfo->num_components == 1) {  // one block an MCU, row by row
    const jpeg_component_info& c = cinfo->comp_info[0];
    const unsigned long long width = (c.downsampled_width + DCTSIZE - 1) / DCTSIZE;
    const unsigned long long height = (c.downsampled_height + DCTSIZE - 1) / DCTSIZE;
    *total = width * height;
    *top = std::min<unsigned long long>(height, static_cast<unsigned long long>(rows) * c.v_samp_factor) * width;
    return;
  }
  const unsigned long long imcu_w = DCTSIZE * static_cast<unsigned>(cinfo->max_h_samp_factor);
  const unsigned long long imcu_h = DCTSIZE * static_cast<unsigned>(cinfo->max_v_samp_factor);
  const unsigned long long per_row = (cinfo->image_width + imcu_w - 1) / imcu_w;
  const unsigned long long all_rows = (cinfo->image_height + imcu_h - 1) / imcu_h;
  *total = per_row * all_rows;
  *top = per_row * std::min<unsigned long long>(rows, all_rows);
}

}  // namespace

void install_partial_source(j_decompress_ptr cinfo, PartialSource* src, FILE* file, TransformErrorMgr* err) {
  src->file = file;
  src->err = err;
  src->keep_rows = 0;
  src->start_of_file = true;
  src->read_total = 0;
  src->ended_at = -1;
  src->first_damage_at = -1;
  src->first_damage.clear();
  src->first_warning.clear();
  src->restarts_found = src->restarts_in_order = false;
  src->restarts.clear();
  err->file_position = position;
  src->array_count = 0;
  src->sink = nullptr;
  src->sink_context = nullptr;
  src->standard_emit = err->pub.emit_message;
  err->pub.emit_message = sort_warning;
  src->pub.init_source = init_source;
  src->pub.fill_input_buffer = fill_input_buffer;
  src->pub.skip_input_data = skip_input_data;
  src->pub.resync_to_restart = jpeg_resync_to_restart;
  src->pub.term_source = term_source;
  src->pub.next_input_byte = nullptr;
  src->pub.bytes_in_buffer = 0;
  cinfo->src = &src->pub;
}

void keep_imcu_rows(j_decompress_ptr cinfo, PartialSource* src, JDIMENSION rows) {
  const JDIMENSION imcu_height = 8 * static_cast<JDIMENSION>(cinfo->max_v_samp_factor);
  const JDIMENSION total = (cinfo->image_height + imcu_height - 1) / imcu_height;
  if (jpeg_has_multiple_scans(cinfo) || rows == 0 || rows >= total) return;
  src->keep_rows = rows;
}

bool pass_bands(j_decompress_ptr cinfo, PartialSource* src,
                void (*sink)(void*, int, JDIMENSION, JDIMENSION, JBLOCKARRAY), void* context) {
  if (jpeg_has_multiple_scans(cinfo)) return false;
  src->sink = sink;
  src->sink_context = context;
  return true;
}

jvirt_barray_ptr* read_coefficients(j_decompress_ptr cinfo, PartialSource* src) {
  src->scan_start = position(cinfo);
  src->multi_scan = jpeg_has_multiple_scans(cinfo);
  if (src->keep_rows == 0 && !src->marks && !src->sink) return jpeg_read_coefficients(cinfo);
  src->array_count = 0;
  for (int ci = 0; ci < MAX_COMPONENTS; ++ci) src->scratch_rows[ci] = src->pending_rows[ci] = 0;
  src->standard_request = cinfo->mem->request_virt_barray;
  src->standard_access = cinfo->mem->access_virt_barray;
  cinfo->mem->request_virt_barray = catch_request;
  if (src->keep_rows || src->sink) cinfo->mem->access_virt_barray = limited_access;
  src->err->between_rows = between_rows;
  // An error leaves through the caller's jump point with these still in
  // place; they read only what the decoder owns, which lives as long.
  jvirt_barray_ptr* arrays = jpeg_read_coefficients(cinfo);
  if (src->sink)
    for (int ci = 0; ci < src->array_count; ++ci) hand_over(src, ci);
  src->err->between_rows = nullptr;
  cinfo->mem->request_virt_barray = src->standard_request;
  cinfo->mem->access_virt_barray = src->standard_access;
  return arrays;
}

FrameVerdict frame_verdict(j_decompress_ptr cinfo, PartialSource* src, const std::vector<RowMark>& marks,
                           JDIMENSION rows) {
  FrameVerdict v;
  if (src->multi_scan) {  // every scan refines every row
    v.sound = cinfo->err->num_warnings == 0;
    if (!v.sound) v = FrameVerdict{false, src->first_warning, src->err->first_warning_at};
    return v;
  }
  const RowMark* mark = nullptr;
  for (const RowMark& m : marks)
    if (m.rows >= rows) {
      mark = &m;
      break;
    }
  if (!mark || mark->warnings > 0) {  // the rows themselves are damaged or cut short
    v.message = src->first_warning;
    v.damaged_at = mark ? mark->first_warning_at : src->err->first_warning_at;
    return v;
  }
  if (src->first_damage_at < 0) {
    v.sound = true;
    return v;
  }
  v.message = src->first_damage;
  v.damaged_at = src->first_damage_at;
  if (cinfo->restart_interval == 0) return v;
  unsigned long long top = 0, total = 0;
  mcus_of(cinfo, rows, &top, &total);
  const unsigned long long interval = cinfo->restart_interval;
  const unsigned long long intervals = (total + interval - 1) / interval;
  if (top == 0 || top >= total) return v;
  const unsigned long long after = (top - 1) / interval;  // the marker that ends the frame's last interval
  if (after + 1 >= intervals) return v;
  if (!src->restarts_found) {
    src->restarts_found = true;
    try {
      src->restarts_in_order = find_restarts(src->file, src->scan_start, &src->restarts);
    } catch (...) {
      src->restarts_in_order = false;
    }
  }
  const std::vector<long long>& at = src->restarts;
  if (!src->restarts_in_order || at.size() != intervals - 1) return v;
  // The decoder meets that marker's trouble (extra bytes before it, a wrong
  // number) once it has read it: up to two bytes past its start.
  if (src->first_damage_at <= at[after] + 2) return v;
  v = FrameVerdict{true, "", -1};
  return v;
}

int first_mismatched_table(j_decompress_ptr cinfo) {
  for (int ci = 0; ci < cinfo->num_components; ++ci) {
    const jpeg_component_info& c = cinfo->comp_info[ci];
    // The encoder's set-up looks at the components in order: an undefined
    // table before the first one defined anew is what it fails on.
    if (c.quant_tbl_no < 0 || c.quant_tbl_no >= NUM_QUANT_TBLS || !cinfo->quant_tbl_ptrs[c.quant_tbl_no]) return -1;
    if (!c.quant_table) continue;
    const JQUANT_TBL* slot = cinfo->quant_tbl_ptrs[c.quant_tbl_no];
    if (std::memcmp(slot->quantval, c.quant_table->quantval, sizeof slot->quantval) != 0) return c.quant_tbl_no;
  }
  return -1;
}

}  // namespace quiltwin

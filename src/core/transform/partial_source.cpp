#include "core/transform/partial_source.h"

#include <jerror.h>

#include <cstring>

namespace quiltwin {
namespace {

PartialSource* source_of(j_decompress_ptr cinfo) { return reinterpret_cast<PartialSource*>(cinfo->src); }

const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

void init_source(j_decompress_ptr) {}

boolean fill_input_buffer(j_decompress_ptr cinfo) {
  PartialSource* src = source_of(cinfo);
  const std::size_t n = std::fread(src->buffer, 1, sizeof src->buffer, src->file);
  if (n == 0) {
    // As the codec's own file source: an empty file is an error, a short
    // one a warning and then an end of image.
    if (src->start_of_file) ERREXIT(cinfo, JERR_INPUT_EMPTY);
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

// The coefficient arrays the decoder requests while it sets up the read, one
// per component in order.
jvirt_barray_ptr catch_request(j_common_ptr cinfo, int pool, boolean pre_zero, JDIMENSION blocks_per_row,
                               JDIMENSION rows, JDIMENSION max_access) {
  PartialSource* src = source_of(reinterpret_cast<j_decompress_ptr>(cinfo));
  jvirt_barray_ptr array = src->standard_request(cinfo, pool, pre_zero, blocks_per_row, rows, max_access);
  if (src->array_count < MAX_COMPONENTS) src->arrays[src->array_count++] = array;
  return array;
}

// From the progress monitor, after each iMCU row read.
void between_rows(j_decompress_ptr cinfo) {
  PartialSource* src = source_of(cinfo);
  if (src->marks) {
    const long warnings = cinfo->err->num_warnings;
    // No exception may cross the codec's frames: out of memory leaves as
    // the codec's own error.
    bool kept = true;
    try {
      if (warnings > 0 && src->first_warning.empty() && src->err->message) src->first_warning = *src->err->message;
      src->marks->push_back({cinfo->input_iMCU_row, warnings, src->err->first_warning_at, position(cinfo),
                             first_mismatched_table(cinfo)});
    } catch (...) {
      kept = false;
    }
    if (!kept) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
  }
  if (src->stop_row && cinfo->input_iMCU_row >= src->stop_row) std::longjmp(src->rows_done, 1);
}

// Whether a marker other than the end of image follows the image data in
// what is left of the file: entropy-coded data holds 0xFF only as 0xFF 0x00
// or before a restart marker.
[[nodiscard]] bool marker_follows(PartialSource* src, const JOCTET* rest, std::size_t count) {
  bool after_ff = false;  // the last byte looked at was 0xFF
  for (;;) {
    const JOCTET* p = rest;
    const JOCTET* end = rest + count;
    while (p < end) {
      if (!after_ff) {
        p = static_cast<const JOCTET*>(std::memchr(p, 0xFF, static_cast<std::size_t>(end - p)));
        if (!p) break;
        after_ff = true;
        ++p;
        continue;
      }
      const JOCTET b = *p++;
      if (b == 0xFF) continue;  // fill bytes
      if (b == 0x00 || (b >= JPEG_RST0 && b <= JPEG_RST0 + 7)) {
        after_ff = false;
        continue;
      }
      return b != JPEG_EOI;
    }
    count = std::fread(src->buffer, 1, sizeof src->buffer, src->file);
    if (count == 0) return false;  // cut short: nothing follows
    rest = src->buffer;
  }
}

}  // namespace

void install_partial_source(j_decompress_ptr cinfo, PartialSource* src, FILE* file, TransformErrorMgr* err) {
  src->file = file;
  src->err = err;
  src->stop_row = 0;
  src->start_of_file = true;
  src->read_total = 0;
  src->stopped = false;
  err->file_position = position;
  src->array_count = 0;
  src->pub.init_source = init_source;
  src->pub.fill_input_buffer = fill_input_buffer;
  src->pub.skip_input_data = skip_input_data;
  src->pub.resync_to_restart = jpeg_resync_to_restart;
  src->pub.term_source = term_source;
  src->pub.next_input_byte = nullptr;
  src->pub.bytes_in_buffer = 0;
  cinfo->src = &src->pub;
}

void stop_after_imcu_rows(j_decompress_ptr cinfo, PartialSource* src, JDIMENSION rows) {
  const JDIMENSION imcu_height = 8 * static_cast<JDIMENSION>(cinfo->max_v_samp_factor);
  const JDIMENSION total = (cinfo->image_height + imcu_height - 1) / imcu_height;
  if (jpeg_has_multiple_scans(cinfo) || rows == 0 || rows >= total) return;
  src->stop_row = rows;
}

jvirt_barray_ptr* read_coefficients(j_decompress_ptr cinfo, PartialSource* src) {
  if (src->stop_row == 0 && !src->marks) return jpeg_read_coefficients(cinfo);
  src->array_count = 0;
  src->standard_request = cinfo->mem->request_virt_barray;
  cinfo->mem->request_virt_barray = catch_request;
  src->err->between_rows = between_rows;
  if (setjmp(src->rows_done)) {
    // Every row the output needs is complete; the arrays hold them.
    src->stopped = true;
    src->err->between_rows = nullptr;
    cinfo->mem->request_virt_barray = src->standard_request;
    src->markers_after_data = marker_follows(src, cinfo->src->next_input_byte, cinfo->src->bytes_in_buffer);
    return src->array_count == cinfo->num_components ? src->arrays : nullptr;
  }
  jvirt_barray_ptr* arrays = jpeg_read_coefficients(cinfo);
  src->err->between_rows = nullptr;
  cinfo->mem->request_virt_barray = src->standard_request;
  return arrays;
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

[[nodiscard]] bool markers_follow(PartialSource* src, long long offset) {
  if (fseeko(src->file, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
  return marker_follows(src, src->buffer, 0);
}

}  // namespace quiltwin

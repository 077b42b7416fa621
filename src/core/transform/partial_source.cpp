#include "core/transform/partial_source.h"

#include <jerror.h>

namespace quiltwin {
namespace {

PartialSource* source_of(j_decompress_ptr cinfo) { return reinterpret_cast<PartialSource*>(cinfo->src); }

const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

void end_data(j_decompress_ptr cinfo, PartialSource* src) {
  src->ended_early = true;
  src->err->ignore_warnings = true;
  cinfo->src->next_input_byte = kEndOfImage;
  cinfo->src->bytes_in_buffer = sizeof kEndOfImage;
}

bool rows_done(j_decompress_ptr cinfo, const PartialSource* src) {
  return src->stop_row != 0 && cinfo->input_iMCU_row >= src->stop_row;
}

void init_source(j_decompress_ptr) {}

boolean fill_input_buffer(j_decompress_ptr cinfo) {
  PartialSource* src = source_of(cinfo);
  if (src->ended_early || rows_done(cinfo, src)) {
    end_data(cinfo, src);
    return TRUE;
  }
  const std::size_t n = std::fread(src->buffer, 1, sizeof src->buffer, src->file);
  if (n == 0) {
    // As the codec's own file source: an empty file is an error, a short
    // one a warning and then an end of image.
    if (src->start_of_file) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    cinfo->src->next_input_byte = kEndOfImage;
    cinfo->src->bytes_in_buffer = sizeof kEndOfImage;
    return TRUE;
  }
  src->start_of_file = false;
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

// Between iMCU rows: ends the data as soon as the rows are complete, rather
// than at the next refill of the buffer.
void between_rows(j_decompress_ptr cinfo) {
  PartialSource* src = source_of(cinfo);
  if (!src->ended_early && rows_done(cinfo, src)) end_data(cinfo, src);
}

}  // namespace

void install_partial_source(j_decompress_ptr cinfo, PartialSource* src, FILE* file, TransformErrorMgr* err) {
  src->file = file;
  src->err = err;
  src->stop_row = 0;
  src->ended_early = false;
  src->start_of_file = true;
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
  src->err->between_rows = between_rows;
}

}  // namespace quiltwin

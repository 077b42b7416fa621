// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/transform/partial_source.h"

#include <jerror.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <utility>

namespace quiltwin {
namespace {

PartialSource* source_of(j_decompress_ptr cinfo) { return reinterpret_cast<PartialSource*>(cinfo->src); }
PartialSource* source_of(j_common_ptr cinfo) { return source_of(reinterpret_cast<j_decompress_ptr>(cinfo)); }

const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};
constexpr int kStartOfImage = 0xD8, kStartOfScan = 0xDA;

void init_source(j_decompress_ptr) {}

// Renumbers the restart markers in data so that the first one after the
// resume point reads 0; stops at the scan's end.
void renumber_restarts(PartialSource* src, JOCTET* data, std::size_t n) {
  JOCTET* p = data;
  JOCTET* const end = data + n;
  while (p < end && src->renumbering) {
    if (!src->after_ff) {
      p = static_cast<JOCTET*>(std::memchr(p, 0xFF, static_cast<std::size_t>(end - p)));
      if (!p) return;
      src->after_ff = true;
      ++p;
      continue;
    }
    const JOCTET b = *p;
    if (b != 0xFF) {
      src->after_ff = false;
      if (b >= JPEG_RST0 && b <= JPEG_RST0 + 7)
        *p = static_cast<JOCTET>(JPEG_RST0 + ((b - JPEG_RST0 + 8 - src->renumber_by) & 7));
      else if (b != 0x00)
        src->renumbering = false;  // the scan's end
    }
    ++p;
  }
}

boolean fill_input_buffer(j_decompress_ptr cinfo) {
  PartialSource* src = source_of(cinfo);
  // A read planned to end early: the end of image after the restart marker
  // that follows its last interval, where its smaller image ends. The
  // decoder meets that marker as a read of every interval does, with any
  // trouble before it, and passes over it.
  if (src->stop_at >= 0 && src->read_total >= src->stop_at) {
    src->at_stop = true;
    cinfo->src->next_input_byte = kEndOfImage;
    cinfo->src->bytes_in_buffer = sizeof kEndOfImage;
    return TRUE;
  }
  std::size_t want = sizeof src->buffer;
  if (src->resume_at >= 0 && !src->resumed) {
    if (src->read_total >= src->scan_start) {
      if (fseeko(src->file, static_cast<off_t>(src->resume_at), SEEK_SET) != 0) ERREXIT(cinfo, JERR_FILE_READ);
      src->read_total = src->resume_at;
      src->resumed = src->renumbering = true;
      src->after_ff = false;
    } else {
      want = static_cast<std::size_t>(
          std::min<long long>(static_cast<long long>(want), src->scan_start - src->read_total));
    }
  }
  // After a resume, the buffers end where a read from the start would end
  // them: how the decoder takes damaged data can depend on where its buffer
  // ends, and a frame's verdict must not.
  if (src->resumed) {
    const long long chunk = static_cast<long long>(sizeof src->buffer);
    want = static_cast<std::size_t>(chunk - src->read_total % chunk);
  }
  if (src->stop_at >= 0)
    want = static_cast<std::size_t>(std::min<long long>(static_cast<long long>(want), src->stop_at - src->read_total));
  const std::size_t n = std::fread(src->buffer, 1, want, src->file);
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
  if (src->height_at >= 0 && !src->resumed) {
    const JOCTET height[2] = {static_cast<JOCTET>(src->resumed_height >> 8),
                              static_cast<JOCTET>(src->resumed_height & 0xFF)};
    for (int i = 0; i < 2; ++i) {
      const long long at = src->height_at + i - src->read_total;
      if (at >= 0 && at < static_cast<long long>(n)) src->buffer[at] = height[i];
    }
  }
  if (src->renumbering) renumber_restarts(src, src->buffer, n);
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
// Whether a warning met at `at` while the decoder was in `row` may be among
// a frame's rows rather than above them.
[[nodiscard]] bool among(const FrameWatch& w, long long at, JDIMENSION row) {
  return at > w.clean_after || (at == w.clean_after && row >= w.clean_row);
}

// A read that resumed below the top sees its restart markers renumbered:
// the numbers its messages give are put back to the file's.
void file_marker_numbers(jpeg_error_mgr* err, const PartialSource* src) {
  if (!src->resumed) return;
  auto restore = [src](int* code) {
    if (*code >= JPEG_RST0 && *code <= JPEG_RST0 + 7) *code = JPEG_RST0 + ((*code - JPEG_RST0 + src->renumber_by) & 7);
  };
  if (err->msg_code == JWRN_EXTRANEOUS_DATA) {
    restore(&err->msg_parm.i[1]);
  } else if (err->msg_code == JWRN_MUST_RESYNC) {
    restore(&err->msg_parm.i[0]);
    err->msg_parm.i[1] = (err->msg_parm.i[1] + src->renumber_by) & 7;
  }
}

void sort_warning(j_common_ptr cinfo, int level) {
  PartialSource* src = source_of(cinfo);
  // Bytes the decoder set aside before that marker without naming them
  // there (it had met the marker reading ahead) are named at the next one
  // it looks for: in a read of every interval one further down, past the
  // frames; here the end put in place, which is no damage of the file.
  if (level < 0 && src->at_stop && cinfo->err->msg_code == JWRN_EXTRANEOUS_DATA &&
      cinfo->err->msg_parm.i[1] == JPEG_EOI)
    return;
  if (level < 0) {
    file_marker_numbers(cinfo->err, src);
    const j_decompress_ptr d = reinterpret_cast<j_decompress_ptr>(cinfo);
    const bool early_end = src->ended_at >= 0;
    const bool first = src->first_warning.empty();
    // The end of the file is where the file ended; the decoder's place may
    // lag by what its bit reader took since it last said.
    const long long at = cinfo->err->msg_code == JWRN_JPEG_EOF ? src->read_total : position(d);
    const JDIMENSION row = d->input_iMCU_row + src->skipped_rows;
    bool watched = false;
    if (src->in_scan && src->watches)
      for (const FrameWatch& w : *src->watches)
        watched = watched || (row < w.rows ? !w.inside && among(w, at, row) : !w.below && !early_end && w.rows);
    if (first || watched) {
      Reason said;
      record_codec_reason(cinfo, &said);
      said.at = at;
      // No exception may cross the codec's frames.
      try {
        if (first) src->first_warning = said;
        if (watched)
          for (FrameWatch& w : *src->watches) {
            if (w.rows == 0) continue;
            if (row < w.rows) {
              if (!w.inside && among(w, at, row)) {
                w.inside_reason = said;
                w.inside_at = at;
                w.inside = true;
              }
            } else if (!w.below && !early_end) {
              w.below_reason = said;
              w.below_at = at;
              w.below = true;
            }
          }
      } catch (...) {
      }
    }
  }
  src->standard_emit(cinfo, level);
}

// The coefficient arrays the decoder requests while it sets up the read, one
// per component in order.
jvirt_barray_ptr catch_request(j_common_ptr cinfo, int pool, boolean pre_zero, JDIMENSION blocks_per_row,
                               JDIMENSION rows, JDIMENSION max_access) {
  PartialSource* src = source_of(cinfo);
  const boolean zero = src->sink && src->sink_fills_arrays ? FALSE : pre_zero;
  jvirt_barray_ptr array = src->standard_request(cinfo, pool, zero, blocks_per_row, rows, max_access);
  if (src->array_count < MAX_COMPONENTS) {
    src->array_widths[src->array_count] = blocks_per_row;
    src->array_rows[src->array_count] = rows;
    src->array_zeroed[src->array_count] = zero;
    src->arrays[src->array_count++] = array;
  }
  return array;
}

void realize_and_tell(j_common_ptr cinfo) {
  PartialSource* src = source_of(cinfo);
  src->standard_realize(cinfo);
  if (src->realized) src->realized(src->realized_context);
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

// The restart markers of the scan that starts at offset, in order, found by
// looking through the bytes (entropy-coded data holds 0xFF only as 0xFF
// 0x00, as fill, or before a marker), and the marker that ends the scan (-1
// when the file ends first); false when one is misnumbered.
[[nodiscard]] bool find_restarts(FILE* file, long long offset, std::vector<long long>* at, int* end_code) {
  *end_code = -1;
  if (fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
  JOCTET buffer[65536];
  bool after_ff = false;
  long long start = offset;  // of the buffer
  for (;;) {
    const std::size_t count = std::fread(buffer, 1, sizeof buffer, file);
    if (count == 0) return true;  // the file ends: the markers found are all
    const JOCTET* p = buffer;
    const JOCTET* const end = buffer + count;
    while (p < end) {
      if (!after_ff) {
        p = static_cast<const JOCTET*>(std::memchr(p, 0xFF, static_cast<std::size_t>(end - p)));
        if (!p) break;
        after_ff = true;
        ++p;
        continue;
      }
      const JOCTET b = *p++;
      if (b == 0xFF) continue;
      after_ff = false;
      if (b == 0x00) continue;
      if (b < JPEG_RST0 || b > JPEG_RST0 + 7) {  // the scan's end
        *end_code = b;
        return true;
      }
      if (b != JPEG_RST0 + at->size() % 8) return false;
      at->push_back(start + (p - buffer) - 2);
    }
    start += static_cast<long long>(count);
  }
}

// The MCUs of an iMCU row and of the whole scan.
void scan_mcus(j_decompress_ptr cinfo, unsigned long long* row, unsigned long long* total) {
  if (cinfo->num_components == 1) {  // one block an MCU, row by row
    const jpeg_component_info& c = cinfo->comp_info[0];
    const unsigned long long width = (c.downsampled_width + DCTSIZE - 1) / DCTSIZE;
    const unsigned long long height = (c.downsampled_height + DCTSIZE - 1) / DCTSIZE;
    *total = width * height;
    *row = width * static_cast<unsigned>(c.v_samp_factor);
    return;
  }
  const unsigned long long imcu_w = DCTSIZE * static_cast<unsigned>(cinfo->max_h_samp_factor);
  const unsigned long long imcu_h = DCTSIZE * static_cast<unsigned>(cinfo->max_v_samp_factor);
  *row = (cinfo->image_width + imcu_w - 1) / imcu_w;
  *total = *row * ((cinfo->image_height + imcu_h - 1) / imcu_h);
}

// The MCUs of the top `rows` iMCU rows.
unsigned long long mcus_above(const PartialSource* src, JDIMENSION rows) {
  return std::min<unsigned long long>(src->row_mcus * rows, src->total_mcus);
}

// Rows in steps of this many fill whole restart intervals: where a read
// may start or end at a marker.
unsigned long long interval_rows(j_decompress_ptr cinfo, const PartialSource* src) {
  const unsigned long long interval = cinfo->restart_interval;
  return interval / std::gcd(interval, src->row_mcus);
}

// Whether every restart marker of the scan is where it must be, looked for
// once.
[[nodiscard]] bool restarts_in_place(j_decompress_ptr cinfo, PartialSource* src) {
  if (cinfo->restart_interval == 0 || src->multi_scan) return false;
  if (!src->restarts_found) {
    src->restarts_found = true;
    try {
      src->restarts_in_order = find_restarts(src->file, src->scan_start, &src->restarts, &src->scan_end_code);
    } catch (...) {
      src->restarts_in_order = false;
    }
  }
  const unsigned long long intervals = (src->total_mcus + cinfo->restart_interval - 1) / cinfo->restart_interval;
  return src->restarts_in_order && src->restarts.size() + 1 == intervals;
}

// Where the frame header's height lies in the file, and that the scan's
// data begins at data_start, by walking the markers from the start.
[[nodiscard]] bool find_frame_height(FILE* file, long long data_start, long long* height_at, unsigned* height) {
  if (fseeko(file, 0, SEEK_SET) != 0) return false;
  auto byte = [file] { return std::fgetc(file); };
  if (byte() != 0xFF || byte() != kStartOfImage) return false;
  *height_at = -1;
  for (;;) {
    int code = byte();
    if (code != 0xFF) return false;
    while (code == 0xFF) code = byte();
    if (code == EOF || code == 0 || code == kStartOfImage || code == JPEG_EOI ||
        (code >= JPEG_RST0 && code <= JPEG_RST0 + 7))
      return false;
    const int hi = byte(), lo = byte();
    if (hi == EOF || lo == EOF) return false;
    const long long length = (hi << 8) | lo;
    const long long body = ftello(file);
    if (length < 2 || body < 0 || body + length - 2 > data_start) return false;
    const bool frame = code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
    if (frame) {
      if (*height_at >= 0 || length < 8) return false;  // one frame header only
      static_cast<void>(byte());                        // precision
      const int h1 = byte(), h0 = byte();
      if (h0 == EOF) return false;
      *height_at = body + 1;
      *height = static_cast<unsigned>((h1 << 8) | h0);
    }
    if (code == kStartOfScan) return *height_at >= 0 && body + length - 2 == data_start;
    if (fseeko(file, static_cast<off_t>(body + length - 2), SEEK_SET) != 0) return false;
  }
}

}  // namespace

void install_partial_source(j_decompress_ptr cinfo, PartialSource* src, FILE* file, TransformErrorMgr* err) {
  src->file = file;
  src->err = err;
  src->keep_rows = 0;
  src->start_of_file = true;
  src->read_total = 0;
  src->ended_at = -1;
  src->first_warning = {};
  src->restarts_found = src->restarts_in_order = false;
  src->scan_end_code = -1;
  src->restarts.clear();
  src->row_mcus = src->total_mcus = 0;
  src->watches = nullptr;
  src->in_scan = false;
  src->header_warnings = 0;
  src->rows_read = 0;
  src->skipped_rows = 0;
  src->resume_at = src->height_at = src->stop_at = -1;
  src->resumed = src->renumbering = src->after_ff = src->at_stop = false;
  err->file_position = position;
  src->array_count = 0;
  src->sink = nullptr;
  src->sink_context = nullptr;
  src->realized = nullptr;
  src->realized_context = nullptr;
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

void watch_frames(j_decompress_ptr cinfo, PartialSource* src, std::vector<FrameWatch>* watches) {
  src->scan_start = position(cinfo);
  src->multi_scan = jpeg_has_multiple_scans(cinfo);
  scan_mcus(cinfo, &src->row_mcus, &src->total_mcus);
  src->watches = watches;
  bool below_top = false;
  for (const FrameWatch& w : *watches) below_top = below_top || (w.rows && w.top > 0);
  if (!below_top || !restarts_in_place(cinfo, src)) return;
  for (FrameWatch& w : *watches) {
    const unsigned long long first = mcus_above(src, w.top) / cinfo->restart_interval;  // the frame's first interval
    if (w.rows && first > 0) {
      w.clean_after = src->restarts[first - 1] + 2;
      w.clean_row = static_cast<JDIMENSION>(first * cinfo->restart_interval / src->row_mcus);
    }
  }
  // Where the decoder left the file.
  if (fseeko(src->file, static_cast<off_t>(src->read_total), SEEK_SET) != 0) src->restarts_in_order = false;
}

JDIMENSION plan_resume(j_decompress_ptr cinfo, PartialSource* src, JDIMENSION top) {
  if (top == 0 || src->multi_scan || cinfo->err->num_warnings > 0 || !restarts_in_place(cinfo, src)) return 0;
  // The decoder must start at a row's first MCU.
  const unsigned long long interval = cinfo->restart_interval, step = interval_rows(cinfo, src);
  const unsigned long long rows = top / step * step;
  if (rows == 0) return 0;
  const unsigned long long intervals = rows * src->row_mcus / interval;
  const unsigned imcu_height = DCTSIZE * static_cast<unsigned>(cinfo->max_v_samp_factor);
  long long height_at = -1;
  unsigned height = 0;
  const bool found = find_frame_height(src->file, src->scan_start, &height_at, &height);
  if (fseeko(src->file, static_cast<off_t>(src->read_total), SEEK_SET) != 0 || !found ||
      height != cinfo->image_height || rows * imcu_height >= height)
    return 0;
  src->skipped_rows = static_cast<JDIMENSION>(rows);
  src->resume_at = src->restarts[intervals - 1] + 2;
  src->height_at = height_at;
  src->resumed_height = height - static_cast<unsigned>(rows) * imcu_height;
  src->renumber_by = static_cast<int>(intervals % 8);
  return src->skipped_rows;
}

JDIMENSION plan_stop(j_decompress_ptr cinfo, PartialSource* src, JDIMENSION rows) {
  if (rows == 0 || src->multi_scan || cinfo->err->num_warnings > 0) return 0;
  const bool in_place = restarts_in_place(cinfo, src);
  // Where the decoder left the file, which looking for the markers moved.
  if (fseeko(src->file, static_cast<off_t>(src->read_total), SEEK_SET) != 0) src->restarts_in_order = false;
  // Markers after the scan (a comment, an APP block) are kept: only a scan
  // the end of image follows may end early.
  if (!in_place || !src->restarts_in_order || src->scan_end_code != JPEG_EOI) return 0;
  // The smaller image must end where an interval does.
  const unsigned long long interval = cinfo->restart_interval, step = interval_rows(cinfo, src);
  const unsigned long long end = (rows + step - 1) / step * step;
  const unsigned imcu_height = DCTSIZE * static_cast<unsigned>(cinfo->max_v_samp_factor);
  const unsigned long long total = (cinfo->image_height + imcu_height - 1) / imcu_height;
  if (end >= total || end <= src->skipped_rows) return 0;
  const unsigned long long intervals = end * src->row_mcus / interval;
  if (intervals == 0 || intervals > src->restarts.size()) return 0;
  long long height_at = src->height_at;
  unsigned height = cinfo->image_height;
  if (height_at < 0) {
    const bool found = find_frame_height(src->file, src->scan_start, &height_at, &height);
    if (fseeko(src->file, static_cast<off_t>(src->read_total), SEEK_SET) != 0 || !found ||
        height != cinfo->image_height)
      return 0;
  }
  src->height_at = height_at;
  src->resumed_height = static_cast<unsigned>(end - src->skipped_rows) * imcu_height;
  src->stop_at = src->restarts[intervals - 1] + 2;
  return static_cast<JDIMENSION>(end);
}

bool rewind_partial_source(PartialSource* src) {
  if (fseeko(src->file, 0, SEEK_SET) != 0) return false;
  src->start_of_file = true;
  src->read_total = 0;
  src->ended_at = -1;
  src->resumed = src->renumbering = src->after_ff = src->at_stop = false;
  src->first_warning = {};
  src->in_scan = false;
  src->pub.next_input_byte = nullptr;
  src->pub.bytes_in_buffer = 0;
  return true;
}

void cancel_resume(PartialSource* src) {
  src->skipped_rows = 0;
  src->resume_at = src->height_at = src->stop_at = -1;
  src->at_stop = false;
}

jvirt_barray_ptr* read_coefficients(j_decompress_ptr cinfo, PartialSource* src) {
  if (src->resume_at < 0) src->scan_start = position(cinfo);
  src->multi_scan = jpeg_has_multiple_scans(cinfo);
  src->header_warnings = cinfo->err->num_warnings;
  src->in_scan = true;
  const bool limited = src->keep_rows || src->sink;
  if (!limited && !src->realized) {
    jvirt_barray_ptr* arrays = jpeg_read_coefficients(cinfo);
    src->in_scan = false;
    src->rows_read = cinfo->input_iMCU_row;
    return arrays;
  }
  src->array_count = 0;
  for (int ci = 0; ci < MAX_COMPONENTS; ++ci) src->scratch_rows[ci] = src->pending_rows[ci] = 0;
  // A read that failed left its hooks in place.
  jpeg_memory_mgr* mem = cinfo->mem;
  if (mem->request_virt_barray != catch_request) src->standard_request = mem->request_virt_barray;
  if (mem->access_virt_barray != limited_access) src->standard_access = mem->access_virt_barray;
  if (mem->realize_virt_arrays != realize_and_tell) src->standard_realize = mem->realize_virt_arrays;
  mem->request_virt_barray = catch_request;
  mem->access_virt_barray = limited ? limited_access : src->standard_access;
  mem->realize_virt_arrays = realize_and_tell;
  // An error leaves through the caller's jump point with these still in
  // place; they read only what the decoder owns, which lives as long.
  jvirt_barray_ptr* arrays = jpeg_read_coefficients(cinfo);
  src->in_scan = false;
  src->rows_read = cinfo->input_iMCU_row;
  if (src->sink)
    for (int ci = 0; ci < src->array_count; ++ci) hand_over(src, ci);
  mem->request_virt_barray = src->standard_request;
  mem->access_virt_barray = src->standard_access;
  mem->realize_virt_arrays = src->standard_realize;
  return arrays;
}

JBLOCKROW rows_in_one_piece(j_decompress_ptr cinfo, const PartialSource* src, int ci) {
  if (ci < 0 || ci >= src->array_count || src->array_rows[ci] == 0) return nullptr;
  const JDIMENSION rows = src->array_rows[ci];
  // The first row and the last tell where it lies.
  const j_common_ptr c = reinterpret_cast<j_common_ptr>(cinfo);
  const JBLOCKROW first = (*cinfo->mem->access_virt_barray)(c, src->arrays[ci], 0, 1, FALSE)[0];
  const JBLOCKROW last = (*cinfo->mem->access_virt_barray)(c, src->arrays[ci], rows - 1, 1, FALSE)[0];
  return last == first + std::size_t(src->array_widths[ci]) * (rows - 1) ? first : nullptr;
}

void warm_decoder_arrays(j_decompress_ptr cinfo, PartialSource* src, PageWarmer* warmer) {
  for (int ci = 0; ci < src->array_count; ++ci) {
    // Asking for a row of an array that is cleared before first use clears
    // that row, and nothing else.
    if (!src->array_zeroed[ci]) continue;
    if (const JBLOCKROW first = rows_in_one_piece(cinfo, src, ci))
      warmer->add(first, std::size_t(src->array_widths[ci]) * src->array_rows[ci] * sizeof(JBLOCK));
  }
}

FrameVerdict frame_verdict(j_decompress_ptr cinfo, PartialSource* src, const FrameWatch& watch) {
  FrameVerdict v;
  if (src->multi_scan) {  // every scan refines every row
    v.sound = cinfo->err->num_warnings == 0;
    if (!v.sound) v = FrameVerdict{false, src->first_warning, src->err->first_warning_at};
    return v;
  }
  // Cut short, or the header itself is amiss.
  if (src->rows_read + src->skipped_rows < watch.rows || src->header_warnings > 0)
    return FrameVerdict{false, src->first_warning, src->err->first_warning_at};
  if (watch.inside) return FrameVerdict{false, watch.inside_reason, watch.inside_at};
  if (!watch.below) {
    v.sound = true;
    return v;
  }
  v.reason = watch.below_reason;
  v.damaged_at = watch.below_at;
  const unsigned long long top = mcus_above(src, watch.rows), interval = cinfo->restart_interval;
  if (top == 0 || top >= src->total_mcus || !restarts_in_place(cinfo, src)) return v;
  const unsigned long long after = (top - 1) / interval;  // the marker that ends the frame's last interval
  if (after >= src->restarts.size()) return v;
  // The decoder meets that marker's trouble (extra bytes before it, a wrong
  // number) once it has read it: up to two bytes past its start.
  if (watch.below_at <= src->restarts[after] + 2) return v;
  v = FrameVerdict{true, {}, -1};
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

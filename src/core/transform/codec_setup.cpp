// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/transform/codec_setup.h"

#include "core/files/safe_output.h"

#include <jerror.h>

#include <fcntl.h>

#include <algorithm>
#include <cstring>

namespace quiltwin {

void create_decoder(j_decompress_ptr cinfo, TransformErrorMgr* err, jpeg_progress_mgr* progress, Reason* reason,
                    const TransformControl& control) {
  init_error_mgr(err, reason, control.max_scans);
  err->cancel = control.cancel;
  cinfo->err = &err->pub;
  jpeg_create_decompress(cinfo);
  cinfo->mem->max_memory_to_use = static_cast<long>(control.memory_limit);
  install_scan_limit(cinfo, progress);
}

FILE* open_or_unwind(j_common_ptr cinfo, const char* path, FileUse use, long long* size) {
  // Why not, into the operation's own reason: nothing here outlives the jump.
  FILE* f = open_input(path, operation_reason(cinfo), size, use);
  if (!f) unwind(cinfo);
  return f;
}

namespace {

// The next byte of the source, or -1 when it cannot give one.
int next_byte(j_decompress_ptr cinfo) {
  jpeg_source_mgr* src = cinfo->src;
  if (src->bytes_in_buffer == 0 && !(*src->fill_input_buffer)(cinfo)) return -1;
  --src->bytes_in_buffer;
  return *src->next_input_byte++;
}

// What a JFIF or Adobe marker tells of the image, as the codec reads it
// when it keeps one.
void examine(j_decompress_ptr cinfo, const JOCTET* d, unsigned length) {
  if (cinfo->unread_marker == JPEG_APP0 && length >= 14 && std::memcmp(d, "JFIF\0", 5) == 0) {
    cinfo->saw_JFIF_marker = TRUE;
    cinfo->JFIF_major_version = d[5];
    cinfo->JFIF_minor_version = d[6];
    cinfo->density_unit = d[7];
    cinfo->X_density = static_cast<UINT16>((d[8] << 8) | d[9]);
    cinfo->Y_density = static_cast<UINT16>((d[10] << 8) | d[11]);
  } else if (cinfo->unread_marker == JPEG_APP0 + 14 && length >= 12 && std::memcmp(d, "Adobe", 5) == 0) {
    cinfo->saw_Adobe_marker = TRUE;
    cinfo->Adobe_transform = d[11];
  }
}

// The marker processor: the marker's data into a block of the image's pool,
// linked after the last one kept.
boolean keep_marker(j_decompress_ptr cinfo) {
  const int hi = next_byte(cinfo), lo = next_byte(cinfo);
  if (hi < 0 || lo < 0) return FALSE;
  const long declared = (long(hi) << 8) | lo;
  if (declared < 2) ERREXIT(cinfo, JERR_BAD_LENGTH);
  const unsigned length = static_cast<unsigned>(declared - 2);
  auto* kept = static_cast<jpeg_saved_marker_ptr>((*cinfo->mem->alloc_large)(
      reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, sizeof(jpeg_marker_struct) + length));
  kept->next = nullptr;
  kept->marker = static_cast<UINT8>(cinfo->unread_marker);
  kept->original_length = length;
  kept->data_length = length;
  kept->data = reinterpret_cast<JOCTET*>(kept + 1);
  jpeg_source_mgr* src = cinfo->src;
  for (unsigned got = 0; got < length;) {
    if (src->bytes_in_buffer == 0 && !(*src->fill_input_buffer)(cinfo)) return FALSE;
    const unsigned n = static_cast<unsigned>(std::min<std::size_t>(src->bytes_in_buffer, length - got));
    std::memcpy(kept->data + got, src->next_input_byte, n);
    src->next_input_byte += n;
    src->bytes_in_buffer -= n;
    got += n;
  }
  examine(cinfo, kept->data, length);
  // The list starts anew with each image the object reads; every marker
  // of it is kept here, so the last one kept is its end.
  jpeg_saved_marker_ptr& tail = reinterpret_cast<TransformErrorMgr*>(cinfo->err)->last_kept;
  if (!cinfo->marker_list) {
    cinfo->marker_list = kept;
  } else {
    if (!tail)
      for (tail = cinfo->marker_list; tail->next;) tail = tail->next;
    tail->next = kept;
  }
  tail = kept;
  return TRUE;
}

}  // namespace

void keep_markers(j_decompress_ptr cinfo, int code) { jpeg_set_marker_processor(cinfo, code, keep_marker); }

void save_markers(j_decompress_ptr cinfo, int copy_option) {
  if (copy_option != COPY_NONE) keep_markers(cinfo, JPEG_COM);
  if (copy_option == COPY_ALL)
    for (int n = 0; n < 16; ++n) keep_markers(cinfo, JPEG_APP0 + n);
}

namespace {

// The codec's own file destination hands over 4 KB at a time, a call to
// the system each. Each piece is also sent to the disk at once, so that
// the sync at the end has little left to wait for.
constexpr std::size_t kFilePiece = 256 << 10;

struct FileDestination {
  jpeg_destination_mgr pub;
  FILE* file;
  JOCTET* buffer;
  off_t sent;  // bytes written before the buffer's
};

void put_piece(j_compress_ptr cinfo, std::size_t bytes) {
  auto* d = reinterpret_cast<FileDestination*>(cinfo->dest);
  if (bytes == 0) return;
  if (std::fwrite(d->buffer, 1, bytes, d->file) != bytes || std::fflush(d->file) != 0) ERREXIT(cinfo, JERR_FILE_WRITE);
  // Only a start: a file that cannot be synced this way (a pipe) is
  // written all the same.
  (void)sync_file_range(fileno(d->file), d->sent, static_cast<off_t>(bytes), SYNC_FILE_RANGE_WRITE);
  d->sent += static_cast<off_t>(bytes);
}

void start_file(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<FileDestination*>(cinfo->dest);
  d->buffer =
      static_cast<JOCTET*>((*cinfo->mem->alloc_large)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, kFilePiece));
  d->pub.next_output_byte = d->buffer;
  d->pub.free_in_buffer = kFilePiece;
}

boolean next_piece(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<FileDestination*>(cinfo->dest);
  put_piece(cinfo, kFilePiece);
  d->pub.next_output_byte = d->buffer;
  d->pub.free_in_buffer = kFilePiece;
  return TRUE;
}

void end_file(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<FileDestination*>(cinfo->dest);
  put_piece(cinfo, kFilePiece - d->pub.free_in_buffer);
  if (std::ferror(d->file)) ERREXIT(cinfo, JERR_FILE_WRITE);
}

}  // namespace

void file_destination(j_compress_ptr cinfo, FILE* file) {
  // Kept for the encoder's life, as the codec keeps its own.
  if (!cinfo->dest)
    cinfo->dest = static_cast<jpeg_destination_mgr*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(FileDestination)));
  else if (cinfo->dest->init_destination != start_file)
    ERREXIT(cinfo, JERR_BUFFER_SIZE);  // another kind of destination
  auto* d = reinterpret_cast<FileDestination*>(cinfo->dest);
  d->pub.init_destination = start_file;
  d->pub.empty_output_buffer = next_piece;
  d->pub.term_destination = end_file;
  d->file = file;
  d->buffer = nullptr;
  const off_t at = ftello(file);
  d->sent = at > 0 ? at : 0;
}

// Any method other than arithmetic and standard gets optimized Huffman tables.
void set_coding(j_compress_ptr cinfo, int coding_method) {
  if (coding_method == CODING_ARITHMETIC)
    cinfo->arith_code = TRUE;
  else
    cinfo->optimize_coding = coding_method != CODING_STANDARD;
}

void write_comment(j_compress_ptr cinfo, const char* comment, std::size_t length) {
  // A marker holds at most 65533 bytes of data.
  if (length > 65533)
    unwind_with(reinterpret_cast<j_common_ptr>(cinfo), ReasonCode::CommentTooLong, {static_cast<long long>(length)});
  if (length)
    jpeg_write_marker(cinfo, JPEG_COM, reinterpret_cast<const JOCTET*>(comment), static_cast<unsigned>(length));
}

}  // namespace quiltwin

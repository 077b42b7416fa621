/*
 * Shared setup for decoders and encoders, with failures leaving through the codec's error exit
 * instead of a return value. Callers must therefore have set their jump point before calling
 * anything here that can fail. Messages are built in plain char arrays, because a jump would skip
 * a string's destructor.
 */
#include "core/transform/codec_setup.h"

#include "core/files/safe_output.h"

namespace quiltwin {

void create_decoder(j_decompress_ptr cinfo, TransformErrorMgr* err, jpeg_progress_mgr* progress, std::string* message,
                    const TransformControl& control) {
  // The error manager has to be in place before jpeg_create_decompress, which can already fail;
  // the memory limit has to wait until after it, as that call creates cinfo->mem.
  init_error_mgr(err, message, control.max_scans);
  err->cancel = control.cancel;
  cinfo->err = &err->pub;
  jpeg_create_decompress(cinfo);
  cinfo->mem->max_memory_to_use = static_cast<long>(control.memory_limit);
  install_scan_limit(cinfo, progress);
}

void unwind_open_failure(j_common_ptr cinfo, const char* what, const char* path, const char* why) {
  char message[JMSG_LENGTH_MAX + 4096];
  static_cast<void>(std::snprintf(message, sizeof message, "Cannot open %s %s: %s", what, path, why));
  unwind_with_message(cinfo, message);
}

FILE* open_or_unwind(j_common_ptr cinfo, const char* path, const char* what, long long* size) {
  // Carries the reason out of the string's scope, cut to 255 characters if longer.
  char reason[256] = "";
  FILE* f;
  {  // the string is gone before any jump
    std::string why;
    f = open_input(path, &why, size);
    if (!f) static_cast<void>(std::snprintf(reason, sizeof reason, "%s", why.c_str()));
  }
  if (!f) unwind_open_failure(cinfo, what, path, reason);
  return f;
}

void save_markers(j_decompress_ptr cinfo, int copy_option) {
  // 0xFFFF is the largest length a marker can have, so none is cut short. Any option but COPY_NONE
  // keeps comments; only COPY_ALL adds APP0 to APP15.
  if (copy_option != COPY_NONE) jpeg_save_markers(cinfo, JPEG_COM, 0xFFFF);
  if (copy_option == COPY_ALL)
    for (int n = 0; n < 16; ++n) jpeg_save_markers(cinfo, JPEG_APP0 + n, 0xFFFF);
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
  if (length > 65533) {
    char message[128];
    static_cast<void>(
        std::snprintf(message, sizeof message, "The comment is %zu bytes long; a comment holds at most 65533", length));
    unwind_with_message(reinterpret_cast<j_common_ptr>(cinfo), message);
  }
  // An empty comment writes no marker at all, rather than an empty one.
  if (length)
    jpeg_write_marker(cinfo, JPEG_COM, reinterpret_cast<const JOCTET*>(comment), static_cast<unsigned>(length));
}

}  // namespace quiltwin

/*
 * Turns codec failures into a longjmp and keeps the latest message text in one string shared by
 * all operations. init_error_mgr installs the hooks, but the owner must still fill jump_buffer
 * with setjmp before any call that can fail. A codec error is printed and recorded first, then
 * jumps. The scan check runs from the decoder's progress hook and raises an ordinary codec error,
 * so it leaves by the same route.
 */
#include "transform/error_mgr.h"

#include "transform/jpeg_transform.h"
#include "transform/lossless.h"

namespace quiltwin {
namespace {

std::string g_last_message;
int g_max_scans = 100;

void check_scans(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  // With the default limit of 100, scan 100 passes and scan 101 raises the error.
  if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number <= g_max_scans) return;
  cinfo->err->msg_code = JERR_TOO_MANY_SCANS;
  cinfo->err->msg_parm.i[0] = g_max_scans;
  (*cinfo->err->error_exit)(cinfo);
}

// Like the codec's default, plus a copy of the text for the caller. Only the
// first warning is printed, so the last text is the error, if any.
void record_output_message(j_common_ptr cinfo) {
  char buffer[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, buffer);
  std::fprintf(stderr, "%s\n", buffer);
  g_last_message = buffer;
}

[[noreturn]] void unwind_error_exit(j_common_ptr cinfo) {
  (*cinfo->err->output_message)(cinfo);
  // The cast relies on pub being the first member of TransformErrorMgr.
  std::longjmp(reinterpret_cast<TransformErrorMgr*>(cinfo->err)->jump_buffer, 1);
}

}  // namespace

void init_error_mgr(TransformErrorMgr* mgr) {
  // jpeg_std_error fills in the whole structure, so the overrides and the added messages must come
  // after it.
  jpeg_std_error(&mgr->pub);
  mgr->pub.error_exit = unwind_error_exit;
  mgr->pub.output_message = record_output_message;
  add_transform_messages(&mgr->pub);
}

void unwind_with_message(j_common_ptr cinfo, const char* message) {
  g_last_message = message;
  std::fprintf(stderr, "%s\n", message);
  std::longjmp(reinterpret_cast<TransformErrorMgr*>(cinfo->err)->jump_buffer, 1);
}

void install_scan_limit(j_decompress_ptr cinfo, jpeg_progress_mgr* progress) {
  progress->progress_monitor = check_scans;
  cinfo->progress = progress;
}

int max_scans() { return g_max_scans; }
void set_max_scans(int scans) { g_max_scans = scans; }

void clear_last_message() { g_last_message.clear(); }
void set_last_message(const std::string& message) { g_last_message = message; }

const std::string& last_transform_message() { return g_last_message; }

}  // namespace quiltwin

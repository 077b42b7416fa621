#include "transform/error_mgr.h"

#include "transform/jpeg_transform.h"
#include "transform/lossless.h"

namespace quiltwin {
namespace {

std::string g_last_message;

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
  std::longjmp(reinterpret_cast<TransformErrorMgr*>(cinfo->err)->jump_buffer, 1);
}

}  // namespace

void init_error_mgr(TransformErrorMgr* mgr) {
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

void clear_last_message() { g_last_message.clear(); }
void set_last_message(const std::string& message) { g_last_message = message; }

const std::string& last_transform_message() { return g_last_message; }

}  // namespace quiltwin

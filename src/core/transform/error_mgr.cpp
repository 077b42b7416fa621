// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/transform/error_mgr.h"

#include <cstdio>

namespace quiltwin {
namespace {

const char* const kTransformMessages[] = {
#define QW_MESSAGE_TEXT(code, text) text,
    QW_TRANSFORM_MESSAGES(QW_MESSAGE_TEXT)
#undef QW_MESSAGE_TEXT
};

TransformErrorMgr* manager_of(j_common_ptr cinfo) { return reinterpret_cast<TransformErrorMgr*>(cinfo->err); }

// Called from the codec's frames, which no exception may cross: without
// the memory for the text, the message is what fits or nothing.
void assign_quietly(std::string* to, const char* text) noexcept {
  try {
    *to = text;
  } catch (...) {
    to->clear();
  }
}

void check_scans(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  if (const std::atomic<bool>* cancel = manager_of(cinfo)->cancel; cancel && cancel->load())
    unwind_with_message(cinfo, "Cancelled");
  const int limit = manager_of(cinfo)->max_scans;
  if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number <= limit) return;
  cinfo->err->msg_code = QW_ERR_TOO_MANY_SCANS;
  cinfo->err->msg_parm.i[0] = limit;
  (*cinfo->err->error_exit)(cinfo);
}

// The codec calls this for an error and for the first warning, so the text
// kept last is the error, if any.
void record_output_message(j_common_ptr cinfo) {
  TransformErrorMgr* m = manager_of(cinfo);
  if (!m->exiting && m->first_warning_at < 0 && cinfo->is_decompressor && m->file_position)
    m->first_warning_at = m->file_position(reinterpret_cast<j_decompress_ptr>(cinfo));
  char buffer[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, buffer);
  if (std::string* m = manager_of(cinfo)->message) assign_quietly(m, buffer);
}

[[noreturn]] void unwind_error_exit(j_common_ptr cinfo) {
  manager_of(cinfo)->exiting = true;
  (*cinfo->err->output_message)(cinfo);
  std::longjmp(manager_of(cinfo)->jump_buffer, 1);
}

}  // namespace

void add_transform_messages(jpeg_error_mgr* err) {
  err->addon_message_table = kTransformMessages;
  err->first_addon_message = QW_MSG_FIRST;
  err->last_addon_message = QW_MSG_LAST;
}

void init_error_mgr(TransformErrorMgr* mgr, std::string* message, int max_scans) {
  jpeg_std_error(&mgr->pub);
  mgr->pub.error_exit = unwind_error_exit;
  mgr->pub.output_message = record_output_message;
  mgr->message = message;
  mgr->max_scans = max_scans;
  mgr->cancel = nullptr;
  mgr->file_position = nullptr;
  mgr->first_warning_at = -1;
  mgr->exiting = false;
  mgr->last_kept = nullptr;
  add_transform_messages(&mgr->pub);
}

void unwind_with_message(j_common_ptr cinfo, const char* message) {
  if (std::string* m = manager_of(cinfo)->message) assign_quietly(m, message);
  std::longjmp(manager_of(cinfo)->jump_buffer, 1);
}

std::string codec_message(int code, const int* numbers, int count, const char* text) {
  jpeg_error_mgr err;
  jpeg_std_error(&err);
  add_transform_messages(&err);
  jpeg_common_struct cinfo{};
  cinfo.err = &err;
  err.msg_code = code;
  for (int i = 0; i < count && i < 8; ++i) err.msg_parm.i[i] = numbers[i];
  if (text) static_cast<void>(std::snprintf(err.msg_parm.s, JMSG_STR_PARM_MAX, "%s", text));
  char buffer[JMSG_LENGTH_MAX];
  (*err.format_message)(&cinfo, buffer);
  return buffer;
}

void install_scan_limit(j_decompress_ptr cinfo, jpeg_progress_mgr* progress) {
  progress->progress_monitor = check_scans;
  cinfo->progress = progress;
}

}  // namespace quiltwin

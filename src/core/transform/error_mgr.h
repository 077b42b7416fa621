// SPDX-License-Identifier: GPL-3.0-or-later
// The codec's error manager followed by the operation's return point: error
// exits record the codec's reason for the operation's result and jump back
// to the operation, which releases everything and fails.
#pragma once

#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <string>

#include "core/vocabulary/reason.h"

#include <jpeglib.h>

namespace quiltwin {

// The messages this engine adds to the codec's table: code, text.
#define QW_TRANSFORM_MESSAGES(M)                                                                 \
  M(QW_ERR_BAD_CROP_SPEC, "Invalid crop request")                                                \
  M(QW_ERR_BAD_DROP_SAMPLING, "Component index %d: mismatching sampling ratio %d:%d, %d:%d, %c") \
  M(QW_ERR_TOO_MANY_SCANS, "Image has more than %d scans")                                       \
  M(QW_ERR_DROP_COLOR_SPACE, "The drop image's colour space differs from the base's: %s")

// Numbered well clear of the codec's own codes.
enum TransformMessage {
  QW_MSG_BEFORE_FIRST = 999,
#define QW_MESSAGE_CODE(code, text) code,
  QW_TRANSFORM_MESSAGES(QW_MESSAGE_CODE)
#undef QW_MESSAGE_CODE
      QW_MSG_AFTER_LAST,
  QW_MSG_FIRST = QW_MSG_BEFORE_FIRST + 1,
  QW_MSG_LAST = QW_MSG_AFTER_LAST - 1,
};

// Installs the engine's messages into an error manager.
void add_transform_messages(jpeg_error_mgr* err);

struct TransformErrorMgr {
  jpeg_error_mgr pub;
  std::jmp_buf jump_buffer;
  Reason* reason;  // the operation's: its error, else its first warning
  int max_scans;
  const std::atomic<bool>* cancel;  // the operation's, or null
  // Where in its file the decoder was at the first warning, when its source
  // can tell (-1 otherwise), for messages that say where a file is damaged.
  long long (*file_position)(j_decompress_ptr);
  long long first_warning_at;
  bool exiting;  // in the error exit: the message recorded is an error's
  // The last marker kept (keep_markers), so that keeping the next one costs
  // the same however many came before.
  jpeg_saved_marker_ptr last_kept;
};

// The standard manager with the unwinding exit and the engine's messages.
// Reasons go to *reason (owned by the operation, shared by its codec
// objects), never to a stream: callers report them.
void init_error_mgr(TransformErrorMgr* mgr, Reason* reason, int max_scans);

// The operation's reason, for a step about to unwind to fill in place: no
// object with a destructor may live in a frame that the jump leaves.
[[nodiscard]] Reason* operation_reason(j_common_ptr cinfo);

// Leaves through the object's jump buffer with the reason recorded.
[[noreturn]] void unwind(j_common_ptr cinfo);
// After recording code, its numbers and a detail.
[[noreturn]] void unwind_with(j_common_ptr cinfo, ReasonCode code, std::array<long long, 4> values = {},
                              const char* detail = nullptr);
// After recording a copy of reason, which must outlive the jump (an
// operation's, not a local of a frame the jump leaves).
[[noreturn]] void unwind_with(j_common_ptr cinfo, const Reason& reason);

// The reason of the codec's current message (cinfo->err's code and
// numbers), its text as detail; safe in the codec's frames.
void record_codec_reason(j_common_ptr cinfo, Reason* to) noexcept;

// The reason for a codec message code (or the engine's) and its numbers or
// string, as an error exit would record it: the code's meaning, the text
// as detail.
Reason codec_reason(int code, const int* numbers = nullptr, int count = 0, const char* text = nullptr);

// Stops a decoder at a scan beyond its manager's max_scans: each scan of a
// progressive file may cost a pass over the whole image, so thousands of
// tiny scans would run for minutes. progress must live as long as the
// decoder.
void install_scan_limit(j_decompress_ptr cinfo, jpeg_progress_mgr* progress);

}  // namespace quiltwin

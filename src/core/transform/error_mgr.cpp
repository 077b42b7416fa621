// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/transform/error_mgr.h"

#include <jerror.h>

#include <cstdio>

namespace quiltwin {
namespace {

// Turns libjpeg's errors and first warning into a Reason, and its fatal errors into a longjmp back
// to the operation. Once init_error_mgr has set the callbacks, a codec error goes through
// unwind_error_exit, which has the message recorded as a reason and then jumps. The engine's own
// steps take the same jump through unwind_with, filling the reason directly instead of formatting
// a codec message. The scan limit runs as a progress monitor and raises its error the way the
// codec would. The jump buffer must be set before anything here can jump.
const char* const kTransformMessages[] = {
#define QW_MESSAGE_TEXT(code, text) text,
    QW_TRANSFORM_MESSAGES(QW_MESSAGE_TEXT)
#undef QW_MESSAGE_TEXT
};

// The cast holds because pub is the first member of TransformErrorMgr. An object with a bare
// jpeg_error_mgr, like the one in codec_reason, must not come through here.
TransformErrorMgr* manager_of(j_common_ptr cinfo) { return reinterpret_cast<TransformErrorMgr*>(cinfo->err); }

// Called from the codec's frames, which no exception may cross: without
// the memory for a text, the text is left out.
void assign_quietly(std::string* to, const char* text) noexcept {
  try {
    *to = text;
  } catch (...) {
    to->clear();
  }
}

// Copied field by field, so that when memory runs out only a text is lost and the code and numbers
// still arrive.
void set_quietly(Reason* to, const Reason& from) noexcept {
  to->code = from.code;
  to->use = from.use;
  to->at = from.at;
  to->values = from.values;
  assign_quietly(&to->file, from.file.c_str());
  assign_quietly(&to->detail, from.detail.c_str());
}

// What a codec message code means to someone who took the photo.
ReasonCode code_meaning(int code) {
  switch (code) {
    case JERR_NO_SOI:
      return ReasonCode::NotJpeg;
    case JERR_INPUT_EMPTY:
      return ReasonCode::EmptyFile;
    case JWRN_JPEG_EOF:
    case JERR_INPUT_EOF:
      return ReasonCode::EndsEarly;
    case JWRN_HIT_MARKER:
    case JWRN_EXTRANEOUS_DATA:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_BOGUS_ICC:
    case JERR_BAD_HUFF_TABLE:
    case JERR_HUFF_MISSING_CODE:
    case JERR_HUFF_CLEN_OVERFLOW:
    case JERR_NO_HUFF_TABLE:
    case JERR_NO_ARITH_TABLE:
    case JERR_NO_QUANT_TABLE:
    case JERR_MISMATCHED_QUANT_TABLE:
    case JERR_BAD_PROGRESSION:
    case JERR_BAD_COMPONENT_ID:
    case JERR_BAD_LENGTH:
    case JERR_BAD_SAMPLING:
    case JERR_BAD_MCU_SIZE:
    case JERR_COMPONENT_COUNT:
    case JERR_DAC_INDEX:
    case JERR_DAC_VALUE:
    case JERR_DHT_INDEX:
    case JERR_DQT_INDEX:
    case JERR_EMPTY_IMAGE:
    case JERR_EOI_EXPECTED:
    case JERR_NO_IMAGE:
    case JERR_SOF_DUPLICATE:
    case JERR_SOF_NO_SOS:
    case JERR_SOI_DUPLICATE:
    case JERR_SOS_NO_SOF:
    case JERR_UNKNOWN_MARKER:
    case JERR_WIDTH_OVERFLOW:
      return ReasonCode::Corrupt;
    case JERR_BAD_PRECISION:
      return ReasonCode::UnsupportedPrecision;
    case JERR_SOF_UNSUPPORTED:
    case JERR_NOTIMPL:
      return ReasonCode::UnsupportedProcess;
    case JERR_IMAGE_TOO_BIG:
      return ReasonCode::TooLargeForJpeg;
    case JERR_CONVERSION_NOTIMPL:
    case JERR_BAD_J_COLORSPACE:
      return ReasonCode::UnsupportedColour;
    case JERR_FILE_READ:
      return ReasonCode::ReadFailed;
    case JERR_FILE_WRITE:
      return ReasonCode::DiskFull;
    case JERR_OUT_OF_MEMORY:
      return ReasonCode::OutOfMemory;
    case JERR_BAD_VIRTUAL_ACCESS:
      return ReasonCode::BlockLayoutDiffers;
    case QW_ERR_BAD_CROP_SPEC:
      return ReasonCode::FrameOutside;
    case QW_ERR_BAD_DROP_SAMPLING:
      return ReasonCode::SamplingDiffers;
    case QW_ERR_TOO_MANY_SCANS:
      return ReasonCode::TooManyScans;
    case QW_ERR_DROP_COLOR_SPACE:
      return ReasonCode::ColourSpaceDiffers;
    // The formatted message is still kept as the detail, so an unlisted code does not lose its
    // text.
    default:
      return ReasonCode::Codec;
  }
}

}  // namespace

// Leaves to->at alone: record_output_message sets it afterwards.
void record_codec_reason(j_common_ptr cinfo, Reason* to) noexcept {
  char buffer[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, buffer);
  const int code = cinfo->err->msg_code;
  to->code = code_meaning(code);
  to->use = FileUse::None;
  to->file.clear();
  to->values = {};
  // msg_parm is a union of numbers and a string, so numbers are read only for codes known to carry
  // them.
  if (code == JERR_IMAGE_TOO_BIG || code == QW_ERR_TOO_MANY_SCANS || code == JERR_BAD_PRECISION)
    to->values[0] = cinfo->err->msg_parm.i[0];
  // The first four of the message's six parameters: component 1 with ratios 2:1 and 1:1 gives 1,
  // 2, 1, 1. The rest appear only in the detail.
  if (code == QW_ERR_BAD_DROP_SAMPLING)
    for (int i = 0; i < 4; ++i) to->values[i] = cinfo->err->msg_parm.i[i];
  // The colour spaces alone, as the words around them are the reason's.
  const char* detail = buffer;
  if (code == QW_ERR_DROP_COLOR_SPACE) detail = cinfo->err->msg_parm.s;
  assign_quietly(&to->detail, detail);
}

namespace {

void check_scans(j_common_ptr cinfo) {
  // A compressor has no input_scan_number, and the cast below would misread it.
  if (!cinfo->is_decompressor) return;
  if (const std::atomic<bool>* cancel = manager_of(cinfo)->cancel; cancel && cancel->load())
    unwind_with(cinfo, ReasonCode::Cancelled);
  const int limit = manager_of(cinfo)->max_scans;
  // The limit itself is allowed: with max_scans 100, scan 100 passes and scan 101 fails.
  if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number <= limit) return;
  cinfo->err->msg_code = QW_ERR_TOO_MANY_SCANS;
  cinfo->err->msg_parm.i[0] = limit;
  (*cinfo->err->error_exit)(cinfo);
}

// The codec calls this for an error and for the first warning, so the text
// kept last is the error, if any.
void record_output_message(j_common_ptr cinfo) {
  TransformErrorMgr* m = manager_of(cinfo);
  // An error does not set the position, but one that follows a warning is still reported with that
  // warning's position; with no warning before it, at stays -1.
  if (!m->exiting && m->first_warning_at < 0 && cinfo->is_decompressor && m->file_position)
    m->first_warning_at = m->file_position(reinterpret_cast<j_decompress_ptr>(cinfo));
  if (Reason* r = m->reason) {
    record_codec_reason(cinfo, r);
    r->at = m->first_warning_at;
  }
}

[[noreturn]] void unwind_error_exit(j_common_ptr cinfo) {
  // Set before the message is output, as record_output_message reads it to tell an error from a
  // warning.
  manager_of(cinfo)->exiting = true;
  (*cinfo->err->output_message)(cinfo);
  std::longjmp(manager_of(cinfo)->jump_buffer, 1);
}

}  // namespace

// The codec finds a text by its code less the first one, so table and enum must keep the same
// order: code 1002 less 1000 gives entry 2, the scan limit's.
void add_transform_messages(jpeg_error_mgr* err) {
  err->addon_message_table = kTransformMessages;
  err->first_addon_message = QW_MSG_FIRST;
  err->last_addon_message = QW_MSG_LAST;
}

void init_error_mgr(TransformErrorMgr* mgr, Reason* reason, int max_scans) {
  // Comes first, since it fills in every handler and clears the added message table, which would
  // undo the settings below.
  jpeg_std_error(&mgr->pub);
  mgr->pub.error_exit = unwind_error_exit;
  mgr->pub.output_message = record_output_message;
  mgr->reason = reason;
  mgr->max_scans = max_scans;
  mgr->cancel = nullptr;
  mgr->file_position = nullptr;
  mgr->first_warning_at = -1;
  mgr->exiting = false;
  mgr->last_kept = nullptr;
  add_transform_messages(&mgr->pub);
}

Reason* operation_reason(j_common_ptr cinfo) { return manager_of(cinfo)->reason; }

void unwind(j_common_ptr cinfo) { std::longjmp(manager_of(cinfo)->jump_buffer, 1); }

void unwind_with(j_common_ptr cinfo, ReasonCode code, std::array<long long, 4> values, const char* detail) {
  if (Reason* r = manager_of(cinfo)->reason) {
    r->code = code;
    r->use = FileUse::None;
    r->file.clear();
    // Drops the position an earlier warning may have left, which does not belong to this reason.
    r->at = -1;
    r->values = values;
    assign_quietly(&r->detail, detail ? detail : "");
  }
  unwind(cinfo);
}

void unwind_with(j_common_ptr cinfo, const Reason& reason) {
  if (Reason* r = manager_of(cinfo)->reason) set_quietly(r, reason);
  unwind(cinfo);
}

Reason codec_reason(int code, const int* numbers, int count, const char* text) {
  jpeg_error_mgr err;
  jpeg_std_error(&err);
  add_transform_messages(&err);
  jpeg_common_struct cinfo{};
  cinfo.err = &err;
  err.msg_code = code;
  // Numbers and text share storage, so a text given as well overwrites them; eight is all the
  // array holds.
  for (int i = 0; i < count && i < 8; ++i) err.msg_parm.i[i] = numbers[i];
  if (text) static_cast<void>(std::snprintf(err.msg_parm.s, JMSG_STR_PARM_MAX, "%s", text));
  Reason r;
  record_codec_reason(&cinfo, &r);
  return r;
}

// The decoder's manager must come from init_error_mgr, as check_scans reads the limit and the
// cancel flag from it.
void install_scan_limit(j_decompress_ptr cinfo, jpeg_progress_mgr* progress) {
  progress->progress_monitor = check_scans;
  cinfo->progress = progress;
}

}  // namespace quiltwin

// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/vocabulary/reason.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace quiltwin {

// Builds reasons from codes or errno numbers and decides whether their detail is worth showing.
// system_reason folds related errno values into one code, keeps the number itself and takes the
// detail from error_text; detail_adds then holds that detail back for codes whose words already
// say as much.
bool Reason::detail_adds() const {
  if (detail.empty()) return false;
  switch (code) {
    case ReasonCode::NotFound:
    case ReasonCode::NoPermission:
    case ReasonCode::IsFolder:
    case ReasonCode::NotRegularFile:
    case ReasonCode::ReadOnly:
    case ReasonCode::LinkLoop:
    case ReasonCode::DanglingLink:  // the system's words for what the words say
    case ReasonCode::AlreadyExists:
    case ReasonCode::BadName:
    case ReasonCode::SystemError:
    case ReasonCode::Codec:
    case ReasonCode::UnsupportedColour:
    case ReasonCode::ColourSpaceDiffers:
      return false;  // or the words are the detail
    // A code not listed above shows its detail. DiskFull is one: ENOSPC, EDQUOT and EFBIG share
    // it, and only the system's words tell a full disk from a quota or a file too big.
    default:
      return true;
  }
}

// use, file and at keep their defaults; a caller that knows them sets them on the result.
Reason reason_of(ReasonCode code, std::array<long long, 4> values, std::string detail) {
  Reason r;
  r.code = code;
  r.values = values;
  r.detail = std::move(detail);
  return r;
}

Reason system_reason(int errnum, FileUse use, std::string file) {
  Reason r;
  switch (errnum) {
    case ENOENT:
      r.code = ReasonCode::NotFound;
      break;
    case EACCES:
    case EPERM:
      r.code = ReasonCode::NoPermission;
      break;
    case EISDIR:
      r.code = ReasonCode::IsFolder;
      break;
    case EROFS:
      r.code = ReasonCode::ReadOnly;
      break;
    case ELOOP:
      r.code = ReasonCode::LinkLoop;
      break;
    case EEXIST:
      r.code = ReasonCode::AlreadyExists;
      break;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      r.code = ReasonCode::DiskFull;
      break;
    default:
      r.code = ReasonCode::SystemError;
      break;
  }
  r.use = use;
  r.file = std::move(file);
  // Keeps apart what the code merges: EACCES and EPERM both become NoPermission.
  r.values[0] = errnum;
  r.detail = error_text(errnum);
  return r;
}

std::string error_text(int errnum) {
  // said may point into this buffer, so the text is copied into a std::string before returning.
  char text[256] = "";
  // The GNU form returns its text, which need not be the buffer.
  const char* said = strerror_r(errnum, text, sizeof text);
  // With no text at all, errno 5 gives "error 5".
  return said && *said ? said : "error " + std::to_string(errnum);
}

}  // namespace quiltwin

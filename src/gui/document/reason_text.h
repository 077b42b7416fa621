// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's reasons in the interface's language: the words of someone
// who took a photo, the codec's or the system's own words in brackets.
#pragma once

#include <QString>

#include "core/document/frame.h"
#include "core/project/join.h"
#include "core/vocabulary/reason.h"

namespace quiltwin {

// "beschädigt bei Byte 1234: die Datei endet zu früh (Premature end of JPEG file)".
[[nodiscard]] QString reason_text(const Reason& reason);

// A failed save: "Cannot drop the logo: ...".
[[nodiscard]] QString save_failure_text(const SaveResult& result);

// "the frame is exact; photo.jpg is damaged outside it: ...".
[[nodiscard]] QString damage_outside_text(const QString& source, const Reason& damage);

// "Frame 3 (title): ..." lines, one per failure or note.
[[nodiscard]] QString join_issue_text(const JoinFailure& failure);
[[nodiscard]] QString join_issues_text(const std::vector<JoinFailure>& list);

}  // namespace quiltwin

// SPDX-License-Identifier: GPL-3.0-or-later
// View > Photo Info: what the photo is and every field its file holds,
// grouped, with Copy to put it all on the clipboard.
#pragma once

#include <QDialog>

#include "core/document/photo_info.h"

namespace quiltwin {

// A window of its own (deleted when closed), not modal: nothing waits for
// it. name: the photo's, for the caption; shown_tag: the orientation it is
// shown in.
QDialog* make_photo_info_dialog(const PhotoInfo& info, const QString& name, int shown_tag, QWidget* parent);

}  // namespace quiltwin

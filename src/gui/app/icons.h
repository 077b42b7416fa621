// SPDX-License-Identifier: GPL-3.0-or-later
// The tool bar's 24 x 24 images and the program icon, drawn here.
#pragma once

#include <QIcon>

namespace quiltwin {

enum class ToolIcon { Open, Save, Grid, Snap, Print, About };

QIcon tool_icon(ToolIcon which);
QIcon app_icon();

}  // namespace quiltwin

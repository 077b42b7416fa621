// SPDX-License-Identifier: GPL-3.0-or-later
// "quiltwin.inf": 25 lines of key, " = " and value in a fixed order.
#pragma once

#include <string>

#include "core/app/app_options.h"
#include "core/vocabulary/reason.h"

namespace quiltwin {

// Reads settings_path into the options; fields the file does not supply keep
// their values. A missing file changes nothing.
void read_settings_file(AppOptions& options);

// Writes the options to settings_path; false when it could not be written,
// with the reason in why. The old file is replaced only by a complete new one.
[[nodiscard]] bool write_settings_file(const AppOptions& options, Reason* why = nullptr);

}  // namespace quiltwin

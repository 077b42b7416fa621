// SPDX-License-Identifier: GPL-3.0-or-later
// The frame aspects offered in the Options menu and the photo's context
// menu: Free, Original (the photo's, upright), the usual ones and Custom.
#pragma once

#include <QMenu>

#include <functional>

#include "core/app/app_options.h"

namespace quiltwin {

// Fills menu with the aspects, the one of options checked. original: the
// shown photo's aspect (none without one). chosen runs with the options
// already holding the aspect picked (and the window's settings keeping it).
void fill_aspect_menu(QMenu* menu, AppOptions& options, const std::function<Aspect()>& original,
                      const std::function<void()>& chosen);

// The aspect the window's settings keep, for the options at start.
Aspect remembered_aspect();

}  // namespace quiltwin

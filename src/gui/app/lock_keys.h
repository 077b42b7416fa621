// SPDX-License-Identifier: GPL-3.0-or-later
// Whether Caps Lock, Num Lock and Scroll Lock are on, for the status bar's
// panes: asked of the X server's keyboard; unknown elsewhere.
#pragma once

namespace quiltwin {

struct LockKeys {
  bool known = false;  // the window system could be asked
  bool caps = false, num = false, scroll = false;
};

LockKeys lock_keys();

}  // namespace quiltwin

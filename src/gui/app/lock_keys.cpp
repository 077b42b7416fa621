// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/lock_keys.h"

#include <QGuiApplication>

#ifdef QUILTWIN_HAVE_X11
#include <X11/XKBlib.h>
#endif

namespace quiltwin {

LockKeys lock_keys() {
  LockKeys keys;
#ifdef QUILTWIN_HAVE_X11
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  Display* display = x11 ? x11->display() : nullptr;
  if (!display) return keys;
  // By the indicators' names: their bits differ from keyboard to keyboard.
  // The names are asked of the server once (asked on the window's thread).
  static Display* named_for = nullptr;
  static Atom names[3] = {None, None, None};
  if (named_for != display) {
    const char* indicators[3] = {"Caps Lock", "Num Lock", "Scroll Lock"};
    for (int i = 0; i < 3; ++i) names[i] = XInternAtom(display, indicators[i], True);
    named_for = display;
  }
  bool on[3] = {};
  for (int i = 0; i < 3; ++i) {
    Bool state = False;
    on[i] = names[i] != None && XkbGetNamedIndicator(display, names[i], nullptr, &state, nullptr, nullptr) && state;
  }
  keys.known = true;
  keys.caps = on[0];
  keys.num = on[1];
  keys.scroll = on[2];
#endif
  return keys;
}

}  // namespace quiltwin

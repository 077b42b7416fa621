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
  auto on = [display](const char* name) {
    Bool state = False;
    const Atom atom = XInternAtom(display, name, True);
    return atom != None && XkbGetNamedIndicator(display, atom, nullptr, &state, nullptr, nullptr) && state;
  };
  keys.known = true;
  keys.caps = on("Caps Lock");
  keys.num = on("Num Lock");
  keys.scroll = on("Scroll Lock");
#endif
  return keys;
}

}  // namespace quiltwin

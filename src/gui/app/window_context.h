// SPDX-License-Identifier: GPL-3.0-or-later
// What the commands ask of the main window: where their boxes go, the
// status bar, the frame a command cuts, showing a decoded photo and the
// state of a few actions. The main window provides it; the commands know
// no more of it, so that neither includes the other.
#pragma once

#include <QSize>
#include <QString>

#include <string>

#include "core/document/decode.h"
#include "core/vocabulary/crop_rect.h"
#include "gui/app/actions.h"

class QPrinter;
class QWidget;

namespace quiltwin {

class CDibDoc;
class CDibView;

class WindowContext {
 public:
  virtual ~WindowContext() = default;

  // The owner of the commands' boxes and dialogs.
  virtual QWidget* window_widget() = 0;
  virtual void show_status(const QString& text, int timeout_ms) = 0;
  // The frame a command on the document cuts: that of the view given when
  // it still shows the document, else the active view's, else its first
  // view's.
  [[nodiscard]] virtual CropRect frame_of(CDibDoc* doc, const CDibView* view = nullptr) const = 0;
  // Shows a decoded file in the document's windows (other_photo: another
  // photo of the folder, its frames kept where they fit); says why not.
  // False when it could not be shown.
  [[nodiscard]] virtual bool show_in(CDibDoc* doc, const std::string& path, DecodeResult decoded, bool other_photo) = 0;
  virtual void update_damage_notice() = 0;
  virtual void update_clipboard_actions() = 0;
  virtual void set_action_enabled(ActionId id, bool enabled) = 0;
  virtual QPrinter* printer() = 0;
  // The room a photo is decoded for: the window area's when photos open
  // fitted, else none (shown at 1:1).
  [[nodiscard]] virtual QSize photo_room() const = 0;
  // Closes every window on the document, asking nothing (its photo left).
  virtual void close_windows_of(CDibDoc* doc) = 0;
};

}  // namespace quiltwin

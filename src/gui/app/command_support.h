// SPDX-License-Identifier: GPL-3.0-or-later
// What the commands share: the context they work in, how a job holds its
// document, the names they propose, the file dialogs they ask with and the
// progress they show.
#pragma once

#include <QPointer>
#include <QProgressDialog>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "core/transform/rotate.h"
#include "gui/document/dib_doc.h"

namespace quiltwin {

class AppContext;
class CDibView;
class WindowContext;

// A job's hold on its document, looked at on the window's thread before
// each use: a window may close while the job runs.
using DocGuard = QPointer<CDibDoc>;

struct CommandContext {
  AppContext& app;
  WindowContext& window;
};

// The turn that shows doc upright, as view (or, without one, the
// Preference) shows it; none when it is shown as stored.
Rotation shown_upright(const CDibDoc* doc, const CDibView* view);
// The orientation tag doc is shown with by the Preference (1: as stored).
int shown_tag_of(const CDibDoc* doc);

// A new name beside the photo ("photo-frame.jpg", then "-2" ...), never
// the photo itself: Enter in the dialog must not replace it.
QString beside(const QString& photo, const char* suffix, const std::string& stem = {});

// The save dialog: JPEG and All Files, existing folders only, and a
// question before an existing file is replaced. answered gets the file
// chosen, empty when cancelled; the dialog does not block.
void ask_target(QWidget* parent, const QString& proposed, const QString& title,
                std::function<void(const QString&)> answered);
// The same, answered before it returns (for a window that closes).
QString ask_target_now(QWidget* parent, const QString& proposed, const QString& title);

// Files of the folder came or went: every document showing a photo of it
// lists it anew.
void folder_changed(const QList<CDibDoc*>& documents, const std::string& folder);

// A progress window of long work beside the window, which it does not
// block: Cancel raises cancel; it closes itself when the work's end says.
QPointer<QProgressDialog> progress_dialog(QWidget* owner, const char* name, const QString& title, const QString& text,
                                          int maximum, const std::shared_ptr<std::atomic<bool>>& cancel);

}  // namespace quiltwin

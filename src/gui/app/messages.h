// SPDX-License-Identifier: GPL-3.0-or-later
// The application's message boxes. Those that tell something, and the
// questions whose answer queues work, are shown without an event loop of
// their own: nothing runs inside them while a window closes or a photo
// changes. Only the questions a closing window must answer at once wait.
#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>
#include <string>

namespace quiltwin {

// An information box with the application's caption, over the active
// window; details, when given, go beneath the text (the file and the
// reason). closed runs once it is closed.
void show_information(const QString& text, const QString& details = QString(), std::function<void()> closed = {});

// A warning box with its own caption ("JPEG Error" for decoding); details
// as for show_information.
void show_warning(const QString& caption, const QString& text, const QString& details = QString(),
                  std::function<void()> closed = {});

// A question with the application's caption; answered gets the button
// chosen (the escape button's when the box is closed otherwise).
void ask_question(QWidget* parent, QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons,
                  QMessageBox::StandardButton default_button,
                  std::function<void(QMessageBox::StandardButton)> answered);

// "Save changes to %1?" with Yes, No and Cancel, answered before it
// returns: a window that closes needs its answer now.
QMessageBox::StandardButton ask_save_changes(const QString& name);

// A path as the system's bytes, and back: file names need not be UTF-8.
std::string native_path(const QString& path);
QString shown_path(const std::string& native);

// "Quiltwin Application", in the interface's language.
QString app_caption();

}  // namespace quiltwin

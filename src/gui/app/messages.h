// The application's message boxes: modal, one owner-less box each.
#pragma once

#include <QMessageBox>
#include <QString>

#include <string>

namespace quiltwin {

// Information box with the application's caption; details, when given,
// go beneath the text (the file and the reason).
void show_information(const QString& text, const QString& details = QString());

// A path as the system's bytes, and back: file names need not be UTF-8.
std::string native_path(const QString& path);
QString shown_path(const std::string& native);

// Warning box with its own caption ("JPEG Error" for decoding); details as
// for show_information.
void show_warning(const QString& caption, const QString& text, const QString& details = QString());

// "Save changes to %1?" with Yes, No and Cancel.
QMessageBox::StandardButton ask_save_changes(const QString& name);

extern const char* const kAppCaption;  // "Quiltwin Application"

}  // namespace quiltwin

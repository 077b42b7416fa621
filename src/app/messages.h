// The application's message boxes: modal, one owner-less box each.
#pragma once

#include <QMessageBox>
#include <QString>

namespace quiltwin {

// Information box with the application's caption.
void show_information(const QString& text);

// Warning box with its own caption ("JPEG Error" for decoding).
void show_warning(const QString& caption, const QString& text);

// "Save changes to %1?" with Yes, No and Cancel.
QMessageBox::StandardButton ask_save_changes(const QString& name);

extern const char* const kAppCaption;  // "Quiltwin Application"

}  // namespace quiltwin

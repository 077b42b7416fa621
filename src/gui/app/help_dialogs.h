// SPDX-License-Identifier: GPL-3.0-or-later
// Help inside the program: every key, from the window's actions, and a
// short guide. Both are windows of their own: nothing waits for them.
#pragma once

#include <QDialog>
#include <QList>

class QAction;

namespace quiltwin {

// The window's commands with their keys (those of actions, in their
// order), then the keys of a photo's window.
QDialog* make_shortcuts_dialog(const QList<QAction*>& actions, QWidget* parent);

// What the program does, and how a frame, a join and a turn are made.
QDialog* make_quick_guide(QWidget* parent);

}  // namespace quiltwin

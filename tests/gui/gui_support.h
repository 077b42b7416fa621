// Helpers for driving the application's real widgets in tests.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QMouseEvent>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace quiltwin::testing {

// Answers the modal boxes and dialogs that the code under test opens, and
// keeps what they said.
class ModalAnswers : public QObject {
 public:
  ModalAnswers() {
    connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
    timer_.start(5);
  }
  // Texts of the message boxes seen, with their captions: "caption|text".
  QStringList boxes;
  QMessageBox::StandardButton button = QMessageBox::Ok;  // for message boxes; Yes also answers Yes/No
  QString save_as;                                       // file for the next file dialog; empty cancels
  int file_dialogs = 0;
  QStringList dialogs;  // titles of other dialogs, which are confirmed
  std::function<void(QDialog*)> on_dialog;  // fills a dialog before it is confirmed (or rejects it)
  QStringList popups;                       // item texts of each popup menu seen
  QString popup_choice;                     // the item to choose

 private:
  // Answers from a fresh event, so that a box the answer opens (the file
  // dialog's "replace it?") is seen by the next poll.
  void poll() {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      if (menu == handled_) return;
      handled_ = menu;
      QTimer::singleShot(0, menu, [this, menu] { choose(menu); });
      return;
    }
    QWidget* w = QApplication::activeModalWidget();
    if (qobject_cast<QProgressDialog*>(w)) return;  // closes by itself
    if (!w || w == handled_ || !w->isVisible()) return;  // a dialog applies its selection when shown
    handled_ = w;
    QTimer::singleShot(0, w, [this, w] { answer(w); });
  }
  void answer(QWidget* w) {
    handled_ = nullptr;
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
      boxes << box->windowTitle() + "|" + box->text();
      QAbstractButton* b = box->button(button);
      if (!b) b = box->button(QMessageBox::Yes);  // "replace it?" from the file dialog
      if (!b) b = box->button(QMessageBox::Ok);
      if (b) b->click();
      else box->reject();
    } else if (auto* dialog = qobject_cast<QFileDialog*>(w)) {
      ++file_dialogs;
      if (save_as.isEmpty()) {
        dialog->reject();
      } else {
        // Type the name as a user would.
        if (auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit")) edit->setText(save_as);
        else dialog->selectFile(save_as);
        static_cast<QDialog*>(dialog)->accept();
      }
    } else if (auto* other = qobject_cast<QDialog*>(w)) {
      dialogs << other->windowTitle();
      if (on_dialog) on_dialog(other);
      if (other->isVisible()) other->accept();
    }
  }
  void choose(QMenu* menu) {
    handled_ = nullptr;
    QStringList texts;
    for (QAction* a : menu->actions()) texts << a->text();
    popups << texts.join("|");
    menu->close();
    for (QAction* a : menu->actions())
      if (a->text() == popup_choice) a->trigger();
  }
  QTimer timer_;
  QWidget* handled_ = nullptr;
};

inline void send_mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
  QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

inline void press(QWidget* w, QPoint p) { send_mouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton); }
inline void release(QWidget* w, QPoint p) { send_mouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }
inline void drag_to(QWidget* w, QPoint p) { send_mouse(w, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
inline void hover(QWidget* w, QPoint p) { send_mouse(w, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }

}  // namespace quiltwin::testing

// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers for driving the application's real widgets in tests.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <QSettings>
#include <QStandardPaths>

#include <filesystem>
#include <functional>
#include <memory>

#include "gui/app/main_frame.h"
#include "gui/app/quiltwin_app.h"
#include "gui/view/dib_view.h"
#include "support/jpeg_fixtures.h"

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
  QStringList details;                                   // each box's informative text
  QMessageBox::StandardButton button = QMessageBox::Ok;  // for message boxes; Yes also answers Yes/No
  QString save_as;                                       // file for the next file dialog; empty cancels
  int file_dialogs = 0;
  QStringList proposed;                      // the file each file dialog offered
  QStringList dialogs;                       // titles of other dialogs, which are confirmed
  std::function<void(QDialog*)> on_dialog;   // fills a dialog before it is confirmed (or rejects it)
  QStringList popups;                        // item texts of each popup menu seen
  QString popup_choice;                      // the item to choose
  bool tick = false;                         // ticks a box's check box ("Do not ask again") before answering
  std::function<void(QMessageBox*)> on_box;  // looks at the window while a box is open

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
    // A dialog applies its selection when shown; one being answered may
    // still be the active one while a box it opened is not shown yet.
    if (!w || w == handled_ || !w->isVisible() || answering_.contains(w)) return;
    handled_ = w;
    QTimer::singleShot(0, w, [this, w] {
      handled_ = nullptr;
      answering_.append(w);
      answer(w);
      answering_.removeAll(w);
    });
  }
  void answer(QWidget* w) {
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
      boxes << box->windowTitle() + "|" + box->text();
      details << box->informativeText();
      if (tick && box->checkBox()) box->checkBox()->setChecked(true);
      if (on_box) on_box(box);
      QAbstractButton* b = box->button(button);
      if (!b) b = box->button(QMessageBox::Yes);  // "replace it?" from the file dialog
      if (!b) b = box->button(QMessageBox::Ok);
      if (b)
        b->click();
      else
        box->reject();
    } else if (auto* dialog = qobject_cast<QFileDialog*>(w)) {
      ++file_dialogs;
      proposed << (dialog->selectedFiles().isEmpty() ? QString() : dialog->selectedFiles().first());
      if (save_as.isEmpty()) {
        dialog->reject();
      } else {
        // Type the name as a user would.
        if (auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit"))
          edit->setText(save_as);
        else
          dialog->selectFile(save_as);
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
  QList<QWidget*> answering_;
};

// The child window a view is shown in.
inline QMdiSubWindow* child_of(QWidget* view) {
  for (QWidget* w = view ? view->parentWidget() : nullptr; w; w = w->parentWidget())
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) return sub;
  return nullptr;
}

inline void send_mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
  QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

inline void press(QWidget* w, QPoint p) { send_mouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton); }
inline void release(QWidget* w, QPoint p) {
  send_mouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
}
inline void drag_to(QWidget* w, QPoint p) { send_mouse(w, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
inline void hover(QWidget* w, QPoint p) { send_mouse(w, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }

// Each test runs the application in a folder of its own (its settings file
// and drop images live there) with an empty recent-file list.
class GuiFixture : public QObject {
 protected:
  void set_up() {
    dir_ = std::make_unique<TempDir>();
    // The recent-file list of this test alone, apart from other test processes,
    // and the user's folders likewise.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(dir_->file("config")));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir_->file("xdg-config")));
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir_->file("xdg-data")));
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(dir_->file("xdg-cache")));
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_->path());
    answers_ = std::make_unique<ModalAnswers>();
    QSettings().clear();
  }
  // Ends the application, keeping the test's folder for the next start.
  void tear_down_app() {
    if (app_)
      for (CDibDoc* d : app_->documents()) d->set_modified(false);
    app_.reset();
  }
  void tear_down() {
    tear_down_app();
    answers_.reset();
    std::filesystem::current_path(old_cwd_);
    dir_.reset();
  }
  // A photo of the given size (100 x 60 with 16 x 16 blocks by default).
  std::string photo(const std::string& name = "photo.jpg", int w = 100, int h = 60, unsigned seed = 1) {
    JpegSpec s;
    s.width = w;
    s.height = h;
    s.seed = seed;
    write_file(dir_->file(name), make_jpeg(s));
    return dir_->file(name);
  }
  // A photo of 64 x 48 (16 x 16 blocks) whose Exif block records the tag.
  std::string turned_photo(const std::string& name, int tag, int width = 64, int height = 48) {
    JpegSpec spec;
    spec.width = width;
    spec.height = height;
    spec.jfif = false;
    spec.markers.push_back({0xE1, {'E', 'x', 'i', 'f',  0,    0, 'M', 'M', 0, 42, 0, 0, 0,
                                   8,   0,   1,   0x01, 0x12, 0, 3,   0,   0, 0,  1, 0, static_cast<std::uint8_t>(tag),
                                   0,   0,   0,   0,    0,    0}});
    write_file(dir_->file(name), make_jpeg(spec));
    return dir_->file(name);
  }
  CQuiltwinApp& start(const QStringList& args = {}, const std::vector<std::string>& native = {}) {
    app_ = std::make_unique<CQuiltwinApp>();
    static_cast<void>(app_->startup(args, native));  // a file that does not open is for the test to check
    idle();
    return *app_;
  }
  // Waits, the events going on, until no file is being opened, no
  // document or the project has work running or queued, and every box
  // shown has been answered (boxes do not block: they are answered from
  // the event loop).
  void idle() {
    QTRY_VERIFY_WITH_TIMEOUT(!app_ || (!app_->busy() && !answering()), 30000);
    QApplication::processEvents();
  }
  static bool answering() {
    QWidget* w = QApplication::activeModalWidget();
    return w && w->isVisible() && !qobject_cast<QProgressDialog*>(w);
  }
  CMainFrame* frame() { return app_->main_frame(); }
  CDibView* view() { return frame()->active_view(); }
  QWidget* port() { return view()->viewport(); }

  std::unique_ptr<TempDir> dir_;
  std::string old_cwd_;
  std::unique_ptr<CQuiltwinApp> app_;
  std::unique_ptr<ModalAnswers> answers_;
};

}  // namespace quiltwin::testing

// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: image windows in an MDI area, two menu sets (without and
// with an image window), the tool bar and the status bar with its crop-spec
// pane.
#pragma once

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QPrinter>
#include <QStringList>

#include <array>
#include <functional>

#include "core/app/folder.h"
#include "core/document/decode.h"
#include "core/transform/rotate.h"
#include "gui/app/actions.h"
#include "gui/app/document_commands.h"
#include "gui/app/window_context.h"
#include "gui/view/photo_alone.h"

namespace quiltwin {

class AppContext;
class CDibView;
class CDibDoc;

class CMainFrame : public QMainWindow, public WindowContext {
  Q_OBJECT

 public:
  explicit CMainFrame(AppContext* app);
  ~CMainFrame() override;
  // After show: the whole window, its frame included, inside the available
  // area of the screen that holds most of it.
  void keep_on_screen();

  // Puts a view into a new child window and shows it.
  void add_child(CDibView* view);

  CDibView* active_view() const;
  CDibDoc* active_document() const;

  // WindowContext.
  QWidget* window_widget() override { return this; }
  void show_status(const QString& text, int timeout_ms) override;
  [[nodiscard]] CropRect frame_of(CDibDoc* doc, const CDibView* view = nullptr) const override;
  [[nodiscard]] bool show_in(CDibDoc* doc, const std::string& path, DecodeResult decoded, bool other_photo) override;
  void update_damage_notice() override;
  void update_clipboard_actions() override;
  void set_action_enabled(ActionId id, bool enabled) override { action(id)->setEnabled(enabled); }
  QPrinter* printer() override { return &printer_; }

  void set_cropspec(const QString& text);
  // Titles the document's windows "name", or "name:1", "name:2", ...
  void retitle_windows(CDibDoc* doc);
  // Activates a window of the document; false when it has none.
  [[nodiscard]] bool bring_forward(CDibDoc* doc);
  // Whether photos' windows show the strip of their folder.
  [[nodiscard]] bool strip_shown() const;
  [[nodiscard]] QSize photo_room() const override;
  void close_windows_of(CDibDoc* doc) override;
  // Every command on a document is one of its jobs: it runs after those
  // given before it, from the document as they left it.
  DocumentCommands& commands() { return commands_; }
  // Asks for a target (in its turn) and saves the active view's frame there.
  void save_frame_as(CDibDoc* doc);
  // Whether a file is being written (a save, a turn, the project's join).
  [[nodiscard]] bool writing() const;
  // Whether any work runs or waits (for tests and closing).
  [[nodiscard]] bool busy() const;
  // "Reading x.jpg..." while the active document works, else "Ready"; and
  // the window closes when it was asked to while a file was written.
  void update_work_status();
  // The notice for a photo stored turned, offering Rotate Upright.
  void update_upright_bar();
  QString cropspec() const { return cropspec_->text(); }
  QString zoom_text() const { return zoom_->text(); }
  QMdiArea* mdi_area() const { return mdi_; }

  QAction* action(ActionId id) const { return actions_[static_cast<std::size_t>(id)]; }
  // The top-level menu titles now shown ("&File", ...).
  QStringList menu_titles() const;

  void show_about();
  void show_help(QDialog* help);
  // The view's photo alone on the screen; a slideshow when slideshow_ms > 0.
  void show_alone(CDibView* view, int slideshow_ms);
  // The photo alone on the screen, while it is (for tests).
  PhotoAlone* alone() const { return alone_; }

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // What each action does; none for those shown disabled.
  std::function<void()> handler(ActionId id);
  void build_actions();
  void build_menus();
  void build_tool_bar();
  void build_status_bar();
  void switch_menus(bool image);
  void fill_file_menu(QMenu* menu, bool image);
  void fill_project_menu(QMenu* menu, bool image);
  void update_options_menu();
  void update_image_menu();
  void update_undo_actions();

  void fill_window_menu(QMenu* menu);
  void on_activated();
  void update_caption();
  // The view's window sized for its photo, as far as the window area
  // allows, as on opening; a maximized one stays so.
  void fit_window_to_photo(CDibView* view);

  void on_open();
  void on_close();
  void on_preferences();
  void on_print_setup();
  void on_paste();
  void toggle_full_screen();

  AppContext* app_;
  QMdiArea* mdi_;
  QLabel* ready_;
  QLabel* damage_notice_;
  QFrame* upright_bar_ = nullptr;
  QLabel* upright_text_ = nullptr;
  QStringList not_now_;  // files whose bar was put away
  QLabel* zoom_;
  QLabel* cropspec_;
  QLabel* lock_panes_[3] = {};  // CAP, NUM, SCRL
  QToolBar* tool_bar_;
  std::array<QAction*, kActionCount> actions_{};
  QList<QMenu*> plain_menus_;
  QList<QMenu*> image_menus_list_;
  bool image_menus_ = true;
  bool quit_when_written_ = false;  // closing was asked while a file was written
  QPointer<PhotoAlone> alone_;
  QAction* save_turned_upright_ = nullptr;
  QPrinter printer_;
  DocumentCommands commands_{*app_, *this};
};

}  // namespace quiltwin

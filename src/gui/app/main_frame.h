// The main window: image windows in an MDI area, two menu sets (without and
// with an image window), the tool bar and the status bar with its crop-spec
// pane.
#pragma once

#include <QLabel>

#include <functional>
#include <QMainWindow>
#include <QMap>
#include <QMdiArea>
#include <QPrinter>

namespace quiltwin {

class CQuiltwinApp;
class CDibView;
class CDibDoc;

class CMainFrame : public QMainWindow {
  Q_OBJECT

 public:
  explicit CMainFrame(CQuiltwinApp* app);
  ~CMainFrame() override;

  // Puts a view into a new child window and shows it.
  void add_child(CDibView* view);

  CDibView* active_view() const;
  CDibDoc* active_document() const;

  void set_cropspec(const QString& text);
  QString cropspec() const { return cropspec_->text(); }
  QLabel* cropspec_pane() const { return cropspec_; }
  QMdiArea* mdi_area() const { return mdi_; }

  // Actions by their menu text without '&' and accelerator ("Save Frame As...").
  QAction* action(const QString& name) const;
  // The top-level menu titles now shown ("&File", ...).
  QStringList menu_titles() const;
  bool image_menus_shown() const { return image_menus_; }

  void show_about();

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QAction* make(const QString& text, const QString& prompt, std::function<void()> handler = {});
  void build_actions();
  void build_menus();
  void build_tool_bar();
  void build_status_bar();
  void switch_menus(bool image);
  void fill_file_menu(QMenu* menu, bool image);
  void fill_project_menu(QMenu* menu, bool image);
  void update_options_menu();
  void on_activated();
  void update_caption();

  void on_open();
  void on_close();
  void on_save_frame();
  void on_drop_logo();
  void on_new_window();
  void on_arrange_icons();
  void on_preferences();
  void on_print();
  void on_print_preview();
  void on_print_setup();
  void on_add_frame();
  void on_show_frame_list();
  void on_save_project();
  void on_copy();
  void on_paste();
  void update_clipboard_actions();

  CQuiltwinApp* app_;
  QMdiArea* mdi_;
  QLabel* ready_;
  QLabel* cropspec_;
  QToolBar* tool_bar_;
  QMap<QString, QAction*> actions_;
  QAction* legend_actions_[4] = {};
  QList<QMenu*> plain_menus_;
  QList<QMenu*> image_menus_list_;
  bool image_menus_ = true;
  QPrinter printer_;
};

}  // namespace quiltwin

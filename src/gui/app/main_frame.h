// The main window: image windows in an MDI area, two menu sets (without and
// with an image window), the tool bar and the status bar with its crop-spec
// pane.
#pragma once

#include <QFrame>
#include <QLabel>

#include <QMainWindow>
#include <QMap>
#include <QMdiArea>
#include <QPrinter>
#include <QStringList>
#include <functional>

#include <array>

#include "core/app/folder.h"
#include "core/document/decode.h"
#include "core/document/frame.h"
#include "core/transform/jpeg_transform.h"
#include "gui/app/document_commands.h"
#include "gui/document/job_queue.h"

namespace quiltwin {

// The main window's commands, named apart from their menu texts (which the
// settings may relabel).
enum class ActionId {
  Open,
  Close,
  SaveFrameAs,
  Preferences,
  Print,
  PrintPreview,
  PrintSetup,
  Exit,
  AddFrame,
  ShowFrameList,
  SaveProjectAs,
  Copy,
  Paste,
  DropLogo,
  NoLegend,
  DropLegend1,
  DropLegend2,
  DropLegend3,
  EndpointSnap,
  Undo,
  BlockGrid,
  NewWindow,
  Cascade,
  Tile,
  ArrangeIcons,
  About,
  New,
  Toolbar,
  StatusBar,
  RotateRight,
  RotateLeft,
  Rotate180,
  FlipHorizontal,
  FlipVertical,
  RotateUpright,
  TurnFolderUpright,
  Redo,
  FitToWindow,
  ActualSize,
  ZoomIn,
  ZoomOut,
  KeepFrameWhenStepping,
  FullScreen,
  PhotoInfo,
  Count
};

class AppContext;
class CDibView;
class CDibDoc;

class CMainFrame : public QMainWindow {
  Q_OBJECT

 public:
  explicit CMainFrame(AppContext* app);
  ~CMainFrame() override;
  // After show: the whole window, its frame included, inside the screen's
  // available area.
  void keep_on_screen();

  // Puts a view into a new child window and shows it.
  void add_child(CDibView* view);

  CDibView* active_view() const;
  CDibDoc* active_document() const;
  // The frame a command on the document cuts: that of the view given when it
  // still shows the document, else the active view's, else its first view's.
  CropRect frame_of(CDibDoc* doc, const CDibView* view = nullptr) const;

  void set_cropspec(const QString& text);
  // Titles the document's windows "name", or "name:1", "name:2", ...
  void retitle_windows(CDibDoc* doc);
  // Activates a window of the document; false when it has none.
  [[nodiscard]] bool bring_forward(CDibDoc* doc);
  // Every command on a document is one of its jobs (commands()): it runs
  // after those given before it, from the document as they left it.
  DocumentCommands& commands() { return commands_; }
  // Asks for a target (in its turn) and saves the active view's frame there.
  void save_frame_as(CDibDoc* doc);
  // Shows a decoded file in the document's windows, its frames kept where
  // they fit or fresh; says why not. False when it could not be shown.
  [[nodiscard]] bool show_in(CDibDoc* doc, const std::string& path, DecodeResult decoded, bool keep_frame);
  // Turns the document's file in place without loss (asking first when an
  // edge must be trimmed) and shows it again.
  void rotate_document(CDibDoc* doc, Rotation rotation);
  QPrinter* printer() { return &printer_; }
  // Copy needs a bitmap, Paste an image on the clipboard.
  void update_clipboard_actions();
  // Whether a file is being written (a save, a turn, the project's join).
  [[nodiscard]] bool writing() const;
  // Whether any work runs or waits (for tests and closing).
  [[nodiscard]] bool busy() const;
  // "Reading x.jpg..." while the active document works, else "Ready".
  void update_work_status();
  // The notice for a photo stored turned, offering Rotate Upright.
  void offer_upright(CDibDoc* doc);
  void update_upright_bar();
  // The damage of the active photo, or that a pasted picture is shown.
  void update_damage_notice();
  QString cropspec() const { return cropspec_->text(); }
  QString zoom_text() const { return zoom_->text(); }
  QMdiArea* mdi_area() const { return mdi_; }

  QAction* action(ActionId id) const { return actions_[static_cast<int>(id)]; }
  // The top-level menu titles now shown ("&File", ...).
  QStringList menu_titles() const;

  void show_about();

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QAction* make(ActionId id, const QString& text, const QString& prompt, std::function<void()> handler = {});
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
  std::array<QAction*, static_cast<int>(ActionId::Count)> actions_{};
  QList<QMenu*> plain_menus_;
  QList<QMenu*> image_menus_list_;
  bool image_menus_ = true;
  QPrinter printer_;
  DocumentCommands commands_{app_, this};
};

}  // namespace quiltwin

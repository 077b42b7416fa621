// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/main_frame.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

#include "core/app/app_options.h"
#include "core/app/folder.h"
#include "core/document/decode.h"
#include "core/messages/reasons.h"
#include "gui/app/app_context.h"
#include "gui/app/help_dialogs.h"
#include "gui/app/icons.h"
#include "gui/app/lock_keys.h"
#include "gui/app/messages.h"
#include "gui/app/preferences_dlg.h"
#include "gui/document/dib_doc.h"
#include "gui/document/reason_text.h"
#include "gui/project/project_dialogs.h"
#include "gui/view/aspect_menu.h"
#include "gui/view/dib_view.h"
#include "gui/view/fitting.h"
#include "gui/view/photo_alone.h"
#include "gui/view/thumbnail_strip.h"

namespace quiltwin {
namespace {

// Runs the main window: it makes one action per command from a table and puts those same actions
// into the tool bar and two sets of menus, one for an active photo window and one for none. Each
// view is wrapped in a child window, whose signals come back here to feed the shared panes, bars
// and captions. Commands look up the active document when they run and hand the work on.
// on_activated brings everything in line with the window in front. Closing is refused while a file
// is being written, and update_work_status tries it again afterwards.
const char kCaption[] = QT_TRANSLATE_NOOP("Quiltwin", "Quiltwin Windows Application");
// Only a measure: build_status_bar makes the frame's pane as wide as this text, with room for four
// places in each number.
const char kCropspecTemplate[] = "WWWWxHHHH+XXXX+YYYY";

// "&Open...\tCtrl+O" gives "Open...": the accelerator after the tab goes, and with it every
// ampersand, a doubled one too. The dots stay. It serves as the tool tip of an action whose prompt
// has none.
QString plain_name(QString text) {
  text = text.section('\t', 0, 0);
  text.remove('&');
  return text;
}

// The child window of one view; closing the last view of a modified
// document asks first.
class ChildFrame : public QMdiSubWindow {
 public:
  // The layout makes the view a child of body, so Qt deletes it with this window unless closeEvent
  // has done so before. follow_photo asks the main window whether the strip is on, which reads an
  // action's check mark, so the actions must exist before the first child window.
  ChildFrame(AppContext* app, CMainFrame* frame, CDibView* view) : app_(app), frame_(frame), view_(view) {
    // The photo above the strip of its folder.
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(view, 1);
    strip_ = new ThumbnailStrip(body);
    column->addWidget(strip_);
    setWidget(body);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(app_icon());
    CDibDoc* doc = view->document();
    QObject::connect(doc, &CDibDoc::title_changed, this, [this] {
      update_title();
      follow_photo(false);
    });
    // Here the strip is told to list the folder again; a new title alone passes false.
    QObject::connect(doc, &CDibDoc::folder_changed, this, [this] { follow_photo(true); });
    QObject::connect(strip_, &ThumbnailStrip::photo_chosen, this,
                     [this](const std::string& path) { frame_->commands().files.show_photo(view_->document(), path); });
    follow_photo(false);
  }
  CDibView* view() const { return view_; }
  ThumbnailStrip* strip() const { return strip_; }
  // The strip shows the photo's folder, when there is a photo and it is asked for.
  void follow_photo(bool relist) {
    // A document without a file has no folder, so its strip is hidden whatever the setting. A
    // strip hidden only by the setting is still told of the photo.
    const std::string& path = view_->document()->native_path();
    strip_->setVisible(!path.empty() && frame_->strip_shown());
    if (!path.empty()) strip_->show_photo(path, relist);
  }
  // "name", or "name:2" for the second of a document's windows.
  void update_title() {
    // Counts this document's windows in the area's order. With two on a.jpg they become "a.jpg:1"
    // and "a.jpg:2"; when one goes, the other is plain "a.jpg" again. A window not yet in the area
    // finds no area and takes the plain name, hence the call of retitle_windows after it is added.
    const QString name = view_->document()->title();
    int index = 0, count = 0;
    if (QMdiArea* area = mdiArea())
      for (QMdiSubWindow* sub : area->subWindowList())
        if (auto* other = dynamic_cast<ChildFrame*>(sub);
            other && !other->closing_ && other->view_->document() == view_->document()) {
          ++count;
          if (other == this) index = count;
        }
    setWindowTitle(count > 1 ? QString("%1:%2").arg(name).arg(index) : name);
  }

 protected:
  void closeEvent(QCloseEvent* event) override {
    CDibDoc* doc = view_->document();
    // Only the last window takes the document with it, so the checks for writing and for changes
    // are made for that one alone.
    const bool last = doc->view_count() == 1;
    if (last && doc->jobs().writing()) {  // its file must be whole first
      event->ignore();
      frame_->statusBar()->showMessage(
          QString(QCoreApplication::translate("Quiltwin", "%1 is being written: close it when that is done"))
              .arg(doc->title()),
          4000);
      return;
    }
    // The question may be answered after this event is over, and the window may be gone by then,
    // which leaves the pointer null. If it is still there, the callback starts a new close, which
    // runs through this method from the top.
    const QPointer<ChildFrame> self(this);
    if (last && !frame_->commands().files.can_close(doc, [self] {
          if (self) self->close();
        })) {
      event->ignore();
      return;
    }
    QMdiSubWindow::closeEvent(event);
    // The window itself is deleted later, from the event loop, and would take the view with it
    // only then, after the document was closed. So the view is deleted by hand in between; as a
    // deleted widget leaves its parent, it is not deleted a second time.
    if (last) {
      doc->jobs().cancel_all();  // what it was reading is of no use now
      delete view_;              // before its document goes
      app_->close_document(doc);
    } else if (event->isAccepted()) {
      // Set before the titles are counted again: this window is still in the area's list until it
      // is deleted, and without the mark the one that remains would keep its number.
      closing_ = true;
      frame_->retitle_windows(doc);
    }
  }

 private:
  AppContext* app_;
  CMainFrame* frame_;
  CDibView* view_;
  ThumbnailStrip* strip_;
  bool closing_ = false;  // closed, not yet deleted
};

// The photo's view of a child window, or null.
CDibView* view_in(QMdiSubWindow* sub) {
  // ChildFrame has no Q_OBJECT macro, so qobject_cast cannot tell it from a plain sub-window;
  // dynamic_cast can.
  auto* child = dynamic_cast<ChildFrame*>(sub);
  return child ? child->view() : nullptr;
}

}  // namespace

CMainFrame::CMainFrame(AppContext* app) : app_(app) {
  setWindowTitle(QCoreApplication::translate("Quiltwin", kCaption));
  setWindowIcon(app_icon());
  setAcceptDrops(true);
  mdi_ = new QMdiArea(this);
  mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Above the photo windows, a bar for a photo stored turned.
  auto* centre = new QWidget(this);
  auto* column = new QVBoxLayout(centre);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  upright_bar_ = new QFrame(centre);
  upright_bar_->setObjectName("upright_bar");
  upright_bar_->setFrameStyle(QFrame::StyledPanel);
  // The rule names the bar by its object name. One for QFrame would colour the label in it too,
  // because QLabel is a QFrame.
  upright_bar_->setStyleSheet("#upright_bar { background: #fff4c0; }");
  auto* row = new QHBoxLayout(upright_bar_);
  row->setContentsMargins(8, 2, 4, 2);
  upright_text_ = new QLabel(upright_bar_);
  upright_text_->setObjectName("upright_text");
  upright_text_->setWordWrap(true);
  auto* turn = new QPushButton(QCoreApplication::translate("Quiltwin", "Rotate &Upright"), upright_bar_);
  turn->setObjectName("upright_turn");
  auto* later = new QPushButton(QCoreApplication::translate("Quiltwin", "Not Now"), upright_bar_);
  row->addWidget(upright_text_, 1);
  row->addWidget(turn);
  row->addWidget(later);
  // The document is looked up on the click, not when the bar is built, so the button always acts
  // on the photo in front.
  connect(turn, &QPushButton::clicked, this, [this] {
    if (CDibDoc* d = active_document()) commands_.turns.rotate(d, Rotation::Auto);
  });
  // Remembered by path: another photo that is stored turned still brings up the bar.
  connect(later, &QPushButton::clicked, this, [this] {
    if (CDibDoc* d = active_document()) not_now_ << d->path_name();
    update_upright_bar();
  });
  upright_bar_->setVisible(false);
  column->addWidget(upright_bar_);
  column->addWidget(mdi_, 1);
  setCentralWidget(centre);
  // The order counts. build_actions leaves out the show and hide actions of the two bars, and
  // build_tool_bar and build_status_bar put them into actions_; build_menus needs them all, and
  // switch_menus needs the finished menus.
  build_actions();
  build_tool_bar();
  build_status_bar();
  build_menus();
  switch_menus(false);
  // The join and the folder's turns write files too: closing waits for them.
  connect(&commands_.project.jobs(), &JobQueue::busy_changed, this, &CMainFrame::update_work_status);
  connect(&commands_.folder.jobs(), &JobQueue::busy_changed, this, &CMainFrame::update_work_status);
  connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) { on_activated(); });
  // Where the window last was, else most of the screen; kept on it once
  // shown (keep_on_screen).
  if (!restoreGeometry(QSettings().value("MainWindowGeometry").toByteArray())) {
    // On a first run the stored value is empty and restoreGeometry returns false. A free area of
    // 1920 x 1080 then gives a window of 1632 x 918.
    const QScreen* screen = QGuiApplication::primaryScreen();
    resize(screen ? screen->availableGeometry().size() * 0.85 : QSize(1024, 768));
  }
}

// Call this once the window is on the screen: before that, its title bar and borders are not yet
// part of frameGeometry, and the sums below would leave them out.
void CMainFrame::keep_on_screen() {
  if (isFullScreen() || isMaximized()) return;
  // The screen that holds most of the window (one placed from a saved
  // geometry may lie beyond a smaller screen now), else the primary one.
  const QScreen* screen = QGuiApplication::primaryScreen();
  qint64 most = 0;
  for (const QScreen* s : QGuiApplication::screens()) {
    // The screen with the largest overlap wins: with 300 x 800 pixels of the window on one and 700
    // x 800 on the other, it is the second. If the window touches none, the primary screen stays
    // chosen.
    const QRect common = s->availableGeometry().intersected(frameGeometry());
    const qint64 area = qint64(common.width()) * common.height();
    if (!common.isEmpty() && area > most) {
      most = area;
      screen = s;
    }
  }
  if (!screen) return;
  const QRect room = screen->availableGeometry();
  // The window's own frame (title bar, borders) counts: the status bar at
  // the bottom must be on the screen.
  const QSize margins = frameGeometry().size() - geometry().size();
  // resize sets the size without the borders, so they are taken off first: a free area of 1280 x
  // 720 with borders of 2 x 32 leaves at most 1278 x 688.
  resize(size().boundedTo(room.size() - margins));
  QRect outer = frameGeometry();
  if (outer.right() > room.right()) outer.moveRight(room.right());
  if (outer.bottom() > room.bottom()) outer.moveBottom(room.bottom());
  // Left and top come last, so that they win if the window is still too large, as a minimum size
  // can make it: its title bar stays within reach.
  if (outer.left() < room.left()) outer.moveLeft(room.left());
  if (outer.top() < room.top()) outer.moveTop(room.top());
  move(outer.topLeft());
}

// The search takes in children at every depth, and it also cuts the connections to lambdas that
// have this window as their context. The base class deletes the child widgets after this body,
// when the members the lambdas use are already gone.
CMainFrame::~CMainFrame() {
  // Child windows going away (after this destructor, with the widget) must
  // not call into a main window that is no longer one.
  for (QObject* child : findChildren<QObject*>()) disconnect(child, nullptr, this, nullptr);
}

// Returns what an action runs when triggered. An empty function means that there is no handler
// here, and build_actions then shows the action disabled. The functions hold no document or view:
// each looks up the active one when it runs.
std::function<void()> CMainFrame::handler(ActionId id) {
  // Makes a handler from a method of the view; without an active view the handler does nothing.
  auto on_view = [this](void (CDibView::*command)()) -> std::function<void()> {
    return [this, command] {
      if (CDibView* v = active_view()) (v->*command)();
    };
  };
  auto turn = [this](Rotation r) -> std::function<void()> {
    return [this, r] { commands_.turns.rotate(active_document(), r); };
  };
  // 0 stands for no legend, 1 to 3 for the legends. A click flips the mark of a checkable action
  // by itself, so the marks are then set again from the document: choosing the current legend
  // twice leaves it checked.
  auto legend = [this](int i) -> std::function<void()> {
    return [this, i] {
      if (CDibDoc* d = active_document()) d->set_drop_legend(i);
      update_options_menu();
    };
  };
  switch (id) {
    case ActionId::Open:
      return [this] { on_open(); };
    case ActionId::Close:
      return [this] { on_close(); };
    case ActionId::SaveFrameAs:
      return [this] { save_frame_as(active_document()); };
    case ActionId::Preferences:
      return [this] { on_preferences(); };
    case ActionId::Print:
      return [this] { commands_.files.print(active_view()); };
    case ActionId::PrintPreview:
      return [this] { commands_.files.print_preview(active_view()); };
    case ActionId::PrintSetup:
      return [this] { on_print_setup(); };
    case ActionId::Exit:
      return [this] { close(); };
    case ActionId::AddFrame:
      return [this] { commands_.project.add_frame_of(active_document(), active_view()); };
    case ActionId::ShowFrameList:
      return [this] {
        CFrameListDlg dialog(app_->frames, this);
        dialog.exec();
      };
    case ActionId::SaveProjectAs:
      return [this] { commands_.project.save_project(); };
    case ActionId::Copy:
      return [this] { commands_.files.copy(active_view()); };
    case ActionId::Paste:
      return [this] { on_paste(); };
    case ActionId::DropLogo:
      return [this] {
        if (CDibDoc* d = active_document()) d->set_drop_logo(!d->drop_logo);
        update_options_menu();
      };
    case ActionId::NoLegend:
      return legend(0);
    case ActionId::DropLegend1:
      return legend(1);
    case ActionId::DropLegend2:
      return legend(2);
    case ActionId::DropLegend3:
      return legend(3);
    case ActionId::EndpointSnap:
      // The mark is set from the option after the application has handled the command, so the two
      // agree whatever the click did to the mark.
      return [this] {
        app_->on_endpoint_snap();
        action(ActionId::EndpointSnap)->setChecked(app_->options.endpoint_snap);
      };
    case ActionId::BlockGrid:
      return [this] {
        app_->on_block_grid();
        action(ActionId::BlockGrid)->setChecked(app_->options.show_block_grid);
      };
    case ActionId::Undo:
      return on_view(&CDibView::undo);
    case ActionId::Redo:
      return on_view(&CDibView::redo);
    case ActionId::NewWindow:
      return [this] {
        if (CDibDoc* d = active_document()) app_->new_window(d);
      };
    case ActionId::Cascade:
      return [this] { mdi_->cascadeSubWindows(); };
    case ActionId::Tile:
      return [this] { mdi_->tileSubWindows(); };
    case ActionId::ArrangeIcons:
      // Puts the minimized windows side by side along the bottom edge: with widths of 200 each,
      // they start at 0, 200, 400. They stay in one row, even past the right edge.
      return [this] {
        int x = 0;
        for (QMdiSubWindow* sub : mdi_->subWindowList()) {
          if (!sub->isMinimized()) continue;
          sub->move(x, mdi_->viewport()->height() - sub->height());
          x += sub->width();
        }
      };
    case ActionId::About:
      return [this] { show_about(); };
    case ActionId::ThumbnailStrip:
      // When a checkable action is triggered its mark has already changed, so isChecked is the new
      // state. It is stored first and then applied to every photo window, not only the active one.
      return [this] {
        QSettings().setValue("ThumbnailStrip", action(ActionId::ThumbnailStrip)->isChecked());
        for (QMdiSubWindow* sub : mdi_->subWindowList())
          if (auto* child = dynamic_cast<ChildFrame*>(sub)) child->follow_photo(false);
      };
    case ActionId::Slideshow:
      // The setting is in seconds and is held between 1 and 60: 0, or a text that is no number,
      // becomes 1000 ms and 500 becomes 60000 ms. The lower limit matters because show_alone takes
      // 0 as no slideshow at all.
      return [this] {
        if (CDibView* view = active_view(); view && view->document()->has_dib())
          show_alone(view, 1000 * std::clamp(QSettings().value("SlideshowSeconds", 4).toInt(), 1, 60));
      };
    case ActionId::KeyboardShortcuts:
      return [this] {
        // Null slots are left out because make_shortcuts_dialog reads each action it is given. The
        // rows follow the order of ActionId.
        QList<QAction*> all;
        for (QAction* a : actions_)
          if (a) all << a;
        show_help(make_shortcuts_dialog(all, this));
      };
    case ActionId::QuickGuide:
      return [this] { show_help(make_quick_guide(this)); };
    case ActionId::New:
      return [this] { app_->new_document(); };
    case ActionId::RotateRight:
      return turn(Rotation::Rotate90);
    case ActionId::RotateLeft:
      return turn(Rotation::Rotate270);
    case ActionId::Rotate180:
      return turn(Rotation::Rotate180);
    case ActionId::FlipHorizontal:
      return turn(Rotation::FlipHorizontal);
    case ActionId::FlipVertical:
      return turn(Rotation::FlipVertical);
    case ActionId::RotateUpright:
      return turn(Rotation::Auto);
    case ActionId::TurnFolderUpright:
      return [this] { commands_.folder.turn_folder_upright(active_document()); };
    case ActionId::FitToWindow:
      return on_view(&CDibView::fit_to_window);
    case ActionId::ActualSize:
      return on_view(&CDibView::actual_size);
    case ActionId::ZoomIn:
      return on_view(&CDibView::zoom_in);
    case ActionId::ZoomOut:
      return on_view(&CDibView::zoom_out);
    case ActionId::KeepFrameWhenStepping:
      return [this] {
        QSettings().setValue("KeepFrameWhenStepping", action(ActionId::KeepFrameWhenStepping)->isChecked());
      };
    case ActionId::FullScreen:
      return [this] { toggle_full_screen(); };
    case ActionId::PhotoInfo:
      return [this] { commands_.files.show_photo_info(active_document()); };
    case ActionId::Rename:
      return [this] { commands_.photos.rename(active_document()); };
    case ActionId::MoveToFolder:
      return [this] { commands_.photos.move_to_folder(active_document()); };
    case ActionId::CopyToFolder:
      return [this] { commands_.photos.copy_to_folder(active_document()); };
    case ActionId::MoveToTrash:
      return [this] { commands_.photos.move_to_trash(active_document()); };
    case ActionId::SaveTurnedAs:
      // A function that does nothing, not an empty one: for an empty one build_actions would
      // disable the action, and its submenu could not be opened.
      return [] {};  // a submenu
    case ActionId::FrameGuides:
      return [this] {
        app_->options.frame_guides = action(ActionId::FrameGuides)->isChecked();
        QSettings().setValue("FrameGuides", app_->options.frame_guides);
      };
    // The first two are made by the bars themselves, and Count is no command.
    case ActionId::Toolbar:
    case ActionId::StatusBar:
    case ActionId::Count:
      break;
  }
  return {};
}

// Each action from its entry of the table: its prompt ("status text\ntool
// tip"), the accelerator written after a tab in its text and any further
// keys; without a handler it is shown disabled.
void CMainFrame::build_actions() {
  for (std::size_t i = 0; i < kActionCount; ++i) {
    // i is both the ActionId and the slot in actions_, which is how action() and the casts
    // elsewhere find an action again.
    const ActionSpec& spec = action_spec(static_cast<ActionId>(i));
    if (spec.flags & kOfWidget) continue;  // made by the bars they show (build_tool_bar, build_status_bar)
    const QString text = QCoreApplication::translate("Quiltwin", spec.text);
    const QString prompt = *spec.prompt ? QCoreApplication::translate("Quiltwin", spec.prompt) : QString();
    auto* a = new QAction(text.section('\t', 0, 0), this);
    // The key from the text comes first, since Qt shows the first shortcut in menus. Further keys
    // are separated by semicolons: "F3;F4" adds two.
    QList<QKeySequence> keys;
    if (!text.section('\t', 1).isEmpty()) keys << QKeySequence(text.section('\t', 1));
    if (spec.more_keys)
      for (const QString& k : QString(spec.more_keys).split(';')) keys << QKeySequence(k);
    a->setShortcuts(keys);
    // The prompt's part after the line break; without one it is empty, and the command's plain
    // name is used.
    const QString tip = prompt.section('\n', 1);
    a->setStatusTip(prompt.section('\n', 0, 0));
    a->setToolTip(tip.isEmpty() ? plain_name(text) : tip);
    a->setCheckable(spec.flags & kCheckable);
    if (std::function<void()> run = handler(spec.id))
      connect(a, &QAction::triggered, this, std::move(run));
    else
      a->setEnabled(false);
    addAction(a);  // accelerators work with either menu set
    actions_[i] = a;
  }
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &CMainFrame::update_clipboard_actions);
  // Marks and options as last stored. The handlers are connected to triggered, which setChecked
  // does not emit, so setting the marks here runs none of them.
  action(ActionId::EndpointSnap)->setChecked(app_->options.endpoint_snap);
  action(ActionId::BlockGrid)->setChecked(app_->options.show_block_grid);
  action(ActionId::KeepFrameWhenStepping)->setChecked(QSettings().value("KeepFrameWhenStepping", false).toBool());
  action(ActionId::ThumbnailStrip)->setChecked(QSettings().value("ThumbnailStrip", true).toBool());
  app_->options.frame_guides = QSettings().value("FrameGuides", true).toBool();
  action(ActionId::FrameGuides)->setChecked(app_->options.frame_guides);
  app_->options.frame_aspect = remembered_aspect();
}

void CMainFrame::toggle_full_screen() {
  // A photo shown: it alone on the screen. Without one, the window.
  if (alone_) {
    alone_->close();
  } else if (CDibView* view = active_view(); view && view->document()->has_dib()) {
    show_alone(view, 0);
  } else if (isFullScreen()) {
    showNormal();
  } else {
    showFullScreen();
  }
  // The click has flipped the mark by itself, so it is set from what is really on the screen now.
  action(ActionId::FullScreen)->setChecked(alone_ || isFullScreen());
}

// Shows one photo at a time: an earlier one is closed before the new one is made. slideshow_ms is
// the time per photo, and 0 means that only the user steps.
void CMainFrame::show_alone(CDibView* view, int slideshow_ms) {
  if (alone_) alone_->close();
  CDibDoc* doc = view->document();
  alone_ = new PhotoAlone(doc, view->upright());
  // The document can be closed while its photo fills the screen; the pointer is null then, and a
  // request to step does nothing.
  const QPointer<CDibDoc> guard(doc);
  connect(alone_, &PhotoAlone::step_requested, this, [this, guard](Step step, bool wrap) {
    if (guard) commands_.files.step(guard, step, wrap);
  });
  connect(alone_, &PhotoAlone::ended, this, [this] {
    // The main window may itself have been full screen underneath, so the mark is not simply
    // cleared.
    action(ActionId::FullScreen)->setChecked(isFullScreen());
    activateWindow();
  });
  // Placed on the main window's screen first, because showFullScreen fills the screen the window
  // is on.
  alone_->setGeometry(screen()->geometry());
  alone_->showFullScreen();
  alone_->activateWindow();
  if (slideshow_ms > 0) alone_->start_slideshow(slideshow_ms);
}

void CMainFrame::build_tool_bar() {
  tool_bar_ = addToolBar(QCoreApplication::translate("Quiltwin", "Toolbar"));
  tool_bar_->setObjectName("Toolbar");
  tool_bar_->setIconSize(QSize(24, 24));
  tool_bar_->setMovable(false);
  const struct {
    ActionId id;
    ToolIcon icon;
  } buttons[] = {
      {ActionId::Open, ToolIcon::Open},      {ActionId::SaveFrameAs, ToolIcon::Save},  {ActionId::Count, {}},
      {ActionId::BlockGrid, ToolIcon::Grid}, {ActionId::EndpointSnap, ToolIcon::Snap}, {ActionId::Count, {}},
      {ActionId::Print, ToolIcon::Print},    {ActionId::About, ToolIcon::About},
  };
  for (const auto& b : buttons) {
    if (b.id == ActionId::Count) {  // a separator
      tool_bar_->addSeparator();
      continue;
    }
    // The same action that the menus hold: its icon, its mark and whether it is enabled are shared
    // by both places.
    QAction* a = action(b.id);
    a->setIcon(tool_icon(b.icon));
    tool_bar_->addAction(a);
  }
  // Qt's own action for showing and hiding the bar, which follows the bar however it is hidden. It
  // goes into the slot that build_actions skipped, where build_menus finds it.
  QAction* toggle = tool_bar_->toggleViewAction();
  toggle->setText(QCoreApplication::translate("Quiltwin", action_spec(ActionId::Toolbar).text));
  toggle->setStatusTip(QCoreApplication::translate("Quiltwin", action_spec(ActionId::Toolbar).prompt));
  actions_[static_cast<std::size_t>(ActionId::Toolbar)] = toggle;
}

void CMainFrame::build_status_bar() {
  // A message from showMessage covers this label for as long as it lasts; the panes added as
  // permanent widgets stay visible beside it.
  ready_ = new QLabel(QCoreApplication::translate("Quiltwin", "Ready"));
  ready_->setObjectName("ready");
  statusBar()->addWidget(ready_, 1);
  // Above the photo windows, wrapped, so that it is read whole.
  damage_notice_ = new QLabel();
  damage_notice_->setObjectName("damage_notice");
  damage_notice_->setStyleSheet("#damage_notice { color: #b00000; background: #fde8e8; padding: 3px 8px; }");
  damage_notice_->setWordWrap(true);
  damage_notice_->setVisible(false);
  // The constructor has put the upright bar at 0 and the window area at 1. Inserting at 1 moves
  // the area to 2, so the notice lies between them. The central widget must therefore be set
  // before this runs.
  if (auto* column = qobject_cast<QVBoxLayout*>(centralWidget()->layout())) column->insertWidget(1, damage_notice_);
  zoom_ = new QLabel();
  zoom_->setObjectName("zoom");
  statusBar()->addPermanentWidget(zoom_);
  cropspec_ = new QLabel();
  cropspec_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  // A fixed width keeps the other panes from moving while a frame is drawn and its numbers change.
  cropspec_->setFixedWidth(cropspec_->fontMetrics().horizontalAdvance(kCropspecTemplate) + 8);
  statusBar()->addPermanentWidget(cropspec_);
  // The keyboard's lock keys, each pane dimmed while its key is off.
  const char* locks[3] = {QT_TRANSLATE_NOOP("Quiltwin", "CAP"), QT_TRANSLATE_NOOP("Quiltwin", "NUM"),
                          QT_TRANSLATE_NOOP("Quiltwin", "SCRL")};
  // All three panes get the width of the longest text, measured in the user's language.
  int widest = 0;
  for (const char* lock : locks)
    widest = std::max(widest, fontMetrics().horizontalAdvance(QCoreApplication::translate("Quiltwin", lock)));
  for (int i = 0; i < 3; ++i) {
    lock_panes_[i] = new QLabel(QCoreApplication::translate("Quiltwin", locks[i]));
    // Built from the untranslated text, so the name is the same in every language, such as
    // lock_CAP.
    lock_panes_[i]->setObjectName(QString("lock_") + locks[i]);
    lock_panes_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lock_panes_[i]->setAlignment(Qt::AlignCenter);
    lock_panes_[i]->setFixedWidth(widest + 10);
    lock_panes_[i]->setEnabled(false);
    statusBar()->addPermanentWidget(lock_panes_[i]);
  }
  // Asking on a timer also catches a lock key pressed while another program had the keyboard.
  // Where the keys cannot be asked, lock_keys returns all three as off and the panes stay dimmed.
  auto* poll = new QTimer(this);
  connect(poll, &QTimer::timeout, this, [this] {
    const LockKeys k = lock_keys();
    const bool on[3] = {k.caps, k.num, k.scroll};
    for (int i = 0; i < 3; ++i) lock_panes_[i]->setEnabled(on[i]);
  });
  poll->start(300);
  auto* toggle = new QAction(QCoreApplication::translate("Quiltwin", action_spec(ActionId::StatusBar).text), this);
  toggle->setCheckable(true);
  toggle->setChecked(true);
  toggle->setStatusTip(QCoreApplication::translate("Quiltwin", action_spec(ActionId::StatusBar).prompt));
  // Tied to toggled, so the bar follows the mark however it is changed, by a click or by code.
  connect(toggle, &QAction::toggled, statusBar(), &QWidget::setVisible);
  actions_[static_cast<std::size_t>(ActionId::StatusBar)] = toggle;
}

void CMainFrame::fill_file_menu(QMenu* menu, bool image) {
  // Filled again each time it is shown, because the recent files change. clear deletes the actions
  // that belong to the menu itself, such as the recent entries; the shared commands belong to the
  // main window and live on.
  menu->clear();
  menu->addAction(action(ActionId::Open));
  if (image) {
    menu->addAction(action(ActionId::Close));
    menu->addAction(action(ActionId::SaveFrameAs));
    menu->addSeparator();
    for (ActionId id : {ActionId::Rename, ActionId::MoveToFolder, ActionId::CopyToFolder, ActionId::MoveToTrash})
      menu->addAction(action(id));
  }
  menu->addSeparator();
  menu->addAction(action(ActionId::Preferences));
  menu->addSeparator();
  if (image) {
    menu->addAction(action(ActionId::Print));
    menu->addAction(action(ActionId::PrintPreview));
  }
  menu->addAction(action(ActionId::PrintSetup));
  menu->addSeparator();
  const QStringList recent = app_->recent_files();
  for (int i = 0; i < recent.size(); ++i) {
    QAction* a = menu->addAction(QString("&%1 %2").arg(i + 1).arg(recent[i]));
    a->setStatusTip(QCoreApplication::translate("Quiltwin", "Open this document"));
    // A copy for the handler to keep: the list is gone by the time an entry is chosen.
    const QString path = recent[i];
    // An entry that no longer opens leaves the list (open_failed).
    connect(a, &QAction::triggered, this, [this, path] { app_->open_document_file(path); });
  }
  if (!recent.isEmpty()) menu->addSeparator();
  menu->addAction(action(ActionId::Exit));
}

void CMainFrame::fill_project_menu(QMenu* menu, bool image) {
  menu->clear();
  if (image) menu->addAction(action(ActionId::AddFrame));
  menu->addAction(action(ActionId::ShowFrameList));
  menu->addAction(action(ActionId::SaveProjectAs));
  // The collected frames are listed as disabled entries: they are there to be read, not chosen.
  const FrameList& frames = app_->frames;
  if (frames.menu_separator) menu->addSeparator();
  for (const std::string& text : frames.menu_items) menu->addAction(QString::fromStdString(text))->setEnabled(false);
}

void CMainFrame::build_menus() {
  // Image > Save Turned As: each turn into a new file.
  auto* turned = new QMenu(this);
  turned->setObjectName("save_turned_menu");
  const struct {
    Rotation rotation;
    const char* text;
  } turns[] = {
      {Rotation::Rotate90, QT_TRANSLATE_NOOP("Quiltwin", "Rotated &Right...")},
      {Rotation::Rotate270, QT_TRANSLATE_NOOP("Quiltwin", "Rotated &Left...")},
      {Rotation::Rotate180, QT_TRANSLATE_NOOP("Quiltwin", "Rotated &180...")},
      {Rotation::FlipHorizontal, QT_TRANSLATE_NOOP("Quiltwin", "Flipped &Horizontally...")},
      {Rotation::FlipVertical, QT_TRANSLATE_NOOP("Quiltwin", "Flipped &Vertically...")},
      {Rotation::Auto, QT_TRANSLATE_NOOP("Quiltwin", "&Upright...")},
  };
  for (const auto& t : turns) {
    QAction* a = turned->addAction(QCoreApplication::translate("Quiltwin", t.text));
    const Rotation rotation = t.rotation;
    // Kept so that update_image_menu can enable it together with Rotate Upright.
    if (rotation == Rotation::Auto) save_turned_upright_ = a;
    connect(a, &QAction::triggered, this,
            [this, rotation] { commands_.turns.save_turned_as(active_document(), rotation); });
  }
  action(ActionId::SaveTurnedAs)->setMenu(turned);
  // Both sets are built once and switched later. The order in which menus join the set is their
  // order in the bar: File, Project, Options, View, Help without a photo window; with one, Edit
  // and Image come after Options and Window before Help.
  for (bool image : {false, true}) {
    QList<QMenu*>& set = image ? image_menus_list_ : plain_menus_;
    auto* file = new QMenu(QCoreApplication::translate("Quiltwin", "&File"), this);
    connect(file, &QMenu::aboutToShow, this, [this, file, image] { fill_file_menu(file, image); });
    fill_file_menu(file, image);
    auto* project = new QMenu(QCoreApplication::translate("Quiltwin", "&Project"), this);
    connect(project, &QMenu::aboutToShow, this, [this, project, image] { fill_project_menu(project, image); });
    fill_project_menu(project, image);
    auto* options = new QMenu(QCoreApplication::translate("Quiltwin", "&Options"), this);
    if (image) {
      options->addAction(action(ActionId::DropLogo));
      options->addSeparator();
      for (int i = 0; i < 4; ++i) options->addAction(action(legend_action(i)));
      options->addSeparator();
    }
    options->addAction(action(ActionId::EndpointSnap));
    if (image) {
      // The aspect drags keep, filled each time it is shown.
      QMenu* aspect = options->addMenu(QCoreApplication::translate("Quiltwin", "Frame &Aspect"));
      aspect->setObjectName("aspect_menu");
      connect(aspect, &QMenu::aboutToShow, this, [this, aspect] {
        // Both functions look up the view when called. The first gives the photo's own aspect from
        // its size as shown, so 4000 x 3000 gives {4000, 3000}, or an empty Aspect without a
        // photo; the second applies the aspect to the active view.
        fill_aspect_menu(
            aspect, app_->options,
            [this] {
              const CDibView* v = active_view();
              if (!v || !v->document()->has_dib()) return Aspect{};
              const Point size = v->shown_size();
              return Aspect{size.x, size.y};
            },
            [this] {
              if (CDibView* v = active_view()) v->apply_aspect();
            });
      });
    }
    connect(options, &QMenu::aboutToShow, this, &CMainFrame::update_options_menu);
    set << file << project << options;
    if (image) {
      auto* edit = new QMenu(QCoreApplication::translate("Quiltwin", "&Edit"), this);
      edit->addAction(action(ActionId::Undo));
      edit->addAction(action(ActionId::Redo));
      edit->addSeparator();
      edit->addAction(action(ActionId::Copy));
      edit->addAction(action(ActionId::Paste));
      set << edit;
    }
    if (image) {
      auto* turn = new QMenu(QCoreApplication::translate("Quiltwin", "&Image"), this);
      for (ActionId id : {ActionId::RotateRight, ActionId::RotateLeft, ActionId::Rotate180})
        turn->addAction(action(id));
      turn->addSeparator();
      turn->addAction(action(ActionId::FlipHorizontal));
      turn->addAction(action(ActionId::FlipVertical));
      turn->addSeparator();
      turn->addAction(action(ActionId::RotateUpright));
      turn->addAction(action(ActionId::TurnFolderUpright));
      turn->addSeparator();
      turn->addAction(action(ActionId::SaveTurnedAs));
      // Brought up to date on showing, since a photo's orientation or a running folder job can
      // change without another window being activated.
      connect(turn, &QMenu::aboutToShow, this, &CMainFrame::update_image_menu);
      set << turn;
    }
    auto* view = new QMenu(QCoreApplication::translate("Quiltwin", "&View"), this);
    view->addAction(action(ActionId::Toolbar));
    view->addAction(action(ActionId::StatusBar));
    view->addSeparator();
    view->addAction(action(ActionId::BlockGrid));
    view->addAction(action(ActionId::FrameGuides));
    view->addAction(action(ActionId::ThumbnailStrip));
    if (image) {
      view->addSeparator();
      for (ActionId id : {ActionId::FitToWindow, ActionId::ActualSize, ActionId::ZoomIn, ActionId::ZoomOut})
        view->addAction(action(id));
      view->addSeparator();
      view->addAction(action(ActionId::KeepFrameWhenStepping));
      view->addAction(action(ActionId::PhotoInfo));
    }
    view->addAction(action(ActionId::FullScreen));
    if (image) view->addAction(action(ActionId::Slideshow));
    set << view;
    if (image) {
      auto* window = new QMenu(QCoreApplication::translate("Quiltwin", "&Window"), this);
      window->setObjectName("window_menu");
      fill_window_menu(window);
      connect(window, &QMenu::aboutToShow, this, [this, window] { fill_window_menu(window); });
      set << window;
    }
    auto* help = new QMenu(QCoreApplication::translate("Quiltwin", "&Help"), this);
    help->addAction(action(ActionId::QuickGuide));
    help->addAction(action(ActionId::KeyboardShortcuts));
    help->addSeparator();
    help->addAction(action(ActionId::About));
    set << help;
  }
}

void CMainFrame::switch_menus(bool image) {
  // Rebuilding the bar on each activation would be waste, as most go from photo to photo. It also
  // means that a call with the value the field already has leaves the bar as it is, even an empty
  // one.
  if (image == image_menus_) return;
  image_menus_ = image;
  // Only takes the menus off the bar; they belong to the main window and come back at the next
  // switch.
  menuBar()->clear();
  for (QMenu* m : image ? image_menus_list_ : plain_menus_) menuBar()->addMenu(m);
  // Commands of an image window do nothing without one.
  for (std::size_t i = 0; i < kActionCount; ++i)
    if (action_spec(static_cast<ActionId>(i)).flags & kNeedsImage) actions_[i]->setEnabled(image);
  // The loop treats all marked actions alike, so this must follow it: some of them need more than
  // an open window, such as an orientation to turn by.
  update_image_menu();
}

QStringList CMainFrame::menu_titles() const {
  QStringList titles;
  for (QAction* a : menuBar()->actions()) titles << a->text();
  return titles;
}

// Check marks and relabelled texts, each time the menu is shown.
void CMainFrame::update_options_menu() {
  // The options belong to the program, but the logo and legend marks to the active document. The
  // labels are built each time from the translated base text, not from the label now shown, so
  // additions do not pile up.
  const AppOptions& o = app_->options;
  action(ActionId::EndpointSnap)->setChecked(o.endpoint_snap);
  action(ActionId::DropLogo)
      ->setText(QString::fromStdString(
          relabelled(QCoreApplication::translate("Quiltwin", "Drop &Logo").toStdString(), o.logo_menu)));
  const char* legends[4] = {
      QT_TRANSLATE_NOOP("Quiltwin", "&No Legend"), QT_TRANSLATE_NOOP("Quiltwin", "Drop Legend &1"),
      QT_TRANSLATE_NOOP("Quiltwin", "Drop Legend &2"), QT_TRANSLATE_NOOP("Quiltwin", "Drop Legend &3")};
  for (int i = 0; i < 4; ++i)
    action(legend_action(i))
        ->setText(QString::fromStdString(
            relabelled(QCoreApplication::translate("Quiltwin", legends[i]).toStdString(), o.legend_menu[i])));
  CDibDoc* doc = active_document();
  action(ActionId::DropLogo)->setChecked(doc && doc->drop_logo);
  // The index is the same throughout: entry i, legend_action(i) and the document's drop_legend,
  // with 0 for no legend.
  for (int i = 0; i < 4; ++i) action(legend_action(i))->setChecked(doc && doc->drop_legend == i);
}

void CMainFrame::update_image_menu() {
  // Orientation 1 is an upright photo and 2 to 8 are the turned or mirrored ones, so only those
  // have something to put right. The folder command needs a file to know its folder by, and waits
  // while another folder is being turned.
  const CDibDoc* doc = active_document();
  action(ActionId::RotateUpright)->setEnabled(doc && doc->orientation() >= 2 && doc->orientation() <= 8);
  save_turned_upright_->setEnabled(action(ActionId::RotateUpright)->isEnabled());
  action(ActionId::TurnFolderUpright)->setEnabled(doc && !doc->native_path().empty() && !commands_.folder.busy());
}

CDibView* CMainFrame::active_view() const {
  QMdiSubWindow* sub = mdi_->activeSubWindow();
  return sub ? view_in(sub) : nullptr;
}

CDibDoc* CMainFrame::active_document() const {
  CDibView* v = active_view();
  return v ? v->document() : nullptr;
}

// Connects a new view to the shared panes, then wraps it in a child window and sizes it. Every
// open view sends its signals here, so those meant for the status bar are let through only from
// the active one.
void CMainFrame::add_child(CDibView* view) {
  connect(view, &CDibView::undo_changed, this, &CMainFrame::update_undo_actions);
  connect(view, &CDibView::zoom_changed, this, [this, view](const QString& text) {
    if (active_view() == view) zoom_->setText(text);
  });
  // Steps the document of the view that asked, which need not be the active one.
  connect(view, &CDibView::step_requested, this,
          [this, view](Step step) { commands_.files.step(view->document(), step); });
  // The status bar shows the active view's frame alone.
  connect(view, &CDibView::notice, this, [this, view](const QString& text) {
    if (view == active_view()) statusBar()->showMessage(text, 6000);
  });
  connect(view, &CDibView::status_text_changed, this, [this, view](const QString& text) {
    if (active_view() == view) set_cropspec(text);
  });
  // Another photo, or the photo turned: its window sized for it as on
  // opening, and the picture fitted anew.
  connect(view->document(), &CDibDoc::image_replaced, view, [this, view](int, int, int, bool other_photo) {
    if (other_photo) fit_window_to_photo(view);
  });
  // Here and just above, the view is the context object, so the connection ends with it: a
  // document can outlive one of its windows.
  connect(view->document(), &CDibDoc::reloaded, view, [this, view] { fit_window_to_photo(view); });
  auto* child = new ChildFrame(app_, this, view);
  mdi_->addSubWindow(child);
  connect(child, &QMdiSubWindow::windowStateChanged, this, [this] { update_caption(); });
  connect(view->document(), &CDibDoc::title_changed, this, [this] { update_caption(); });  // renamed
  // Only now is the window in the area and counted, and an earlier window of the same document may
  // have to gain its ":1".
  retitle_windows(view->document());
  // Shown before it is fitted, because the fitting measures the laid-out window.
  child->show();
  fit_window_to_photo(view);
  mdi_->setActiveSubWindow(child);
  // show may have activated the window already, and setActiveSubWindow then brings no new signal;
  // this call sets the menus and panes in either case.
  on_activated();
}

void CMainFrame::fit_window_to_photo(CDibView* view) {
  // The view lies inside a body widget, so the sub-window is found by climbing the parents. One
  // that is maximized or minimized keeps its size, and only the picture in it is fitted.
  QMdiSubWindow* child = nullptr;
  for (QWidget* w = view->parentWidget(); w && !child; w = w->parentWidget()) child = qobject_cast<QMdiSubWindow*>(w);
  if (child && !child->isMaximized() && !child->isMinimized()) {
    // Its view as large as the photo, as far as the window area allows: the
    // frame around the view is measured, not guessed.
    const Point shown = view->shown_size();  // as the photo is shown
    const bool photo = view->document()->has_dib();
    const QSize image = photo ? QSize(shown.x, shown.y) : QSize(320, 240);
    // What surrounds the view: title bar, borders and strip. A window of 640 x 480 with room for
    // 620 x 400 has a border of 20 x 80.
    const QSize border = child->size() - view->room();
    const QSize area = mdi_->viewport()->size();
    // In an area of 1200 x 800 with that border, the view can have 1180 x 720. The floor of 200 x
    // 150 holds even when the area is smaller.
    const QSize most = (area - border).expandedTo(QSize(200, 150));
    const QSize inside = image.boundedTo(photo && CDibView::opens_fitted() ? most : image);
    // With the same border, a photo of 800 x 600 gets a window of 820 x 680, one of 4000 x 3000
    // gets the whole 1200 x 800, and one of 50 x 50 gets 220 x 230 by the floor.
    child->resize((inside.expandedTo(QSize(200, 150)) + border).boundedTo(area.expandedTo(QSize(200, 150) + border)));
    // Inside the window area: a window that would run past it starts at
    // its left or top edge.
    QPoint at = child->pos();
    // In an area 1200 wide, a window 820 wide at 500 would end at 1320, so it moves to 380. One
    // wider than the area starts at 0.
    if (at.x() + child->width() > area.width()) at.setX(std::max(0, area.width() - child->width()));
    if (at.y() + child->height() > area.height()) at.setY(std::max(0, area.height() - child->height()));
    child->move(at);
  }
  // A photo larger than its window opens fitted, unless asked otherwise.
  view->fit_by_preference();
}

void CMainFrame::set_cropspec(const QString& text) { cropspec_->setText(text); }

// To be called whenever a document gains or loses a window, since that can change the titles of
// its others.
void CMainFrame::retitle_windows(CDibDoc* doc) {
  for (QMdiSubWindow* sub : mdi_->subWindowList())
    if (auto* child = dynamic_cast<ChildFrame*>(sub); child && child->view()->document() == doc) child->update_title();
}

// An area of 1200 x 800 gives 1080 x 720. When photos do not open fitted, the size returned is an
// invalid one, with no room stated.
QSize CMainFrame::photo_room() const { return CDibView::opens_fitted() ? mdi_->size() * 0.9 : QSize(); }

bool CMainFrame::strip_shown() const {
  return actions_[static_cast<std::size_t>(ActionId::ThumbnailStrip)]->isChecked();
}

// Takes the first window found on the document and returns false if it has none. on_close needs
// the result, because it works on whatever document is active.
bool CMainFrame::bring_forward(CDibDoc* doc) {
  for (QMdiSubWindow* sub : mdi_->subWindowList())
    if (auto* child = dynamic_cast<ChildFrame*>(sub); child && child->view()->document() == doc) {
      if (child->isMinimized()) child->showNormal();
      mdi_->setActiveSubWindow(child);
      return true;
    }
  return false;
}

// The fixed items, then one item per open window, the active one checked.
void CMainFrame::fill_window_menu(QMenu* menu) {
  menu->clear();
  for (ActionId id : {ActionId::NewWindow, ActionId::Cascade, ActionId::Tile, ActionId::ArrangeIcons})
    menu->addAction(action(id));
  const QList<QMdiSubWindow*> windows = mdi_->subWindowList();
  if (!windows.isEmpty()) menu->addSeparator();
  for (int i = 0; i < windows.size(); ++i) {
    QMdiSubWindow* sub = windows[i];
    QAction* a = menu->addAction(QString("&%1 %2").arg(i + 1).arg(sub->windowTitle()));
    a->setCheckable(true);
    a->setChecked(sub == mdi_->activeSubWindow());
    a->setStatusTip(QCoreApplication::translate("Quiltwin", "Activate this window"));
    connect(a, &QAction::triggered, this, [this, sub] { mdi_->setActiveSubWindow(sub); });
  }
}

void CMainFrame::update_caption() {
  CDibDoc* doc = active_document();
  // A maximized photo window puts its own name in the caption.
  const QMdiSubWindow* sub = mdi_->activeSubWindow();
  // Qt adds a maximized sub-window's title to the main caption by itself, so adding the name here
  // would show it twice. Otherwise the caption reads "Quiltwin Windows Application - x.jpg".
  const bool named = doc && !(sub && sub->isMaximized());
  const QString caption = QCoreApplication::translate("Quiltwin", kCaption);
  setWindowTitle(named ? QString("%1 - %2").arg(caption, doc->title()) : caption);
}

void CMainFrame::keyPressEvent(QKeyEvent* event) {
  // Gets here only when the widget with the focus has not used the key itself, so Escape can still
  // have its own meaning in a photo.
  if (event->key() == Qt::Key_Escape && isFullScreen()) {
    showNormal();
    action(ActionId::FullScreen)->setChecked(false);
    return;
  }
  QMainWindow::keyPressEvent(event);
}

void CMainFrame::on_activated() {
  CDibView* view = active_view();
  // Comes first, since it enables or disables whole groups of actions; the updates after it then
  // settle each by the state of the document or view. In the other order their results would be
  // overwritten.
  switch_menus(view != nullptr);
  update_caption();
  update_options_menu();
  set_cropspec(QString());  // blank unless an image view shows its frame
  update_clipboard_actions();
  update_damage_notice();
  update_upright_bar();
  update_undo_actions();
  zoom_->setText(view ? view->zoom_text() : QString());
  update_work_status();
  // Last, so that any frame text the view sends from here is not blanked again by the line above.
  if (view) view->on_activate();
}

void CMainFrame::show_status(const QString& text, int timeout_ms) { statusBar()->showMessage(text, timeout_ms); }

bool CMainFrame::show_in(CDibDoc* doc, const std::string& path, DecodeResult decoded, bool other_photo) {
  // Read before decoded is moved into the document, after which its reason can no longer be relied
  // on.
  const QString why = reason_text(decoded.reason);
  const bool shown = other_photo ? doc->load_other(path, std::move(decoded)) : doc->load(path, std::move(decoded));
  if (!shown)
    show_information(QCoreApplication::translate("Quiltwin", "Cannot load image"), shown_path(path) + ": " + why);
  // Done after a failure too, so that menus, notice and bar match what the document holds now.
  update_caption();
  update_image_menu();
  update_damage_notice();
  update_upright_bar();
  return shown;
}

void CMainFrame::update_undo_actions() {
  const CDibView* view = active_view();
  action(ActionId::Undo)->setEnabled(view && view->can_undo());
  action(ActionId::Redo)->setEnabled(view && view->can_redo());
}

// Shown while the active photo is stored turned (also one stepped to),
// until the user says not now for that file.
void CMainFrame::update_upright_bar() {
  const CDibDoc* doc = active_document();
  const int tag = doc ? doc->orientation() : 0;
  // Without a document the tag is 0 and the test ends at its first part, so doc is not read when
  // it is null.
  const bool turned = tag >= 2 && tag <= 8 && !not_now_.contains(doc->path_name());
  if (turned) {
    // Changes only the wording: the bar appears for a photo stored turned whether or not it is
    // shown upright.
    const bool upright = QSettings().value("ShowUpright", true).toBool();
    upright_text_->setText(
        QString(
            QCoreApplication::translate("Quiltwin",
                                        "%1 is stored turned: its camera recorded orientation %2. %3 Rotate Upright "
                                        "turns the file itself, without loss, so that every program shows it upright."))
            .arg(doc->title())
            .arg(tag)
            .arg(upright ? QCoreApplication::translate("Quiltwin", "It is shown upright here.") : QString()));
  }
  upright_bar_->setVisible(turned);
}

void CMainFrame::update_damage_notice() {
  const CDibDoc* doc = active_document();
  // What is shown is not what Save Frame As cuts: say so.
  if (doc && doc->is_pasted() && !doc->native_path().empty()) {
    // This case goes before damage, and the method returns from it: only one notice fits, and the
    // picture on the screen is not the one in the file.
    damage_notice_->setText(
        QString(QCoreApplication::translate("Quiltwin", "Pasted picture: frames are still cut from %1"))
            .arg(doc->title()));
    damage_notice_->setToolTip(damage_notice_->text());
    damage_notice_->setVisible(true);
    return;
  }
  const bool damaged = doc && !doc->damage().isEmpty();
  // What can still be saved: a file that only ends early keeps every row
  // above its end; other damage may have been met far below where it began.
  const bool ends_early =
      damaged && doc->damage().contains(QCoreApplication::translate("Quiltwin", "the file ends early"));
  // The test above looks for a translated phrase in the text of the damage, so that phrase has to
  // stay word for word the same wherever the text is made, in each language.
  const QString saved =
      ends_early ? QCoreApplication::translate(
                       "Quiltwin", "Frames above where it ends can still be saved (in a progressive photo, none can).")
                 : QCoreApplication::translate(
                       "Quiltwin", "Frames are saved only where the file shows that the damage cannot reach them.");
  damage_notice_->setText(damaged ? QString(QCoreApplication::translate("Quiltwin", "%1 is damaged: %2. %3"))
                                        .arg(doc->title(), doc->damage(), saved)
                                  : QString());
  damage_notice_->setToolTip(damage_notice_->text());
  damage_notice_->setVisible(damaged);
}

// Copy needs a bitmap, Paste an image on the clipboard.
void CMainFrame::update_clipboard_actions() {
  CDibDoc* doc = active_document();
  action(ActionId::Copy)->setEnabled(doc && doc->has_dib());
  // There may be no data at all, hence the test for null. Raw BMP data counts as well as what Qt
  // offers as an image.
  const QMimeData* mime = QApplication::clipboard()->mimeData();
  action(ActionId::Paste)->setEnabled(doc && mime && (mime->hasImage() || mime->hasFormat("image/bmp")));
}

void CMainFrame::on_paste() {
  if (CDibDoc* doc = active_document()) commands_.files.paste(doc, CDibView::pasted_image());
}

void CMainFrame::on_preferences() {
  run_preferences(app_->options, this);
  // Read again after the dialog and applied to every open view, not only the active one. The bar
  // is updated too, because its text says whether the photo is shown upright.
  const bool upright = QSettings().value("ShowUpright", true).toBool();
  for (QMdiSubWindow* sub : mdi_->subWindowList())
    if (auto* v = view_in(sub)) v->set_upright(upright);
  update_upright_bar();
}

void CMainFrame::on_print_setup() {
  // Works on the window's own printer object, so the page chosen is still set the next time the
  // dialog opens.
  QPageSetupDialog dialog(&printer_, this);
  dialog.exec();
}

void CMainFrame::on_open() {
  QFileDialog dialog(this, QString(), QString(), "JPEG Files (*.jpg *.jpeg);;All Files (*)");
  dialog.setFileMode(QFileDialog::ExistingFiles);
  if (dialog.exec() != QDialog::Accepted) return;
  for (const QString& f : dialog.selectedFiles()) app_->open_document_file(f);
}

// Close closes the document, with every window on it, asking first when it
// was modified.
void CMainFrame::on_close() {
  CDibDoc* doc = active_document();
  if (!doc) return;
  if (doc->jobs().writing()) {
    statusBar()->showMessage(
        QString(QCoreApplication::translate("Quiltwin", "%1 is being written: close it when that is done"))
            .arg(doc->title()),
        4000);
    return;
  }
  // can_close returns false while a question is open, and the callback runs once it is answered.
  // The document may have gone by then; if not, it is brought to the front first, because on_close
  // starts from the active document.
  const QPointer<CDibDoc> guard(doc);
  if (!commands_.files.can_close(doc, [this, guard] {
        if (guard && bring_forward(guard)) on_close();
      }))
    return;
  close_windows_of(doc);
}

// Each close goes through ChildFrame::closeEvent, and the last one there closes the document, so
// do not count on doc after this call.
void CMainFrame::close_windows_of(CDibDoc* doc) {
  doc->set_modified(false);  // answered: its last window must not ask again
  for (QMdiSubWindow* sub : mdi_->subWindowList())
    if (auto* view = view_in(sub); view && view->document() == doc) sub->close();
}

// Takes the frame from the view given if it shows this document, else from the active view if that
// does, else from the first window found on it. Without any window it is the whole photo: 4000 x
// 3000 gives 4000x3000+0+0.
CropRect CMainFrame::frame_of(CDibDoc* doc, const CDibView* view) const {
  if (!view || view->document() != doc) view = active_view();
  if (!view || view->document() != doc) {
    view = nullptr;
    for (QMdiSubWindow* sub : mdi_->subWindowList())
      if (auto* v = view_in(sub); v && v->document() == doc) {
        view = v;
        break;
      }
  }
  if (view) return view->crop_rect();
  return {doc->image_width(), doc->image_height(), 0, 0};
}

// True only while files are being written, which closing must wait for. A folder being turned
// counts as a whole, since its photos are changed in place.
bool CMainFrame::writing() const {
  if (commands_.project.joining() || commands_.folder.busy()) return true;
  for (CDibDoc* doc : app_->documents())
    if (doc->jobs().writing()) return true;
  return false;
}

// Wider than writing(): reading jobs and views still scaling their picture count too, though
// closing does not wait for them.
bool CMainFrame::busy() const {
  if (commands_.project.joining() || commands_.folder.busy()) return true;
  for (QMdiSubWindow* sub : mdi_->subWindowList())
    if (auto* v = view_in(sub); v && v->scaling()) return true;
  for (CDibDoc* doc : app_->documents())
    if (doc->jobs().busy()) return true;
  return false;
}

void CMainFrame::update_work_status() {
  CDibDoc* doc = active_document();
  const QString what = doc ? doc->jobs().what() : QString();
  ready_->setText(what.isEmpty() ? QString(QCoreApplication::translate("Quiltwin", "Ready")) : what);
  // Asked to close while a file was written: it closes now that none is.
  if (quit_when_written_ && !writing()) {
    // Cleared before the new attempt: if the user answers No to a question then, the end of a
    // later job must not try to close the window again.
    quit_when_written_ = false;
    // Put off to the event loop, because this method can be running inside a signal of the very
    // job queue that has just finished, and closing takes such objects apart.
    QTimer::singleShot(0, this, &QWidget::close);
  }
}

void CMainFrame::save_frame_as(CDibDoc* doc) { commands_.files.save_frame_as(doc, active_view()); }

void CMainFrame::show_help(QDialog* help) {
  // One of each: asked again, the one open comes forward.
  for (QDialog* open : findChildren<QDialog*>(help->objectName(), Qt::FindDirectChildrenOnly))
    if (open != help && open->isVisible()) {
      // The method takes over the dialog it is given: either it is shown and deletes itself on
      // closing, or it is dropped here for the one already open. The visibility test passes over a
      // dialog that is closed but not yet deleted.
      delete help;
      open->raise();
      open->activateWindow();
      return;
    }
  help->show();
}

void CMainFrame::show_about() {
  QDialog box(this);
  box.setWindowTitle(QCoreApplication::translate("Quiltwin", "About Quiltwin"));
  auto* icon = new QLabel;
  // One of the sizes app_icon draws, so the picture need not be scaled from another.
  icon->setPixmap(app_icon().pixmap(48, 48));
  // One version: the release's, as quiltwin --version says it.
  auto* text = new QLabel(
      QCoreApplication::translate(
          "Quiltwin",
          "<b>Quiltwin Application Version %1</b><br><br>Lossless cropping and joining of JPEG files uses the DCT "
          "coefficient<br>transfer of the JPEG codec library, in code written from its public<br>interface by the "
          "Quiltwin developers.<br><br>Please send reports, comments and questions<br>to the Quiltwin developers "
          "through the project's<br>issue tracker.")
          .arg(QUILTWIN_VERSION));
  text->setWordWrap(true);  // a small screen's window is narrower than its lines
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
  connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
  auto* row = new QHBoxLayout;
  row->addWidget(icon, 0, Qt::AlignTop);
  row->addWidget(text);
  auto* layout = new QVBoxLayout(&box);
  layout->addLayout(row);
  layout->addWidget(buttons);
  fit_caption(&box);
  box.exec();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  // A drag that is not accepted here never reaches dropEvent.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
  // Links to something other than a local file are passed over without a message; the files are
  // opened one after another.
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) app_->open_document_file(url.toLocalFile());
  event->acceptProposedAction();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  if (writing()) {  // a file is being written: it must be whole first, then the window closes
    event->ignore();
    // update_work_status sees this mark when the jobs end and closes the window, so the user need
    // not ask twice.
    quit_when_written_ = true;
    statusBar()->showMessage(
        QCoreApplication::translate("Quiltwin", "Still working: Quiltwin closes when the file is done"), 4000);
    return;
  }
  // Frames never saved into a grid would be lost without a word.
  if (commands_.project.unsaved() &&
      ask_now(this, QMessageBox::Question, app_caption(),
              QString(QCoreApplication::translate(
                          "Quiltwin", "The project holds %1 frames that were not saved as a grid.\n\nQuit anyway?"))
                  .arg(app_->frames.count),
              QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes) {
    event->ignore();
    return;
  }
  // Each photo window gets its own close event and may refuse it, for a file being written or a
  // question still open. If even one stays, so does the main window.
  mdi_->closeAllSubWindows();
  if (!mdi_->subWindowList().isEmpty()) {
    event->ignore();  // a document chose Cancel
    return;
  }
  // Stored only once nothing can stop the closing any more; the constructor reads it on the next
  // start.
  QSettings().setValue("MainWindowGeometry", saveGeometry());
  QMainWindow::closeEvent(event);
}

}  // namespace quiltwin

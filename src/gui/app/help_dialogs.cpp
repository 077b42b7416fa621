// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/help_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "gui/view/dib_view.h"
#include "gui/view/fitting.h"

namespace quiltwin {

namespace {

// A command's name as a list shows it: no mnemonic, no ellipsis.
QString plain(QString text) {
  // An ampersand goes only when no second one follows it: "&Open" gives "Open", while of the pair
  // "&&", which Qt shows as one ampersand, the first stays and the second goes, so "A && B" gives
  // "A & B".
  text.remove(QRegularExpression("&(?!&)"));
  if (text.endsWith("...")) text.chop(3);
  return text;
}

// The dialog deletes itself when closed, so a caller that has shown it keeps no pointer to it; one
// that is never shown must be deleted by the caller or goes with its parent. The name must differ
// between the help windows, since CMainFrame::show_help looks for an open one by it.
QDialog* window_of(QWidget* parent, const char* name, const QString& caption) {
  auto* d = new QDialog(parent);
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setObjectName(name);
  d->setWindowTitle(caption);
  return d;
}

// Call this last, once the content is in the layout, so that the buttons come below it. Close has
// the reject role and so emits rejected; it is tied to accept, which ends the dialog and, with the
// delete-on-close attribute of window_of, frees it.
void add_close(QDialog* d, QVBoxLayout* layout) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  QObject::connect(buttons, &QDialogButtonBox::rejected, d, &QDialog::accept);
  layout->addWidget(buttons);
  fit_caption(d);
}

// There is no default case, so that a compiler which checks switches over enums can point out a
// Step added without words. A value outside the four falls through to the empty string.
QString step_words(Step step) {
  switch (step) {
    case Step::Next:
      return QCoreApplication::translate("Quiltwin", "Next photo in the folder");
    case Step::Previous:
      return QCoreApplication::translate("Quiltwin", "Previous photo in the folder");
    case Step::First:
      return QCoreApplication::translate("Quiltwin", "First photo in the folder");
    case Step::Last:
      return QCoreApplication::translate("Quiltwin", "Last photo in the folder");
  }
  return {};
}

}  // namespace

// Fills the table in three passes: the actions, the stepping keys, then two rows written by hand.
// No entry of actions may be null, as each is read without a test. The dialog comes back unshown,
// and its caller shows or deletes it.
QDialog* make_shortcuts_dialog(const QList<QAction*>& actions, QWidget* parent) {
  QDialog* d = window_of(parent, "keyboard_shortcuts", QCoreApplication::translate("Quiltwin", "Keyboard Shortcuts"));
  auto* list = new QTreeWidget;
  list->setObjectName("shortcuts");
  list->setRootIsDecorated(false);
  list->setHeaderLabels(
      {QCoreApplication::translate("Quiltwin", "Command"), QCoreApplication::translate("Quiltwin", "Keys")});
  auto row = [list](const QString& what, const QString& keys) {
    list->addTopLevelItem(new QTreeWidgetItem({what, keys}));
  };
  for (const QAction* a : actions) {
    // An action may have several keys, which share one row; an action with none gets no row.
    QStringList keys;
    for (const QKeySequence& k : a->shortcuts()) keys << k.toString(QKeySequence::NativeText);
    if (!keys.isEmpty()) row(plain(a->text()), keys.join(QCoreApplication::translate("Quiltwin", ", ")));
  }
  // A photo's window: its stepping keys, grouped by where they go.
  for (Step step : {Step::Next, Step::Previous, Step::First, Step::Last}) {
    // The whole key table is read again for each Step, so that keys leading to the same place land
    // in one row, wherever they stand in the table.
    QStringList keys;
    for (const StepKey& s : step_keys())
      if (s.step == step) keys << QKeySequence(s.key).toString(QKeySequence::NativeText);
    row(step_words(step), keys.join(QCoreApplication::translate("Quiltwin", ", ")));
  }
  // The keys of this row and the next come neither from an action nor from step_keys(), so a
  // change to how they are handled must be made here by hand as well.
  row(QCoreApplication::translate("Quiltwin", "Move an armed frame one block group aside (after Move Frame)"),
      QKeySequence(Qt::Key_Left).toString(QKeySequence::NativeText) + QCoreApplication::translate("Quiltwin", ", ") +
          QKeySequence(Qt::Key_Right).toString(QKeySequence::NativeText));
  row(QCoreApplication::translate("Quiltwin", "Leave the full screen"),
      QKeySequence(Qt::Key_Escape).toString(QKeySequence::NativeText));
  // As wide as its columns' texts, up to the screen's width.
  list->header()->setStretchLastSection(false);
  // Begins with what is not a column: the frame on both sides, the vertical scroll bar and 8 spare
  // pixels. With a frame of 1 and a bar of 14 that is 24, and columns of 300 and 160 make it 484.
  int table = 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width() + 8;
  // The columns are measured from the rows present, so this has to follow the last call of row.
  for (int c = 0; c < list->columnCount(); ++c) {
    list->resizeColumnToContents(c);
    table += list->columnWidth(c);
  }
  const QScreen* on = d->screen() ? d->screen() : QApplication::primaryScreen();
  // The cap is eight tenths of the free screen width: a table of 484 keeps its width on a screen
  // 1920 wide, but gets 400 on one 500 wide. Without any screen there is no cap.
  list->setMinimumWidth(std::min(table, on ? on->availableGeometry().width() * 8 / 10 : table));
  auto* layout = new QVBoxLayout(d);
  layout->addWidget(list);
  add_close(d, layout);
  // The size hint takes in the list's minimum width and the buttons, so it is read only now.
  d->resize(d->sizeHint().width(), 520);
  return d;
}

QDialog* make_quick_guide(QWidget* parent) {
  QDialog* d = window_of(parent, "quick_guide", QCoreApplication::translate("Quiltwin", "Quick Guide"));
  auto* text = new QTextBrowser;
  text->setObjectName("guide");
  // Otherwise a click on a link would make the browser load its target in place of the guide.
  text->setOpenLinks(false);
  // The whole text is one key for the translators: a change to a single word here leaves the
  // existing translations unmatched, and the guide appears in English until they are updated.
  text->setHtml(QCoreApplication::translate(
      "Quiltwin",
      "<h3>What Quiltwin does</h3>"
      "<p>Quiltwin cuts frames out of JPEG photographs, pastes a logo and a legend into their corners, turns and "
      "mirrors them, and joins frames of many photos into one grid, all without loss: the compressed blocks of "
      "the photo are copied as they are, so not one pixel changes. Open a photo with File &gt; Open, or drop it "
      "on the window; View &gt; Block Grid shows the blocks a frame's edges snap to.</p>"
      "<h3>A frame</h3>"
      "<p>Draw the frame on the photo with the mouse, or type its size and place through Define Frame in the "
      "photo's context menu (the right mouse button); Move Frame there moves it whole. Its left and top edges sit "
      "on the block grid, and the status bar shows it as WxH+X+Y. Options &gt; Frame Aspect keeps it at 4:5, 3:2, "
      "16:9 or any aspect exactly, and View &gt; Frame Guides shows the rule of thirds while you draw. File &gt; "
      "Save Frame As writes it as a new JPEG file, with the logo and the legend chosen in the Options menu in its "
      "bottom corners, which the frame shows before you save.</p>"
      "<h3>A join</h3>"
      "<p>Project &gt; Add Frame collects the frame shown, with its logo and legend, for a grid; add frames of as "
      "many photos as you like (up to 20). Project &gt; Show Frame List shows and removes them, and Project &gt; "
      "Save Project As lays them out in columns and rows and writes the grid as one JPEG file.</p>"
      "<h3>A turn</h3>"
      "<p>The Image menu turns and mirrors the photo's file itself, without loss. Rotate Upright turns a photo "
      "stored turned as its camera's orientation tag asks, so that every program shows it upright, and Turn Folder "
      "Upright does so for every such photo of its folder. Where the photo's size is not a whole number of block "
      "groups, a turn can be exact only by leaving out the partial group at the edge; Quiltwin asks first.</p>"
      "<h3>Looking through a folder</h3>"
      "<p>Space and Backspace show the next and previous photo of the folder (Home and End the first and last); "
      "the strip along the bottom of the window shows them all, and a click shows one. F11 shows the photo "
      "alone on the screen and F5 runs a slideshow there (Space pauses, Escape ends). In the File menu, Move to "
      "Trash (Delete) puts the photo in the desktop's trash, Rename (F2) renames it, and Move to Folder and "
      "Copy to Folder put it elsewhere; Image &gt; Save Turned As writes a turned copy. View &gt; Photo Info "
      "(Ctrl+I) shows everything the file records, its GPS position among it.</p>"
      "<h3>More</h3>"
      "<p>Help &gt; Keyboard Shortcuts lists every key. The command-line tool quiltwin-cli crops, stamps, joins "
      "and turns many files at once without a window.</p>"));
  auto* layout = new QVBoxLayout(d);
  layout->addWidget(text);
  add_close(d, layout);
  d->resize(std::max(d->minimumWidth(), 560), 560);
  return d;
}

}  // namespace quiltwin

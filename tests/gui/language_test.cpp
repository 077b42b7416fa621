// SPDX-License-Identifier: GPL-3.0-or-later
// Every menu and dialog in every language the program ships: every text
// the user sees goes through translation, no letter marks two items of one
// menu, menu bar or dialog, no text is longer than its widget shows, and a
// message box shows its whole text.
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTranslator>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

#include "gui/app/main_frame.h"
#include "gui/app/messages.h"
#include "gui/app/preferences_dlg.h"
#include "gui/app/quiltwin_app.h"
#include "gui/app/translations.h"
#include "gui/gui_support.h"
#include "gui/project/project_dialogs.h"
#include "gui/view/define_frame_dlg.h"
#include "gui/view/dib_view.h"
#include "support/jpeg_fixtures.h"

using namespace quiltwin;
using namespace quiltwin::testing;

namespace {

// Marks every text that passes through translation, so that one that does
// not is found: it reaches the screen without the mark.
const QString kMark = QStringLiteral("\u27E6");

class MarkingTranslator : public QTranslator {
 public:
  QString translate(const char*, const char* source, const char*, int) const override {
    return kMark + QString::fromUtf8(source);
  }
  bool isEmpty() const override { return false; }
};

// What a widget shows the user, each text with where it is.
struct Shown {
  QString where, text;
};

QString name_of(const QWidget* w) { return QString("%1 \"%2\"").arg(w->metaObject()->className(), w->objectName()); }

// The texts a window shows: its caption and those of its visible widgets.
QList<Shown> texts_of(QWidget* window) {
  QList<Shown> shown{{name_of(window) + " caption", window->windowTitle()}};
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(window)) continue;
    if (auto* l = qobject_cast<QLabel*>(w)) shown.append({name_of(l), l->text()});
    if (auto* b = qobject_cast<QAbstractButton*>(w)) shown.append({name_of(b), b->text()});
    if (auto* g = qobject_cast<QGroupBox*>(w)) shown.append({name_of(g), g->title()});
    if (auto* t = qobject_cast<QTreeWidget*>(w))
      for (int c = 0; c < t->columnCount(); ++c) shown.append({name_of(t) + " header", t->headerItem()->text(c)});
  }
  return shown;
}

// The letter that selects an item ("&Open": o), or none.
QChar mnemonic_of(const QString& text) {
  for (int i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return text[i + 1].toLower();
  }
  return {};
}

// Items of one menu, menu bar or dialog that share a letter.
QStringList clashes(const QString& where, const QStringList& items) {
  QStringList found;
  QHash<QChar, QString> first;
  for (const QString& item : items) {
    const QChar m = mnemonic_of(item);
    if (m.isNull()) continue;
    if (first.contains(m))
      found << QString("%1: '%2' marks both \"%3\" and \"%4\"").arg(where, QString(m), first[m], item);
    else
      first[m] = item;
  }
  return found;
}

QStringList item_texts(QMenu* menu) {
  QStringList texts;
  for (QAction* a : menu->actions())
    if (a->isVisible() && !a->isSeparator()) texts << a->text();
  return texts;
}

// A menu and its submenus, filled as they are before they show.
QStringList menu_clashes(QMenu* menu) {
  emit menu->aboutToShow();
  QStringList found = clashes("menu " + menu->title(), item_texts(menu));
  for (QAction* a : menu->actions())
    if (a->menu()) found << menu_clashes(a->menu());
  return found;
}

// The letters within a dialog: its buttons, group boxes and labels that
// name a field, all selected with Alt.
QStringList dialog_clashes(QWidget* d) {
  QStringList items;
  for (QWidget* w : d->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(d)) continue;
    if (auto* b = qobject_cast<QAbstractButton*>(w)) items << b->text();
    if (auto* g = qobject_cast<QGroupBox*>(w)) items << g->title();
    if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy()) items << l->text();
    if (auto* t = qobject_cast<QTabBar*>(w))
      for (int i = 0; i < t->count(); ++i) items << t->tabText(i);
  }
  return clashes("dialog \"" + d->windowTitle() + "\"", items);
}

// Texts longer than their widget shows; and a caption the window frame
// would cut (the frame's buttons take some 140 pixels beside it).
QStringList cut_texts(QWidget* d) {
  QStringList found;
  auto cut = [&found](const QWidget* w, const QString& text) {
    found << QString("%1 shows only part of \"%2\"").arg(name_of(w), text);
  };
  const int caption = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(d->windowTitle());
  if (d->isWindow() && d->width() < caption + 100) cut(d, d->windowTitle());
  for (QWidget* w : d->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(d)) continue;
    if (auto* l = qobject_cast<QLabel*>(w)) {
      if (l->text().isEmpty() || !l->pixmap().isNull()) continue;
      const bool fits =
          l->wordWrap() ? l->heightForWidth(l->width()) <= l->height() + 1 : l->width() + 1 >= l->sizeHint().width();
      if (!fits) cut(l, l->text());
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      if (!b->text().isEmpty() && b->width() + 1 < b->sizeHint().width()) cut(b, b->text());
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
      if (g->width() < g->fontMetrics().horizontalAdvance(g->title()) + 16) cut(g, g->title());
    } else if (auto* t = qobject_cast<QTreeWidget*>(w)) {
      for (int i = 0; i < t->topLevelItemCount(); ++i)
        for (int c = 0; c < t->columnCount(); ++c) {
          const QString item = t->topLevelItem(i)->text(c);
          // The item's text beside its margins, as the style draws them.
          const int margins = 2 * (t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1);
          if (t->columnWidth(c) < t->fontMetrics().horizontalAdvance(item) + margins) cut(t, item);
        }
    }
  }
  return found;
}

}  // namespace

class LanguageTest : public GuiFixture {
  Q_OBJECT

  // Every window the program has, shown in turn to look (dialogs it opens
  // modally are looked at while open); look returns what it found wrong.
  QStringList walk(const std::function<QStringList(QWidget*)>& look) {
    QStringList found;
    turned_photo("turned.jpg", 6);  // the bar offering to turn it shows
    // The turned photo last, so that its window is the active one.
    CQuiltwinApp& app = start({QString::fromStdString(photo()), QString::fromStdString(dir_->file("turned.jpg"))});
    frame()->resize(1000, 700);
    QApplication::processEvents();
    found << look(frame());
    // The menu bar and the main window's own buttons share the Alt letters.
    QStringList bar;
    for (QAction* a : frame()->menuBar()->actions()) bar << a->text();
    for (QAbstractButton* b : frame()->findChildren<QAbstractButton*>())
      if (b->isVisibleTo(frame()) && !frame()->mdi_area()->isAncestorOf(b) && !b->text().isEmpty()) bar << b->text();
    found << clashes("the menu bar", bar);
    for (QAction* a : frame()->menuBar()->actions())
      if (a->menu()) found << menu_clashes(a->menu());
    // The photo's context menu.
    answers_->popups.clear();
    send_mouse(port(), QEvent::MouseButtonPress, {20, 20}, Qt::RightButton, Qt::RightButton);
    for (const QString& popup : answers_->popups) found << clashes("the photo's context menu", popup.split('|'));
    // The dialogs, each as the program opens it.
    AppOptions options = app.options;
    FrameList frames;
    ProjectLayout layout;
    CropRect defined{};
    const std::unique_ptr<QDialog> dialogs[] = {
        std::make_unique<CPreferencesDlg>(options), std::make_unique<CAddFrameDlg>(options, 0, 0),
        std::make_unique<CFrameListDlg>(frames), std::make_unique<CSaveProjectDlg>(layout, options),
        std::make_unique<CDefineFrameDlg>(defined)};
    for (const auto& d : dialogs) {
      d->show();
      QApplication::processEvents();
      found << look(d.get());
      d->hide();
    }
    answers_->on_dialog = [&](QDialog* d) { found << look(d); };
    frame()->action(ActionId::About)->trigger();
    idle();
    answers_->on_dialog = nullptr;
    for (ActionId id : {ActionId::PhotoInfo, ActionId::KeyboardShortcuts, ActionId::QuickGuide}) {
      frame()->action(id)->trigger();
      idle();
    }
    for (const char* name : {"photo_info", "keyboard_shortcuts", "quick_guide"}) {
      auto* d = frame()->findChild<QDialog*>(name);
      if (!d) {
        found << QString("no window \"%1\"").arg(name);
        continue;
      }
      found << look(d);
      d->close();
    }
    return found;
  }

 private slots:
  void init() { set_up(); }
  void cleanup() { tear_down(); }

  // Every text of every window, its menus and its boxes went through
  // translation: with a translation that marks all it touches, no text
  // with a word in it reaches the screen unmarked. Only what the user's
  // files and numbers say stays as it is.
  void everyTextGoesThroughTranslation() {
    MarkingTranslator marking;
    QCoreApplication::installTranslator(&marking);
    auto unmarked = [](const QString& where, const QString& text) -> QStringList {
      QString words = text;
      // What is the user's, not the program's: file names, frames, numbers.
      words.remove(QRegularExpression("[\\w.-]*\\.jpg"));
      words.remove(QRegularExpression("\\d+x\\d+(\\+\\d+\\+\\d+)?"));
      words.remove(QRegularExpression("<[^>]*>"));
      if (text.contains(kMark) || !words.contains(QRegularExpression("[A-Za-z]{2,}"))) return {};
      return {QString("%1: \"%2\"").arg(where, text)};
    };
    const QStringList found = walk([&](QWidget* w) {
      QStringList said;
      for (const Shown& s : texts_of(w)) said << unmarked(s.where, s.text);
      if (auto* main = qobject_cast<QMainWindow*>(w)) {
        for (QAction* a : main->findChildren<QAction*>()) {
          // The recent files and windows are the user's; Qt's own widgets' actions are Qt's.
          if (a->text().contains(QRegularExpression("^&\\d ")) || a->parent() != main) continue;
          said << unmarked("action", a->text()) << unmarked("action's prompt", a->statusTip());
        }
        for (QMenu* m : main->findChildren<QMenu*>()) said << unmarked("menu", m->title());
      }
      return said;
    });
    for (const QString& popup : answers_->popups)
      for (const QString& item : popup.split('|')) QVERIFY2(item.isEmpty() || item.contains(kMark), qPrintable(item));
    QCoreApplication::removeTranslator(&marking);
    tear_down_app();
    QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
  }

  void menusAndDialogsInEveryLanguage_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("C") << QLocale::c();
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany);
  }

  // No letter marks two items, and no text is cut, in any language.
  void menusAndDialogsInEveryLanguage() {
    QFETCH(QLocale, locale);
    QObject owner;  // the translators go with it
    QVERIFY(install_translations(locale, &owner));
    const QStringList found = walk([](QWidget* w) { return dialog_clashes(w) + cut_texts(w); });
    tear_down_app();
    QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
  }

  // German appears only where the locale asks for it: Add Frame's and Save
  // Project's buttons, whose source text is German, are English otherwise.
  void germanOnlyWhenAskedFor() {
    const struct {
      QLocale locale;
      const char* cancel;
    } cases[] = {{QLocale::c(), "Cancel"},
                 {QLocale(QLocale::English, QLocale::UnitedKingdom), "Cancel"},
                 {QLocale(QLocale::French, QLocale::France), "Cancel"},
                 {QLocale(QLocale::German, QLocale::Austria), "Abbrechen"}};
    for (const auto& c : cases) {
      QObject owner;
      static_cast<void>(install_translations(c.locale, &owner));
      AppOptions options;
      CAddFrameDlg add(options, 0, 0);
      QStringList buttons;
      for (QAbstractButton* b : add.findChildren<QAbstractButton*>()) buttons << b->text();
      QVERIFY2(buttons.contains(c.cancel), qPrintable(c.locale.name() + ": " + buttons.join(", ")));
    }
  }

  // A box is as wide as its longest line, up to the screen's width, and
  // wraps beyond it: no word of its text or details is cut.
  void messageBoxesShowTheirWholeText() {
    start();
    answers_.reset();  // the boxes stay open to be looked at
    const QString line =
        "Frame 1 (p420.jpg): no logo: the frame or the pasted image lies outside the photo, and "
        "the grid was written without it";
    const QString longer = QString("A very long line of words that goes on. ").repeated(12);
    for (const QString& details : {QString(), line, longer + "\n" + line}) {
      for (const QString& text : {QString("Short."), line, longer}) {
        QMessageBox* seen = nullptr;
        QStringList found;
        show_information(text, details);
        QTRY_VERIFY(seen = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
        QApplication::processEvents();
        found << cut_texts(seen);
        const int screen = seen->screen()->availableGeometry().width();
        if (seen->width() > screen) found << QString("%1 pixels wide on a screen of %2").arg(seen->width()).arg(screen);
        const int wanted = std::min(seen->fontMetrics().horizontalAdvance(line), screen * 8 / 10);
        if ((text == line || details == line) && seen->width() < wanted)
          found << QString("%1 pixels wide for a line of %2").arg(seen->width()).arg(wanted);
        seen->close();
        QApplication::processEvents();
        QVERIFY2(found.isEmpty(), qPrintable(text.left(20) + " / " + details.left(20) + ": " + found.join("\n")));
      }
    }
  }
};

QTEST_MAIN(LanguageTest)
#include "language_test.moc"

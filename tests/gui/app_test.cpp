// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDialogButtonBox>
#include <QFile>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QtTest>

#include <cstring>
#include <filesystem>

#include "core/document/frame.h"
#include "core/view/orientation.h"
#include "gui/app/main_frame.h"
#include "gui/app/preferences_dlg.h"
#include "gui/app/quiltwin_app.h"
#include "gui/app/translations.h"
#include "gui/document/dib_doc.h"
#include "gui/gui_support.h"
#include "gui/project/project_dialogs.h"
#include "gui/view/define_frame_dlg.h"
#include "gui/view/dib_view.h"
#include "support/jpeg_fixtures.h"

using namespace quiltwin;
using namespace quiltwin::testing;

class AppTest : public GuiFixture {
  Q_OBJECT

  void settle() {
    // The work that idle() lets run may post paint, layout or activation events; one more round of
    // event processing delivers them before pixels or window state are compared.
    idle();
    QApplication::processEvents();
  }

 private slots:
  // Qt Test calls init() before and cleanup() after each test slot, also when a check fails, since
  // QVERIFY and QCOMPARE then simply return from the slot. Lines after a failed check do not run,
  // so a test must not rely on its own last lines for clearing up.
  void init() { set_up(); }
  void cleanup() { tear_down(); }

  void startupWithoutFile() {
    CQuiltwinApp& app = start();
    QVERIFY(app.main_frame()->isVisible());
    QCOMPARE(app.main_frame()->mdi_area()->subWindowList().size(), 0);
    QCOMPARE(app.main_frame()->menu_titles(), QStringList({"&File", "&Project", "&Options", "&View", "&Help"}));
    QCOMPARE(app.main_frame()->cropspec(), QString());
    // No settings file in the folder it starts in: the user's own.
    QCOMPARE(QString::fromStdString(app.options.settings_path),
             QString::fromStdString(dir_->file("xdg-config/quiltwin/quiltwin.inf")));
    QCOMPARE(QString::fromStdString(app.options.drop_images.templates[0]),
             QString::fromStdString(dir_->file("drop/logo_xxx.jpg")));
  }

  // An open document brings the longer menu bar of eight titles. As long as no frame is drawn the
  // cropspec covers the whole photo, so the 100 x 60 picture reads 100x60+0+0, with the leading
  // space that the status text carries.
  void startupWithGoodFileShowsItsFrame() {
    CQuiltwinApp& app = start({QString::fromStdString(photo())});
    QCOMPARE(app.main_frame()->mdi_area()->subWindowList().size(), 1);
    QCOMPARE(app.main_frame()->menu_titles(),
             QStringList({"&File", "&Project", "&Options", "&Edit", "&Image", "&View", "&Window", "&Help"}));
    QCOMPARE(app.main_frame()->cropspec(), QString(" 100x60+0+0"));
    QVERIFY(app.main_frame()->windowTitle().endsWith("photo.jpg"));
    QVERIFY(app.recent_files().contains(QString::fromStdString(dir_->file("photo.jpg"))));
  }

  // Started in German, the menus, the status bar and Qt's own dialogs
  // speak German; the photo's frame is still typed as WxH+X+Y.
  void startsInGerman() {
    QObject owner;  // the translators go with it
    // Done before start(), so the first texts the application creates are already looked up in
    // German.
    QVERIFY(install_translations(QLocale(QLocale::German, QLocale::Germany), &owner));
    CQuiltwinApp& app = start({QString::fromStdString(photo())});
    QCOMPARE(app.main_frame()->menu_titles(), QStringList({"&Datei", "&Projekt", "&Optionen", "&Bearbeiten", "B&ild",
                                                           "&Ansicht", "&Fenster", "&Hilfe"}));
    QCOMPARE(app.main_frame()->action(ActionId::RotateRight)->text(), QString("Nach &rechts drehen"));
    QCOMPARE(app.main_frame()->action(ActionId::RotateRight)->shortcut(), QKeySequence("Ctrl+R"));
    QCOMPARE(app.main_frame()->cropspec(), QString(" 100x60+0+0"));
    // The text of this standard button comes from Qt's own translation, which shows that it was
    // loaded beside the program's.
    QDialogButtonBox qt_own(QDialogButtonBox::Cancel);
    QCOMPARE(qt_own.button(QDialogButtonBox::Cancel)->text(), QString("Abbrechen"));
    // The local owner dies at the end of this function, before cleanup() runs, so the application
    // is torn down by hand first. cleanup() then calls tear_down() a second time, which it must
    // therefore tolerate.
    tear_down();  // the windows go before their translators
  }

  // At twice the scale (QT_SCALE_FACTOR=2), every dialog fits a screen of
  // 1280 x 800 pixels, in English and in German: 640 x 400 of its own
  // units, which do not change with the scale.
  void dialogsFitASmallScreenAtTwiceTheScale() {
    for (bool german : {false, true}) {
      QObject owner;
      if (german) QVERIFY(install_translations(QLocale(QLocale::German, QLocale::Germany), &owner));
      AppOptions options;
      FrameList frames;
      ProjectLayout layout;
      CropRect defined{};
      const std::unique_ptr<QDialog> dialogs[] = {
          std::make_unique<CPreferencesDlg>(options), std::make_unique<CAddFrameDlg>(options, 0, 0),
          std::make_unique<CFrameListDlg>(frames), std::make_unique<CSaveProjectDlg>(layout, options),
          std::make_unique<CDefineFrameDlg>(defined)};
      for (const auto& d : dialogs) {
        d->adjustSize();
        QVERIFY2(d->width() <= 640 && d->height() <= 400, qPrintable(QString("%1 (%2): %3 x %4")
                                                                         .arg(d->metaObject()->className())
                                                                         .arg(german ? "German" : "English")
                                                                         .arg(d->width())
                                                                         .arg(d->height())));
      }
    }
  }

  // The engine's reasons come in the interface's language, the codec's own
  // words beside them.
  void saysInGermanWhyAFileCannotBeRead() {
    QObject owner;
    QVERIFY(install_translations(QLocale(QLocale::German, QLocale::Germany), &owner));
    write_file(dir_->file("text.jpg"), {'h', 'i', '\n'});
    start({QString::fromStdString(dir_->file("text.jpg")), QString::fromStdString(dir_->file("missing.jpg"))});
    QCOMPARE(answers_->details.size(), 1);
    const QString said = answers_->details[0];
    QVERIFY2(said.contains("text.jpg: keine JPEG-Datei (Not a JPEG file"), qPrintable(said));
    QVERIFY2(said.contains("missing.jpg: nicht gefunden"), qPrintable(said));
    tear_down();
  }

  void startupWithBadFileFails() {
    write_file(dir_->file("text.jpg"), {'h', 'i', '\n'});
    // Built by hand instead of through start(), because the return value of startup() is checked
    // here: it is true although the file cannot be loaded, and the failure shows in start_failed()
    // once the queued work has run.
    app_ = std::make_unique<CQuiltwinApp>();
    QVERIFY(app_->startup({QString::fromStdString(dir_->file("text.jpg"))}));
    idle();
    QVERIFY(app_->start_failed());
    QCOMPARE(answers_->boxes, QStringList({"Quiltwin Application|Cannot load image"}));

    // The second failure comes from a JPEG of an unsupported colour space, opened in the running
    // application. It raises two boxes, the codec's and the general one, with the same detail
    // text. Unlike boxes, details is not cleared in between, so its entries are counted from the
    // end.
    JpegSpec cmyk;
    cmyk.components = 4;
    write_file(dir_->file("cmyk.jpg"), make_jpeg(cmyk));
    answers_->boxes.clear();
    app_->open_document_file(QString::fromStdString(dir_->file("cmyk.jpg")));
    idle();
    QCOMPARE(app_->documents().size(), 0);
    QCOMPARE(answers_->boxes, QStringList({"JPEG Error|We do not support non-RGB color spaces",
                                           "Quiltwin Application|Cannot load image"}));
    // Beneath the headline: which file, and why in plain words.
    QVERIFY2(answers_->details.last().startsWith(QString::fromStdString(dir_->file("cmyk.jpg")) + ": "),
             qPrintable(answers_->details.last()));
    QCOMPARE(answers_->details[answers_->details.size() - 2], answers_->details.last());
    QVERIFY2(answers_->details.last().contains("colour space is CMYK"), qPrintable(answers_->details.last()));
  }

  void fileMenuFollowsTheWindowSet() {
    CQuiltwinApp& app = start();
    auto texts = [&] {
      QMenu* file = app.main_frame()->menuBar()->actions().first()->menu();
      emit file->aboutToShow();
      QStringList t;
      for (QAction* a : file->actions()) t << (a->isSeparator() ? "-" : a->text());
      return t;
    };
    QCOMPARE(texts(), QStringList({"&Open...", "-", "Pr&eferences...", "-", "P&rint Setup...", "-", "E&xit"}));
    app.open_document_file(QString::fromStdString(photo()));
    idle();
    const QStringList with = texts();
    QCOMPARE(with.mid(0, 14), QStringList({"&Open...", "&Close", "&Save Frame As...", "-", "Re&name...",
                                           "&Move to Folder...", "Cop&y to Folder...", "Move to &Trash", "-",
                                           "Pr&eferences...", "-", "&Print...", "Print Pre&view", "P&rint Setup..."}));
    const QString recent = "&1 " + QString::fromStdString(dir_->file("photo.jpg"));
    QVERIFY(with.contains(recent));
    // Choosing it while the file is open brings its window forward.
    QMenu* file = app.main_frame()->menuBar()->actions().first()->menu();
    app.new_document();
    for (QAction* a : file->actions())
      if (a->text() == recent) a->trigger();
    QCOMPARE(app.documents().size(), 2);  // the photo and the empty document
    QCOMPARE(app.main_frame()->active_document()->title(), QString("photo.jpg"));
    QCOMPARE(app.main_frame()->action(ActionId::SaveFrameAs)->shortcut(), QKeySequence("Ctrl+S"));
    QCOMPARE(app.main_frame()->action(ActionId::Open)->statusTip(), QString("Open an existing document"));
    QCOMPARE(app.main_frame()->action(ActionId::Open)->toolTip(), QString("Open File"));
  }

  // The frame examples through the mouse: 100 x 60, 16 x 16 blocks.
  // With an aspect chosen (from the Options menu, remembered), a drag, a
  // grip and the size dialog give frames of exactly that aspect as shown,
  // their left and top edges on the grid; choosing it for a frame keeps the
  // frame's corner and area as near as it can. The status bar says it.
  void framesKeepTheAspectChosen() {
    for (const char* file : {"wide.jpg", "turned.jpg"}) {
      const bool turned = std::string(file) == "turned.jpg";
      start({QString::fromStdString(turned ? turned_photo(file, 6, 160, 96) : photo(file, 160, 96))});
      settle();
      CMainFrame* f = frame();
      QMenu* options = nullptr;
      for (QAction* a : f->menuBar()->actions())
        if (a->text() == "&Options") options = a->menu();
      QMenu* aspects = options->findChild<QMenu*>("aspect_menu");
      emit aspects->aboutToShow();
      QStringList texts;
      for (QAction* a : aspects->actions())
        if (!a->isSeparator()) texts << a->text();
      QCOMPARE(texts, QStringList({"&Free", "&Original", "1:1", "3:2", "2:3", "4:3", "3:4", "4:5", "5:4", "16:9",
                                   "9:16", "&Custom..."}));
      view()->set_frame(CropFrame{16, 16, 160 - 16 - 100, 96 - 16 - 60});
      aspects->actions()[texts.indexOf("4:5") + 1]->trigger();  // past the separator after Original
      QCOMPARE(QSettings().value("FrameAspect").toString(), QString("4:5"));
      auto exact = [this] {
        const CropRect r = view()->crop_rect();
        const CropRect shown = to_upright(r, 160, 96, view()->tag());
        return shown.width * 5 == shown.height * 4 && r.x_offset % 16 == 0 && r.y_offset % 16 == 0;
      };
      QVERIFY(exact());
      QVERIFY2(f->cropspec().endsWith("  4:5"), qPrintable(f->cropspec()));
      // 100 x 60 is 17.3 times 4 x 5 in area; 80 pixels below its top hold 16 times.
      if (!turned) QCOMPARE(view()->crop_rect(), (CropRect{64, 80, 16, 16}));
      // A drag.
      view()->set_frame(CropFrame{});
      press(port(), {5, 5});
      drag_to(port(), {6, 5});
      drag_to(port(), {70, 30});
      release(port(), {70, 30});
      QVERIFY2(exact(), qPrintable(f->cropspec()));
      const CropRect drawn = to_upright(view()->crop_rect(), 160, 96, view()->tag());
      QCOMPARE(f->cropspec(), QString(" %1  4:5").arg(QString::fromStdString(format_cropspec(drawn))));
      // The size dialog.
      answers_->on_dialog = [](QDialog* d) {
        if (auto* w = d->findChild<QLineEdit*>("width")) w->setText("50");
      };
      view()->define_frame();
      answers_->on_dialog = nullptr;
      QVERIFY2(exact(), qPrintable(f->cropspec()));
      tear_down_app();
    }
    QSettings().remove("FrameAspect");
  }

  // With Drop Logo chosen the frame shows the logo where Save Frame As puts
  // it, in its real pixels: the saved frame there is what was shown. It
  // follows the frame; one that will not fit is said before the save.
  void theLogoIsSeenWhereItWillBeSaved() {
    std::filesystem::create_directory(dir_->file("drop"));
    JpegSpec logo = sized(40, 24, 3, 2, 2, 77);
    write_file(dir_->file("drop/logo_2x2.jpg"), make_jpeg(logo));
    CQuiltwinApp& app = start({QString::fromStdString(photo("p.jpg", 160, 96))});
    settle();
    view()->set_frame(CropFrame{16, 16, 160 - 16 - 112, 96 - 16 - 64});
    frame()->action(ActionId::DropLogo)->trigger();
    auto shown_now = [this] {
      port()->repaint();  // what the view shows is what its last paint asked for
      return view()->logo_shown();
    };
    QTRY_VERIFY(!shown_now().isEmpty());
    // Bottom-left of the frame, the logo's whole block groups: 32 x 16.
    QCOMPARE(view()->logo_shown(), QRect(16, 64, 32, 16));
    port()->repaint();
    const QImage shown = port()->grab().toImage();
    const std::string saved = dir_->file("saved.jpg");
    QVERIFY(save_frame(view()->document()->frame(view()->crop_rect()), render_options(app.options), saved).ok);
    const Pixels px = decode_pixels(saved);
    QVERIFY(px.ok && px.channels == 3);
    const QPoint origin = view()->picture_origin();
    int far = 0;
    for (int y = 66; y < 78; ++y)
      for (int x = 18; x < 46; ++x) {
        const QRgb s = shown.pixel(origin + QPoint(x, y));
        const std::uint8_t* d = &px.data[(std::size_t(y - 16) * px.width + std::size_t(x - 16)) * 3];
        far = std::max({far, std::abs(qRed(s) - d[0]), std::abs(qGreen(s) - d[1]), std::abs(qBlue(s) - d[2])});
      }
    QVERIFY2(far <= 8, qPrintable(QString::number(far)));
    // Moved, it follows; a frame too small for it says so.
    view()->set_frame(CropFrame{32, 0, 160 - 32 - 64, 96 - 48});
    QTRY_COMPARE(shown_now(), QRect(32, 32, 32, 16));
    view()->set_frame(CropFrame{32, 0, 160 - 32 - 16, 96 - 48});
    QTRY_VERIFY(shown_now().isEmpty() &&
                frame()->statusBar()->currentMessage().startsWith("The logo will not go into this frame"));
  }

  // While a frame is drawn, the rule of thirds shows inside it (View > Frame
  // Guides); without them, not.
  void guidesShowWhileAFrameIsDrawn() {
    start({QString::fromStdString(photo("g.jpg", 160, 96))});
    settle();
    app_->options.show_block_grid = 0;
    auto drawn = [this](bool guides) {
      if (frame()->action(ActionId::FrameGuides)->isChecked() != guides)
        frame()->action(ActionId::FrameGuides)->trigger();
      view()->set_frame(CropFrame{});
      press(port(), {0, 0});
      drag_to(port(), {1, 0});
      drag_to(port(), {90, 60});
      port()->repaint();
      const QImage image = port()->grab().toImage();
      release(port(), {90, 60});
      return image;
    };
    const QImage with = drawn(true), without = drawn(false);
    // The frame ends on the block grid, 96 x 64: the first third's line is
    // near x = 31; between the lines only where the two across cross.
    auto differing = [&](int x) {
      int n = 0;
      for (int y = 4; y < 60; ++y) n += with.pixel(x, y) != without.pixel(x, y);
      return n;
    };
    QVERIFY2(differing(31) + differing(32) > 20, qPrintable(QString::number(differing(31) + differing(32))));
    QVERIFY(differing(45) <= 2);
    QCOMPARE(QSettings().value("FrameGuides").toBool(), false);
  }

  // The frame examples through the mouse: 100 x 60, 16 x 16 blocks.
  void draggingOutAFrame() {
    CQuiltwinApp& app = start({QString::fromStdString(photo())});
    settle();
    struct Case {
      bool snap;
      QPoint from, to;
      const char* status;
    };
    // The start falls back to the top left of its block, so (37, 5) begins at (32, 0). Without
    // snapping the end pixel is included: 50 - 32 + 1 = 19 wide, 20 - 0 + 1 = 21 high; with it the
    // end grows to the block edges 64 and 32. An end before the start is held at the start, giving
    // 1x1 or one whole block. The end (150, 90) is held at the last pixel (99, 59), leaving 100 -
    // 96 = 4 by 60 - 48 = 12.
    const Case cases[] = {
        {true, {37, 5}, {50, 20}, " 32x32+32+0"},   {false, {37, 5}, {50, 20}, " 19x21+32+0"},
        {false, {37, 20}, {10, 2}, " 1x1+32+16"},   {true, {37, 20}, {10, 2}, " 16x16+32+16"},
        {true, {99, 59}, {150, 90}, " 4x12+96+48"},
    };
    for (const Case& c : cases) {
      app.options.endpoint_snap = c.snap;
      // Drops the frame of the previous case, so that its result cannot pass for this one's.
      view()->set_frame(CropFrame{});
      QCOMPARE(view()->mouse_mode(), MouseMode::Idle);
      press(port(), c.from);
      QCOMPARE(view()->mouse_mode(), MouseMode::Pressed);
      // A move event at the press point must not begin a frame; the mode goes from Pressed to
      // Drawing with the first real shift, here a single pixel.
      drag_to(port(), c.from);  // no move yet
      QCOMPARE(view()->mouse_mode(), MouseMode::Pressed);
      drag_to(port(), c.from + QPoint(1, 0));
      QCOMPARE(view()->mouse_mode(), MouseMode::Drawing);
      drag_to(port(), c.to);
      QCOMPARE(app.main_frame()->cropspec(), QString(c.status));
      release(port(), c.to);
      QCOMPARE(view()->mouse_mode(), MouseMode::Idle);
      port()->repaint();
      // The frame kept for the document, formatted afresh, has to agree with the text shown during
      // the drag. format_cropspec gives no leading space, so one is added for the comparison.
      QCOMPARE(QString::fromStdString(" " + format_cropspec(app.main_frame()->frame_of(view()->document()))),
               QString(c.status));
    }
  }

  void dragsRepaintOnlyTheOutlines() {
    start({QString::fromStdString(photo("big.jpg", 400, 300))});
    child_of(view())->resize(420, 340);
    settle();
    press(port(), {20, 20});
    drag_to(port(), {30, 30});
    drag_to(port(), {200, 150});
    settle();
    const QRect whole = port()->rect();
    long area = 0;
    for (const QRect& r : view()->last_painted()) area += long(r.width()) * r.height();
    QVERIFY2(area < long(whole.width()) * whole.height() / 10, qPrintable(QString::number(area)));
    release(port(), {200, 150});
    port()->repaint();
    QCOMPARE(view()->last_painted().boundingRect(), whole);
  }

  void gripsUnderThePointer() {
    CQuiltwinApp& app = start({QString::fromStdString(photo())});
    settle();
    app.options.endpoint_snap = 1;
    // CropFrame holds margins in the order left, top, right, bottom, not a size: on the 100 x 60
    // photo this leaves 100 - 32 - 36 = 32 by 60 - 0 - 28 = 32. The CropRect used in other tests
    // is width, height, x, y.
    view()->set_frame(CropFrame{32, 0, 36, 28});  // 32x32+32+0
    // The frame covers x 32 to 63 and y 0 to 31. The point (33, 50) lies below it and still takes
    // the left edge, so that grip reaches beyond the frame's height, while (45, 15) is inside and
    // away from the edges and gives the plain arrow.
    struct {
      QPoint at;
      MouseMode mode;
      Qt::CursorShape shape;
    } hovers[] = {
        {{33, 50}, MouseMode::GripLeft, Qt::SizeHorCursor},
        {{33, 1}, MouseMode::GripTopLeft, Qt::SizeFDiagCursor},
        {{63, 31}, MouseMode::GripBottomRight, Qt::SizeFDiagCursor},
        {{63, 0}, MouseMode::GripTopRight, Qt::SizeBDiagCursor},
        {{45, 31}, MouseMode::GripBottom, Qt::SizeVerCursor},
        {{45, 15}, MouseMode::Idle, Qt::ArrowCursor},
    };
    for (auto h : hovers) {
      hover(port(), h.at);
      QCOMPARE(view()->mouse_mode(), h.mode);
      QCOMPARE(port()->cursor().shape(), h.shape);
    }
    // Drag the left edge past the right one: it stops at the right edge's block.
    hover(port(), {33, 20});
    press(port(), {33, 20});
    QCOMPARE(view()->mouse_mode(), MouseMode::GripLeft);
    // The right edge stays at 64, so the left one can go no further than 48, the start of the last
    // block inside. A width of 64 - 48 = 16 remains although the pointer is at 90.
    drag_to(port(), {90, 20});
    QCOMPARE(app.main_frame()->cropspec(), QString(" 16x32+48+0"));
    release(port(), {90, 20});
    QCOMPARE(view()->mouse_mode(), MouseMode::Idle);
    // Press and release on a grip without moving: nothing changes.
    hover(port(), {48, 20});
    press(port(), {48, 20});
    release(port(), {48, 20});
    QCOMPARE(view()->mouse_mode(), MouseMode::Idle);
    QCOMPARE(view()->status_text(), QString(" 16x32+48+0"));
  }

  // Two windows of one photo: the status bar, Add Frame and Save Frame As
  // take the active window's frame, whichever was drawn or repainted last.
  void theActiveWindowsFrameIsTheOneUsed() {
    CQuiltwinApp& app = start({QString::fromStdString(photo())});
    CDibView* first = view();
    CDibDoc* doc = first->document();
    app.main_frame()->action(ActionId::NewWindow)->trigger();
    CDibView* second = view();
    QVERIFY(second != first);
    QCOMPARE(second->document(), doc);
    app.main_frame()->action(ActionId::Tile)->trigger();  // both in sight
    idle();
    settle();
    first->set_frame(CropFrame{16, 16, 36, 12});  // 48x32+16+16
    second->set_frame(CropFrame{0, 0, 50, 30});   // 50x30+0+0
    second->viewport()->repaint();
    app.main_frame()->mdi_area()->setActiveSubWindow(child_of(first));
    settle();
    second->viewport()->repaint();  // the other window painted last
    QCOMPARE(app.main_frame()->frame_of(doc), (CropRect{48, 32, 16, 16}));
    QCOMPARE(app.main_frame()->cropspec(), QString(" 48x32+16+16"));
    // Space in the active window, the frame kept: the status bar still
    // shows its frame.
    app.main_frame()->action(ActionId::KeepFrameWhenStepping)->trigger();
    photo("z.jpg");
    QTest::keyClick(first, Qt::Key_Space);
    settle();
    QCOMPARE(doc->title(), QString("z.jpg"));
    QCOMPARE(app.main_frame()->cropspec(), QString(" 48x32+16+16"));
    // Add Frame and Save Frame As take it too.
    app.main_frame()->action(ActionId::AddFrame)->trigger();
    settle();
    QCOMPARE(app.frames.count, 1);
    QCOMPARE(app.frames.entries[0].crop, (CropRect{48, 32, 16, 16}));
    answers_->save_as = QString::fromStdString(dir_->file("frame.jpg"));
    app.main_frame()->action(ActionId::SaveFrameAs)->trigger();
    settle();
    QCOMPARE(read_coefficients(dir_->file("frame.jpg")).width, 48);
    app.main_frame()->action(ActionId::Cascade)->trigger();
  }

  void blockGridAndSnapToggles() {
    CQuiltwinApp& app = start({QString::fromStdString(photo())});
    QAction* grid = app.main_frame()->action(ActionId::BlockGrid);
    QAction* snap = app.main_frame()->action(ActionId::EndpointSnap);
    QVERIFY(!grid->isChecked());
    QVERIFY(snap->isChecked());
    grid->trigger();
    idle();
    QCOMPARE(app.options.show_block_grid, 1);
    QVERIFY(grid->isChecked());
    settle();
    // Grid lines are expected at multiples of 16. Each of the three line samples lies on one line
    // alone: x = 16 and x = 96 are read at y = 40, between two rows, and y = 48 is read at x = 40,
    // between two columns.
    QImage shot = port()->grab().toImage();
    QCOMPARE(shot.pixel(16, 40), qRgb(85, 85, 85));
    QCOMPARE(shot.pixel(96, 40), qRgb(85, 85, 85));
    QCOMPARE(shot.pixel(40, 48), qRgb(85, 85, 85));
    QVERIFY(shot.pixel(0, 40) != qRgb(85, 85, 85));      // no line at 0
    QCOMPARE(shot.pixel(110, 40), qRgb(128, 128, 128));  // grey beyond the image
    grid->trigger();
    idle();
    QCOMPARE(app.options.show_block_grid, 0);
    snap->trigger();
    idle();
    QCOMPARE(app.options.endpoint_snap, 0);
    QVERIFY(!snap->isChecked());
  }

  void saveFrameAsWritesTheFrame() {
    CQuiltwinApp& app = start({QString::fromStdString(photo())});
    settle();
    view()->set_frame(CropFrame{16, 16, 20, 12});  // 64x32+16+16
    port()->repaint();
    const std::string target = dir_->file("frame.jpg");
    answers_->save_as = QString::fromStdString(target);
    app.main_frame()->action(ActionId::SaveFrameAs)->trigger();
    idle();
    QCOMPARE(answers_->file_dialogs, 1);
    Coefficients out = read_coefficients(target), src = read_coefficients(dir_->file("photo.jpg"));
    QVERIFY(out.ok);
    QCOMPARE(out.width, 64);
    QCOMPARE(out.height, 32);
    // One block is 64 coefficients of two bytes, hence 128. block() takes row and column in units
    // of 8 pixels, so the frame's offset of 16,16 is block (2, 2) of the source. Equal bytes show
    // that the crop carried the coefficients over unchanged.
    QCOMPARE(std::memcmp(out.comps[0].block(0, 0), src.comps[0].block(2, 2), 128), 0);

    // With logo and legend 2, for the image's 16 x 16 blocks.
    std::filesystem::create_directory(dir_->file("drop"));
    // Logo and legend are made from the same 16 x 16 picture, which is why both corners can be
    // compared with the one logo file below.
    JpegSpec s;
    s.width = s.height = 16;
    s.seed = 4;
    write_file(dir_->file("drop/logo_2x2.jpg"), make_jpeg(s));
    write_file(dir_->file("drop/legend2_2x2.jpg"), make_jpeg(s));
    app.main_frame()->action(ActionId::DropLogo)->trigger();
    idle();
    app.main_frame()->action(ActionId::DropLegend2)->trigger();
    idle();
    app.main_frame()->action(ActionId::SaveFrameAs)->trigger();  // replaces frame.jpg: the box is answered Yes
    idle();
    out = read_coefficients(target);
    Coefficients logo = read_coefficients(dir_->file("drop/logo_2x2.jpg"));
    // The 64 x 32 output is 8 blocks wide and 4 high, and each dropped picture is 2 x 2 blocks.
    // The logo therefore starts at row 2, column 0, the lower left corner, and the legend at row
    // 2, column 6, the lower right one.
    QCOMPARE(std::memcmp(out.comps[0].block(2, 0), logo.comps[0].block(0, 0), 128), 0);
    QCOMPARE(std::memcmp(out.comps[0].block(2, 6), logo.comps[0].block(0, 0), 128), 0);
    QVERIFY(answers_->boxes.isEmpty() || answers_->boxes.first().contains("already exists"));

    // Legend 3 has no variant: the save fails and the target stays as it was.
    const Bytes before = read_file(target);
    app.main_frame()->action(ActionId::DropLegend3)->trigger();
    idle();
    // Cleared so that the failure box looked for below can only come from this save.
    answers_->boxes.clear();
    app.main_frame()->action(ActionId::SaveFrameAs)->trigger();
    idle();
    QVERIFY(answers_->boxes.contains("Quiltwin Application|Cannot save image"));
    QCOMPARE(read_file(target), before);
  }

  void dropOptionsChecksAndRelabelledTexts() {
    const std::string settings(
        "OptimizeCoding = 0\nCopyOption = 2\nDropLogo = 1\nDropLegend = 2\nDefineFrame = 0\n"
        "FileComment = \nLogoText = \nLogoMenu = &Stamp\nLogoInfo = \nLogoFileBase = drop/logo\n"
        "Legend0Text = \nLegend0Menu = \nLegend0Info = \nLegend1Text = \nLegend1Menu = \n"
        "Legend1Info = \nLegend1FileBase = drop/legend1\nLegend2Text = \n"
        "Legend2Menu = Drop &Blue Note\n");
    // The file has to be in place before start(), because the photo's document takes its logo and
    // legend from these presets when it opens.
    write_file(dir_->file("quiltwin.inf"), Bytes(settings.begin(), settings.end()));
    CQuiltwinApp& app = start({QString::fromStdString(photo())});
    CMainFrame* f = app.main_frame();
    QMenu* options = f->menuBar()->actions()[2]->menu();
    emit options->aboutToShow();
    QCOMPARE(f->action(ActionId::DropLogo)->text(), QString("&Stamp"));
    QCOMPARE(f->action(ActionId::DropLegend2)->text(), QString("Drop &Blue Note"));
    QCOMPARE(f->action(ActionId::DropLegend1)->text(), QString("Drop Legend &1"));
    // The document started from the presets.
    QVERIFY(f->action(ActionId::DropLogo)->isChecked());
    QVERIFY(f->action(ActionId::DropLegend2)->isChecked());
    QVERIFY(!f->action(ActionId::NoLegend)->isChecked());
    // The legends exclude each other, so choosing 3 unchecks 2. The logo is a separate toggle:
    // triggering it turns the preset 1 into 0 and leaves the legend at 3. aboutToShow is emitted
    // before the checks are read, as it would be when a user opens the menu.
    f->action(ActionId::DropLegend3)->trigger();
    idle();
    emit options->aboutToShow();
    QVERIFY(f->action(ActionId::DropLegend3)->isChecked());
    QVERIFY(!f->action(ActionId::DropLegend2)->isChecked());
    f->action(ActionId::DropLogo)->trigger();
    idle();
    emit options->aboutToShow();
    QVERIFY(!f->action(ActionId::DropLogo)->isChecked());
    QCOMPARE(view()->document()->drop_logo, 0);
    QCOMPARE(view()->document()->drop_legend, 3);
  }

  void closingAModifiedDocumentAsks() {
    CQuiltwinApp& app = start({QString::fromStdString(photo())});
    // Sets the flag by hand, so the question does not depend on any particular edit. Cancel has to
    // leave the window open; No closes it, and the menu bar falls back to the five titles it has
    // without a document.
    view()->document()->set_modified(true);
    answers_->button = QMessageBox::Cancel;
    app.main_frame()->action(ActionId::Close)->trigger();
    idle();
    QCOMPARE(answers_->boxes, QStringList({"Quiltwin Application|Save changes to photo.jpg?"}));
    QCOMPARE(app.main_frame()->mdi_area()->subWindowList().size(), 1);
    answers_->button = QMessageBox::No;
    app.main_frame()->action(ActionId::Close)->trigger();
    idle();
    settle();
    QCOMPARE(app.main_frame()->mdi_area()->subWindowList().size(), 0);
    QCOMPARE(app.main_frame()->menu_titles().size(), 5);
    QCOMPARE(app.main_frame()->cropspec(), QString());
  }

  // Yes saves the frame through the file dialog, never onto the photo.
  void closingWithYesAsksWhereToSaveTheFrame() {
    const std::string path = photo();
    const Bytes before = read_file(path);
    CQuiltwinApp& app = start({QString::fromStdString(path)});
    view()->set_frame(CropFrame{16, 16, 4, 12});
    view()->document()->set_modified(true);
    // Yes leads on to the file dialog, and cancelling that dialog cancels the close as well. The
    // second Close asks again and, now given a name, saves the frame and closes. The photo's own
    // bytes are compared after both rounds.
    answers_->button = QMessageBox::Yes;
    app.main_frame()->action(ActionId::Close)->trigger();  // the dialog is cancelled: nothing closes
    idle();
    settle();
    QCOMPARE(answers_->file_dialogs, 1);
    QCOMPARE(app.main_frame()->mdi_area()->subWindowList().size(), 1);
    QCOMPARE(read_file(path), before);
    answers_->save_as = QString::fromStdString(dir_->file("frame.jpg"));
    app.main_frame()->action(ActionId::Close)->trigger();
    idle();
    settle();
    QCOMPARE(answers_->file_dialogs, 2);
    QCOMPARE(app.main_frame()->mdi_area()->subWindowList().size(), 0);
    QCOMPARE(read_file(path), before);
    QVERIFY(file_exists(dir_->file("frame.jpg")));
  }

  // File names are bytes: one that is not UTF-8 opens from the command line.
  void startupWithANameThatIsNotText() {
    // The bytes 0xff and 0xfe do not occur in valid UTF-8, so where names are decoded as UTF-8 the
    // QString cannot be turned back into the same name. start() is therefore given the raw bytes
    // beside the text, and native_path() must return them unchanged.
    const std::string bytes = dir_->file("\xff\xfe-photo.jpg");
    write_file(bytes, read_file(photo()));
    CQuiltwinApp& app = start({QFile::decodeName(QByteArray::fromStdString(bytes))}, {bytes});
    QCOMPARE(app.documents().size(), 1);
    QCOMPARE(view()->document()->native_path(), bytes);
  }

  // A small file that declares a huge image opens only when the user says so.
  void aLikelyDecompressionBombIsOpenedOnlyOnRequest() {
    const std::string path = dir_->file("bomb.jpg");
    // 24000 x 24000 pixels at three bytes each make 1,728,000,000 bytes.
    write_file(path, oversized_jpeg(24000));  // 1.7 GB of bitmap from a few hundred bytes
    // Has to be set before the open, since the question comes up while the file is loading.
    // Refusing it ends like any other failed load: the general box appears and no document is
    // left.
    answers_->button = QMessageBox::No;
    CQuiltwinApp& app = start();
    app.open_document_file(QString::fromStdString(path));
    idle();
    QVERIFY2(!answers_->boxes.isEmpty() &&
                 answers_->boxes[0].startsWith("Quiltwin Application|" + QString::fromStdString(path) +
                                               " is a small file that declares a very large image."),
             qPrintable(answers_->boxes.join("; ")));
    QVERIFY(answers_->boxes.contains("Quiltwin Application|Cannot load image"));
    QCOMPARE(app.documents().size(), 0);
  }

  void droppedFilesOpenAndAboutCloses() {
    CQuiltwinApp& app = start();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(photo("a.jpg"))),
                  QUrl::fromLocalFile(QString::fromStdString(photo("b.jpg")))});
    // In a real drag the drop is delivered only after the widget has accepted the drag enter
    // event, so that acceptance is checked first. Both events are sent straight to the main
    // window, and the two URLs have to open as two documents.
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(app.main_frame(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(app.main_frame(), &drop);
    idle();
    QCOMPARE(app.documents().size(), 2);
    QCOMPARE(app.main_frame()->mdi_area()->subWindowList().size(), 2);
    app.main_frame()->action(ActionId::About)->trigger();
    idle();
    QCOMPARE(answers_->dialogs, QStringList({"About Quiltwin"}));
  }

  void savingOverTheOpenPhotoShowsTheNewFile() {
    CQuiltwinApp& app = start({QString::fromStdString(photo())});
    settle();
    view()->set_frame(CropFrame{16, 16, 20, 12});  // 64x32+16+16
    port()->repaint();
    // The target is the very file that is open. The document must follow the new content, so its
    // size goes from 100 x 60 to the frame's 64 x 32 without a separate open.
    answers_->save_as = QString::fromStdString(dir_->file("photo.jpg"));
    app.main_frame()->action(ActionId::SaveFrameAs)->trigger();  // "replace it?" is answered Yes
    idle();
    QCOMPARE(view()->document()->image_width(), 64);
    QCOMPARE(view()->document()->image_height(), 32);
    QCOMPARE(app.main_frame()->statusBar()->currentMessage(), QString("Saved photo.jpg"));
    // The next save cuts from what is on disk now.
    answers_->save_as = QString::fromStdString(dir_->file("again.jpg"));
    // No new frame is set in between. Had the old margins stayed, the 64 x 32 photo would be cut
    // to 64 - 16 - 20 = 28 by 32 - 16 - 12 = 4, and the two files would differ.
    app.main_frame()->action(ActionId::SaveFrameAs)->trigger();
    idle();
    QVERIFY(read_file(dir_->file("again.jpg")) == read_file(dir_->file("photo.jpg")));  // the whole new photo
  }

  // Also after a start-up with a file, whose watching ends once it opened.
  void aRecentFileThatNoLongerOpensLeavesTheList() {
    CQuiltwinApp& app = start({QString::fromStdString(photo())});
    const QString gone = QString::fromStdString(photo("gone.jpg"));
    // The entry is added while the file exists and the file is removed afterwards, so the list
    // holds a path that no longer opens. The menu is then refreshed to show the entry, and the
    // failed open it triggers must take the path out of the list.
    app.add_recent_file(gone);
    std::filesystem::remove(gone.toStdString());
    QMenu* file = app.main_frame()->menuBar()->actions().first()->menu();
    emit file->aboutToShow();
    QAction* entry = nullptr;
    for (QAction* a : file->actions())
      if (a->text().endsWith("gone.jpg")) entry = a;
    QVERIFY(entry);
    entry->trigger();
    idle();
    QVERIFY(!app.recent_files().contains(gone));
  }

  void failureBoxesSayWhichFileAndWhy() {
    CQuiltwinApp& app = start();
    // Both failures raise the same box, so the difference has to be in details, which keeps the
    // order of the opens. The first reason quotes the leading bytes of the file: 0x68 and 0x65 are
    // the h and e of hello.
    write_file(dir_->file("notes.jpg"), Bytes{'h', 'e', 'l', 'l', 'o'});
    app.open_document_file(QString::fromStdString(dir_->file("notes.jpg")));
    idle();
    app.open_document_file(QString::fromStdString(dir_->file("gone.jpg")));
    idle();
    QCOMPARE(app.documents().size(), 0);
    QCOMPARE(answers_->boxes,
             QStringList({"Quiltwin Application|Cannot load image", "Quiltwin Application|Cannot load image"}));
    QCOMPARE(
        answers_->details[0],
        QString::fromStdString(dir_->file("notes.jpg") + ": not a JPEG file (Not a JPEG file: starts with 0x68 0x65)"));
    QCOMPARE(answers_->details[1], QString::fromStdString(dir_->file("gone.jpg") + ": not found"));
  }

  void aDamagedPhotoOpensWithANotice() {
    JpegSpec spec;
    spec.width = 64;
    spec.height = 256;
    Bytes cut = make_jpeg(spec);
    // Drops the second half of the file. The photo must still open, so what remains has to reach
    // past the headers into the image data. The notice names the offset where the data ran out,
    // which is the size of the shortened file.
    cut.resize(cut.size() / 2);
    write_file(dir_->file("cut.jpg"), cut);
    CQuiltwinApp& app = start({QString::fromStdString(dir_->file("cut.jpg"))});
    settle();
    auto* notice = app.main_frame()->findChild<QLabel*>("damage_notice");
    QVERIFY(notice && notice->isVisible());
    QVERIFY2(notice->text().startsWith("cut.jpg is damaged: damaged at byte " + QString::number(cut.size()) +
                                       ": the file ends early"),
             qPrintable(notice->text()));
    // A clean photo in front: no notice.
    app.open_document_file(QString::fromStdString(photo()));
    idle();
    settle();
    QVERIFY(!notice->isVisible());
  }

  void theWindowMenuListsTheWindows() {
    CQuiltwinApp& app = start({QString::fromStdString(photo("a.jpg"))});
    app.open_document_file(QString::fromStdString(photo("b.jpg")));
    idle();
    app.main_frame()->action(ActionId::NewWindow)->trigger();  // a second window on b.jpg
    idle();
    settle();
    // A number follows the name while a document has more than one window: b.jpg has two here and
    // a.jpg one.
    QStringList titles;
    for (QMdiSubWindow* sub : app.main_frame()->mdi_area()->subWindowList()) titles << sub->windowTitle();
    QCOMPARE(titles, QStringList({"a.jpg", "b.jpg:1", "b.jpg:2"}));
    auto* menu = app.main_frame()->findChild<QMenu*>("window_menu");
    emit menu->aboutToShow();
    // Checked entries go to one list and the others to the second. Four unchecked entries come
    // before the windows, so items.mid(4) leaves the windows that are not active. The window
    // opened last, the second one on b.jpg, is the active and checked one.
    QStringList items, checked;
    for (QAction* a : menu->actions())
      if (!a->isSeparator()) (a->isChecked() ? checked : items) << a->text();
    QCOMPARE(items.mid(4), QStringList({"&1 a.jpg", "&2 b.jpg:1"}));
    QCOMPARE(checked, QStringList({"&3 b.jpg:2"}));
    // Choosing one brings it forward.
    for (QAction* a : menu->actions())
      if (a->text() == "&1 a.jpg") a->trigger();
    QCOMPARE(app.main_frame()->active_document()->title(), QString("a.jpg"));
    // Opening an open file does too, without a second document.
    app.open_document_file(QString::fromStdString(dir_->file("b.jpg")));
    idle();
    QCOMPARE(app.documents().size(), 2);
    QCOMPARE(app.main_frame()->active_document()->title(), QString("b.jpg"));
    // Closing one of b's windows leaves the other titled plainly.
    app.main_frame()->mdi_area()->activeSubWindow()->close();
    settle();
    titles.clear();
    for (QMdiSubWindow* sub : app.main_frame()->mdi_area()->subWindowList()) titles << sub->windowTitle();
    QCOMPARE(titles, QStringList({"a.jpg", "b.jpg"}));
  }

  // A frame drawn in a window that is not the active one makes it so: Add
  // Frame and the menus then act on the photo the frame was drawn on.
  void drawingInAnotherWindowMakesItActive() {
    CQuiltwinApp& app = start({QString::fromStdString(photo("a.jpg"))});
    app.open_document_file(QString::fromStdString(photo("b.jpg")));
    idle();
    settle();
    QCOMPARE(app.main_frame()->active_document()->title(), QString("b.jpg"));
    CDibView* a = nullptr;
    for (QMdiSubWindow* sub : app.main_frame()->mdi_area()->subWindowList())
      if (sub->windowTitle() == "a.jpg") a = sub->findChild<CDibView*>();
    QVERIFY(a);
    press(a->viewport(), {5, 5});
    drag_to(a->viewport(), {6, 5});
    drag_to(a->viewport(), {40, 30});
    release(a->viewport(), {40, 30});
    settle();
    QCOMPARE(app.main_frame()->active_document()->title(), QString("a.jpg"));
    QCOMPARE(app.main_frame()->active_view(), a);
    QCOMPARE(QString::fromStdString(format_cropspec(app.main_frame()->frame_of(app.main_frame()->active_document()))),
             QString("48x32+0+0"));
  }

  void newDocumentIsEmptyAndGrey() {
    CQuiltwinApp& app = start();
    app.main_frame()->action(ActionId::New)->trigger();
    idle();
    QCOMPARE(app.main_frame()->mdi_area()->subWindowList().size(), 1);
    QVERIFY(!view()->document()->has_dib());
    QVERIFY(!app.main_frame()->action(ActionId::Copy)->isEnabled());  // no bitmap to copy
    settle();
    QCOMPARE(port()->grab().toImage().pixel(10, 10), qRgb(128, 128, 128));
    // A file name is prepared so that the save gets past the dialog; the failure must then come
    // from the document having no photo, and no file may be left behind.
    answers_->save_as = QString::fromStdString(dir_->file("x.jpg"));
    app.main_frame()->action(ActionId::SaveFrameAs)->trigger();
    idle();
    QVERIFY(answers_->boxes.contains("Quiltwin Application|Cannot save image"));
    QVERIFY2(answers_->details.last().contains("no photo file"), qPrintable(answers_->details.last()));
    QVERIFY(!file_exists(dir_->file("x.jpg")));
  }

  // A photo that fits opens at exactly 100%, pixel for pixel, its window
  // inside the window area; one larger than the area opens fitted, centred.
  void photosOpenAtFullSizeOrFitted() {
    // Small enough for the test screen's window area with the folder's strip.
    CQuiltwinApp& app = start(QStringList{QString::fromStdString(photo("small.jpg", 480, 320))});
    QCOMPARE(view()->zoom(), 1.0);
    QVERIFY(view()->room().width() >= 480 && view()->room().height() >= 320);
    QCOMPARE(view()->viewport()->size(), view()->room());  // no scroll bar
    const QRect area = app.main_frame()->mdi_area()->viewport()->rect();
    auto* sub = child_of(view());
    QVERIFY(area.contains(sub->geometry()));

    app.open_document_file(QString::fromStdString(photo("pano.jpg", 6000, 400)));
    idle();
    QVERIFY(view()->zoom() < 1.0 / 6);  // as low as the panorama needs
    QVERIFY(area.contains(child_of(view())->geometry()));
    QVERIFY(view()->picture_origin().y() > 0);  // centred top to bottom
  }

  // Each photo stepped to is fitted anew: a large one after a small one,
  // and a small one at 100% after it. Right, Page Down and Left step too.
  void steppingFitsEachPhotoAnew() {
    // Written before start(), so that the folder already holds a neighbour for a.jpg. At 3000 x
    // 2000 it is too large to open at full size, unlike a.jpg, which makes the change of zoom
    // visible in both directions.
    photo("b.jpg", 3000, 2000, 2);
    start(QStringList{QString::fromStdString(photo("a.jpg"))});
    QCOMPARE(view()->zoom(), 1.0);
    QTest::keyClick(view(), Qt::Key_Right);
    idle();
    QCOMPARE(view()->document()->title(), QString("b.jpg"));
    QVERIFY(view()->zoom() < 1);
    QTest::keyClick(view(), Qt::Key_Left);
    idle();
    QCOMPARE(view()->document()->title(), QString("a.jpg"));
    QCOMPARE(view()->zoom(), 1.0);
    QTest::keyClick(view(), Qt::Key_PageDown);
    idle();
    QCOMPARE(view()->document()->title(), QString("b.jpg"));
  }

  // The window of a photo stepped to, or turned, is sized for it as a
  // window opened on it is: stepping from a small photo does not leave a
  // large one in a small window.
  void windowsAreSizedForThePhotoShown() {
    const std::string small = photo("a-small.jpg", 64, 48, 1);
    const std::string large = photo("b-large.jpg", 640, 320, 2);
    start(QStringList{QString::fromStdString(small)});
    auto window_of = [this] { return child_of(view())->size(); };
    const QSize small_window = window_of();
    QTest::keyClick(view(), Qt::Key_Space);
    idle();
    QCOMPARE(view()->document()->title(), QString("b-large.jpg"));
    const QSize stepped = window_of();
    QVERIFY(stepped.width() > small_window.width());
    app_->open_document_file(QString::fromStdString(photo("c-fresh.jpg", 640, 320, 3)));
    idle();
    QCOMPARE(window_of(), stepped);  // as a window opened on such a photo
    // Turned a quarter, the photo stands: its window follows.
    frame()->mdi_area()->subWindowList()[0]->close();
    idle();
    frame()->action(ActionId::RotateRight)->trigger();
    idle();
    QCOMPARE(view()->shown_size().y, 640);
    const QSize turned = window_of();
    QVERIFY(turned.height() > stepped.height());
    std::filesystem::copy_file(dir_->file("c-fresh.jpg"), dir_->file("d-copy.jpg"));
    app_->open_document_file(QString::fromStdString(dir_->file("d-copy.jpg")));
    idle();
    QCOMPARE(window_of(), turned);
  }

  // Files given together each open; the one that fails is named in one
  // message, and the program goes on.
  void severalFilesOpenTogether() {
    write_file(dir_->file("bad.jpg"), Bytes{'n', 'o'});
    CQuiltwinApp& app =
        start(QStringList{QString::fromStdString(photo("a.jpg")), QString::fromStdString(dir_->file("bad.jpg")),
                          QString::fromStdString(photo("b.jpg", 64, 48))});
    // One bad file among several does not count as a failed start, unlike the single bad file in
    // startupWithBadFileFails.
    QVERIFY(!app.start_failed());
    QCOMPARE(app.documents().size(), 2);
    QCOMPARE(answers_->boxes, QStringList({"Quiltwin Application|Cannot load these images"}));
    // The name bad.jpg does not itself contain the text a.jpg, as a d stands between the a and the
    // dot, so the second condition really shows that the good file is not blamed.
    QVERIFY2(answers_->details[0].contains("bad.jpg") && !answers_->details[0].contains("a.jpg"),
             qPrintable(answers_->details[0]));
  }

  // The whole main window, its frame included, stays on the screen, and a
  // maximized photo window does not name itself twice in the caption.
  void theWindowStaysOnTheScreen() {
    QSettings().setValue("MainWindowGeometry", QByteArray());
    CQuiltwinApp& app = start(QStringList{QString::fromStdString(photo("a.jpg"))});
    CMainFrame* f = app.main_frame();
    f->resize(5000, 4000);
    f->keep_on_screen();
    QVERIFY(f->screen()->availableGeometry().contains(f->frameGeometry()));
    // Placed from a saved geometry of a larger screen, far beyond this one.
    f->setGeometry(3000, 2500, 1800, 1400);
    f->keep_on_screen();
    QVERIFY2(QGuiApplication::primaryScreen()->availableGeometry().contains(f->frameGeometry()),
             qPrintable(QString("%1,%2 %3x%4")
                            .arg(f->frameGeometry().x())
                            .arg(f->frameGeometry().y())
                            .arg(f->width())
                            .arg(f->height())));
    for (const char* pane : {"lock_CAP", "lock_NUM", "lock_SCRL"}) QVERIFY(f->statusBar()->findChild<QLabel*>(pane));
    child_of(view())->showMaximized();
    QApplication::processEvents();
    QVERIFY2(f->windowTitle().count("a.jpg") == 1, qPrintable(f->windowTitle()));
    // F11 shows the photo alone on the screen, Escape leaves; Ctrl+W closes
    // the photo window.
    QTest::keyClick(f, Qt::Key_F11);
    QVERIFY(f->alone() && f->alone()->isFullScreen());
    QTest::keyClick(f->alone(), Qt::Key_Escape);
    QTRY_VERIFY(!f->alone());
    QVERIFY(!f->isFullScreen());
    QTest::keySequence(f, QKeySequence("Ctrl+W"));
    idle();
    QCOMPARE(f->mdi_area()->subWindowList().size(), 0);
  }

  // A large progressive photo opens decoded once, whole: a reduced first
  // look would read every scan too.
  void aProgressivePhotoIsDecodedOnce() {
    JpegSpec spec = sized(2400, 1800);
    spec.progressive = true;
    write_file(dir_->file("p.jpg"), make_jpeg(spec));
    CQuiltwinApp& app = start();
    // Starts as true, so the test also fails when opened is not emitted at all. The handler reads
    // is_reduced() at the moment of the signal, because a later look could find a full decode that
    // had replaced a reduced one.
    bool reduced = true;
    connect(&app, &CQuiltwinApp::opened, this, [&](CDibDoc* d) { reduced = d->is_reduced(); });
    app.open_document_file(QString::fromStdString(dir_->file("p.jpg")));
    idle();
    QVERIFY(!reduced);
    QVERIFY(view()->zoom() < 1);  // fitted all the same
  }

  // The middle button drags the picture; the left one still draws frames.
  void middleButtonPans() {
    start(QStringList{QString::fromStdString(photo("a.jpg", 400, 300))});
    // At zoom 4 the 400 x 300 photo measures 1600 x 1200, which gives the scroll bars a range to
    // move in; without one the values below could not change.
    view()->set_zoom(4);
    QApplication::processEvents();
    const int x = view()->horizontalScrollBar()->value(), y = view()->verticalScrollBar()->value();
    send_mouse(port(), QEvent::MouseButtonPress, {100, 100}, Qt::MiddleButton, Qt::MiddleButton);
    // A move event has no button of its own and names the held one in the last argument. Going
    // from (100, 100) to (60, 70) pulls the picture 40 to the left and 30 up, so the scroll values
    // rise by 40 and 30.
    send_mouse(port(), QEvent::MouseMove, {60, 70}, Qt::NoButton, Qt::MiddleButton);
    send_mouse(port(), QEvent::MouseButtonRelease, {60, 70}, Qt::MiddleButton, Qt::NoButton);
    QCOMPARE(view()->horizontalScrollBar()->value(), x + 40);
    QCOMPARE(view()->verticalScrollBar()->value(), y + 30);
    QCOMPARE(view()->status_text(), QString(" 400x300+0+0"));  // no frame drawn
  }
};

// Provides main() with the application object and runs the slots of AppTest. The class is declared
// with Q_OBJECT in a source file, so the code moc generates for it has to be included below, after
// the class definition.
QTEST_MAIN(AppTest)
#include "app_test.moc"

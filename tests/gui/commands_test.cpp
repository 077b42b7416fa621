// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPdfWriter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSemaphore>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QThreadPool>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>
#include <QtTest>

#include <cstring>
#include <filesystem>

#include "core/document/frame.h"
#include "core/view/orientation.h"
#include "gui/app/main_frame.h"
#include "gui/app/quiltwin_app.h"
#include "gui/document/beside_window.h"
#include "gui/document/dib_doc.h"
#include "gui/gui_support.h"
#include "gui/view/dib_view.h"
#include "support/jpeg_fixtures.h"
#include "support/said.h"

using namespace quiltwin;
using namespace quiltwin::testing;

// What turning file gives, made by the engine on a copy kept beside it as
// "<name>-source.jpg".
static bool turned_copy(const std::string& file, const std::string& expected, Rotation rotation) {
  const std::string copy = file.substr(0, file.size() - 4) + "-source.jpg";
  write_file(copy, read_file(file));
  return rotate_jpeg_file(copy, expected, rotation, false, "", CODING_STANDARD, COPY_ALL).ok;
}

class CommandsTest : public GuiFixture {
  Q_OBJECT

  CQuiltwinApp& start(const std::vector<std::string>& files = {}) {
    GuiFixture::start();
    for (const std::string& f : files) app_->open_document_file(QString::fromStdString(f));
    idle();
    return *app_;
  }
  template <class T>
  static T* child(QDialog* d, const char* name) {
    return d->findChild<T*>(name);
  }

 private slots:
  void init() { set_up(); }
  void cleanup() { tear_down(); }

  void contextMenuAndDefineFrame() {
    CQuiltwinApp& app = start(std::vector<std::string>{photo("p.jpg")});
    QApplication::processEvents();
    view()->set_frame(CropFrame{0, 16, 50, 20});
    answers_->popup_choice = "&Define Frame";
    answers_->on_dialog = [](QDialog* d) {
      QCOMPARE(d->windowTitle(), QString("Define Frame Parameters"));
      QCOMPARE(child<QLineEdit>(d, "width")->text(), QString("208"));
      QCOMPARE(child<QLineEdit>(d, "x_offset")->text(), QString());
      child<QLineEdit>(d, "width")->setText("50");
      child<QLineEdit>(d, "height")->setText(" 40px");
      child<QLineEdit>(d, "x_offset")->setText("37");
    };
    send_mouse(port(), QEvent::MouseButtonPress, {20, 20}, Qt::RightButton, Qt::RightButton);
    QCOMPARE(answers_->popups, QStringList({"&Move Frame|&Define Frame||&Save Frame As...||Frame &Aspect"}));
    QCOMPARE(frame()->cropspec(), QString(" 50x40+32+16"));
    QCOMPARE(app.options.defined_frame, (CropRect{50, 40, 32, -1}));
    QCOMPARE(view()->mouse_mode(), MouseMode::Idle);

    // Opened again it shows the stored values; a width that is no number is 1.
    answers_->on_dialog = [](QDialog* d) {
      QCOMPARE(child<QLineEdit>(d, "x_offset")->text(), QString("32"));
      QCOMPARE(child<QLineEdit>(d, "y_offset")->text(), QString());
      child<QLineEdit>(d, "width")->setText("abc");
    };
    view()->define_frame();
    QCOMPARE(frame()->cropspec(), QString(" 1x40+32+16"));
    // Cancel changes nothing.
    answers_->on_dialog = [](QDialog* d) { d->reject(); };
    view()->define_frame();
    QCOMPARE(app.options.defined_frame, (CropRect{1, 40, 32, -1}));
  }

  void moveFrameFollowsThePointer() {
    start(std::vector<std::string>{photo("p.jpg")});
    QApplication::processEvents();
    view()->set_frame(CropFrame{0, 0, 68, 28});  // 32x32+0+0
    answers_->popup_choice = "&Move Frame";
    send_mouse(port(), QEvent::MouseButtonPress, {5, 5}, Qt::RightButton, Qt::RightButton);
    QCOMPARE(view()->mouse_mode(), MouseMode::MoveArmed);
    hover(port(), {95, 50});
    QCOMPARE(view()->mouse_mode(), MouseMode::Moving);
    QCOMPARE(view()->status_text(), QString(" 32x32+64+16"));
    frame()->set_cropspec(QString());
    hover(port(), {40, 30});
    QCOMPARE(frame()->cropspec(), QString(" 32x32+16+0"));
    press(port(), {40, 30});  // a press does nothing
    QCOMPARE(view()->mouse_mode(), MouseMode::Moving);
    release(port(), {40, 30});
    QCOMPARE(view()->mouse_mode(), MouseMode::Idle);
    QApplication::processEvents();
    QCOMPARE(view()->last_painted().boundingRect(), port()->rect());  // the release redrew
  }

  void copyThenPasteBetweenDocuments() {
    start({photo("a.jpg", 100, 60, 1), photo("b.jpg", 40, 30, 2)});
    QApplication::clipboard()->clear();
    QVERIFY(!frame()->action(ActionId::Paste)->isEnabled());  // nothing to paste
    QVERIFY(frame()->action(ActionId::Copy)->isEnabled());
    const auto subs = frame()->mdi_area()->subWindowList();
    frame()->mdi_area()->setActiveSubWindow(subs[0]);
    CDibDoc* a = view()->document();
    frame()->action(ActionId::Copy)->trigger();
    idle();
    frame()->mdi_area()->setActiveSubWindow(subs[1]);
    CDibDoc* b = view()->document();
    view()->set_frame(CropFrame{8, 8, 16, 8});
    QVERIFY(frame()->action(ActionId::Paste)->isEnabled());
    frame()->action(ActionId::Paste)->trigger();
    idle();
    QCOMPARE(b->doc_size, QSize(100, 60));
    QCOMPARE(b->dib()->size(), a->dib()->size());
    QCOMPARE(std::memcmp(b->dib()->data(), a->dib()->data(), a->dib()->size()), 0);
    QVERIFY(b->is_modified());
    QCOMPARE(view()->frame().left, 8);  // the frame stays
    QCOMPARE(b->path_name(), QString::fromStdString(dir_->file("b.jpg")));
    QApplication::processEvents();
    QApplication::processEvents();
    port()->repaint();
    QCOMPARE(QString::fromStdString(format_cropspec(frame()->frame_of(b))),
             QString("16x14+8+8"));  // the same rectangle of the photo
    // and saving it still cuts that rectangle from the photo on disk
    answers_->save_as = QString::fromStdString(dir_->file("frame.jpg"));
    frame()->action(ActionId::SaveFrameAs)->trigger();
    idle();
    QVERIFY2(answers_->boxes.isEmpty(), qPrintable(answers_->boxes.join("; ")));
    QCOMPARE(read_coefficients(dir_->file("frame.jpg")).width, 16 + 8);

    // A forged bitmap on the clipboard changes nothing.
    const DibBlock* before = b->dib().get();
    QByteArray forged("BM\\0\\0\\0\\0\\0\\0\\0\\0\\x36\\0\\0\\0", 14);
    QByteArray header(40, 0);
    header[0] = 40;
    header[4] = 100;  // width 100
    header[8] = 0x10;
    header[9] = 0x27;  // height 10000, rows far past the data
    header[12] = 1;
    header[14] = 24;
    auto* mime = new QMimeData;
    mime->setData("image/bmp", forged + header + QByteArray(64, 0));
    QApplication::clipboard()->setMimeData(mime);
    frame()->action(ActionId::Paste)->trigger();
    idle();
    QCOMPARE(b->dib().get(), before);
    QCOMPARE(b->doc_size, QSize(100, 60));

    // An ordinary image from another program is converted.
    QImage other(7, 5, QImage::Format_RGB32);
    other.fill(qRgb(10, 20, 30));
    QApplication::clipboard()->setImage(other);
    frame()->action(ActionId::Paste)->trigger();
    idle();
    QCOMPARE(b->doc_size, QSize(7, 5));
    QCOMPARE(b->storage_image().pixel(3, 2), qRgb(10, 20, 30));

    // A bitmap whose rows run top-down (a negative height, as many
    // programs put it there) pastes like any other: red above, blue below.
    QByteArray top_down(40, 0);
    top_down[0] = 40;
    top_down[4] = 1;  // width 1
    for (int i = 8; i < 12; ++i) top_down[i] = static_cast<char>(0xFF);
    top_down[8] = static_cast<char>(0xFE);  // height -2
    top_down[12] = 1;
    top_down[14] = 24;
    top_down += QByteArray("\0\0\xff\0\xff\0\0\0", 8);  // blue, green, red rows: red, then blue
    mime = new QMimeData;
    mime->setData("image/bmp", top_down);
    QApplication::clipboard()->setMimeData(mime);
    frame()->action(ActionId::Paste)->trigger();
    idle();
    QVERIFY2(answers_->boxes.isEmpty(), qPrintable(answers_->boxes.join("; ")));
    QCOMPARE(b->doc_size, QSize(1, 2));
    const QImage shown = b->storage_image().mirrored(false, true);  // stored bottom row first
    QCOMPARE(shown.pixel(0, 0), qRgb(255, 0, 0));
    QCOMPARE(shown.pixel(0, 1), qRgb(0, 0, 255));
  }

  void printingFillsThePageWidth() {
    QCOMPARE(print_rect(200, 100, 4800, 600, 600), QRect(0, 0, 4800, 2400));
    QCOMPARE(print_rect(200, 100, 4800, 600, 300), QRect(0, 0, 4800, 1200));
    start({photo("p.jpg", 200, 100)});
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const std::string pdf = dir_->file("p.pdf");
    printer.setOutputFileName(QString::fromStdString(pdf));
    const QRect r = view()->print_to(&printer);
    const int page = printer.pageLayout().paintRectPixels(printer.resolution()).width();
    QCOMPARE(r, print_rect(200, 100, page, printer.logicalDpiX(), printer.logicalDpiY()));
    QCOMPARE(r.width(), page);
    QCOMPARE(r.height(), page / 2);
    QVERIFY(read_file(pdf).size() > 1000);
  }

  void addFrameTakesItsOptionsIntoTheDocument() {
    CQuiltwinApp& app = start(std::vector<std::string>{photo("p.jpg")});
    CDibDoc* doc = view()->document();
    doc->set_drop_logo(1);
    doc->set_drop_legend(2);
    answers_->on_dialog = [](QDialog* d) {
      QCOMPARE(d->windowTitle(), QString("Project - Add Frame"));
      QVERIFY(child<QCheckBox>(d, "drop_logo")->isChecked());
      QVERIFY(child<QRadioButton>(d, "legend2")->isChecked());
      child<QRadioButton>(d, "legend0")->setChecked(true);
    };
    frame()->action(ActionId::AddFrame)->trigger();
    idle();
    QCOMPARE(app.frames.count, 1);
    QCOMPARE(doc->drop_legend, 0);
    QCOMPARE(app.frames.entries[0].drop_legend, 0);
    QCOMPARE(app.frames.entries[0].drop_logo, 1);
    QCOMPARE(QString::fromStdString(app.frames.menu_items[0]), QString("&1 p.jpg 100x60+0+0 16x16 1 0"));
    answers_->on_dialog = [](QDialog* d) {
      d->findChild<QCheckBox*>("drop_logo")->setChecked(false);
      d->reject();
    };
    frame()->action(ActionId::AddFrame)->trigger();
    idle();
    QCOMPARE(app.frames.count, 1);
    QCOMPARE(doc->drop_logo, 1);
  }

  void selectedFrameRowsStandOut() {
    CQuiltwinApp& app = start();
    for (const char* t : {"a", "b"}) {
      Frame e;
      e.title = t;
      QVERIFY(add_frame(app.frames, e));
    }
    answers_->on_dialog = [](QDialog* d) {
      auto* list = d->findChild<QTreeWidget*>("frames");
      list->clearSelection();
      list->topLevelItem(0)->setSelected(true);
      const QImage shot = list->viewport()->grab().toImage();
      const QRect row = list->visualItemRect(list->topLevelItem(0));
      const QColor selected = shot.pixelColor(row.center().x(), row.center().y() - 2);
      const QColor plain = shot.pixelColor(row.center().x(), list->visualItemRect(list->topLevelItem(1)).center().y());
      QVERIFY2(std::abs(selected.lightness() - plain.lightness()) > 40,
               qPrintable(selected.name() + " against " + plain.name()));
      d->reject();
    };
    frame()->action(ActionId::ShowFrameList)->trigger();
    idle();
  }

  void closeClosesTheDocumentWithAllItsWindows() {
    start(std::vector<std::string>{photo("p.jpg")});
    QApplication::processEvents();
    frame()->action(ActionId::NewWindow)->trigger();
    idle();
    QCOMPARE(frame()->mdi_area()->subWindowList().size(), 2);
    view()->document()->set_modified(true);
    answers_->button = QMessageBox::No;
    frame()->action(ActionId::Close)->trigger();
    idle();
    QApplication::processEvents();
    QCOMPARE(answers_->boxes, QStringList({"Quiltwin Application|Save changes to p.jpg?"}));  // once
    QCOMPARE(frame()->mdi_area()->subWindowList().size(), 0);
  }

  void theArrowComesBackInsideTheFrameAfterAGripDrag() {
    start(std::vector<std::string>{photo("p.jpg")});
    QApplication::processEvents();
    view()->set_frame(CropFrame{0, 0, 52, 28});  // 48x32+0+0 of 100x60
    hover(port(), {47, 10});                     // the right edge
    QCOMPARE(port()->cursor().shape(), Qt::SizeHorCursor);
    press(port(), {47, 10});
    drag_to(port(), {63, 10});
    release(port(), {63, 10});
    hover(port(), {20, 10});  // well inside the frame
    QCOMPARE(port()->cursor().shape(), Qt::ArrowCursor);
  }

  void undoAndRedoOfFrameChanges() {
    start(std::vector<std::string>{photo("p.jpg")});
    QApplication::processEvents();
    QVERIFY(!frame()->action(ActionId::Undo)->isEnabled());
    const QString whole = view()->status_text();
    press(port(), {20, 20});
    drag_to(port(), {40, 40});
    drag_to(port(), {60, 45});
    release(port(), {60, 45});
    const QString drawn = view()->status_text();
    QVERIFY(drawn != whole);
    QVERIFY(frame()->action(ActionId::Undo)->isEnabled());
    QTest::keySequence(frame(), QKeySequence("Ctrl+Z"));
    idle();
    QCOMPARE(view()->status_text(), whole);
    QCOMPARE(frame()->cropspec(), whole);
    QVERIFY(frame()->action(ActionId::Redo)->isEnabled());
    QTest::keySequence(frame(), QKeySequence("Ctrl+Shift+Z"));
    idle();
    QCOMPARE(view()->status_text(), drawn);

    // Define Frame is a step of its own; a click that changes nothing is none.
    answers_->on_dialog = [](QDialog* d) {
      d->findChild<QLineEdit*>("width")->setText("32");
      d->findChild<QLineEdit*>("height")->setText("16");
    };
    view()->define_frame();
    QCOMPARE(view()->status_text(), QString(" 32x16+16+16"));
    frame()->action(ActionId::Undo)->trigger();
    idle();
    QCOMPARE(view()->status_text(), drawn);
    frame()->action(ActionId::Undo)->trigger();
    idle();
    QCOMPARE(view()->status_text(), whole);
    QVERIFY(!frame()->action(ActionId::Undo)->isEnabled());
  }

  void spaceAndBackspaceStepThroughTheFolder() {
    photo("b.jpg", 64, 48, 2);
    photo("C10.jpg", 80, 40, 3);
    photo("c9.jpg", 96, 48, 4);
    write_file(dir_->file("notes.txt"), Bytes{'x'});
    write_file(dir_->file("bad.jpg"), Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'h', 'o', 't', 'o'});  // stepped over
    start(std::vector<std::string>{photo("a.jpg")});
    QApplication::processEvents();
    // Each photo stepped to shows whole, in a frame of its own...
    view()->set_frame(CropFrame{16, 16, 52, 28});  // 32x16+16+16 of 100x60
    QTest::keyClick(view(), Qt::Key_Space);
    idle();
    QCOMPARE(view()->document()->title(), QString("b.jpg"));
    QCOMPARE(view()->status_text(), QString(" 64x48+0+0"));
    QTest::keyClick(view(), Qt::Key_Home);
    idle();
    // ...unless the frame is to be kept.
    frame()->action(ActionId::KeepFrameWhenStepping)->trigger();
    QVERIFY(QSettings().value("KeepFrameWhenStepping").toBool());
    view()->set_frame(CropFrame{16, 16, 52, 28});
    port()->repaint();
    struct Key {
      Qt::Key key;
      const char* title;
    } keys[] = {{Qt::Key_Space, "b.jpg"},      {Qt::Key_Space, "c9.jpg"}, {Qt::Key_Space, "C10.jpg"},
                {Qt::Key_Space, "C10.jpg"},  // the last has no next
                {Qt::Key_Backspace, "c9.jpg"}, {Qt::Key_Home, "a.jpg"},   {Qt::Key_End, "C10.jpg"}};
    for (const Key& k : keys) {
      QTest::keyClick(view(), k.key);
      idle();
      QCOMPARE(view()->document()->title(), QString(k.title));
      if (QString(k.title) == "c9.jpg" && k.key == Qt::Key_Space)
        QVERIFY2(frame()->statusBar()->currentMessage().contains("bad.jpg"),
                 qPrintable(frame()->statusBar()->currentMessage()));
      // Only a step that goes nowhere says there is nowhere to go.
      const QString said = frame()->statusBar()->currentMessage();
      if (&k == &keys[3])
        QCOMPARE(said, QString("This is the last photo in the folder"));
      else
        QVERIFY2(!said.contains("photo in the folder"), qPrintable(said));
      frame()->statusBar()->clearMessage();
      QCOMPARE(view()->status_text(), QString(" 32x16+16+16"));  // the frame stays where it fits
    }
    QCOMPARE(frame()->mdi_area()->subWindowList().size(), 1);
    QCOMPARE(view()->document()->image_width(), 80);
    // The status pane follows a frame drawn in the photo now shown.
    press(port(), {10, 10});
    drag_to(port(), {30, 20});
    drag_to(port(), {40, 25});
    release(port(), {40, 25});
    QCOMPARE(frame()->cropspec(), view()->status_text());
  }

  // Keep Frame When Stepping keeps the frame where the picture shows it,
  // whatever each photo's orientation tag: moved inside a smaller photo,
  // cut to it, and at its own size again on a larger one.
  void aKeptFrameStaysWhereItIsShown() {
    turned_photo("a.jpg", 1, 160, 96);
    turned_photo("b.jpg", 6, 96, 160);  // shown 160 x 96 too
    turned_photo("c.jpg", 1, 64, 48);
    turned_photo("d.jpg", 1, 160, 96);
    QSettings().setValue("KeepFrameWhenStepping", true);
    start(std::vector<std::string>{dir_->file("a.jpg")});
    view()->set_frame(CropFrame{32, 16, 64, 48});  // 64x32+32+16
    QCOMPARE(view()->status_text(), QString(" 64x32+32+16"));
    for (const auto& [title, shown] :
         {std::pair{"b.jpg", " 64x32+32+16"}, std::pair{"c.jpg", " 64x32+0+16"}, std::pair{"d.jpg", " 64x32+32+16"}}) {
      QTest::keyClick(view(), Qt::Key_Space);
      idle();
      QCOMPARE(view()->document()->title(), QString(title));
      QCOMPARE(view()->status_text(), QString(shown));
    }
    // A frame set anew is kept from where it was set.
    view()->set_frame(CropFrame{0, 0, 80, 48});  // 80x48+0+0
    QTest::keyClick(view(), Qt::Key_Backspace);
    idle();
    QCOMPARE(view()->document()->title(), QString("c.jpg"));
    QCOMPARE(view()->status_text(), QString(" 64x48+0+0"));
    QTest::keyClick(view(), Qt::Key_Space);
    idle();
    QCOMPARE(view()->status_text(), QString(" 80x48+0+0"));
  }

  // Quit while a file is written: the window says it closes once the file
  // is whole, and then it does.
  void quittingWhileAFileIsWrittenQuitsWhenItIsDone() {
    start(std::vector<std::string>{photo("a.jpg")});
    QSemaphore gate;
    view()->document()->jobs().add(JobKind::Write, "writing", [&gate]() -> JobWork {
      return [&gate](const std::atomic<bool>&) -> JobDone {
        gate.acquire();
        return {};
      };
    });
    QTest::keySequence(frame(), QKeySequence("Ctrl+Q"));
    QApplication::processEvents();
    QVERIFY(frame()->isVisible());
    QCOMPARE(frame()->statusBar()->currentMessage(), QString("Still working: Quiltwin closes when the file is done"));
    gate.release();
    QTRY_VERIFY(!frame()->isVisible());
  }

  // A frame dragged at any zoom is the frame of those image pixels: saved,
  // it is the same file as the crop of that rectangle.
  void framesDrawnAtAnyZoomSaveTheSame() {
    const std::string file = photo("big.jpg", 800, 480, 6);  // 16 x 16 blocks
    start(std::vector<std::string>{file});
    QApplication::processEvents();
    int n = 0;
    for (double zoom : {0.25, 2.0}) {
      view()->set_zoom(zoom);
      QCOMPARE(view()->zoom(), zoom);
      QCOMPARE(frame()->zoom_text(), zoom == 2.0 ? QString(" 200%") : QString(" 25%"));
      view()->horizontalScrollBar()->setValue(0);
      view()->verticalScrollBar()->setValue(0);
      const QPoint o = view()->picture_origin();  // a zoomed-out picture is centred
      press(port(), o + QPoint(10, 6));
      drag_to(port(), o + QPoint(30, 20));
      drag_to(port(), o + QPoint(60, 40));
      release(port(), o + QPoint(60, 40));
      port()->repaint();
      // Content pixels (10, 6) to (60, 40): image pixels divided by the zoom.
      const CropRect r = view()->crop_rect();
      QCOMPARE(r.x_offset, int(10 / zoom) / 16 * 16);
      QCOMPARE(r.y_offset, int(6 / zoom) / 16 * 16);
      const std::string saved = dir_->file("zoomed" + std::to_string(n) + ".jpg");
      const std::string expected = dir_->file("expected" + std::to_string(n++) + ".jpg");
      answers_->save_as = QString::fromStdString(saved);
      frame()->action(ActionId::SaveFrameAs)->trigger();
      idle();
      Frame f;
      f.source_path = file;
      f.crop = r;
      QVERIFY(save_frame(f, RenderOptions{}, expected).ok);
      QVERIFY(read_file(saved) == read_file(expected));
    }
  }

  void zoomByKeysWheelAndFitOnOpen() {
    start(std::vector<std::string>{photo("wide.jpg", 2400, 1600, 7)});
    QApplication::processEvents();
    // Larger than its window: fitted.
    QVERIFY(view()->zoom() < 1);
    const QRect port_rect = port()->rect();
    QVERIFY(view()->zoom() * 2400 <= port_rect.width() + 1 && view()->zoom() * 1600 <= port_rect.height() + 1);
    QTest::keySequence(frame(), QKeySequence("Ctrl+1"));
    idle();
    QCOMPARE(view()->zoom(), 1.0);
    QTest::keySequence(frame(), QKeySequence("Ctrl+-"));
    idle();
    QCOMPARE(view()->zoom(), 2.0 / 3);
    QTest::keySequence(frame(), QKeySequence("Ctrl++"));
    idle();
    QCOMPARE(view()->zoom(), 1.0);
    QWheelEvent wheel(QPointF(50, 40), port()->mapToGlobal(QPointF(50, 40)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(port(), &wheel);
    QCOMPARE(view()->zoom(), 1.5);
    QTest::keySequence(frame(), QKeySequence("Ctrl+0"));
    idle();
    QVERIFY(view()->zoom() < 1);
    // The grid is left out where its lines would crowd, and the status says so.
    frame()->action(ActionId::BlockGrid)->trigger();
    idle();
    view()->set_zoom(1.0 / 8);
    QVERIFY(frame()->zoom_text().contains("grid left out"));

    // Preferences: large photos may open at 1:1 instead; the choice is kept
    // in the settings store.
    answers_->on_dialog = [](QDialog* d) {
      if (auto* fit = d->findChild<QCheckBox*>("open_fitted")) fit->setChecked(false);
    };
    frame()->action(ActionId::Preferences)->trigger();
    idle();
    QCOMPARE(QSettings().value("OpenFitted").toBool(), false);
    app_->open_document_file(QString::fromStdString(photo("tall.jpg", 1600, 2400, 8)));
    idle();
    QApplication::processEvents();
    QCOMPARE(view()->zoom(), 1.0);
  }

  // The window's event loop goes on while a large photo opens and while a
  // project is saved: a timer keeps firing.
  void theWindowKeepsAnsweringWhileFilesAreReadAndWritten() {
    const std::string big = photo("large.jpg", 4000, 3000, 9);
    CQuiltwinApp& app = start();
    int ticks = 0;
    QTimer timer;
    timer.setInterval(1);
    connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start();
    QVERIFY(app.open_document_file(QString::fromStdString(big)));
    idle();
    QVERIFY2(ticks > 0, "no timer fired while the photo opened");

    for (int i = 0; i < 4; ++i) {
      Frame e = view()->document()->frame({});
      e.crop = {1024, 768, 512 * i, 0};
      QVERIFY(add_frame(app.frames, e));
    }
    ticks = 0;
    answers_->save_as = QString::fromStdString(dir_->file("grid.jpg"));
    frame()->action(ActionId::SaveProjectAs)->trigger();  // the layout dialog is confirmed
    idle();
    QVERIFY(read_coefficients(dir_->file("grid.jpg")).ok);
    QVERIFY2(ticks > 0, "no timer fired while the project was saved");
  }

  // A large photo shows first from a reduced decode, at its own size, and
  // then from the full bitmap; Copy waits for the full one.
  void aLargePhotoShowsReducedFirstThenFull() {
    const std::string big = photo("large.jpg", 4000, 3000, 10);
    start();
    bool was_reduced = false;
    QString zoom, status;
    connect(app_.get(), &CQuiltwinApp::opened, this, [&](CDibDoc* d) {
      was_reduced = d->is_reduced();
      zoom = frame()->zoom_text();
      status = view()->status_text();
    });
    app_->open_document_file(QString::fromStdString(big));
    QTRY_COMPARE(app_->documents().size(), 1);
    frame()->action(ActionId::Copy)->trigger();  // after the full decode
    idle();
    CDibDoc* doc = view()->document();
    QVERIFY(was_reduced);
    QCOMPARE(doc->image_width(), 4000);
    QCOMPARE(doc->image_height(), 3000);
    QVERIFY(view()->zoom() < 1);
    QCOMPARE(status, QString(" 4000x3000+0+0"));
    QVERIFY(zoom.contains("loading the full image"));
    idle();
    QVERIFY(!doc->is_reduced());
    QCOMPARE(dib_width(doc->dib()->data()), 4000);
    QCOMPARE(qvariant_cast<QImage>(QApplication::clipboard()->mimeData()->imageData()).width(), 4000);
    port()->repaint();
    QCOMPARE(view()->status_text(), QString(" 4000x3000+0+0"));
    QVERIFY(!frame()->zoom_text().contains("loading"));

    // Closing a window while its full bitmap is still being decoded stops
    // that decode.
    bool reduced_when_closed = false;
    disconnect(app_.get(), &CQuiltwinApp::opened, this, nullptr);
    connect(app_.get(), &CQuiltwinApp::opened, this, [&](CDibDoc* d) {
      reduced_when_closed = d->is_reduced();
      QTimer::singleShot(0, frame()->mdi_area()->activeSubWindow(), &QWidget::close);
    });
    app_->open_document_file(QString::fromStdString(photo("second.jpg", 4000, 3000, 11)));
    idle();
    QVERIFY(reduced_when_closed);
    QTRY_COMPARE(app_->documents().size(), 1);
  }

  // The full decode fails (the file went just after the first look): Copy
  // and Print say so instead of waiting for good.
  void copyWhenTheFullDecodeFailsSaysWhy() {
    const std::string big = photo("large.jpg", 4000, 3000, 10);
    start();
    connect(app_.get(), &CQuiltwinApp::opened, this, [&](CDibDoc* d) {
      // Ahead of the full decode: the file goes before it is read.
      d->jobs().add_on_window("test", [big] { std::filesystem::remove(big); });
    });
    app_->open_document_file(QString::fromStdString(big));
    idle();
    CDibDoc* doc = view()->document();
    QVERIFY(doc->is_reduced());
    QVERIFY(!doc->full_error().isEmpty());
    QApplication::clipboard()->clear();
    frame()->action(ActionId::Copy)->trigger();
    idle();
    QVERIFY(answers_->boxes.contains("Quiltwin Application|Cannot copy the photo"));
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    QVERIFY(!copied || !copied->hasImage());
    answers_->boxes.clear();
    frame()->action(ActionId::Print)->trigger();
    idle();
    QVERIFY(answers_->boxes.contains("Quiltwin Application|Cannot print the photo"));
  }

  // A smooth reduction reads its own count of the bitmap: stepping, pasting
  // and closing the window while it waits or runs free nothing it reads
  // (the sanitized run would see it), its result for a bitmap replaced
  // meanwhile is never shown, and once it ends the old bitmap is freed.
  void aReductionHoldsTheBitmapItReads_data() {
    QTest::addColumn<QString>("action");
    QTest::newRow("step") << "step";
    QTest::newRow("paste") << "paste";
    QTest::newRow("close") << "close";
  }
  void aReductionHoldsTheBitmapItReads() {
    QFETCH(QString, action);
    photo("a.jpg", 2400, 1600, 1);
    photo("b.jpg", 2400, 1600, 2);
    start(std::vector<std::string>{dir_->file("a.jpg")});
    CDibDoc* doc = view()->document();
    QVERIFY(view()->zoom() < 1 && !doc->is_reduced());
    // Every thread of the pool busy: the reduction waits in its queue.
    QSemaphore gate;
    const int threads = beside_window_threads();
    for (int i = 0; i < threads; ++i) run_beside_window([&gate] { gate.acquire(); });
    view()->set_zoom(view()->zoom() * 0.9);
    port()->repaint();
    QVERIFY(view()->scaling());
    const std::weak_ptr<const DibBlock> read = doc->dib();
    const QPointer<CDibDoc> alive(doc);
    if (action == "step") {
      QTest::keyClick(view(), Qt::Key_Space);
      QTRY_COMPARE(doc->title(), QString("b.jpg"));
    } else if (action == "paste") {
      doc->replace_image(allocate_dib(300, 200, 24));
    } else {
      frame()->mdi_area()->activeSubWindow()->close();
      QTRY_VERIFY(!alive);
    }
    QVERIFY(!alive || alive->dib() != read.lock());
    QVERIFY(!read.expired());  // the reduction still holds it
    gate.release(threads);
    QVERIFY(wait_beside_window(30000));
    QApplication::processEvents();
    QTRY_VERIFY(read.expired());
    if (alive) {
      // The new picture's reduction comes, and is kept.
      port()->repaint();
      QTRY_VERIFY(!view()->scaling());
      port()->repaint();
      QVERIFY(!view()->scaling());
    }
  }

  // A full decode that ends after another photo is shown is dropped: the
  // photo stepped to keeps its own bitmap (of the same width here).
  void aStaleFullDecodeIsDropped() {
    const std::string big = photo("a-large.jpg", 4000, 3000, 10);
    photo("b-next.jpg", 4000, 2000, 12);
    start();
    connect(app_.get(), &CQuiltwinApp::opened, this, [&](CDibDoc*) { QTest::keyClick(view(), Qt::Key_Space); });
    app_->open_document_file(QString::fromStdString(big));
    idle();
    CDibDoc* doc = view()->document();
    QCOMPARE(doc->title(), QString("b-next.jpg"));
    QCOMPARE(doc->image_height(), 2000);
    QCOMPARE(dib_height(doc->dib()->data()), 2000);
    QVERIFY(!doc->is_reduced());
  }

  // Commands given while a document works wait their turn and start from
  // what the one before left: two turns turn twice, two steps step twice.
  void commandsGivenQuicklyRunInTurn() {
    const std::string file = photo("a.jpg", 96, 64, 3);
    photo("b.jpg", 64, 48, 4);
    photo("c.jpg", 80, 48, 5);
    const std::string expected = dir_->file("expected.jpg");
    QVERIFY(turned_copy(file, expected, Rotation::Rotate180));
    std::filesystem::remove(dir_->file("a-source.jpg"));
    start(std::vector<std::string>{file});
    frame()->action(ActionId::RotateRight)->trigger();
    frame()->action(ActionId::RotateRight)->trigger();
    QVERIFY(view()->document()->jobs().busy());
    idle();
    QVERIFY(read_file(file) == read_file(expected));
    QCOMPARE(view()->document()->image_width(), 96);
    QTest::keyClick(view(), Qt::Key_Space);
    QTest::keyClick(view(), Qt::Key_Space);
    idle();
    QCOMPARE(view()->document()->title(), QString("c.jpg"));

    // Save Frame As given during a turn cuts from the turned photo.
    answers_->save_as = QString::fromStdString(dir_->file("frame.jpg"));
    frame()->action(ActionId::RotateRight)->trigger();
    frame()->action(ActionId::SaveFrameAs)->trigger();
    idle();
    QCOMPARE(read_coefficients(dir_->file("frame.jpg")).width, 48);
    QCOMPARE(read_coefficients(dir_->file("frame.jpg")).height, 80);

    // One file opened twice at once gives one document.
    app_->open_document_file(QString::fromStdString(dir_->file("b.jpg")));
    app_->open_document_file(QString::fromStdString(dir_->file("b.jpg")));
    idle();
    QCOMPARE(app_->documents().size(), 2);
  }

  // Work that throws (no memory, no thread) becomes a message; the queue
  // goes on with the next job.
  void aJobThatThrowsBecomesAMessage() {
    start();
    JobQueue jobs;
    QStringList failures;
    connect(&jobs, &JobQueue::failed, this, [&](const QString& m) { failures << m; });
    bool ran = false;
    jobs.add(JobKind::Read, "failing",
             [] { return JobWork([](const std::atomic<bool>&) -> JobDone { throw std::bad_alloc(); }); });
    jobs.add_on_window("next", [&] { ran = true; });
    QTRY_VERIFY(!jobs.busy());
    QCOMPARE(failures, QStringList({"There is not enough memory for this work."}));
    QVERIFY(ran);
  }

  void deletingFromTheFrameList() {
    CQuiltwinApp& app = start();
    for (const char* t : {"a", "b", "c"}) {
      Frame e;
      e.title = t;
      QVERIFY(add_frame(app.frames, e));
    }
    struct Step {
      QList<int> select;
      int focus;
      QString question;
      QString after;
    };
    const Step steps[] = {
        {{}, -1, "Delete Frames|No Frame selected.", "3 Frames in List"},
        {{0, 2}, -1, "Delete Frames|Delete 2 Frames?", "1 Frames in List"},
    };
    for (const Step& s : steps) {
      answers_->boxes.clear();
      answers_->on_dialog = [&](QDialog* d) {
        auto* list = d->findChild<QTreeWidget*>("frames");
        list->setCurrentItem(nullptr);
        list->clearSelection();
        for (int r : s.select) list->topLevelItem(r)->setSelected(true);
        d->findChild<QPushButton*>("delete")->click();
        QCOMPARE(d->findChild<QLabel*>("count")->text(), s.after);
      };
      frame()->action(ActionId::ShowFrameList)->trigger();
      idle();
      QCOMPARE(answers_->boxes, QStringList({s.question}));
    }
    QCOMPARE(QString::fromStdString(app.frames.entries[0].title), QString("b"));

    for (const char* t : {"d", "e"}) {
      Frame e;
      e.title = t;
      QVERIFY(add_frame(app.frames, e));
    }
    // Row 2 alone; then only the keyboard focus on row 1.
    answers_->boxes.clear();
    answers_->on_dialog = [](QDialog* d) {
      auto* list = d->findChild<QTreeWidget*>("frames");
      list->clearSelection();
      list->topLevelItem(1)->setSelected(true);
      d->findChild<QPushButton*>("delete")->click();
      list->setCurrentItem(list->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
      list->clearSelection();
      d->findChild<QPushButton*>("delete")->click();
    };
    frame()->action(ActionId::ShowFrameList)->trigger();
    idle();
    QCOMPARE(answers_->boxes, QStringList({"Delete Frames|Delete Frame Nr. 2?", "Delete Frames|Delete Frame Nr. 1?"}));
    QCOMPARE(app.frames.count, 1);
    QCOMPARE(QString::fromStdString(app.frames.entries[0].title), QString("e"));
  }

  void saveProjectJoinsAndReports() {
    const std::string settings =
        "OptimizeCoding = 0\nCopyOption = 2\nDropLogo = 0\nDropLegend = 0\nDefineFrame = 0\n"
        "FileComment = Trip 2026\n";
    write_file(dir_->file("quiltwin.inf"), Bytes(settings.begin(), settings.end()));
    CQuiltwinApp& app = start({photo("a.jpg", 64, 48, 1), photo("b.jpg", 64, 48, 2)});
    for (QMdiSubWindow* sub : frame()->mdi_area()->subWindowList()) {
      frame()->mdi_area()->setActiveSubWindow(sub);
      view()->viewport()->repaint();
      frame()->action(ActionId::AddFrame)->trigger();
      idle();
    }
    QCOMPARE(app.frames.count, 2);
    const std::string out = dir_->file("grid.jpg");
    answers_->save_as = QString::fromStdString(out);
    answers_->on_dialog = [](QDialog* d) {
      if (d->windowTitle() != "Project - Save") return;
      QCOMPARE(d->findChild<QGroupBox*>("comment_group")->title(), QString(" File Comment (Trip 2026) "));
      QCOMPARE(d->findChild<QLineEdit*>("comment")->text(), QString());
      // Fit: two frames side by side.
      d->findChild<QPushButton*>("fit")->click();
      d->findChild<QLineEdit*>("comment")->setText("Holiday");
    };
    frame()->action(ActionId::SaveProjectAs)->trigger();
    idle();
    QCOMPARE(app.layout.columns, 2);
    QCOMPARE(app.layout.rows, 1);
    Coefficients grid = read_coefficients(out);
    QCOMPARE(grid.width, 64 + 16 + 64);
    QCOMPARE(grid.height, 48);
    bool comment = false;
    for (const Marker& m : list_markers(read_file(out)))
      comment |= m.code == 0xFE && m.data == Bytes({'H', 'o', 'l', 'i', 'd', 'a', 'y'});
    QVERIFY(comment);
    QVERIFY(answers_->boxes.isEmpty());

    // A source gone: the join still writes, and says which frame is missing.
    std::filesystem::remove(dir_->file("b.jpg"));
    answers_->on_dialog = nullptr;
    frame()->action(ActionId::SaveProjectAs)->trigger();
    idle();
    // The file dialog's "replace it?", then the report.
    QVERIFY2(!answers_->boxes.isEmpty() && answers_->boxes.last().contains("Frame 2 (b.jpg)"),
             qPrintable(answers_->boxes.join(" / ")));
    QCOMPARE(answers_->boxes.filter("could not be placed").size(), 1);

    // Rows that are no number: the layout is refused with its message.
    answers_->boxes.clear();
    answers_->on_dialog = [](QDialog* d) {
      if (auto* rows = d->findChild<QLineEdit*>("rows")) rows->setText("xy");
    };
    const Bytes before = read_file(out);
    frame()->action(ActionId::SaveProjectAs)->trigger();
    idle();
    QCOMPARE(app.layout.rows, 0);
    QVERIFY(answers_->boxes.last().contains("at least one column and one row"));
    QCOMPARE(read_file(out), before);
  }

  void rotationTurnsTheFileAndTheView() {
    const std::string file = photo("turn.jpg", 64, 48);  // 4:2:0, whole 16 x 16 groups
    const std::string expected = dir_->file("expected.jpg");
    QVERIFY(turned_copy(file, expected, Rotation::Rotate90));
    const struct timespec old_date[2] = {{1000000000, 0}, {1000000000, 0}};
    QCOMPARE(utimensat(AT_FDCWD, file.c_str(), old_date, 0), 0);
    start(std::vector<std::string>{file});
    QApplication::processEvents();
    QTest::keySequence(frame(), QKeySequence("Ctrl+R"));
    idle();
    struct stat st;
    QCOMPARE(stat(file.c_str(), &st), 0);
    QCOMPARE(static_cast<long long>(st.st_mtim.tv_sec), 1000000000LL);  // turned in place, its date kept
    QCOMPARE(view()->document()->image_width(), 48);
    QCOMPARE(view()->document()->image_height(), 64);
    QCOMPARE(frame()->cropspec(), QString(" 48x64+0+0"));  // the frame is the turned photo's
    QVERIFY(read_file(file) == read_file(expected));
    QVERIFY(answers_->boxes.isEmpty());
    // Left undoes right.
    QTest::keySequence(frame(), QKeySequence("Ctrl+Shift+R"));
    idle();
    QCOMPARE(view()->document()->image_width(), 64);
    QCOMPARE(read_coefficients(file).comps[0].coef, read_coefficients(dir_->file("turn-source.jpg")).comps[0].coef);
  }

  // A damaged photo is never replaced by its turned re-encoding: the turn
  // is offered as a new file beside it, which then opens.
  void rotatingADamagedPhotoOffersANewFile() {
    const std::string file = photo("damaged.jpg", 64, 48);
    Bytes bytes = read_file(file);
    bytes.resize(bytes.size() * 9 / 10);
    write_file(file, bytes);
    start(std::vector<std::string>{file});
    QApplication::processEvents();
    answers_->boxes.clear();
    answers_->button = QMessageBox::Save;
    const std::string turned = dir_->file("damaged-turned.jpg");
    answers_->save_as = QString::fromStdString(turned);
    frame()->action(ActionId::RotateRight)->trigger();
    idle();
    QVERIFY(read_file(file) == bytes);
    QCOMPARE(answers_->boxes.size(), 1);
    QVERIFY2(answers_->boxes[0].contains("is damaged") && answers_->boxes[0].contains("would be grey"),
             qPrintable(answers_->boxes[0]));
    QCOMPARE(answers_->file_dialogs, 1);
    QTRY_COMPARE(app_->documents().size(), 2);
    QCOMPARE(read_coefficients(turned).width, 48);
  }

  void rotationThatMustTrimAsksFirst() {
    const std::string file = photo("trim.jpg", 64, 40);  // 40 is not a multiple of 16
    const Bytes before = read_file(file);
    start(std::vector<std::string>{file});
    QApplication::processEvents();
    answers_->button = QMessageBox::Cancel;
    // While it asks, the rows that would go are shaded where they are shown.
    const QPoint origin = view()->picture_origin();
    const QImage plain = port()->grab().toImage();
    QImage asking;
    answers_->on_box = [&](QMessageBox*) {
      QCOMPARE(view()->document()->left_out().size(), std::size_t(1));
      QCOMPARE(view()->document()->left_out()[0], (CropRect{64, 8, 0, 32}));
      asking = port()->grab().toImage();
    };
    frame()->action(ActionId::RotateRight)->trigger();
    idle();
    answers_->on_box = nullptr;
    QCOMPARE(answers_->boxes.size(), 1);
    QVERIFY2(answers_->boxes[0].contains("only in whole blocks of 16 x 16 pixels.\n8 pixels at the bottom edge would "
                                         "be left out."),
             qPrintable(answers_->boxes[0]));
    QVERIFY(asking.pixel(origin + QPoint(10, 36)) != plain.pixel(origin + QPoint(10, 36)));
    QCOMPARE(asking.pixel(origin + QPoint(10, 20)), plain.pixel(origin + QPoint(10, 20)));
    QVERIFY(view()->document()->left_out().empty());
    QVERIFY(read_file(file) == before);
    answers_->button = QMessageBox::Ok;
    frame()->action(ActionId::RotateRight)->trigger();
    idle();
    QCOMPARE(view()->document()->image_width(), 32);
    QCOMPARE(read_coefficients(file).height, 64);

    // On a photo shown upright the edge is named where the picture shows
    // it: the file's bottom row of a photo stored turned a quarter (tag 6)
    // is the left edge of what the window shows.
    answers_->boxes.clear();
    answers_->button = QMessageBox::Cancel;
    app_->open_document_file(QString::fromStdString(turned_photo("turned.jpg", 6, 64, 40)));
    idle();
    frame()->action(ActionId::RotateRight)->trigger();
    idle();
    QCOMPARE(answers_->boxes.size(), 1);
    QVERIFY2(answers_->boxes[0].contains("8 pixels at the left edge would be left out."),
             qPrintable(answers_->boxes[0]));
  }

  // Every orientation is shown upright, the file untouched; a frame drawn
  // on the upright picture is a frame of the file's own pixels, its left
  // and top edges on the file's grid, and saved it is the file's crop of
  // that rectangle, the tag kept so that it opens upright too.
  void everyOrientationShowsUprightAndFramesTheFile() {
    for (int tag = 1; tag <= 8; ++tag) {
      const std::string file = turned_photo("turned" + std::to_string(tag) + ".jpg", tag);
      const Bytes before = read_file(file);
      start(std::vector<std::string>{file});
      QApplication::processEvents();
      const bool swap = tag >= 5;
      QCOMPARE(view()->status_text(), QString(swap ? " 48x64+0+0" : " 64x48+0+0"));
      // Drawn from (20, 10) to (41, 30) of the upright picture.
      const QPoint o = view()->picture_origin();
      press(port(), o + QPoint(20, 10));
      drag_to(port(), o + QPoint(30, 20));
      drag_to(port(), o + QPoint(41, 30));
      release(port(), o + QPoint(41, 30));
      const CropRect r = view()->crop_rect();  // the file's pixels
      QCOMPARE(r.x_offset % 16, 0);
      QCOMPARE(r.y_offset % 16, 0);
      const CropRect up = to_upright(r, 64, 48, tag);
      // Whichever way the file lies, the frame spans the drag: it reaches
      // from the press at least to the grid line before the release.
      QVERIFY2(up.x_offset <= 20 && up.y_offset <= 10 && up.x_offset + up.width >= 32 && up.y_offset + up.height >= 16,
               qPrintable(view()->status_text()));
      QCOMPARE(view()->status_text(),
               QString(" %1x%2+%3+%4").arg(up.width).arg(up.height).arg(up.x_offset).arg(up.y_offset));
      const std::string saved = dir_->file("saved" + std::to_string(tag) + ".jpg");
      const std::string expected = dir_->file("expected" + std::to_string(tag) + ".jpg");
      answers_->save_as = QString::fromStdString(saved);
      frame()->action(ActionId::SaveFrameAs)->trigger();
      idle();
      QVERIFY(crop_jpeg_file(file, expected, r, "", CODING_STANDARD, COPY_ALL));
      QVERIFY2(read_file(saved) == read_file(expected), qPrintable(QString::number(tag)));
      QCOMPARE(read_jpeg_info(saved).orientation, tag);
      QVERIFY(read_file(file) == before);
      // Copying no markers, the frame still carries its tag, alone.
      app_->options.copy_option = COPY_NONE;
      frame()->action(ActionId::SaveFrameAs)->trigger();
      idle();
      app_->options.copy_option = COPY_ALL;
      QCOMPARE(read_jpeg_info(saved).orientation, tag == 1 ? 0 : tag);
      // Added to the project, it is joined as it is shown.
      frame()->action(ActionId::AddFrame)->trigger();
      idle();
      QVERIFY(app_->frames.entries[app_->frames.count - 1].crop == r);
      QVERIFY(app_->frames.entries[app_->frames.count - 1].upright == rotation_for_orientation(tag));
      frame()->action(ActionId::Close)->trigger();
      idle();
    }
  }

  // Save Frame As and Save Project As propose new names beside the photo,
  // never the photo itself.
  void savesProposeANewName() {
    start(std::vector<std::string>{photo("photo.jpg")});
    photo("photo-frame.jpg");
    frame()->action(ActionId::SaveFrameAs)->trigger();  // cancelled: save_as is empty
    idle();
    QCOMPARE(answers_->proposed, QStringList({QString::fromStdString(dir_->file("photo-frame-2.jpg"))}));
    frame()->action(ActionId::AddFrame)->trigger();
    idle();
    frame()->action(ActionId::SaveProjectAs)->trigger();
    idle();
    QCOMPARE(answers_->proposed.size(), 2);
    QCOMPARE(answers_->proposed[1], QString::fromStdString(dir_->file("grid.jpg")));
  }

  // A pasted picture is shown, but frames are cut from the file: the view
  // says so. Quitting with frames never saved into a grid asks first.
  void pastedPicturesAndUnsavedFramesAreNamed() {
    start(std::vector<std::string>{photo("photo.jpg")});
    frame()->action(ActionId::Copy)->trigger();
    idle();
    frame()->action(ActionId::Paste)->trigger();
    idle();
    auto* notice = frame()->findChild<QLabel*>("damage_notice");
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->text(), QString("Pasted picture: frames are still cut from photo.jpg"));
    view()->document()->set_modified(false);
    frame()->action(ActionId::AddFrame)->trigger();
    idle();
    answers_->boxes.clear();
    answers_->button = QMessageBox::No;
    QVERIFY(!frame()->close());
    QCOMPARE(answers_->boxes.size(), 1);
    QVERIFY2(answers_->boxes[0].contains("1 frames that were not saved as a grid"), qPrintable(answers_->boxes[0]));
    answers_->button = QMessageBox::Yes;
    QVERIFY(frame()->close());
  }

  // View > Photo Info lists what the photo is, read in its document's
  // turn, in a window beside the photo that waits for nothing.
  void photoInfoListsThePhoto() {
    start(std::vector<std::string>{photo("photo.jpg", 100, 60)});
    QTest::keySequence(frame(), QKeySequence("Ctrl+I"));
    idle();
    auto* info = frame()->findChild<QDialog*>("photo_info");
    QVERIFY(info && info->isVisible() && !info->isModal());
    QCOMPARE(info->windowTitle(), QString("Photo Info - photo.jpg"));
    QStringList rows;
    for (QLabel* l : info->findChildren<QLabel*>()) rows << l->text();
    QVERIFY2(rows.contains("100 x 60") && rows.contains("Pixel size:"), qPrintable(rows.join("|")));
    QVERIFY(answers_->dialogs.isEmpty());
    info->close();
  }

  // Enlarged, a turned picture shows each upright pixel as a square: the
  // view at 200% is the view at 100% pixel for pixel doubled.
  void aTurnedPictureEnlargedIsTheUprightOneDoubled() {
    for (int tag : {3, 6, 7}) {
      start(std::vector<std::string>{turned_photo("t" + std::to_string(tag) + ".jpg", tag)});
      app_->options.show_block_grid = 0;
      view()->set_frame(CropFrame{});  // the whole photo: no frame drawn
      const QImage one = port()->grab().toImage();
      // At 100%, each upright pixel is the file's pixel the tag says it shows.
      const QImage& stored = view()->document()->storage_image();  // bottom row first
      const int w = view()->document()->image_width(), h = view()->document()->image_height();
      for (const CropRect probe : {CropRect{1, 1, 2, 3}, CropRect{1, 1, 40, 7}})
        for (int i = 0; i < 2; ++i) {
          const Point u{i ? probe.x_offset : probe.y_offset, i ? probe.y_offset : probe.x_offset};
          const Point f = to_file(u, w, h, tag);
          QCOMPARE(one.pixel(u.x, u.y), stored.pixel(f.x, h - 1 - f.y));
        }
      view()->set_zoom(2);
      view()->horizontalScrollBar()->setValue(0);
      view()->verticalScrollBar()->setValue(0);
      idle();
      const QImage two = port()->grab().toImage();
      const Point size = view()->shown_size();
      for (const QPoint p :
           {QPoint(1, 1), QPoint(size.x - 2, 3), QPoint(5, size.y - 2), QPoint(size.x / 2, size.y / 2)})
        QCOMPARE(two.pixel(2 * p.x() + 1, 2 * p.y() + 1), one.pixel(p));
      frame()->action(ActionId::Close)->trigger();
      idle();
    }
  }

  // Image > Turn Folder Upright turns every photo of the folder stored
  // turned, as Rotate Upright would, beside the window; the rest are left
  // alone, and those it cannot turn are named.
  void turnFolderUprightTurnsThePhotosStoredTurned() {
    const std::string a = turned_photo("a.jpg", 6), b = turned_photo("b.jpg", 3), up = turned_photo("up.jpg", 1);
    const std::string shown = turned_photo("shown.jpg", 8);
    write_file(dir_->file("junk.jpg"), Bytes{'n', 'o'});
    const Bytes up_before = read_file(up);
    std::vector<Bytes> expected;
    for (const std::string& p : {a, b, shown}) {
      const std::string out = dir_->file("expected.jpg");
      QVERIFY(rotate_jpeg_file(p, out, Rotation::Auto, false, "", CODING_STANDARD, COPY_ALL));
      expected.push_back(read_file(out));
      std::filesystem::remove(out);
    }
    // Open in windows too: one upright, one that only a trim could turn.
    // Neither is asked about, and each is counted for what it is.
    const std::string odd = turned_photo("odd.jpg", 6, 100, 60);
    const Bytes odd_before = read_file(odd);
    start(std::vector<std::string>{up, odd, shown});
    answers_->button = QMessageBox::Ok;
    QStringList said;
    connect(frame()->statusBar(), &QStatusBar::messageChanged, [&said](const QString& m) { said << m; });
    frame()->action(ActionId::TurnFolderUpright)->trigger();
    // A turn of a photo of the folder waits for the folder: both would
    // replace the same file.
    frame()->action(ActionId::RotateRight)->trigger();
    QVERIFY2(frame()->statusBar()->currentMessage().contains("is being turned with its folder"),
             qPrintable(frame()->statusBar()->currentMessage()));
    idle();
    QVERIFY(read_file(a) == expected[0]);
    QVERIFY(read_file(b) == expected[1]);
    QVERIFY(read_file(shown) == expected[2]);  // in its window's turn
    QCOMPARE(view()->document()->orientation(), 1);
    QVERIFY(read_file(up) == up_before);
    QVERIFY(read_file(odd) == odd_before);
    QVERIFY2(said.join("\n").contains("Turned 3 photos upright in " + QString::fromStdString(dir_->path()) +
                                      "; 1 were already upright"),
             qPrintable(said.join("\n")));
    QCOMPARE(answers_->boxes.size(), 2);  // the question before, and what was left
    QVERIFY(answers_->boxes[0].contains("Turn every photo in"));
    QCOMPARE(answers_->boxes[1], QString("Quiltwin Application|These photos were left as they were:"));
    QVERIFY2(answers_->details.join("\n").contains("junk.jpg: not a JPEG file") &&
                 answers_->details.join("\n").contains("odd.jpg: not exact without trimming"),
             qPrintable(answers_->details.join("\n")));
  }

  // Shown as stored when the Preference says so.
  void uprightDisplayIsAPreference() {
    QSettings().setValue("ShowUpright", false);
    std::filesystem::create_directory(dir_->file("drop"));
    write_file(dir_->file("drop/logo_2x2.jpg"), make_jpeg(sized(32, 16, 3, 2, 2, 5)));
    start(std::vector<std::string>{turned_photo("camera.jpg", 6)});
    QCOMPARE(view()->status_text(), QString(" 64x48+0+0"));
    frame()->action(ActionId::AddFrame)->trigger();  // joined as shown: as stored
    idle();
    QVERIFY(app_->frames.entries[0].upright == Rotation::None);
    view()->set_upright(true);
    QCOMPARE(view()->status_text(), QString(" 48x64+0+0"));
    // Copied, it stands as it is shown.
    frame()->action(ActionId::Copy)->trigger();
    idle();
    QCOMPARE(QApplication::clipboard()->image().size(), QSize(48, 64));
    // Saved from the upright view, the logo goes in as this view shows the
    // picture, whatever the Preference says.
    view()->document()->set_drop_logo(1);
    const std::string saved = dir_->file("saved.jpg"), expected = dir_->file("expected.jpg");
    answers_->save_as = QString::fromStdString(saved);
    frame()->action(ActionId::SaveFrameAs)->trigger();
    idle();
    Frame f = view()->document()->frame(view()->crop_rect());
    f.upright = Rotation::Rotate90;
    RenderOptions o = render_options(app_->options);
    o.keep_orientation = true;
    const SaveResult made = save_frame(f, o, expected);
    QVERIFY2(made.ok, said(made).c_str());
    QVERIFY(read_file(saved) == read_file(expected));
  }

  void photoStoredTurnedOffersRotateUpright() {
    const std::string file = turned_photo("camera.jpg", 6);  // the camera was turned a quarter clockwise
    start(std::vector<std::string>{file});
    QApplication::processEvents();
    QVERIFY(frame()->action(ActionId::RotateUpright)->isEnabled());
    // A bar, not a box: the photo is already shown upright.
    QVERIFY(answers_->boxes.isEmpty());
    auto* bar = frame()->findChild<QWidget*>("upright_bar");
    QVERIFY(bar && bar->isVisible());
    QVERIFY(frame()->findChild<QLabel*>("upright_text")->text().contains("camera.jpg is stored turned"));
    QCOMPARE(frame()->cropspec(), QString(" 48x64+0+0"));
    frame()->findChild<QPushButton*>("upright_turn")->click();
    QTRY_COMPARE(view()->document()->image_width(), 48);
    QCOMPARE(frame()->cropspec(), QString(" 48x64+0+0"));
    QCOMPARE(view()->document()->orientation(), 1);
    QVERIFY(!frame()->action(ActionId::RotateUpright)->isEnabled());
    QVERIFY(!bar->isVisible());
    // Stepped to, a turned photo shows the bar again.
    turned_photo("dog.jpg", 8);
    QTest::keyClick(view(), Qt::Key_Space);
    idle();
    QCOMPARE(view()->document()->title(), QString("dog.jpg"));
    QVERIFY(bar->isVisible());
  }

  void preferencesOkCancelSaveLoad() {
    const std::string settings =
        "OptimizeCoding = 1\nCopyOption = 0\nDropLogo = 1\nDropLegend = 3\nDefineFrame = 1\n"
        "FileComment = \nLogoText = Stamp it\n";
    // A folder kept as a portable set-up: its own (empty) settings file.
    write_file(dir_->file("quiltwin.inf"), Bytes{});
    CQuiltwinApp& app = start();
    app.options.drop_logo = 1;
    app.options.drop_legend = 2;
    // Opening shows the values; OK with changes applies them.
    answers_->on_dialog = [](QDialog* d) {
      QVERIFY(d->findChild<QCheckBox*>("drop_logo")->isChecked());
      QVERIFY(d->findChild<QRadioButton*>("legend2")->isChecked());
      QCOMPARE(d->findChild<QCheckBox*>("drop_logo")->text(), QString("Drop Logo"));
      d->findChild<QRadioButton*>("coding1")->setChecked(true);
      d->findChild<QCheckBox*>("drop_logo")->setChecked(false);
    };
    frame()->action(ActionId::Preferences)->trigger();
    idle();
    QCOMPARE(app.options.coding_method, 1);
    QCOMPARE(app.options.drop_logo, 0);
    QCOMPARE(app.options.drop_legend, 2);

    // Arithmetic, Save, then Cancel: the value and the file keep 2.
    answers_->on_dialog = [](QDialog* d) {
      d->findChild<QRadioButton*>("coding2")->setChecked(true);
      d->findChild<QPushButton*>("save")->click();
      d->reject();
    };
    frame()->action(ActionId::Preferences)->trigger();
    idle();
    QCOMPARE(app.options.coding_method, 2);
    const Bytes file = read_file(dir_->file("quiltwin.inf"));
    QVERIFY(std::string(file.begin(), file.end()).rfind("OptimizeCoding = 2\n", 0) == 0);

    // Load without a file changes nothing; with one it selects its values.
    std::filesystem::remove(dir_->file("quiltwin.inf"));
    answers_->on_dialog = [&](QDialog* d) {
      d->findChild<QPushButton*>("load")->click();
      QVERIFY(d->findChild<QRadioButton*>("coding2")->isChecked());
      write_file(dir_->file("quiltwin.inf"), Bytes(settings.begin(), settings.end()));
      d->findChild<QPushButton*>("load")->click();
      QVERIFY(d->findChild<QRadioButton*>("coding1")->isChecked());
      QVERIFY(d->findChild<QRadioButton*>("copy0")->isChecked());
      QVERIFY(d->findChild<QRadioButton*>("legend3")->isChecked());
      QVERIFY(!d->findChild<QRadioButton*>("legend2")->isChecked());
      QVERIFY(d->findChild<QCheckBox*>("define_frame")->isChecked());
      QCOMPARE(d->findChild<QCheckBox*>("drop_logo")->text(), QString("Drop Logo"));  // relabelled next time
      d->reject();
    };
    frame()->action(ActionId::Preferences)->trigger();
    idle();
    QCOMPARE(app.options.drop_legend, 3);
    QCOMPARE(QString::fromStdString(app.options.logo_text), QString("Stamp it"));
    answers_->on_dialog = [](QDialog* d) {
      QCOMPARE(d->findChild<QCheckBox*>("drop_logo")->text(), QString("Stamp it"));
      d->reject();
    };
    frame()->action(ActionId::Preferences)->trigger();
    idle();

    // A settings file that cannot be replaced: Save says so.
    std::filesystem::remove(dir_->file("quiltwin.inf"));
    std::filesystem::create_directory(dir_->file("quiltwin.inf"));
    answers_->on_dialog = [this](QDialog* d) {
      d->findChild<QPushButton*>("save")->click();
      QTRY_VERIFY2(answers_->boxes.contains("Quiltwin Application|Cannot save the settings"),
                   qPrintable(answers_->boxes.join("; ")));
      d->reject();
    };
    frame()->action(ActionId::Preferences)->trigger();
    idle();
    QVERIFY2(answers_->boxes.contains("Quiltwin Application|Cannot save the settings"),
             qPrintable(answers_->boxes.join("; ")));
    QVERIFY(std::filesystem::is_directory(dir_->file("quiltwin.inf")));
  }

  // Without a settings file in the folder it starts in, the settings live
  // where desktop programs keep them: $XDG_CONFIG_HOME/quiltwin/quiltwin.inf,
  // the folder made for the user alone; Preferences says which file.
  void settingsLiveInTheUsersConfigFolder() {
    CQuiltwinApp& app = start();
    const std::string xdg = dir_->file("xdg-config/quiltwin/quiltwin.inf");
    QCOMPARE(QString::fromStdString(app.options.settings_path), QString::fromStdString(xdg));
    answers_->on_dialog = [&](QDialog* d) {
      QVERIFY(d->findChild<QLabel*>("settings_file")->text().contains(QString::fromStdString(xdg)));
      d->findChild<QRadioButton*>("coding1")->setChecked(true);
      d->findChild<QPushButton*>("save")->click();
      d->reject();
    };
    frame()->action(ActionId::Preferences)->trigger();
    idle();
    const Bytes file = read_file(xdg);
    QVERIFY(std::string(file.begin(), file.end()).rfind("OptimizeCoding = 1\n", 0) == 0);
    struct stat st;
    QCOMPARE(stat(dir_->file("xdg-config/quiltwin").c_str(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0700u);
    QVERIFY(!file_exists(dir_->file("quiltwin.inf")));
    // The next start reads it.
    tear_down_app();
    QCOMPARE(start().options.coding_method, 1);
  }
};

QTEST_MAIN(CommandsTest)
#include "commands_test.moc"

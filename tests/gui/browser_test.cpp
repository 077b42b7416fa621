// SPDX-License-Identifier: GPL-3.0-or-later
// Looking through a folder: its strip, stepping ahead of the keys, the
// photo alone on the screen, the file commands and what Photo Info tells.
#include <QClipboard>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <QUrl>
#include <QtTest>

#include <filesystem>

#include "core/transform/jpeg_transform.h"
#include "gui/app/main_frame.h"
#include "gui/app/quiltwin_app.h"
#include "gui/document/dib_doc.h"
#include "gui/document/thumbnails.h"
#include "gui/gui_support.h"
#include "gui/view/photo_alone.h"
#include "gui/view/thumbnail_strip.h"
#include "support/jpeg_fixtures.h"
#include "support/metadata.h"

using namespace quiltwin;
using namespace quiltwin::testing;

class BrowserTest : public GuiFixture {
  Q_OBJECT

  // The photos named, 100 x 60 each (distinct pictures), then the first opened.
  void open_folder(const QStringList& names, const QString& shown = {}) {
    unsigned seed = 1;
    for (const QString& n : names) photo(n.toStdString(), 100, 60, seed++);
    start(QStringList{QString::fromStdString(dir_->file((shown.isEmpty() ? names.first() : shown).toStdString()))});
  }
  ThumbnailStrip* strip() { return child_of(view())->findChild<ThumbnailStrip*>(); }
  QString shown() { return view()->document()->title(); }
  std::string marked_name() { return std::filesystem::path(strip()->marked()).filename().string(); }
  QString status() { return frame()->statusBar()->currentMessage(); }

 private slots:
  void init() { set_up(); }
  void cleanup() { tear_down(); }

  // The strip lists the folder's photos in stepping order (nothing else),
  // marks the one shown and follows the steps; a click shows a photo. Its
  // thumbnails are the desktop's: cached by the file's URI and date, upright.
  void theStripShowsTheFolder() {
    write_file(dir_->file("notes.txt"), Bytes{'h', 'i'});
    turned_photo("c.jpg", 6, 64, 48);  // shown standing: 48 x 64
    open_folder({"a.jpg", "b.jpg", "d.jpg"}, "b.jpg");
    QVERIFY(strip()->isVisible());
    QTRY_COMPARE(strip()->strip_model()->names(), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg", "d.jpg"}));
    QCOMPARE(marked_name(), std::string("b.jpg"));
    QTest::keyClick(port(), Qt::Key_Space);
    idle();
    QCOMPARE(shown(), QString("c.jpg"));
    QCOMPARE(marked_name(), std::string("c.jpg"));
    // A click on the first.
    const QModelIndex first = strip()->strip_model()->index(0);
    strip()->scrollTo(first);
    QTest::mouseClick(strip()->viewport(), Qt::LeftButton, {}, strip()->visualRect(first).center());
    idle();
    QCOMPARE(shown(), QString("a.jpg"));
    QCOMPARE(marked_name(), std::string("a.jpg"));
    // Each thumbnail in the shared cache, of the file as it is.
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) {
      const QString file = QString::fromStdString(dir_->file(name));
      const QString cached = thumbnail_file(file);
      QVERIFY2(cached.startsWith(QString::fromStdString(dir_->file("xdg-cache/thumbnails/normal/"))),
               qPrintable(cached));
      QTRY_VERIFY2(QFile::exists(cached), name);
      const QImage thumb(cached);
      QCOMPARE(thumb.text("Thumb::URI"), QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded));
      QCOMPARE(thumb.text("Thumb::MTime"), QString::number(QFileInfo(file).lastModified().toSecsSinceEpoch()));
      QCOMPARE(thumb.text("Thumb::Size"), QString::number(QFileInfo(file).size()));
      if (std::string(name) == "c.jpg")
        QVERIFY2(thumb.height() > thumb.width(), "upright");
      else
        QVERIFY(thumb.width() > thumb.height());
    }
    // A dense screen's: the large size, in its own folder.
    const std::string big = photo("big.jpg", 800, 600);
    QCOMPARE(thumbnail_for(big, ThumbnailSize::Large).size(), QSize(256, 192));
    QVERIFY(QFile::exists(thumbnail_file(QString::fromStdString(big), ThumbnailSize::Large)));
    QVERIFY(thumbnail_file(QString::fromStdString(big), ThumbnailSize::Large).contains("/thumbnails/large/"));
    // Hidden by the menu, for every window, and remembered.
    frame()->action(ActionId::ThumbnailStrip)->trigger();
    QVERIFY(!strip()->isVisible());
    QCOMPARE(QSettings().value("ThumbnailStrip").toBool(), false);
  }

  // A photo turned in place is another file: its thumbnail in the strip is
  // made again, turned; the others' are kept.
  void aPhotoTurnedInPlaceTurnsItsThumbnail() {
    photo("wide.jpg", 96, 64);  // whole block groups: turned without a question
    photo("other.jpg", 96, 64, 2);
    start(QStringList{QString::fromStdString(dir_->file("wide.jpg"))});
    StripModel* model = strip()->strip_model();
    const auto tile = [model](int row) {
      const QIcon icon = model->data(model->index(row), Qt::DecorationRole).value<QIcon>();
      return icon.availableSizes().isEmpty() ? QSize() : icon.availableSizes().first();
    };
    QTRY_COMPARE(model->held(), 2);
    const int row = model->row_of("wide.jpg");
    QVERIFY2(tile(row).width() > tile(row).height(), "wide");
    const QSize other = tile(model->row_of("other.jpg"));
    frame()->action(ActionId::RotateRight)->trigger();
    idle();
    QTRY_VERIFY2(tile(row).isValid() && tile(row).height() > tile(row).width(), "standing");
    QCOMPARE(tile(model->row_of("other.jpg")), other);
  }

  // A folder of many photos: the first picture comes without waiting for
  // the strip, and only the thumbnails near the view are held.
  void aLargeFolderHoldsOnlyWhatIsNear() {
    const Bytes small = make_jpeg(sized(32, 16));
    for (int i = 0; i < 600; ++i)
      write_file(dir_->file(QString("p%1.jpg").arg(i, 4, 10, QChar('0')).toStdString()), small);
    start(QStringList{QString::fromStdString(dir_->file("p0300.jpg"))});
    QVERIFY(view()->document()->has_dib());
    QTRY_COMPARE(static_cast<int>(strip()->strip_model()->names().size()), 600);
    QCOMPARE(marked_name(), std::string("p0300.jpg"));
    QTRY_VERIFY(strip()->strip_model()->held() > 0);
    QTest::qWait(300);
    QVERIFY2(strip()->strip_model()->held() <= 120, qPrintable(QString::number(strip()->strip_model()->held())));
  }

  // After a photo is shown its neighbours are read, the next first; keys
  // pressed faster than photos are shown are gathered: the walk ends on the
  // photo the keys lead to, showing few on the way.
  void stepsAreReadAheadAndGathered() {
    open_folder({"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg"}, "b.jpg");
    CDibDoc* doc = view()->document();
    QTRY_COMPARE(doc->read_ahead().ready().size(), std::size_t(2));
    QVERIFY(doc->read_ahead().ready()[0] == dir_->file("c.jpg"));
    // A file changed since it was read is read again.
    photo("c.jpg", 100, 60, 99);
    QVERIFY(!doc->read_ahead().take(dir_->file("c.jpg"), frame()->photo_room()));
    int replaced = 0;
    connect(doc, &CDibDoc::image_replaced, this, [&replaced] { ++replaced; });
    for (int i = 0; i < 4; ++i) QTest::keyClick(port(), Qt::Key_Space);
    idle();
    QCOMPARE(shown(), QString("f.jpg"));
    QVERIFY2(replaced <= 2, qPrintable(QString::number(replaced)));
    // Back: the read ahead turns round.
    QTest::keyClick(port(), Qt::Key_Backspace);
    idle();
    QCOMPARE(shown(), QString("e.jpg"));
    QTRY_COMPARE(doc->read_ahead().ready().size(), std::size_t(2));
    QVERIFY(doc->read_ahead().ready()[0] == dir_->file("d.jpg"));
  }

  // F11: the photo alone, fitted to the screen, nothing else; stepping
  // keys step in it; Escape returns. The slideshow runs in it, Space pauses.
  void thePhotoAloneAndTheSlideshow() {
    open_folder({"a.jpg", "b.jpg", "c.jpg"});
    QTest::keyClick(frame(), Qt::Key_F11);
    PhotoAlone* alone = frame()->alone();
    QVERIFY(alone && alone->isFullScreen() && alone->isWindow());
    QVERIFY(alone->findChildren<QWidget*>().isEmpty());  // no menu, bar or strip
    QTRY_VERIFY(!alone->shown().isNull());
    const QSize screen = alone->size() * alone->devicePixelRatioF();
    QVERIFY(alone->shown().width() == screen.width() || alone->shown().height() == screen.height());
    // The pointer hides when still, and shows again when it moves.
    QTRY_COMPARE_WITH_TIMEOUT(alone->cursor().shape(), Qt::BlankCursor, 5000);
    hover(alone, QPoint(10, 10));
    QVERIFY(alone->cursor().shape() != Qt::BlankCursor);
    QTest::keyClick(alone, Qt::Key_Space);
    idle();
    QCOMPARE(shown(), QString("b.jpg"));
    QTest::keyClick(alone, Qt::Key_Escape);
    QTRY_VERIFY(!frame()->alone());
    // The slideshow from the photo shown, round to the first.
    frame()->show_alone(view(), 200);
    alone = frame()->alone();
    QTRY_COMPARE(shown(), QString("c.jpg"));
    QTRY_COMPARE(shown(), QString("a.jpg"));
    QTest::keyClick(alone, Qt::Key_Space);
    QVERIFY(!alone->slideshow_running());
    QTest::qWait(500);
    QCOMPARE(shown(), QString("a.jpg"));
    QTest::keyClick(alone, Qt::Key_Escape);
    QTRY_VERIFY(!frame()->alone());
  }

  // Delete moves the photo to the desktop's trash (the file manager's
  // Trash/files and info), after one question that can be told not to
  // come again, and shows the next (the one before after the last); the
  // last photo gone closes its window.
  void deleteMovesToTheTrash() {
    qputenv("HOME", QByteArray::fromStdString(dir_->path()));  // the trash of the photos' disk
    open_folder({"a.jpg", "b.jpg", "c.jpg"}, "c.jpg");
    QTest::keyClick(port(), Qt::Key_Backspace);  // the next is shown after it all the same
    idle();
    answers_->tick = true;
    QTest::keyClick(port(), Qt::Key_Delete);
    idle();
    QCOMPARE(answers_->boxes.size(), 1);
    QVERIFY2(answers_->boxes[0].contains("Move b.jpg to the trash?"), qPrintable(answers_->boxes[0]));
    QVERIFY(!file_exists(dir_->file("b.jpg")));
    QVERIFY(file_exists(dir_->file("xdg-data/Trash/files/b.jpg")));
    QVERIFY(file_exists(dir_->file("xdg-data/Trash/info/b.jpg.trashinfo")));
    QCOMPARE(shown(), QString("c.jpg"));
    QTRY_COMPARE(strip()->strip_model()->names(), (std::vector<std::string>{"a.jpg", "c.jpg"}));
    // Not asked again; the last one goes to the one before.
    frame()->action(ActionId::MoveToTrash)->trigger();
    idle();
    QCOMPARE(answers_->boxes.size(), 1);
    QCOMPARE(shown(), QString("a.jpg"));
    frame()->action(ActionId::MoveToTrash)->trigger();
    idle();
    QCOMPARE(frame()->mdi_area()->subWindowList().size(), 0);
    QVERIFY(file_exists(dir_->file("xdg-data/Trash/files/a.jpg")));
    qunsetenv("HOME");
  }

  // Rename in place refuses a name that is taken; Move shows the next
  // photo, Copy leaves the photo; the folder chosen is offered again.
  void renameMoveAndCopy() {
    open_folder({"a.jpg", "b.jpg", "c.jpg"}, "b.jpg");
    const Bytes b = read_file(dir_->file("b.jpg"));
    auto name_it = [this](const QString& name) {
      answers_->on_dialog = [name](QDialog* d) {
        if (auto* input = qobject_cast<QInputDialog*>(d)) input->setTextValue(name);
      };
    };
    name_it("c.jpg");
    QTest::keyClick(port(), Qt::Key_F2);
    idle();
    QVERIFY(answers_->dialogs.contains("Rename"));
    QCOMPARE(answers_->boxes.size(), 1);
    QVERIFY2(answers_->details[0].contains("already there"), qPrintable(answers_->details[0]));
    QVERIFY(read_file(dir_->file("b.jpg")) == b);
    name_it("renamed.jpg");
    frame()->action(ActionId::Rename)->trigger();
    idle();
    QVERIFY(!file_exists(dir_->file("b.jpg")) && read_file(dir_->file("renamed.jpg")) == b);
    QCOMPARE(shown(), QString("renamed.jpg"));
    QVERIFY2(frame()->windowTitle().contains("renamed.jpg"), qPrintable(frame()->windowTitle()));
    QTRY_COMPARE(marked_name(), std::string("renamed.jpg"));

    std::filesystem::create_directory(dir_->file("kept"));
    answers_->save_as = QString::fromStdString(dir_->file("kept"));
    frame()->action(ActionId::CopyToFolder)->trigger();
    idle();
    QVERIFY(read_file(dir_->file("kept/renamed.jpg")) == b && file_exists(dir_->file("renamed.jpg")));
    QCOMPARE(shown(), QString("renamed.jpg"));
    // A second copy would replace the first: refused.
    answers_->boxes.clear();
    frame()->action(ActionId::CopyToFolder)->trigger();
    idle();
    QCOMPARE(answers_->boxes.size(), 1);

    std::filesystem::create_directory(dir_->file("best"));
    answers_->save_as = QString::fromStdString(dir_->file("best"));
    QTest::keyClick(port(), Qt::Key_Home);  // to a.jpg
    idle();
    frame()->action(ActionId::MoveToFolder)->trigger();
    idle();
    QVERIFY(!file_exists(dir_->file("a.jpg")) && file_exists(dir_->file("best/a.jpg")));
    QCOMPARE(shown(), QString("c.jpg"));  // the next one
    QCOMPARE(QSettings().value("LastFolderChosen").toString(), QString::fromStdString(dir_->file("best")));
  }

  // Image > Save Turned As writes the turn to a new file beside the photo,
  // which stays as it is; a turn that must leave out an edge says which.
  void saveTurnedAs() {
    photo("wide.jpg", 64, 48);
    photo("odd.jpg", 64, 40);  // 40: a partial block row
    start(QStringList{QString::fromStdString(dir_->file("wide.jpg"))});
    const Bytes before = read_file(dir_->file("wide.jpg"));
    QMenu* turned = frame()->findChild<QMenu*>("save_turned_menu");
    QVERIFY(turned);
    answers_->save_as = QString::fromStdString(dir_->file("wide-turned.jpg"));
    turned->actions()[0]->trigger();  // Rotated Right
    idle();
    QCOMPARE(answers_->proposed.last(), QString::fromStdString(dir_->file("wide-turned.jpg")));
    QVERIFY(read_file(dir_->file("wide.jpg")) == before);
    std::filesystem::create_directory(dir_->file("ref"));
    const std::string expected = dir_->file("ref/expected.jpg");
    QVERIFY(rotate_jpeg_file(dir_->file("wide.jpg"), expected, Rotation::Rotate90, false, "", CODING_STANDARD, COPY_ALL)
                .ok);
    QVERIFY(read_coefficients(dir_->file("wide-turned.jpg")).comps[0].coef ==
            read_coefficients(expected).comps[0].coef);
    QCOMPARE(shown(), QString("wide.jpg"));

    QTest::keyClick(port(), Qt::Key_Home);  // to odd.jpg
    idle();
    answers_->save_as = QString::fromStdString(dir_->file("odd-turned.jpg"));
    turned->actions()[0]->trigger();
    idle();
    QCOMPARE(read_coefficients(dir_->file("odd-turned.jpg")).width, 32);
    QVERIFY2(status().contains("left out: 8 pixels at the bottom edge"), qPrintable(status()));
  }

  // Photo Info: every field, grouped, the size and turn as shown, the GPS
  // position in degrees; Copy puts it all on the clipboard, and the status
  // bar is ready again once it is shown.
  void photoInfoTellsEverything() {
    const std::string file = turned_photo("gps.jpg", 6, 64, 48);
    edit_metadata(file, [](Exiv2::Image& image) {
      Exiv2::ExifData& exif = image.exifData();
      exif["Exif.Image.Make"] = "Acme";
      exif["Exif.Photo.LensModel"] = "Acme 35mm F2";
      exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
      exif["Exif.GPSInfo.GPSLatitude"] = "48/1 51/1 2952/100";
      exif["Exif.GPSInfo.GPSLongitudeRef"] = "E";
      exif["Exif.GPSInfo.GPSLongitude"] = "2/1 17/1 4008/100";
      image.iptcData()["Iptc.Application2.City"] = "Paris";
      image.xmpData()["Xmp.dc.creator"] = "A. Photographer";
    });
    start(QStringList{QString::fromStdString(file)});
    QTest::keySequence(frame(), QKeySequence("Ctrl+I"));
    idle();
    auto* info = frame()->findChild<QDialog*>("photo_info");
    QVERIFY(info && info->isVisible());
    QStringList labels;
    for (QLabel* l : info->findChildren<QLabel*>()) labels << l->text();
    const QString all = labels.join("|");
    QVERIFY2(all.contains("48 x 64 (stored 64 x 48)") && all.contains("rotated 90 degrees clockwise") &&
                 all.contains("48.858200° N, 2.294467° E") && all.contains("Acme 35mm F2"),
             qPrintable(all));
    auto* fields = info->findChild<QTreeWidget*>("photo_info_fields");
    QVERIFY(fields);
    QStringList sections;
    for (int i = 0; i < fields->topLevelItemCount(); ++i) sections << fields->topLevelItem(i)->text(0);
    QCOMPARE(sections, QStringList({"Camera, lens and exposure", "Position", "File"}));
    QGuiApplication::clipboard()->clear();
    info->findChild<QPushButton*>("copy_info")->click();
    const QString copied = QGuiApplication::clipboard()->text();
    QVERIFY2(copied.contains("Paris") && copied.contains("A. Photographer") && copied.contains("Position:\t48.858200"),
             qPrintable(copied));
    QCOMPARE(frame()->findChild<QLabel*>("ready")->text(), QString("Ready"));
    info->close();
  }
};

QTEST_MAIN(BrowserTest)
#include "browser_test.moc"

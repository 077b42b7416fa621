// SPDX-License-Identifier: GPL-3.0-or-later
// A user in a hurry: random keys, wheel steps and drags for a while over a
// folder of large photos (one stored turned, one progressive), stepping,
// zooming, fitting, 1:1, turning both ways, undoing and redoing, closing
// windows and opening others. It passes when nothing crashes (the
// sanitized build runs it for a minute and stops at any report) and every
// photo holds exactly the blocks of one lossless turn or flip of its
// original. QUILTWIN_STORM_SECONDS sets how long (default 10), and
// QUILTWIN_STORM_SEED the input (by default another each run, printed so
// that a failure can be run again).
#include <QMdiSubWindow>
#include <QWheelEvent>
#include <QtTest>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "core/transform/jpeg_transform.h"
#include "gui/app/main_frame.h"
#include "gui/app/quiltwin_app.h"
#include "gui/document/dib_doc.h"
#include "gui/gui_support.h"
#include "gui/view/dib_view.h"
#include "support/jpeg_fixtures.h"

using namespace quiltwin;
using namespace quiltwin::testing;

namespace {

// Exif with only the orientation tag, big-endian.
Marker orientation_marker(std::uint8_t tag) {
  return {0xE1, {'E',  'x',  'i', 'f', 0, 0, 'M', 'M', 0, 42,  0, 0, 0, 8, 0, 1,
                 0x01, 0x12, 0,   3,   0, 0, 0,   1,   0, tag, 0, 0, 0, 0, 0, 0}};
}

bool same_blocks(const Coefficients& a, const Coefficients& b) {
  if (!a.ok || !b.ok || a.width != b.width || a.height != b.height || a.comps.size() != b.comps.size()) return false;
  for (std::size_t c = 0; c < a.comps.size(); ++c)
    if (a.comps[c].coef != b.comps[c].coef) return false;
  return true;
}

}  // namespace

class StormTest : public GuiFixture {
  Q_OBJECT

 private slots:
  void init() { set_up(); }
  void cleanup() { tear_down(); }

  void aStormOfInputLeavesEveryPhotoALosslessTurnOfItself() {
    const char* env = std::getenv("QUILTWIN_STORM_SECONDS");
    const int seconds = env ? std::atoi(env) : 10;
    // Multiples of the block size: every turn is exact, none asks to trim.
    struct Spec {
      const char* name;
      JpegSpec spec;
    };
    std::vector<Spec> specs = {{"a.jpg", sized(3200, 2400, 3, 2, 2, 1)},
                               {"b.jpg", sized(2400, 3200, 3, 2, 2, 2)},
                               {"c.jpg", sized(3200, 2400, 3, 2, 1, 3)},
                               {"d.jpg", sized(3200, 2400, 3, 2, 2, 4)},
                               {"e.jpg", sized(2400, 1600, 1, 1, 1, 5)}};
    specs[1].spec.jfif = false;
    specs[1].spec.markers.push_back(orientation_marker(6));  // stored turned
    specs[3].spec.progressive = true;
    std::filesystem::create_directory(dir_->file("photos"));
    std::filesystem::create_directory(dir_->file("originals"));
    for (const Spec& s : specs) {
      const Bytes jpeg = make_jpeg(s.spec);
      write_file(dir_->file("photos/") + s.name, jpeg);
      write_file(dir_->file("originals/") + s.name, jpeg);
    }
    answers_->button = QMessageBox::Cancel;  // whatever is asked: leave it
    start();
    app_->open_document_file(QString::fromStdString(dir_->file("photos/a.jpg")));
    idle();

    const char* seed_text = std::getenv("QUILTWIN_STORM_SEED");
    const unsigned seed = seed_text ? static_cast<unsigned>(std::strtoul(seed_text, nullptr, 10))
                                    : static_cast<unsigned>(std::random_device{}());
    qInfo("QUILTWIN_STORM_SEED=%u", seed);
    std::mt19937 random(seed);
    auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int events = 0;
    while (std::chrono::steady_clock::now() < end) {
      ++events;
      CDibView* v = view();
      if (!v) {  // every window closed: open one again
        app_->open_document_file(QString::fromStdString(dir_->file("photos/") + specs[pick(5)].name));
        QTest::qWait(pick(60));
        continue;
      }
      QWidget* port = v->viewport();
      const QPoint at(pick(std::max(1, port->width())), pick(std::max(1, port->height())));
      switch (pick(16)) {
        case 0:
        case 1:
        case 2:
          QTest::keyClick(v, Qt::Key_Space);
          break;
        case 3:
          QTest::keyClick(v, pick(2) ? Qt::Key_Backspace : Qt::Key_Left);
          break;
        case 4:
          QTest::keyClick(v, pick(2) ? Qt::Key_Home : Qt::Key_End);
          break;
        case 5:
          QTest::keySequence(frame(), QKeySequence(pick(2) ? "Ctrl+0" : "Ctrl+1"));
          break;
        case 6:
          QTest::keySequence(frame(), QKeySequence(pick(2) ? "Ctrl++" : "Ctrl+-"));
          break;
        case 7: {
          QWheelEvent wheel(at, port->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, pick(2) ? 120 : -120), Qt::NoButton,
                            Qt::ControlModifier, Qt::NoScrollPhase, false);
          QApplication::sendEvent(port, &wheel);
          break;
        }
        case 8:
        case 9: {
          press(port, at);
          for (int i = 0, n = 1 + pick(6); i < n; ++i) drag_to(port, at + QPoint(pick(300) - 100, pick(300) - 100));
          release(port, at + QPoint(pick(200), pick(200)));
          break;
        }
        case 10:
          QTest::keySequence(frame(), QKeySequence(pick(2) ? "Ctrl+R" : "Ctrl+Shift+R"));
          break;
        case 11:
          QTest::keySequence(frame(), QKeySequence(pick(2) ? "Ctrl+Z" : "Ctrl+Shift+Z"));
          break;
        case 12:
          if (pick(4) == 0) frame()->mdi_area()->activeSubWindow()->close();
          break;
        case 13:
          if (pick(4) == 0)
            app_->open_document_file(QString::fromStdString(dir_->file("photos/") + specs[pick(5)].name));
          break;
        case 14:
          hover(port, at);
          break;
        default:
          QTest::keyClick(v, Qt::Key_Right);
          break;
      }
      QTest::qWait(pick(50));
    }
    idle();
    qInfo("%d events in %d seconds", events, seconds);
    // Every photo is one lossless turn or flip of what it was.
    for (const Spec& s : specs) {
      const std::string original = dir_->file("originals/") + s.name;
      const Coefficients now = read_coefficients(dir_->file("photos/") + s.name);
      bool found = false;
      for (Rotation r : {Rotation::None, Rotation::Rotate90, Rotation::Rotate180, Rotation::Rotate270,
                         Rotation::FlipHorizontal, Rotation::FlipVertical, Rotation::Transpose, Rotation::Transverse}) {
        const std::string turned = dir_->file("turned.jpg");
        if (r == Rotation::None)
          write_file(turned, read_file(original));
        else
          QVERIFY(rotate_jpeg_file(original, turned, r, false, "", CODING_STANDARD, COPY_ALL).ok);
        found = found || same_blocks(now, read_coefficients(turned));
      }
      QVERIFY2(found, s.name);
    }
  }
};

QTEST_MAIN(StormTest)
#include "storm_test.moc"

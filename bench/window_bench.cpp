// SPDX-License-Identifier: GPL-3.0-or-later
// How long the window's thread stalls while a large photo opens, while its
// full bitmap arrives, on each zoom step, stepping to the next photo and
// turning it: an event-loop probe (a timer that should fire every
// millisecond notes the longest gap) on the offscreen platform. And the
// memory held after passes through a folder of photos and after windows
// opened and closed: a second pass must cost no more than the first. And
// from the Space key to the next 24 MP photo shown sharp (fitted, as the
// window shows it), a step a second, read ahead or not, interleaved.
//   quiltwin_window_bench [--size WxH] [--runs N] [--folder N]
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include <unistd.h>

#include "bench_util.h"
#include "core/app/folder.h"
#include "core/vocabulary/memory_policy.h"
#include "gui/app/main_frame.h"
#include "gui/app/quiltwin_app.h"
#include "gui/document/dib_doc.h"
#include "gui/view/dib_view.h"

namespace {

// The longest gap between the probe's ticks while wait() is false.
class Probe {
 public:
  Probe() {
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const qint64 now = clock_.nsecsElapsed();
      longest_ = std::max(longest_, now - last_);
      last_ = now;
    });
  }
  // At least min_ms, so that the paints a change asks for happen inside.
  double run_until(const std::function<bool()>& done, int min_ms = 0, int timeout_ms = 60000) {
    longest_ = 0;
    clock_.start();
    last_ = 0;
    timer_.start();
    while ((clock_.elapsed() < min_ms || !done()) && clock_.elapsed() < timeout_ms)
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    timer_.stop();
    return longest_ / 1e6;
  }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 last_ = 0, longest_ = 0;
};

// Counts the paints of a widget: a stall is only measured where they happen.
class Paints : public QObject {
 public:
  int count = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++count;
    return false;
  }
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The process's resident memory now, in MiB.
double resident_mib() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    static_cast<void>(std::fclose(f));
  }
  return resident * double(sysconf(_SC_PAGESIZE)) / (1024 * 1024);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  quiltwin::return_memory_promptly();  // as the application does
  int width = 12000, height = 8000, runs = 3, folder_photos = 12;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      std::printf("usage: quiltwin_window_bench [--size WxH] [--runs N] [--folder N]\n");
      return 0;
    }
    if (i + 1 < argc && !std::strcmp(argv[i], "--size")) std::sscanf(argv[++i], "%dx%d", &width, &height);
    if (i + 1 < argc && !std::strcmp(argv[i], "--runs")) runs = std::atoi(argv[++i]);
    if (i + 1 < argc && !std::strcmp(argv[i], "--folder")) folder_photos = std::atoi(argv[++i]);
  }
  QApplication qt(argc, argv);
  QApplication::setOrganizationName("QuiltwinBench");
  const std::string dir = (std::filesystem::temp_directory_path() / "quiltwin-window-bench").string();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir + "/large");
  std::filesystem::create_directories(dir + "/folder");
  std::printf("generating two %dx%d photos (%.1f megapixels)...\n", width, height, width * double(height) / 1e6);
  const std::string photo = dir + "/large/a.jpg";
  bench::write_photo(photo, width, height, 90, 1);
  bench::write_photo(dir + "/large/b.jpg", width, height, 90, 2);

  std::vector<double> open, full, zoom, step, turn;
  for (int r = 0; r < runs; ++r) {
    quiltwin::CQuiltwinApp app;
    static_cast<void>(app.startup({}, {}));
    Probe probe;
    quiltwin::CDibDoc* doc = nullptr;
    QObject::connect(&app, &quiltwin::CQuiltwinApp::opened, [&doc](quiltwin::CDibDoc* d) { doc = d; });
    app.open_document_file(QString::fromStdString(photo));
    open.push_back(probe.run_until([&] { return doc != nullptr; }));
    full.push_back(probe.run_until([&] { return doc && !doc->is_reduced() && !app.busy(); }, 400));
    quiltwin::CDibView* view = app.main_frame()->active_view();
    Paints paints;
    if (view) view->viewport()->installEventFilter(&paints);
    double worst = 0;
    for (int i = 0; i < 4 && view; ++i) {
      i % 2 ? view->zoom_in() : view->zoom_out();
      worst = std::max(worst, probe.run_until([&] { return !app.busy(); }, 400));
    }
    zoom.push_back(worst);
    if (view) view->viewport()->removeEventFilter(&paints);
    if (paints.count == 0) std::printf("warning: the view was not painted; the zoom steps say nothing\n");
    // To the other photo and back, and a turn of the one shown, each until
    // its picture is shown whole.
    worst = 0;
    for (quiltwin::Step s : {quiltwin::Step::Next, quiltwin::Step::Previous}) {
      app.main_frame()->commands().files.step(doc, s);
      worst = std::max(worst, probe.run_until([&] { return !app.busy(); }, 400));
    }
    step.push_back(worst);
    app.main_frame()->commands().turns.rotate(doc, quiltwin::Rotation::Rotate90);
    turn.push_back(probe.run_until([&] { return !app.busy(); }, 400));
    for (quiltwin::CDibDoc* d : app.documents()) d->set_modified(false);
  }

  // Memory: passes through a folder of photos, one window stepping from
  // the first to the last; then windows opened on them and closed.
  std::printf("generating %d photos of 6000x4000 for the passes...\n", folder_photos);
  for (int i = 0; i < folder_photos; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/folder/p%02d.jpg", i);
    bench::write_photo(dir + name, 6000, 4000, 90, 10 + static_cast<unsigned>(i));
  }
  std::vector<double> after_pass;
  double after_windows = 0;
  {
    quiltwin::CQuiltwinApp app;
    static_cast<void>(app.startup({}, {}));
    Probe probe;
    quiltwin::CDibDoc* doc = nullptr;
    QObject::connect(&app, &quiltwin::CQuiltwinApp::opened, [&doc](quiltwin::CDibDoc* d) { doc = d; });
    app.open_document_file(QString::fromStdString(dir + "/folder/p00.jpg"));
    probe.run_until([&] { return doc != nullptr && !app.busy(); });
    for (int pass = 0; pass < 3 && doc; ++pass) {
      for (int i = 1; i < folder_photos; ++i) {
        app.main_frame()->commands().files.step(doc, quiltwin::Step::Next);
        probe.run_until([&] { return !app.busy(); }, 50);
      }
      app.main_frame()->commands().files.step(doc, quiltwin::Step::First);
      probe.run_until([&] { return !app.busy(); }, 200);
      after_pass.push_back(resident_mib());
    }
    for (int i = 0; i < 10; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "/folder/p%02d.jpg", 1 + i % (folder_photos - 1));
      app.open_document_file(QString::fromStdString(dir + name));
      probe.run_until([&] { return !app.busy(); }, 50);
      if (QMdiSubWindow* sub = app.main_frame()->mdi_area()->activeSubWindow()) sub->close();
      probe.run_until([&] { return !app.busy(); }, 50);
    }
    probe.run_until([] { return false; }, 300, 300);  // what is freed beside the window
    after_windows = resident_mib();
  }

  // Key to sharp picture: a step a second through 24 MP photos; every other
  // step with nothing read ahead, as the reference.
  std::vector<double> ahead, cold, ahead_smooth, cold_smooth;
  {
    quiltwin::CQuiltwinApp app;
    static_cast<void>(app.startup({}, {}));
    app.main_frame()->resize(1280, 800);
    Probe probe;
    quiltwin::CDibDoc* doc = nullptr;
    QObject::connect(&app, &quiltwin::CQuiltwinApp::opened, [&doc](quiltwin::CDibDoc* d) { doc = d; });
    app.open_document_file(QString::fromStdString(dir + "/folder/p00.jpg"));
    probe.run_until([&] { return doc != nullptr && !app.busy(); });
    quiltwin::CDibView* view = app.main_frame()->active_view();
    bool replaced = false;
    Paints paints;
    if (view) view->viewport()->installEventFilter(&paints);
    if (doc) QObject::connect(doc, &quiltwin::CDibDoc::image_replaced, [&] { replaced = true; });
    const int steps = std::min(2 * runs + 2, folder_photos - 1);
    for (int i = 0; i < steps && view; ++i) {
      probe.run_until([&] { return !app.busy() && doc->read_ahead().ready().size() >= 1; }, 1000, 5000);
      const bool reference = i % 2 == 1;
      if (reference) doc->read_ahead().clear();
      replaced = false;
      // Sharp: painted after the photo came from a bitmap no smaller than
      // the picture shown (not a first look enlarged); smooth: painted from
      // the view's smooth reduction, when it makes one.
      int paints_then = -1;
      QElapsedTimer clock;
      clock.start();
      QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
      QApplication::sendEvent(view->viewport(), &key);
      double at = -1, smooth_at = -1;
      auto sharp = [&] {
        const double shown = view->shown_size().x * view->zoom() * view->devicePixelRatioF();
        return !doc->is_reduced() || doc->storage_image().width() + 1 >= shown;
      };
      while (clock.elapsed() < 10000) {
        const int before = paints.count;
        QApplication::processEvents(QEventLoop::AllEvents, 1);
        if (!replaced) continue;
        if (at < 0 && paints.count > before && sharp()) at = clock.nsecsElapsed() / 1e6;
        if (paints_then < 0 || view->scaling()) {
          paints_then = paints.count;
          continue;
        }
        if (paints.count > paints_then && at >= 0) {
          smooth_at = clock.nsecsElapsed() / 1e6;
          break;
        }
      }
      (reference ? cold_smooth : ahead_smooth).push_back(smooth_at);
      (reference ? cold : ahead).push_back(at);
    }
    for (quiltwin::CDibDoc* d : app.documents()) d->set_modified(false);
  }

  std::printf("\n%-34s %9s  goal\n", "window's thread, longest stall", "ms");
  const struct {
    const char* name;
    double ms;
  } rows[] = {{"opening", median(open)},
              {"the full bitmap arriving", median(full)},
              {"a zoom step", median(zoom)},
              {"stepping", median(step)},
              {"a turn", median(turn)}};
  bool ok = true;
  for (const auto& row : rows) {
    const bool met = row.ms <= 16;
    ok = ok && met;
    std::printf("%-34s %9.1f  %s\n", row.name, row.ms, met ? "met" : "MISSED");
  }
  std::printf("goal: no stall above 16 ms (medians of %d runs, %.0f megapixels)\n\n", runs,
              width * double(height) / 1e6);
  if (after_pass.size() == 3) {
    const double ratio = after_pass[1] / after_pass[0];
    const bool met = ratio <= 1.05;
    ok = ok && met;
    std::printf(
        "memory after passes through %d photos: %.0f, %.0f, %.0f MiB; ten windows opened and closed: %.0f MiB\n",
        folder_photos, after_pass[0], after_pass[1], after_pass[2], after_windows);
    std::printf("%-34s %9.2f  %s (goal: at most 1.05 x)\n", "second pass against the first", ratio,
                met ? "met" : "MISSED");
  }
  {
    const double shown = median(ahead), reference = median(cold);
    const bool met = !ahead.empty() && shown >= 0 && shown <= 50;
    ok = ok && met;
    std::printf("\n%-34s %9s  goal\n", "Space to the next photo sharp", "ms");
    std::printf("%-34s %9.1f  %s (goal: at most 50 ms)\n", "read ahead", shown, met ? "met" : "MISSED");
    std::printf("%-34s %9.1f  reference: the same step with nothing read ahead (%.2f x)\n", "not read ahead", reference,
                reference > 0 ? shown / reference : 0.0);
    std::printf("%-34s %9.1f  read ahead; %.1f ms not read ahead\n", "  then smooth", median(ahead_smooth),
                median(cold_smooth));
    std::printf(
        "(sharp: drawn from a bitmap no smaller than the picture shown; medians of %zu and %zu interleaved\n"
        "steps, a step a second, 6000x4000 photos)\n",
        ahead.size(), cold.size());
  }
  std::filesystem::remove_all(dir);
  return ok ? 0 : 3;
}

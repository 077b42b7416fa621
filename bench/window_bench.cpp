// How long the window's thread stalls while a large photo opens, while its
// full bitmap arrives, and on each zoom step: an event-loop probe (a timer
// that should fire every millisecond notes the longest gap) on the
// offscreen platform.
//   quiltwin_window_bench [--size WxH] [--runs N]
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "bench_util.h"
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

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int width = 12000, height = 8000, runs = 3;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      std::printf("usage: quiltwin_window_bench [--size WxH] [--runs N]\n");
      return 0;
    }
    if (i + 1 < argc && !std::strcmp(argv[i], "--size")) std::sscanf(argv[++i], "%dx%d", &width, &height);
    if (i + 1 < argc && !std::strcmp(argv[i], "--runs")) runs = std::atoi(argv[++i]);
  }
  QApplication qt(argc, argv);
  QApplication::setOrganizationName("QuiltwinBench");
  const std::string dir = (std::filesystem::temp_directory_path() / "quiltwin-window-bench").string();
  std::filesystem::create_directories(dir);
  const std::string photo = dir + "/photo.jpg";
  std::printf("generating %dx%d photo (%.1f megapixels)...\n", width, height, width * double(height) / 1e6);
  bench::write_photo(photo, width, height, 90, 1);

  std::vector<double> open, full, zoom;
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
    for (int step = 0; step < 4 && view; ++step) {
      step % 2 ? view->zoom_in() : view->zoom_out();
      worst = std::max(worst, probe.run_until([&] { return !app.busy(); }, 400));
    }
    zoom.push_back(worst);
    if (view) view->viewport()->removeEventFilter(&paints);
    if (paints.count == 0) std::printf("warning: the view was not painted; the zoom steps say nothing\n");
    for (quiltwin::CDibDoc* d : app.documents()) d->set_modified(false);
  }
  std::printf("\n%-34s %9s  goal\n", "window's thread, longest stall", "ms");
  const struct {
    const char* name;
    double ms;
  } rows[] = {{"opening", median(open)}, {"the full bitmap arriving", median(full)}, {"a zoom step", median(zoom)}};
  bool ok = true;
  for (const auto& row : rows) {
    const bool met = row.ms <= 16;
    ok = ok && met;
    std::printf("%-34s %9.1f  %s\n", row.name, row.ms, met ? "met" : "MISSED");
  }
  std::printf("goal: no stall above 16 ms (medians of %d runs)\n", runs);
  std::filesystem::remove_all(dir);
  return ok ? 0 : 3;
}

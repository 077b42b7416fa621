// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/folder_commands.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStringList>

#include <filesystem>
#include <mutex>
#include <set>
#include <vector>

#include "core/app/app_options.h"
#include "core/app/folder.h"
#include "core/document/decode.h"
#include "core/messages/reasons.h"
#include "core/transform/jpeg_transform.h"
#include "gui/app/app_context.h"
#include "gui/app/command_support.h"
#include "gui/app/messages.h"
#include "gui/app/window_context.h"
#include "gui/document/reason_text.h"
#include "gui/view/fitting.h"

namespace quiltwin {
namespace {

// Turns the photos of one folder upright as a single background job, and tells whether a given
// path lies in the folder being worked on. The window's thread asks, takes copies of the settings
// and the open paths, and queues the job. Several threads then take photos from one shared list
// and add their results to a locked tally. Back on the window's thread, the tally becomes the
// summary, and photos open in windows are handed to the turn callback instead of being rewritten
// here.
std::string parent_of(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }

}  // namespace

// folder_ keeps its value after a run ends, so it means something only while jobs_ is busy. The
// comparison is on the parent path's text, so another spelling of the same folder does not match.
bool FolderCommands::turning_folder_of(const std::string& path) const {
  return !path.empty() && jobs_.busy() && parent_of(path) == folder_;
}

void FolderCommands::turn_folder_upright(CDibDoc* doc) {
  // One run at a time: folder_ has room for a single folder.
  if (!doc || doc->native_path().empty() || jobs_.busy()) return;
  const std::string folder = parent_of(doc->native_path());
  const QString text =
      QString(QCoreApplication::translate(
                  "Quiltwin",
                  "Turn every photo in %1 that is stored turned, as its camera's orientation tag asks?\n\nEach is "
                  "replaced by the turned photo, without loss. Photos already upright are left alone, and so are those "
                  "that could be turned only by leaving out a partial block group at an edge."))
          .arg(shown_path(folder));
  // Asked before the job: it does not depend on what the job finds.
  if (ask_now(c_.window.window_widget(), QMessageBox::Question, app_caption(), text,
              QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) != QMessageBox::Ok)
    return;
  // A photo open in a window is turned in its window's turn, as Rotate
  // Upright turns it: its jobs read its file. Which of them need it is
  // found beside the window with the rest.
  std::set<std::string> open;
  // Copied into the job, so the worker threads look paths up without touching the documents.
  for (CDibDoc* d : c_.app.documents())
    if (!d->native_path().empty()) open.insert(d->native_path());
  const RenderOptions written = render_options(c_.app.options);
  const bool keep_date = QSettings().value("KeepDateWhenTurning", true).toBool();
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  const QPointer<QProgressDialog> shown = progress_dialog(
      c_.window.window_widget(), "folder_progress", QCoreApplication::translate("Quiltwin", "Turn Folder Upright"),
      QCoreApplication::translate("Quiltwin", "Turning photos upright..."), 0, cancel);
  struct Tally {
    std::mutex mutex;
    int turned = 0, upright = 0, done = 0;
    QStringList left;                    // "name: why"
    std::vector<std::string> in_window;  // open photos to be turned in their windows
  };
  // Set before the job is added, so a busy queue is not paired with the folder of an earlier run.
  folder_ = folder;
  QObject* const owner = c_.window.window_widget();  // lives longer than the job, unlike its progress window
  jobs_.add(
      JobKind::Write, QCoreApplication::translate("Quiltwin", "Turning photos upright..."),
      [=]() -> JobWork {
        return [=](const std::atomic<bool>& stop) -> JobDone {
          const std::vector<std::string> names = jpeg_files_in_order(list_folder(folder));
          auto tally = std::make_shared<Tally>();
          // Each fetch_add hands out a different index, so no photo is taken by two threads.
          std::atomic<std::size_t> next{0};
          // The cores say how many at once, the memory how many may really.
          MemoryBudget budget(default_memory_limit());
          const int total = static_cast<int>(names.size());
          auto work = [&] {
            for (;;) {
              // stop comes from the job queue, cancel from the progress window; a photo not yet
              // taken is then left out of the tally.
              if (stop || *cancel) return;
              const std::size_t i = next.fetch_add(1);
              if (i >= names.size()) return;
              const std::string path = (std::filesystem::path(folder) / names[i]).string();
              QString why;
              bool turned = false, upright = false, in_window = false;
              const JpegInfo info = read_jpeg_info(path);
              if (!info.ok) {
                why = reason_text(info.reason);
              } else if (rotation_for_orientation(info.orientation) == Rotation::None) {
                // Checked before the plan and the open windows, so an upright photo is neither
                // rewritten nor queued for a turn.
                upright = true;
              } else if (!plan_rotation_of(info, Rotation::Auto, false).valid) {
                why = reason_text(plan_rotation_of(info, Rotation::Auto, false).refusal);
              } else if (open.count(path)) {
                // Counted as turned already, though its turn is queued only when the job is done.
                in_window = turned = true;
              } else {
                TransformControl control;
                control.cancel = cancel.get();
                control.keep_date = keep_date;
                // A photo with 40 MB of coefficients reserves 80 MB; the same amount must be
                // released after the rotation.
                const std::uint64_t need = 2 * info.coefficient_bytes;  // its blocks and the turned ones
                budget.reserve(need);
                const TransformResult r =
                    rotate_jpeg_file(path, path, Rotation::Auto, false, "", written.coding, written.copy, control);
                budget.release(need);
                upright = r.unchanged;
                turned = r.written;
                // A result can be written and still not ok: such a photo counts as turned and is
                // also listed, with the note that it is damaged.
                if (!r.ok && !r.unchanged)
                  why =
                      reason_text(r.reason) +
                      (r.written ? QCoreApplication::translate("Quiltwin", " (turned, but the photo is damaged)") : "");
              }
              std::lock_guard<std::mutex> lock(tally->mutex);
              tally->turned += turned;
              tally->upright += upright;
              if (in_window) tally->in_window.push_back(path);
              // After Cancel, a photo that was not turned is not listed as a failure; one turned
              // but damaged still is.
              if (!why.isEmpty() && !(*cancel && !turned)) tally->left << shown_path(names[i]) + ": " + why;
              const int n = ++tally->done;
              // Posted while the tally is locked, so the counts go out in rising order. The name
              // is copied because the window's thread uses it later.
              post_to(owner, [shown, n, total, name = shown_path(names[i])] {
                if (!shown) return;
                shown->setMaximum(total);
                shown->setValue(n);
                shown->setLabelText(
                    QString(QCoreApplication::translate("Quiltwin", "Photo %1 of %2: %3")).arg(n).arg(total).arg(name));
              });
            }
          };
          // With 8 cores and 3 photos, 3 threads run; an empty folder gets one, which returns at
          // once. work refers to locals here, so this call must not return before its last thread
          // ends.
          run_on_threads(std::min<unsigned>(usable_cores(), static_cast<unsigned>(std::max(total, 1))), work);
          // Copied before the progress window is closed, since closing a QProgressDialog emits its
          // canceled signal and a finished run could then read as cancelled.
          const bool cancelled = *cancel;
          return [this, shown, tally, cancelled, folder, where = shown_path(folder)] {
            if (shown) shown->close();
            // Done after Cancel too: photos replaced before it stay turned.
            folder_changed(c_.app.documents(), folder);  // the strip's thumbnails turn too
            // Those open in a window turn there, after what it is doing.
            for (const std::string& path : tally->in_window)
              for (CDibDoc* d : c_.app.documents())
                if (d->native_path() == path) turn_in_window_(d);
            // Of 10 photos, 6 turned here, 2 open in windows, 1 upright and 1 refused give "Turned
            // 8" and "1 were already upright"; the refused one appears only in the list below.
            const QString what = QString(QCoreApplication::translate(
                                             "Quiltwin", "Turned %1 photos upright in %2; %3 were already upright"))
                                     .arg(tally->turned)
                                     .arg(where)
                                     .arg(tally->upright);
            c_.window.show_status(
                cancelled ? QCoreApplication::translate("Quiltwin", "Turn Folder Upright cancelled. ") + what : what,
                6000);
            if (!tally->left.isEmpty()) {
              tally->left.sort(Qt::CaseInsensitive);  // they finish in any order
              show_information(QCoreApplication::translate("Quiltwin", "These photos were left as they were:"),
                               tally->left.join("\n"));
            }
          };
        };
      },
      [shown](const QString& message) {
        if (shown) shown->close();
        show_information(QCoreApplication::translate("Quiltwin", "Cannot turn the folder's photos"), message);
      });
}

}  // namespace quiltwin

// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/turn_commands.h"

#include <QCoreApplication>
#include <QSettings>

#include <cstdio>
#include <memory>
#include <utility>

#include "core/app/app_options.h"
#include "core/document/decode.h"
#include "core/files/safe_output.h"
#include "core/messages/reasons.h"
#include "core/transform/jpeg_transform.h"
#include "core/view/orientation.h"
#include "gui/app/app_context.h"
#include "gui/app/command_support.h"
#include "gui/app/file_commands.h"
#include "gui/app/folder_commands.h"
#include "gui/app/messages.h"
#include "gui/app/window_context.h"
#include "gui/document/reason_text.h"

namespace quiltwin {
namespace {

// Bottom leaves the switch for the return at the end, so every path gives a text.
QString edge_name(Edge edge) {
  switch (edge) {
    case Edge::Left:
      return QCoreApplication::translate("Quiltwin", "left edge");
    case Edge::Top:
      return QCoreApplication::translate("Quiltwin", "top edge");
    case Edge::Right:
      return QCoreApplication::translate("Quiltwin", "right edge");
    case Edge::Bottom:
      break;
  }
  return QCoreApplication::translate("Quiltwin", "bottom edge");
}

// "12 pixels at the right edge and 5 at the bottom edge", the edges named
// as the picture is shown (tag).
QString trimmed_edges(const JpegInfo& info, const RotationPlan& plan, int tag) {
  // The plan trims only at the right and bottom of the picture as the file stores it. A file 1003
  // pixels wide of which 992 are used loses 11 at its right.
  const int right = info.width - static_cast<int>(plan.used_width);
  const int bottom = info.height - static_cast<int>(plan.used_height);
  auto pixels = [](int n) {
    return QString(n == 1 ? QCoreApplication::translate("Quiltwin", "1 pixel")
                          : QCoreApplication::translate("Quiltwin", "%1 pixels"))
        .arg(n);
  };
  // The stored right edge may be shown elsewhere when the photo has an orientation tag, so the
  // name is looked up for the edge the user sees.
  const QString at_right = edge_name(shown_edge(Edge::Right, tag));
  const QString at_bottom = edge_name(shown_edge(Edge::Bottom, tag));
  // The second number goes in without its unit, which the first one has already given.
  if (right && bottom)
    return QString(QCoreApplication::translate("Quiltwin", "%1 at the %2 and %3 at the %4"))
        .arg(pixels(right), at_right)
        .arg(bottom)
        .arg(at_bottom);
  // One edge alone: the right one if it loses anything, else the bottom one. The callers come here
  // only when the turn was refused without trimming.
  return QString(QCoreApplication::translate("Quiltwin", "%1 at the %2"))
      .arg(right ? pixels(right) : pixels(bottom), right ? at_right : at_bottom);
}

// Takes the name and the reason as values and no document, so a job can end with this message even
// if its document has closed meanwhile.
void cannot_rotate(const QString& name, const Reason& why) {
  show_information(QCoreApplication::translate("Quiltwin", "Cannot rotate image"), name + ": " + reason_text(why));
}

}  // namespace

// A null document passes the folder test and is turned away by queue.
void TurnCommands::rotate(CDibDoc* doc, Rotation rotation) {
  // Turn Folder Upright may be replacing this very file on another thread.
  if (doc && folder_.turning_folder_of(doc->native_path())) {
    c_.window.show_status(QString(QCoreApplication::translate(
                                      "Quiltwin", "%1 is being turned with its folder: turn it when that is done"))
                              .arg(doc->title()),
                          4000);
    return;
  }
  // The first try never trims: if the turn needs it, the job ends in a question, and the answer
  // queues the turn again with trim set.
  queue(doc, rotation, false, false);
}

// The turn in three steps: start checks the document and copies the settings, the work reads and
// writes the file without touching the document, and the last step reports and shows the result in
// the window. A turn that needs trimming or meets a damaged photo ends in ask_trim or
// offer_new_file, which go on from there.
void TurnCommands::queue(CDibDoc* doc, Rotation rotation, bool trim, bool next) {
  if (!doc || doc->native_path().empty()) return;
  doc->jobs().cancel_background();  // the picture shown now goes
  const DocGuard guard(doc);
  auto start = [this, guard, rotation, trim]() -> JobWork {
    // Tested when the job's turn comes, since the jobs before it may have closed the document or
    // changed its file. Empty work means there is nothing to do.
    if (!guard || !guard->has_dib() || guard->native_path().empty()) return {};
    // Read now and not when queued, so that the turn applies to the file the earlier jobs left.
    const std::string path = guard->native_path();
    const RenderOptions written = render_options(c_.app.options);
    // The file's date is kept unless the user has switched that off: with nothing stored the
    // setting counts as true.
    const bool keep_date = QSettings().value("KeepDateWhenTurning", true).toBool();
    return [this, guard, path, rotation, trim, written, keep_date](const std::atomic<bool>& cancel) -> JobDone {
      const QString name = shown_path(path);
      // Read afresh from the file, which an earlier job may have rewritten.
      const JpegInfo info = read_jpeg_info(path);
      if (!info.ok) return [name, why = info.reason] { cannot_rotate(name, why); };
      // Two plans are tried: whole first, then trimmed. Only a turn that works trimmed but not
      // whole leads to the question; if neither works, the reason told is the one for the whole
      // picture.
      if (!trim && !plan_rotation_of(info, rotation, false).valid) {
        const RotationPlan trimmed = plan_rotation_of(info, rotation, true);
        if (!trimmed.valid)
          return [name, why = plan_rotation_of(info, rotation, false).refusal] { cannot_rotate(name, why); };
        // The job ends here; the question comes next, and its answer
        // queues the trimmed turn.
        return [this, guard, rotation, info, trimmed] { ask_trim(guard, rotation, info, trimmed); };
      }
      TransformControl control;
      control.cancel = &cancel;
      control.keep_date = keep_date;
      // Shared with the last step, which moves the decoded picture out of it.
      auto done = std::make_shared<std::pair<TransformResult, DecodeResult>>();
      // Source and target are the same path: the photo is replaced by its turned version.
      done->first = rotate_jpeg_file(path, path, rotation, trim, "", written.coding, written.copy, control);
      // Decoded here, so that the window does not wait for it; a file that was not written needs
      // no new picture.
      if (done->first.written) done->second = decode_jpeg_file(path);
      return [this, guard, path, rotation, trim, done] {
        // With the document closed there is no window to bring up to date; the file may have been
        // turned all the same.
        if (!guard) return;
        const TransformResult& result = done->first;
        // The order of these tests matters: unchanged and source_kept also mean that no turned
        // file took the photo's place, and each has its own answer, so both come before the plain
        // failure.
        if (result.unchanged) {
          c_.window.show_status(
              QString(QCoreApplication::translate("Quiltwin", "%1 is already upright")).arg(guard->title()), 4000);
          return;
        }
        if (result.source_kept) {
          offer_new_file(guard, path, rotation, trim, reason_text(result.reason));
          return;
        }
        if (!result.written) {
          static_cast<void>(std::fprintf(stderr, "%s: %s\n", path.c_str(), describe(result.reason).c_str()));
          show_information(QCoreApplication::translate("Quiltwin", "Cannot rotate image"),
                           guard->path_name() + ": " + reason_text(result.reason) +
                               QCoreApplication::translate("Quiltwin", "\nThe file was left as it was."));
          return;
        }
        // No return here: the file has been replaced, so the thumbnail and the window must follow
        // even when it is damaged.
        if (!result.ok)
          show_information(QCoreApplication::translate("Quiltwin", "The photo was turned, but its file is damaged"),
                           guard->path_name() + ": " + reason_text(result.reason));
        folder_changed(c_.app.documents(), folder_of(path));  // its thumbnail turns too
        // The status line depends on show_in's result, so "Turned" is not claimed when the picture
        // could not be shown.
        if (c_.window.show_in(guard, path, std::move(done->second), false))
          c_.window.show_status(QString(QCoreApplication::translate("Quiltwin", "Turned %1")).arg(guard->title()),
                                4000);
      };
    };
  };
  const QString what = QString(QCoreApplication::translate("Quiltwin", "Turning %1...")).arg(doc->title());
  // A turn that follows from an answer goes ahead of the jobs queued behind the question, as they
  // were asked for after it.
  if (next)
    doc->jobs().add_next(JobKind::Write, what, start);
  else
    doc->jobs().add(JobKind::Write, what, start);
}

// Puts the question in the document's queue, ahead of the jobs that wait there. Nothing is written
// here: only Ok queues the turn again, now with trim.
void TurnCommands::ask_trim(const DocGuard& doc, Rotation rotation, const JpegInfo& info, const RotationPlan& trimmed) {
  if (!doc) return;
  const int tag = shown_tag_of(doc);
  // What would go, shaded where the picture shows it, while it is asked.
  std::vector<CropRect> gone;
  const int used_w = static_cast<int>(trimmed.used_width), used_h = static_cast<int>(trimmed.used_height);
  // Each strip is given as width, height, left, top, in the file's own pixels. With 992 x 752 used
  // of 1003 x 757, the right strip is {11, 757, 992, 0} and the bottom one {1003, 5, 0, 752}; they
  // overlap in the corner.
  if (used_w < info.width) gone.push_back({info.width - used_w, info.height, used_w, 0});
  if (used_h < info.height) gone.push_back({info.width, info.height - used_h, 0, used_h});
  doc->jobs().add_question(
      QCoreApplication::translate("Quiltwin", "Waiting for an answer..."),
      [this, doc, rotation, info, trimmed, tag, gone](const QueueHold& hold) {
        if (!doc) return;
        // Set when the question is really shown, not when it is queued, so that the shading and
        // the box appear together.
        doc->set_left_out(gone);
        // The block size named is 8 x 8 for a picture of one component, which JPEG codes in single
        // blocks; with colour it is the block the header gives, which grows with the chroma
        // sampling.
        const QString text =
            QString(QCoreApplication::translate("Quiltwin",
                                                "%1 can be turned without loss only in whole blocks of %2 x %3 "
                                                "pixels.\n%4 would be left out.\n\n%5 anyway?"))
                .arg(doc->title())
                .arg(info.components == 1 ? 8 : info.block_width)
                .arg(info.components == 1 ? 8 : info.block_height)
                .arg(trimmed_edges(info, trimmed, tag))
                .arg(rotation == Rotation::FlipHorizontal || rotation == Rotation::FlipVertical
                         ? QCoreApplication::translate("Quiltwin", "Flip")
                         : QCoreApplication::translate("Quiltwin", "Rotate"));
        // Cancel is the default, so a hasty Enter cuts nothing off. The callback does not use hold
        // itself; capturing it keeps it alive until the answer has been dealt with.
        ask_question(c_.window.window_widget(), QMessageBox::Question, text, QMessageBox::Ok | QMessageBox::Cancel,
                     QMessageBox::Cancel, [this, doc, rotation, hold](QMessageBox::StandardButton answer) {
                       // Cleared on either answer and before the turn is queued, so that no
                       // shading is left on the picture.
                       if (doc) doc->set_left_out({});
                       // With trim set the job does not weigh the plans again, so the same
                       // question cannot come twice.
                       if (doc && answer == QMessageBox::Ok) queue(doc, rotation, true, true);
                     });
      },
      true);
}

// A damaged photo is never replaced by its turned re-encoding, which keeps
// only what could be read: the turn may go to a new file beside it.
void TurnCommands::offer_new_file(const DocGuard& doc, const std::string& path, Rotation rotation, bool trim,
                                  const QString& why) {
  if (!doc) return;
  doc->jobs().add_question(
      QCoreApplication::translate("Quiltwin", "Waiting for an answer..."),
      [this, doc, path, rotation, trim, why](const QueueHold& hold) {
        if (!doc) return;
        const QString text =
            QString(QCoreApplication::translate(
                        "Quiltwin",
                        "%1 is damaged: %2.\n\nTurned, the part that cannot be read would be grey, and the original "
                        "would be lost. It stays as it is only if the turned photo is written to another file.\n\nSave "
                        "the turned photo as a new file?"))
                .arg(doc->path_name(), why);
        // Save is the default here, unlike in ask_trim: it writes to a file chosen next and is the
        // answer that keeps the original.
        ask_question(c_.window.window_widget(), QMessageBox::Warning, text, QMessageBox::Save | QMessageBox::Cancel,
                     QMessageBox::Save, [this, doc, path, rotation, trim, hold](QMessageBox::StandardButton answer) {
                       if (!doc || answer != QMessageBox::Save) return;
                       // The hold is handed on to this second question, so it lasts until the
                       // target has been chosen or refused.
                       ask_target(c_.window.window_widget(), beside(doc->path_name(), "-turned"),
                                  QCoreApplication::translate("Quiltwin", "Save Turned Photo As"),
                                  [this, doc, path, rotation, trim, hold](const QString& target) {
                                    // An empty target means that no file was chosen, and nothing
                                    // is written. The path of the failed turn is passed on, so the
                                    // new file comes from the very photo the question was about.
                                    if (doc && !target.isEmpty())
                                      write_turned(doc, path, rotation, trim, target, true, true);
                                  });
                     });
      },
      true);
}

// Leaves the photo alone and writes a turned copy. The target is asked before anything is queued,
// and the document may close meanwhile, hence the guard.
void TurnCommands::save_turned_as(CDibDoc* doc, Rotation rotation) {
  if (!doc || doc->native_path().empty()) return;
  const DocGuard guard(doc);
  ask_target(c_.window.window_widget(), beside(doc->path_name(), "-turned"),
             QCoreApplication::translate("Quiltwin", "Save Turned Photo As"),
             [this, guard, rotation](const QString& target) {
               // The photo as the jobs before this one leave it.
               if (guard && !target.isEmpty()) write_turned(guard, {}, rotation, false, target, false, false);
             });
}

// path empty: the document's file when the job starts; trim false: an edge
// left out only when the turn needs it, and said.
void TurnCommands::write_turned(const DocGuard& doc, const std::string& path, Rotation rotation, bool trim,
                                const QString& target, bool next, bool offered) {
  // The coding options and the tag are taken when the job is queued, not when it starts as in
  // queue. The document must be there at this point, which the callers test just before the call.
  const RenderOptions written = render_options(c_.app.options);
  const int tag = shown_tag_of(doc);
  auto start = [this, doc, path, rotation, trim, target, written, tag, offered]() -> JobWork {
    if (!doc) return {};
    const std::string source = path.empty() ? doc->native_path() : path;
    // The work does not capture the document: once started, the copy is finished and reported even
    // if the photo's window closes.
    return [this, source, rotation, trim, target, written, tag, offered](const std::atomic<bool>& cancel) -> JobDone {
      TransformControl control;
      control.cancel = &cancel;
      // A new file loses nothing of the photo: the edge that must go, goes.
      const JpegInfo info = read_jpeg_info(source);
      // Trims only if the whole turn is refused and the trimmed one works. If neither does, or the
      // header cannot be read, the turn is still tried untrimmed and its result gives the reason
      // to tell.
      const bool must_trim = !trim && info.ok && !plan_rotation_of(info, rotation, false).valid &&
                             plan_rotation_of(info, rotation, true).valid;
      // Stays empty unless an edge goes without the user having been asked; the last step then
      // adds it to the status line.
      const QString left_out = must_trim ? trimmed_edges(info, plan_rotation_of(info, rotation, true), tag) : QString();
      const TransformResult r = rotate_jpeg_file(source, native_path(target), rotation, trim || must_trim, "",
                                                 written.coding, written.copy, control);
      return [this, r, target, left_out, offered] {
        if (!r.written) {
          show_information(QCoreApplication::translate("Quiltwin", "Cannot rotate image"),
                           target + ": " + reason_text(r.reason));
          return;
        }
        files_.reload_showing(target);  // already open: shown anew
        QString said = QString(QCoreApplication::translate("Quiltwin", "Saved the turned photo as %1")).arg(target);
        if (!left_out.isEmpty())
          said += QString(QCoreApplication::translate("Quiltwin", "; left out: %1")).arg(left_out);
        c_.window.show_status(said, 8000);
        // A turn offered for a damaged photo opens its new file and says no more of the damage,
        // which the question has already told. Otherwise the photo's window stays as it is, and
        // damage is told here for the first time.
        if (offered) {
          c_.app.open_document_file(target);
        } else if (!r.ok) {
          show_information(QCoreApplication::translate("Quiltwin", "The photo was turned, but its file is damaged"),
                           target + ": " + reason_text(r.reason));
        }
      };
    };
  };
  const QString what = QString(QCoreApplication::translate("Quiltwin", "Turning %1...")).arg(doc->title());
  if (next)
    doc->jobs().add_next(JobKind::Write, what, start);
  else
    doc->jobs().add(JobKind::Write, what, start);
}

}  // namespace quiltwin

// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/quiltwin_app.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QPointer>
#include <QProxyStyle>
#include <QSettings>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

#include "core/app/folder.h"
#include "core/app/settings_file.h"
#include "core/files/safe_output.h"
#include "core/messages/reasons.h"
#include "gui/app/main_frame.h"
#include "gui/app/memory_policy.h"
#include "gui/app/messages.h"
#include "gui/document/beside_window.h"
#include "gui/document/dib_doc.h"
#include "gui/document/job_queue.h"
#include "gui/document/read_ahead.h"
#include "gui/document/reason_text.h"
#include "gui/view/dib_view.h"

namespace quiltwin {

CQuiltwinApp::CQuiltwinApp() = default;

CQuiltwinApp::~CQuiltwinApp() {
  opens_.cancel_all();
  opens_.wait();
  for (CDibDoc* doc : opening_.keys()) delete doc;
  delete main_frame_;
  qDeleteAll(documents_);
}

namespace {

// Disabled menu items can be pointed at, as on the desktop this program
// comes from, so that their prompts show in the status bar too.
class PromptingStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    if (hint == SH_Menu_AllowActiveAndDisabled) return 1;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
};

}  // namespace

bool CQuiltwinApp::startup(const QStringList& args, const std::vector<std::string>& native) {
  if (!dynamic_cast<PromptingStyle*>(QApplication::style())) QApplication::setStyle(new PromptingStyle);
  main_frame_ = new CMainFrame(this);
  main_frame_->show();
  main_frame_->keep_on_screen();
  // A window manager puts its frame around the window only later.
  QTimer::singleShot(200, main_frame_, [this] { main_frame_->keep_on_screen(); });
  connect(this, &CQuiltwinApp::open_failed, this, &CQuiltwinApp::remove_recent_file);
  startup_dir_ = with_trailing_separator(current_directory());
  const UserFolders user = user_folders();
  options.settings_path = settings_path_in(startup_dir_, user);
  read_settings_file(options);
  build_drop_image_paths(options, startup_dir_, user);
  // Files to open are honoured; anything else starts without a document.
  // A single file that cannot be opened ends the program after its message.
  if (args.size() == 1 && !args[0].startsWith('-')) {
    // Both watch the start-up file alone: whichever comes first ends both.
    auto failed = std::make_shared<QMetaObject::Connection>();
    auto shown = std::make_shared<QMetaObject::Connection>();
    *failed = connect(this, &CQuiltwinApp::open_failed, this, [this, failed, shown] {
      disconnect(*failed);
      disconnect(*shown);
      start_failed_ = true;
      emit startup_failed();
    });
    *shown = connect(this, &CQuiltwinApp::opened, this, [failed, shown] {
      disconnect(*failed);
      disconnect(*shown);
    });
    static_cast<void>(native.size() == 1 ? open_native_file(native[0]) : open_document_file(args[0]));
  } else if (args.size() > 1) {
    // Several files (the desktop's %F): each opens, those that fail are
    // named in one message, and the others stay open.
    QStringList seen;
    std::vector<std::string> files;
    for (int i = 0; i < args.size(); ++i) {
      if (args[i].startsWith('-')) continue;
      const QString key = QFileInfo(args[i]).absoluteFilePath();
      if (seen.contains(key)) continue;
      seen << key;
      files.push_back(native.size() == std::size_t(args.size()) ? native[std::size_t(i)] : native_path(args[i]));
    }
    batch_left_ = static_cast<int>(files.size());
    for (const std::string& f : files) static_cast<void>(open_native_file(f));
  }
  return true;
}

CDibView* CQuiltwinApp::attach_view(CDibDoc* doc) {
  auto* view = new CDibView(doc, &options);
  connect(view, &CDibView::save_frame_requested, main_frame_,
          [this, view] { main_frame_->save_frame_as(view->document()); });
  main_frame_->add_child(view);
  return view;
}

CDibDoc* CQuiltwinApp::make_document() {
  auto* doc = new CDibDoc(options);
  connect(doc, &CDibDoc::message, this, [](const QString& text) { show_information(text); });
  connect(&doc->jobs(), &JobQueue::busy_changed, main_frame_, &CMainFrame::update_work_status);
  connect(&doc->jobs(), &JobQueue::failed, this, [](const QString& text) { show_information(text); });
  return doc;
}

CDibDoc* CQuiltwinApp::open_document_file(const QString& path) { return open_native_file(native_path(path)); }

namespace {

// Says why a file cannot be shown; collected, when several were given,
// for one message about all of them. True when a box shows it, which calls
// closed once it is closed.
bool report_unopened(const std::string& native, const QString& path, const DecodeResult& decoded,
                     QStringList* collected, const std::function<void()>& closed) {
  const QString reason = reason_text(decoded.reason);
  if (decoded.reason)
    static_cast<void>(std::fprintf(stderr, "%s: %s\n", native.c_str(), describe(decoded.reason).c_str()));
  if (collected) {
    *collected << path + ": " + reason;
    return false;
  }
  // Every failure ends in "Cannot load image", after the decoder's own box
  // where it has one.
  auto cannot_load = [path, reason, closed] {
    show_information(QCoreApplication::translate("Quiltwin", "Cannot load image"), path + ": " + reason, closed);
  };
  const DecodeFailure why = decoded.failure;
  if (why == DecodeFailure::NonRgb)
    show_warning(QCoreApplication::translate("Quiltwin", "JPEG Error"),
                 QCoreApplication::translate("Quiltwin", "We do not support non-RGB color spaces"),
                 path + ": " + reason, cannot_load);
  else if (why == DecodeFailure::NoDibHandle)
    show_warning(QCoreApplication::translate("Quiltwin", "JPEG Error"),
                 QCoreApplication::translate("Quiltwin", "Failed to create a DIB Handle"), path + ": " + reason,
                 cannot_load);
  else
    cannot_load();
  return true;
}

}  // namespace

CDibDoc* CQuiltwinApp::open_native_file(const std::string& native) {
  const QString path = shown_path(native);
  // A file already open, or being opened: its window comes forward.
  const QString canonical = QFileInfo(path).canonicalFilePath();
  if (!canonical.isEmpty()) {
    for (CDibDoc* d : documents_)
      if (QFileInfo(d->path_name()).canonicalFilePath() == canonical && main_frame_->bring_forward(d)) return d;
    for (auto it = opening_.begin(); it != opening_.end(); ++it)
      if (it.value() == canonical) return it.key();
  }
  auto* doc = make_document();
  opening_.insert(doc, canonical);
  queue_open(doc, native, TransformControl{}, false);
  return doc;
}

void CQuiltwinApp::queue_open(CDibDoc* doc, const std::string& native, const TransformControl& allowed, bool next) {
  // The full bitmap of a reduced first look follows in the background.
  const QSize room = main_frame_->photo_room();
  const QPointer<CDibDoc> guard(doc);
  // One file after the other, so that their windows come in the order asked.
  auto start = [this, guard, native, room, allowed]() -> JobWork {
    if (!guard) return {};
    return [this, guard, native, room, allowed](const std::atomic<bool>& cancel) -> JobDone {
      TransformControl control = allowed;
      control.cancel = &cancel;
      auto decoded = std::make_shared<DecodeResult>(decode_for_window(native, room, control));
      return [this, guard, native, decoded] {
        if (guard) finish_open(guard, native, std::move(*decoded));
      };
    };
  };
  if (next)
    opens_.add_next(JobKind::Read, QCoreApplication::translate("Quiltwin", "Opening..."), start);
  else
    opens_.add(JobKind::Read, QCoreApplication::translate("Quiltwin", "Opening..."), start);
}

void CQuiltwinApp::finish_open(CDibDoc* doc, const std::string& native, DecodeResult decoded) {
  const QString path = shown_path(native);
  // A likely decompression bomb is decoded only when the user asks for it:
  // the open ends, the question comes next, and Yes opens it again.
  if (decoded.likely_bomb) {
    const QPointer<CDibDoc> guard(doc);
    const QString text =
        QString(QCoreApplication::translate(
                    "Quiltwin", "%1 is a small file that declares a very large image.\n%2\n\nOpen it anyway?"))
            .arg(path, reason_text(decoded.reason));
    auto failed = std::make_shared<DecodeResult>(std::move(decoded));
    opens_.add_question(
        QCoreApplication::translate("Quiltwin", "Opening..."),
        [this, guard, native, text, failed](const QueueHold& hold) {
          if (!guard) return;
          ask_question(main_frame_, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
                       [this, guard, native, failed, hold](QMessageBox::StandardButton answer) {
                         if (!guard) return;
                         if (answer == QMessageBox::Yes) {
                           TransformControl allowed;
                           allowed.allow_large = true;
                           queue_open(guard, native, allowed, true);
                         } else {
                           failed->likely_bomb = false;
                           finish_open(guard, native, std::move(*failed));
                         }
                       });
        },
        true);
    return;
  }
  opening_.remove(doc);
  const bool decoded_ok = decoded.dib != nullptr;
  const bool in_batch = batch_left_ > 0;
  if (in_batch) --batch_left_;
  // The program may end after a failure's message (a file given at start):
  // the failure is told once the box is closed.
  auto failed = [this, path] {
    emit open_failed(path);
    finish_batch();
  };
  if (!decoded_ok) {
    if (!report_unopened(native, path, decoded, in_batch ? &batch_failures_ : nullptr, failed)) failed();
    delete doc;
    return;
  }
  if (!doc->load(native, std::move(decoded))) {
    show_information(QCoreApplication::translate("Quiltwin", "Image is too large"), path, failed);
    delete doc;
    return;
  }
  add_recent_file(doc->path_name());
  // What a killed run of the program left beside the photo goes.
  run_beside_window([folder = folder_of(native)] { static_cast<void>(remove_stale_temporaries(folder)); });
  documents_.append(doc);
  attach_view(doc);
  emit opened(doc);
  doc->decode_full_in_background();  // after what opened queued
  // The next photos read ahead, as after a step: the folder listed beside
  // the window.
  const QPointer<CDibDoc> guard(doc);
  const QSize room = main_frame_->photo_room();
  run_beside_window([guard, native, room] {
    auto photos = std::make_shared<std::vector<std::string>>(jpeg_files_in_order(list_folder(folder_of(native))));
    post_to(QCoreApplication::instance(), [guard, native, room, photos] {
      if (guard && guard->native_path() == native) guard->read_ahead().around(native, *photos, 1, room);
    });
  });
  if (doc->orientation() >= 2 && doc->orientation() <= 8) main_frame_->update_upright_bar();
  finish_batch();
}

void CQuiltwinApp::finish_batch() {
  if (batch_left_ > 0 || batch_failures_.isEmpty()) return;
  const QString text = batch_failures_.join("\n");
  batch_failures_.clear();
  show_information(QCoreApplication::translate("Quiltwin", "Cannot load these images"), text);
}

CDibDoc* CQuiltwinApp::new_document() {
  auto* doc = make_document();
  doc->on_new_document();
  documents_.append(doc);
  attach_view(doc);
  return doc;
}

CDibView* CQuiltwinApp::new_window(CDibDoc* doc) { return attach_view(doc); }

bool CQuiltwinApp::busy() const { return opens_.busy() || !opening_.isEmpty() || main_frame_->busy(); }

void CQuiltwinApp::close_document(CDibDoc* doc) {
  documents_.removeAll(doc);
  doc->deleteLater();
  // Once its bitmap has gone (beside the window too): what it held goes
  // back to the system.
  QTimer::singleShot(0, this, [] { trim_memory_beside_window(); });
}

void CQuiltwinApp::on_block_grid() {
  options.show_block_grid = !options.show_block_grid;
  for (CDibDoc* d : documents_) d->update_all_views();
}

void CQuiltwinApp::on_endpoint_snap() { options.endpoint_snap = !options.endpoint_snap; }

QStringList CQuiltwinApp::recent_files() const {
  return QSettings().value("RecentFiles").toStringList().mid(0, kRecentFiles);
}

void CQuiltwinApp::remove_recent_file(const QString& path) {
  QStringList list = recent_files();
  list.removeAll(path);
  QSettings().setValue("RecentFiles", list);
}

void CQuiltwinApp::add_recent_file(const QString& path) {
  QStringList list = recent_files();
  list.removeAll(path);
  list.prepend(path);
  QSettings().setValue("RecentFiles", list.mid(0, kRecentFiles));
}

}  // namespace quiltwin

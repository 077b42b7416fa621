// SPDX-License-Identifier: GPL-3.0-or-later
// The one application object: the shared options, the project's frame list
// and layout, start-up, and the application-wide commands.
#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

#include "core/app/app_options.h"
#include "core/document/decode.h"
#include "core/project/frame_list.h"
#include "core/project/join.h"
#include "gui/app/app_context.h"
#include "gui/document/job_queue.h"

namespace quiltwin {

class CMainFrame;
class CDibDoc;
class CDibView;

class CQuiltwinApp : public QObject, public AppContext {
  Q_OBJECT

 public:
  CQuiltwinApp();
  ~CQuiltwinApp() override;

  // Shows the main window, reads the settings of the working directory and
  // opens a file named on the command line. When that file cannot be opened
  // (after its message) the program ends: startup_failed comes, and
  // start_failed() tells.
  // native: the same arguments as the system's bytes, when known (file
  // names need not be text).
  [[nodiscard]] bool startup(const QStringList& args, const std::vector<std::string>& native = {});

  // Opens the file in a new document and window: the document whose decode
  // is queued (or the one that has the file open already). Its window
  // comes once the file is read (opened); a file that cannot be shown gets
  // its message, and the document goes (open_failed).
  CDibDoc* open_document_file(const QString& path) override;
  CDibDoc* open_native_file(const std::string& native);
  [[nodiscard]] bool start_failed() const { return start_failed_; }
  // Whether a file is being opened, or any document or the project works.
  [[nodiscard]] bool busy() const;
  // Ctrl+N: an empty image window.
  CDibDoc* new_document() override;
  // Another window on the same document.
  CDibView* new_window(CDibDoc* doc) override;

  void on_block_grid() override;
  void on_endpoint_snap() override;

  [[nodiscard]] QStringList recent_files() const override;
  void add_recent_file(const QString& path) override;
  void remove_recent_file(const QString& path);

  CMainFrame* main_frame() const { return main_frame_; }
  const QList<CDibDoc*>& documents() const override { return documents_; }
  void close_document(CDibDoc* doc) override;

  static constexpr int kRecentFiles = 4;

 signals:
  void opened(CDibDoc* doc);
  void open_failed(const QString& path);
  void startup_failed();

 private:
  // next: before the other files queued (a question about this one was answered).
  void queue_open(CDibDoc* doc, const std::string& native, const TransformControl& allowed, bool next);
  void finish_open(CDibDoc* doc, const std::string& native, DecodeResult decoded);
  CDibView* attach_view(CDibDoc* doc);
  CDibDoc* make_document();
  // After the last of several files given at start: one message for those
  // that failed.
  void finish_batch();

  CMainFrame* main_frame_ = nullptr;
  QList<CDibDoc*> documents_;
  QMap<CDibDoc*, QString> opening_;  // documents whose file is being read, with its canonical path
  bool start_failed_ = false;
  int batch_left_ = 0;  // of the files given at start, still being opened
  QStringList batch_failures_;
  JobQueue opens_;  // reading files for new windows
  std::string startup_dir_;
};

}  // namespace quiltwin

// The one application object: the shared options, the project's frame list
// and layout, start-up, and the application-wide commands.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

#include "core/app/app_options.h"
#include "core/project/frame_list.h"
#include "core/project/join.h"

namespace quiltwin {

class CMainFrame;
class CDibDoc;
class CDibView;

class CQuiltwinApp : public QObject {
  Q_OBJECT

 public:
  CQuiltwinApp();
  ~CQuiltwinApp() override;

  // Shows the main window, reads the settings of the working directory and
  // opens a file named on the command line. False when that file could not
  // be opened (after its message): the program then ends.
  // native: the same arguments as the system's bytes, when known (file
  // names need not be text).
  [[nodiscard]] bool startup(const QStringList& args, const std::vector<std::string>& native = {});

  // A new document and window for the file, or null after its message.
  CDibDoc* open_document_file(const QString& path);
  CDibDoc* open_native_file(const std::string& native);
  // Ctrl+N: an empty image window.
  CDibDoc* new_document();
  // Another window on the same document.
  CDibView* new_window(CDibDoc* doc);

  void on_block_grid();
  void on_endpoint_snap();

  QStringList recent_files() const;
  void add_recent_file(const QString& path);
  void remove_recent_file(const QString& path);

  CMainFrame* main_frame() const { return main_frame_; }
  const QList<CDibDoc*>& documents() const { return documents_; }
  void close_document(CDibDoc* doc);

  AppOptions options;
  FrameList frames;
  ProjectLayout layout;

  static constexpr int kRecentFiles = 4;

 private:
  CDibView* attach_view(CDibDoc* doc);
  CDibDoc* make_document();

  CMainFrame* main_frame_ = nullptr;
  QList<CDibDoc*> documents_;
  std::string startup_dir_;
};

}  // namespace quiltwin

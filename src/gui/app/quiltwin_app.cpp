#include "gui/app/quiltwin_app.h"

#include <QDir>
#include <QSettings>

#include "gui/app/main_frame.h"
#include "gui/app/messages.h"
#include "core/app/settings_file.h"
#include "gui/document/dib_doc.h"
#include "gui/view/dib_view.h"

namespace quiltwin {
namespace {

CQuiltwinApp* g_app = nullptr;

}  // namespace

CQuiltwinApp* the_app() { return g_app; }

CQuiltwinApp::CQuiltwinApp() { g_app = this; }

CQuiltwinApp::~CQuiltwinApp() {
  delete main_frame_;
  qDeleteAll(documents_);
  if (g_app == this) g_app = nullptr;
}

bool CQuiltwinApp::startup(const QStringList& args, const std::vector<std::string>& native) {
  main_frame_ = new CMainFrame(this);
  main_frame_->show();
  startup_dir_ = with_trailing_separator(current_directory());
  options.settings_path = settings_path_for(startup_dir_);
  read_settings_file(options);
  build_drop_image_paths(options, startup_dir_);
  // Only a file to open is honoured; anything else starts without a document.
  if (args.size() == 1 && !args[0].startsWith('-'))
    return (native.size() == 1 ? open_native_file(native[0]) : open_document_file(args[0])) != nullptr;
  return true;
}

CDibView* CQuiltwinApp::attach_view(CDibDoc* doc) {
  auto* view = new CDibView(doc, this);
  main_frame_->add_child(view);
  return view;
}

CDibDoc* CQuiltwinApp::open_document_file(const QString& path) { return open_native_file(native_path(path)); }

CDibDoc* CQuiltwinApp::open_native_file(const std::string& native) {
  auto* doc = new CDibDoc(this);
  if (!doc->open_native(native)) {
    delete doc;
    return nullptr;
  }
  documents_.append(doc);
  attach_view(doc);
  return doc;
}

CDibDoc* CQuiltwinApp::new_document() {
  auto* doc = new CDibDoc(this);
  doc->on_new_document();
  documents_.append(doc);
  attach_view(doc);
  return doc;
}

CDibView* CQuiltwinApp::new_window(CDibDoc* doc) { return attach_view(doc); }

void CQuiltwinApp::close_document(CDibDoc* doc) {
  documents_.removeAll(doc);
  doc->deleteLater();
}

void CQuiltwinApp::on_block_grid() {
  options.show_block_grid = !options.show_block_grid;
  for (CDibDoc* d : documents_) d->update_all_views();
}

void CQuiltwinApp::on_endpoint_snap() { options.endpoint_snap = !options.endpoint_snap; }

QStringList CQuiltwinApp::recent_files() const {
  return QSettings().value("RecentFiles").toStringList().mid(0, kRecentFiles);
}

void CQuiltwinApp::add_recent_file(const QString& path) {
  QStringList list = recent_files();
  list.removeAll(path);
  list.prepend(path);
  QSettings().setValue("RecentFiles", list.mid(0, kRecentFiles));
}

}  // namespace quiltwin

// SPDX-License-Identifier: GPL-3.0-or-later
// What the main window asks of the application: its shared options, the
// project, the documents and the recent-file list. The application object
// provides it; the main window knows no more of it, so the two do not
// include each other.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "core/app/app_options.h"
#include "core/project/frame_list.h"
#include "core/project/join.h"

namespace quiltwin {

class CDibDoc;
class CDibView;

class AppContext {
 public:
  virtual ~AppContext() = default;

  // Opens the file in a new document and window (see CQuiltwinApp).
  virtual CDibDoc* open_document_file(const QString& path) = 0;
  // Ctrl+N: an empty image window.
  virtual CDibDoc* new_document() = 0;
  // Another window on the same document.
  virtual CDibView* new_window(CDibDoc* doc) = 0;
  virtual const QList<CDibDoc*>& documents() const = 0;
  // The document's last window closed.
  virtual void close_document(CDibDoc* doc) = 0;

  virtual void on_block_grid() = 0;
  virtual void on_endpoint_snap() = 0;

  [[nodiscard]] virtual QStringList recent_files() const = 0;
  virtual void add_recent_file(const QString& path) = 0;

  AppOptions options;
  FrameList frames;
  ProjectLayout layout;
};

}  // namespace quiltwin

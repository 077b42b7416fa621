// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/view/thumbnail_strip.h"

#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cstdlib>

#include "core/app/folder.h"
#include "core/files/safe_output.h"
#include "gui/document/beside_window.h"
#include "gui/document/job_queue.h"
#include "gui/document/thumbnails.h"

namespace quiltwin {

namespace {

// Shows a folder's photos as a row of tiles and fills in their thumbnails as they are needed.
// show_photo() lists the folder beside the window and hands names and file identities to the
// model; mark() then selects the photo and reports the rows in view through want(). From there
// make_next() makes one thumbnail at a time, each finished one starting the next. Jobs work on
// copies and touch the model or strip only in the step they post back, where a stop flag or a
// listing number tells whether the result still counts.
constexpr int kIcon = 96;  // shown, from thumbnails of 128 (256 on a dense screen)
constexpr int kNormal = static_cast<int>(ThumbnailSize::Normal);
constexpr int kHeldBeyond = 40;  // thumbnails held on each side of the view

// images_ is keyed by this decoded form while names_ holds the native bytes, so a lookup by a
// listed name has to go through here.
QString shown_name(const std::string& name) { return QFile::decodeName(QByteArray::fromStdString(name)); }

// A tile: the thumbnail centred, the photo shown on the highlight colour
// (as bright when the strip has no focus, which it never takes), a grey
// patch while its thumbnail is made.
class TileDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const override {
    if (o.state & QStyle::State_Selected) p->fillRect(o.rect, o.palette.color(QPalette::Active, QPalette::Highlight));
    // A tile of 104 points leaves 96 for the icon; the grey patch then drops 12 at each side and
    // 24 above and below, so 72 x 48.
    const QRect room = o.rect.adjusted(4, 4, -4, -4);
    const QIcon icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
    if (icon.isNull())
      p->fillRect(room.adjusted(room.width() / 8, room.height() / 4, -room.width() / 8, -room.height() / 4),
                  o.palette.color(QPalette::Mid));
    else
      icon.paint(p, room, Qt::AlignCenter);
  }
  // The icon plus the 4 point margin paint() leaves on each side; the strip's grid size uses the
  // same sum.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {kIcon + 8, kIcon + 8}; }
};

}  // namespace

StripModel::StripModel(QObject* parent) : QAbstractListModel(parent) {}

StripModel::~StripModel() {
  // A job still running holds its own reference to the flag, so it can read it after the model is
  // gone.
  if (stop_) *stop_ = true;
}

int StripModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(names_.size());
}

QVariant StripModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const QString name = shown_name(names_[static_cast<std::size_t>(index.row())]);
  if (role == Qt::ToolTipRole || role == Qt::AccessibleTextRole) return name;
  if (role == Qt::DecorationRole) {
    const auto it = images_.find(name);
    if (it != images_.end()) return it.value().icon;
  }
  return {};
}

// A linear search, -1 when the name is not listed.
int StripModel::row_of(const std::string& name) const {
  const auto it = std::find(names_.begin(), names_.end(), name);
  return it == names_.end() ? -1 : static_cast<int>(it - names_.begin());
}

void StripModel::set_photos(const std::string& folder, std::vector<std::string> names,
                            const std::vector<FileIdentity>& files) {
  beginResetModel();
  if (folder != folder_) {
    if (stop_) *stop_ = true;  // what was being made for the folder left is of no use
    // The old job keeps the flag that was set; the next job makes a fresh one.
    stop_.reset();
    // The abandoned job's posted step returns before it clears this, so without the reset no
    // thumbnail would be started for the new folder.
    making_ = false;
    images_.clear();
  }
  folder_ = folder;
  names_ = std::move(names);
  // Only the files still there as they were keep their thumbnails.
  QHash<QString, Tile> kept;
  // names and files are paired by index; a name without an identity loses its thumbnail and is
  // made again.
  for (std::size_t i = 0; i < names_.size() && i < files.size(); ++i)
    if (const auto it = images_.find(shown_name(names_[i])); it != images_.end() && files[i] == it.value().made_from)
      kept.insert(it.key(), it.value());
  images_ = kept;
  endResetModel();
}

void StripModel::want(int first, int last, int near) {
  // Kept because make_next() reads them again after each thumbnail, so a scroll redirects the work
  // still to come.
  first_ = first;
  last_ = last;
  near_ = near;
  // Memory stays bounded: thumbnails far from the view go.
  const int keep_from = std::min(first, near) - kHeldBeyond, keep_to = std::max(last, near) + kHeldBeyond;
  for (auto it = images_.begin(); it != images_.end();) {
    const int row = row_of(QFile::encodeName(it.key()).toStdString());
    if (row < keep_from || row > keep_to)
      it = images_.erase(it);
    else
      ++it;
  }
  make_next();
}

void StripModel::make_next() {
  // One job at a time: a call made meanwhile does nothing, as the running job's posted step calls
  // here again.
  if (making_ || names_.empty()) return;
  // The missing one in view nearest the photo shown; then those around it.
  int best = -1;
  // Covers the view and the photo shown even when that is scrolled away: view 10 to 20 with 50
  // shown gives 10 to 50. It lies within what want() keeps, so a new thumbnail is not dropped at
  // once.
  const int from = std::max(0, std::min(first_, near_)), to = std::min(rowCount() - 1, std::max(last_, near_));
  for (int row = from; row <= to; ++row) {
    if (images_.contains(shown_name(names_[static_cast<std::size_t>(row)]))) continue;
    // On a tie the lower row wins: with 5 shown and 3 and 7 missing, 3 is made first.
    if (best < 0 || std::abs(row - near_) < std::abs(best - near_)) best = row;
  }
  if (best < 0) return;
  making_ = true;
  if (!stop_) stop_ = std::make_shared<std::atomic<bool>>(false);
  const std::shared_ptr<std::atomic<bool>> stop = stop_;
  const std::string name = names_[static_cast<std::size_t>(best)];
  const std::string path = folder_ + "/" + name;
  const QPointer<StripModel> self(this);
  // A tile of kIcon points needs more than 128 pixels on a dense screen.
  const ThumbnailSize size = kIcon * pixel_ratio_ > kNormal ? ThumbnailSize::Large : ThumbnailSize::Normal;
  run_beside_window([self, stop, name, path, size] {
    if (stop->load()) return;
    const FileIdentity from = identity_at(path);  // before: a file replaced meanwhile is made again
    QImage made = thumbnail_for(path, size, stop.get());
    if (made.isNull()) {  // a file that shows nothing: an empty tile, asked for no more
      made = QImage(1, 1, QImage::Format_ARGB32);
      made.fill(Qt::transparent);
    }
    // Through the hand-over the race checker sees.
    post_to(QCoreApplication::instance(), [self, stop, name, made, from] {
      // Dropped when the model is gone or the folder was left; a model that has moved on holds
      // another flag or none.
      if (!self || stop->load() || stop != self->stop_) return;
      self->making_ = false;
      // Looked up anew, since a relist of the same folder may have moved or removed the photo
      // while it was made.
      const int row = self->row_of(name);
      if (row >= 0) {
        // The pixmap is made here and not in the job, because QPixmap belongs to the GUI thread.
        self->images_.insert(shown_name(name), {QIcon(QPixmap::fromImage(made)), from});
        emit self->dataChanged(self->index(row), self->index(row), {Qt::DecorationRole});
      }
      self->make_next();
    });
  });
}

ThumbnailStrip::ThumbnailStrip(QWidget* parent) : QListView(parent), model_(new StripModel(this)) {
  setObjectName("thumbnail_strip");
  setModel(model_);
  setViewMode(QListView::IconMode);
  setFlow(QListView::LeftToRight);
  setWrapping(false);
  setMovement(QListView::Static);
  setUniformItemSizes(true);
  setIconSize(QSize(kIcon, kIcon));
  setGridSize(QSize(kIcon + 8, kIcon + 8));
  setItemDelegate(new TileDelegate(this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFocusPolicy(Qt::NoFocus);  // the keys stay the photo's
  // Room for the scroll bar is always included, so the strip keeps its height whether or not the
  // bar shows.
  setFixedHeight(kIcon + 8 + 2 * frameWidth() + horizontalScrollBar()->sizeHint().height());
  // The view has already made the clicked tile current, so the mark is put back until show_photo()
  // confirms the change.
  connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
    const std::string name = model_->names()[static_cast<std::size_t>(index.row())];
    if (name == shown_) return;
    mark(shown_);  // the mark moves when the photo is shown
    emit photo_chosen(model_->folder() + "/" + name);
  });
}

void ThumbnailStrip::show_photo(const std::string& native_path, bool relist) {
  // Set on each call, as the window may have moved to a screen of another density.
  model_->set_pixel_ratio(devicePixelRatioF());
  const std::string folder = folder_of(native_path);
  const std::string name = name_of(native_path);
  shown_ = name;
  if (!relist && folder == model_->folder() && model_->row_of(name) >= 0) {
    mark(name);
    return;
  }
  // Numbers the request: if listing 5 is asked while 4 still runs, the result of 4 is discarded
  // when it arrives.
  const int asked = ++listing_;
  const QPointer<ThumbnailStrip> self(this);
  run_beside_window([self, asked, folder] {
    auto names = std::make_shared<std::vector<std::string>>(jpeg_files_in_order(list_folder(folder)));
    auto files = std::make_shared<std::vector<FileIdentity>>();
    // In the order of names, as set_photos() pairs the two by index.
    for (const std::string& n : *names) files->push_back(identity_at(folder + "/" + n));
    post_to(QCoreApplication::instance(), [self, asked, folder, names, files] {
      if (!self || asked != self->listing_) return;  // a later listing was asked
      self->model_->set_photos(folder, std::move(*names), *files);
      // Marks the photo shown by now, which may differ from the one that started the listing.
      // Needed after set_photos(), whose reset clears the selection and which starts no thumbnails
      // itself.
      self->mark(self->shown_);
    });
  });
}

std::string ThumbnailStrip::marked() const {
  const QModelIndex i = currentIndex();
  return i.isValid() ? model_->names()[static_cast<std::size_t>(i.row())] : std::string();
}

void ThumbnailStrip::mark(const std::string& name) {
  const int row = model_->row_of(name);
  if (row < 0) {
    clearSelection();
    setCurrentIndex(QModelIndex());
  } else {
    setCurrentIndex(model_->index(row));
    scrollTo(model_->index(row), QAbstractItemView::PositionAtCenter);
  }
  // Asked even if scrollTo() moved nothing, since then scrollContentsBy() is not called.
  ask_for_visible();
}

void ThumbnailStrip::ask_for_visible() {
  const int count = model_->rowCount();
  if (count == 0) return;
  // Probes 4 points inside each edge at mid-height. A probe that hits no tile falls back to the
  // end of the list: five photos in a wide strip give rows 0 to 4.
  const QModelIndex left = indexAt(QPoint(4, viewport()->height() / 2));
  const QModelIndex right = indexAt(QPoint(viewport()->width() - 4, viewport()->height() / 2));
  const int first = left.isValid() ? left.row() : 0;
  const int last = right.isValid() ? right.row() : count - 1;
  // A photo not in the list counts as row 0.
  const int near = std::max(0, model_->row_of(shown_));
  model_->want(first, last, near);
}

void ThumbnailStrip::resizeEvent(QResizeEvent* event) {
  QListView::resizeEvent(event);
  ask_for_visible();
}

void ThumbnailStrip::scrollContentsBy(int dx, int dy) {
  // The base class scrolls first, so that the probes see the new position.
  QListView::scrollContentsBy(dx, dy);
  ask_for_visible();
}

}  // namespace quiltwin

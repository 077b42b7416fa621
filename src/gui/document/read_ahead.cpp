// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/document/read_ahead.h"

#include <algorithm>

#include "core/app/folder.h"
#include "core/document/dib.h"
#include "core/view/zoom.h"
#include "gui/document/beside_window.h"

namespace quiltwin {

namespace {

// The codec's reduction whose picture still covers the fitted view of a
// window of room. Every scan of a progressive file must be read even for a
// reduced picture: it is decoded once, whole.
int window_reduction(const JpegInfo& info, QSize room) {
  if (room.isEmpty() || !info.ok || info.multi_scan || (info.width <= room.width() && info.height <= room.height()))
    return 1;
  return reduction_covering(fit_zoom(info.width, info.height, room.width(), room.height()));
}

}  // namespace

DecodeResult decode_for_window(const std::string& native, QSize room, const TransformControl& control) {
  const JpegInfo info = room.isEmpty() ? JpegInfo{} : read_jpeg_info(native);
  return decode_jpeg_file(native, control, window_reduction(info, room));
}

ReadAhead::~ReadAhead() { clear(); }

void ReadAhead::around(const std::string& shown, const std::vector<std::string>& photos, int direction, QSize room) {
  // The shown photo and the work beside it keep the rest.
  const std::uint64_t memory = TransformControl{}.memory_limit / 4;
  const std::string folder = folder_of(shown);
  const std::string name = name_of(shown);
  std::vector<std::string> wanted;
  const Step onward = direction < 0 ? Step::Previous : Step::Next;
  const Step back = direction < 0 ? Step::Next : Step::Previous;
  for (Step s : {onward, back}) {
    const std::string next = step_to(photos, name, s);
    if (!next.empty()) wanted.push_back(folder + "/" + next);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // What is not wanted, or was read for another room, goes.
  std::vector<std::shared_ptr<Entry>> kept;
  for (const auto& e : entries_) {
    const bool still = e->room == room && std::find(wanted.begin(), wanted.end(), e->path) != wanted.end();
    if (still) {
      kept.push_back(e);
    } else {
      *e->stop = true;
      std::lock_guard<std::mutex> entry(e->mutex);
      if (e->done) release_beside_window(std::move(e->result.dib));  // a large bitmap's pages go beside the window
    }
  }
  entries_ = kept;
  for (const std::string& path : wanted) {
    const bool held = std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) { return e->path == path; });
    if (held) continue;
    auto e = std::make_shared<Entry>();
    e->path = path;
    e->room = room;
    e->read = identity_at(path);
    e->stop = std::make_shared<std::atomic<bool>>(false);
    entries_.push_back(e);
    // The task holds its entry, not this: it may end after this is gone.
    run_beside_window([e, path, room, memory] {
      if (e->stop->load()) return;
      // Within what the two may hold: the picture's size read off its header.
      const JpegInfo info = read_jpeg_info(path);
      if (!info.ok) return;
      // Whole when the two fit: the step then shows it sharp at every zoom
      // at once, with no full decode after it; else as the window shows it.
      const std::uint64_t bytes = 3ull * std::uint64_t(info.width) * std::uint64_t(info.height);
      const int reduce = bytes <= memory / 2 ? 1 : window_reduction(info, room);
      if (bytes / (std::uint64_t(reduce) * reduce) > memory / 2) return;
      TransformControl control;
      control.cancel = e->stop.get();
      DecodeResult result = decode_jpeg_file(path, control, reduce);
      std::lock_guard<std::mutex> lock(e->mutex);
      if (e->stop->load()) return;  // its bitmap goes with it, here
      e->result = std::move(result);
      e->info = info;
      e->reduce = reduce;
      e->done = true;
    });
  }
}

std::optional<DecodeResult> ReadAhead::take(const std::string& path, QSize room) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    const std::shared_ptr<Entry> e = *it;
    std::lock_guard<std::mutex> entry(e->mutex);
    if (e->path != path || !e->done || !e->result.dib) continue;
    // Read for a window of another size: taken while it is as sharp as one
    // read for this one would be.
    if (e->room != room && window_reduction(e->info, room) < e->reduce) continue;
    entries_.erase(it);
    // Only the very file read: another moved in under its name is read anew.
    if (identity_at(path) != e->read) return std::nullopt;
    return std::move(e->result);
  }
  return std::nullopt;
}

void ReadAhead::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& e : entries_) {
    *e->stop = true;
    std::lock_guard<std::mutex> entry(e->mutex);
    if (e->done) release_beside_window(std::move(e->result.dib));
  }
  entries_.clear();
}

std::vector<std::string> ReadAhead::ready() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> paths;
  for (const auto& e : entries_) {
    std::lock_guard<std::mutex> entry(e->mutex);
    if (e->done && e->result.dib) paths.push_back(e->path);
  }
  return paths;
}

}  // namespace quiltwin

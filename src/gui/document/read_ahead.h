// SPDX-License-Identifier: GPL-3.0-or-later
// The photos a step is likely to show next, read before it is asked for:
// after a photo is shown, its neighbours in the folder (the one in the
// direction of the last step first), each decoded whole when memory allows
// (else as a window would show it), beside the window. A step to one of them shows it at once; what was
// read for another folder or direction goes.
#pragma once

#include <QSize>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/document/decode.h"
#include "core/files/safe_output.h"

namespace quiltwin {

// A file's decode for a window of room (empty: shown at 1:1): reduced by
// the codec's DCT scaling, the least that still covers the fitted view.
DecodeResult decode_for_window(const std::string& native, QSize room, const TransformControl& control);

class ReadAhead {
 public:
  ReadAhead() = default;
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The photo at shown is on the screen, the last step went direction
  // (+1 onward, -1 back, 0 none): its neighbours among photos (the names of
  // its folder in stepping order) are read for a window of room, the one
  // onward first, together within a quarter of the memory limit. What is
  // held or being read for any other photo goes.
  void around(const std::string& shown, const std::vector<std::string>& photos, int direction, QSize room);
  // The picture read of path, taken from here, when its file is still the
  // one read and it is as sharp as one read for a window of room; none
  // otherwise. Safe on any thread.
  [[nodiscard]] std::optional<DecodeResult> take(const std::string& path, QSize room);
  // Lets go of everything, and stops what is being read.
  void clear();
  // What is held, for tests: the paths read and ready.
  [[nodiscard]] std::vector<std::string> ready() const;

 private:
  struct Entry {
    std::mutex mutex;  // done and result: written beside the window
    std::string path;
    QSize room;
    FileIdentity read;
    std::shared_ptr<std::atomic<bool>> stop;
    bool done = false;
    DecodeResult result;
    JpegInfo info;   // of the file read
    int reduce = 1;  // the codec's reduction it was read at
  };
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace quiltwin

// SPDX-License-Identifier: GPL-3.0-or-later
// The project: up to 20 frames collected from open images, in join order,
// and the Project menu's listing of them.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/document/frame.h"

namespace quiltwin {

struct FrameList {
  static constexpr int kCapacity = 20;
  int count = 0;
  int menu_item_count = 0;
  std::array<Frame, kCapacity> entries;  // copied from their images when added
  std::array<int, kCapacity> marks{};
  // What the Project menu lists after its own items: a separator once the
  // first frame was added, then one item per frame (command 100 + index).
  bool menu_separator = false;
  std::vector<std::string> menu_items;
};

constexpr int kFirstFrameCommand = 100;

// Appends a frame and brings the menu listing up to date; false (and nothing
// changed) when the list is full.
[[nodiscard]] bool add_frame(FrameList& list, const Frame& frame);

// Removes every marked entry, keeping the order of the rest. The menu
// listing is left for the next add_frame to rebuild.
void delete_marked_frames(FrameList& list);

std::string frame_menu_text(const FrameList& list, int index);

// Nr., Filename, Cropspec, Block, Lo., Le.
std::array<std::string, 6> frame_row_texts(const FrameList& list, int index);

}  // namespace quiltwin

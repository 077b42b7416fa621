// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/project/frame_list.h"

#include <cstdio>

namespace quiltwin {

// Keeps a project's frames packed at the front of a fixed array, with their marks beside them, and
// words them for the menu and for table rows. Only the first count entries are live. Deleting
// lowers count but leaves menu_item_count, and that difference tells the next add_frame that the
// menu texts are stale.
[[nodiscard]] bool add_frame(FrameList& list, const Frame& frame) {
  if (list.count >= FrameList::kCapacity) return false;
  list.entries[list.count] = frame;
  if (list.menu_item_count == 0) list.menu_separator = true;
  // With three frames listed and one deleted, count is 2 against 3: the two left are listed afresh
  // with new numbers, then the new frame becomes the third.
  if (list.menu_item_count != list.count) {
    list.menu_items.clear();
    for (int i = 0; i < list.count; ++i) list.menu_items.push_back(frame_menu_text(list, i));
  }
  list.menu_items.push_back(frame_menu_text(list, list.count));
  list.count += 1;
  list.menu_item_count = list.count;
  return true;
}

void delete_marked_frames(FrameList& list) {
  for (;;) {
    int i = 0;
    while (i < list.count && !list.marks[i]) ++i;
    if (i == list.count) return;
    list.count -= 1;
    // count is already lowered, so j + 1 reaches at most the old last entry. The outer loop then
    // scans again, which catches a marked neighbour moved into slot i.
    for (int j = i; j < list.count; ++j) {
      list.entries[j] = list.entries[j + 1];
      list.marks[j] = list.marks[j + 1];
    }
  }
}

std::string frame_menu_text(const FrameList& list, int index) {
  const Frame& e = list.entries[index];
  const CropRect& c = e.crop;
  // The ampersand makes the digit a menu access key; from the tenth frame on the number has two
  // digits, so none is set.
  return std::string(index < 9 ? "&" : "") + std::to_string(index + 1) + " " + e.title + " " + format_cropspec(c) +
         " " + std::to_string(e.block_width) + "x" + std::to_string(e.block_height) + " " +
         std::to_string(e.drop_logo) + " " + std::to_string(e.drop_legend);
}

std::array<std::string, 6> frame_row_texts(const FrameList& list, int index) {
  const Frame& e = list.entries[index];
  char number[16];
  static_cast<void>(std::snprintf(number, sizeof number, "%2d.", index + 1));
  return {number,
          e.title,
          format_cropspec(e.crop),
          std::to_string(e.block_width) + "x" + std::to_string(e.block_height),
          std::to_string(e.drop_logo),
          std::to_string(e.drop_legend)};
}

}  // namespace quiltwin

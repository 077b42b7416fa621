// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/project/frame_list.h"

#include <gtest/gtest.h>

namespace quiltwin {
namespace {

// Adds frames to a FrameList, marks and deletes some, and checks the entries against the menu
// texts kept beside them. The two can differ for a while: deleting changes the entries at once,
// but the menu is rebuilt only by the next successful add. Frames built here differ by title, and
// by size where needed, so the expected texts can be written out in full.
Frame frame(const std::string& title, int w = 320, int h = 240) {
  Frame e;
  e.source_path = "/photos/" + title;
  e.title = title;
  e.crop = {w, h, 16, 32};
  e.block_width = 16;
  e.block_height = 8;
  e.drop_logo = 1;
  e.drop_legend = 2;
  return e;
}

// Reads only the first count entries; what lies beyond them is not part of the list.
std::vector<std::string> titles(const FrameList& l) {
  std::vector<std::string> t;
  for (int i = 0; i < l.count; ++i) t.push_back(l.entries[i].title);
  return t;
}

TEST(FrameList, AddsUpToTwentyAndListsThemInTheMenu) {
  FrameList l;
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(add_frame(l, frame("f" + std::to_string(i))));
  // A copy, to show that the refused add leaves the menu untouched.
  const std::vector<std::string> menu = l.menu_items;
  EXPECT_FALSE(add_frame(l, frame("extra")));
  EXPECT_EQ(l.count, 20);
  EXPECT_EQ(l.menu_items, menu);
  EXPECT_TRUE(l.menu_separator);
  // Number, title, crop as width x height + x + y, block size, logo and legend.
  EXPECT_EQ(l.menu_items[0], "&1 f0 320x240+16+32 16x8 1 2");
  EXPECT_EQ(l.menu_items[8], "&9 f8 320x240+16+32 16x8 1 2");
  // Only the numbers 1 to 9 get the "&" that marks a menu's access key.
  EXPECT_EQ(l.menu_items[9], "10 f9 320x240+16+32 16x8 1 2");
}

TEST(FrameList, RowTexts) {
  FrameList l;
  EXPECT_TRUE(add_frame(l, frame("a.jpg")));
  // The row number is padded to two places, so " 1." lines up with "10.".
  EXPECT_EQ(frame_row_texts(l, 0), (std::array<std::string, 6>{" 1.", "a.jpg", "320x240+16+32", "16x8", "1", "2"}));
}

TEST(FrameList, DeletingKeepsOrderAndTheMenuCatchesUpOnNextAdd) {
  FrameList l;
  for (const char* t : {"A", "B", "C"}) EXPECT_TRUE(add_frame(l, frame(t)));
  l.marks[1] = 1;
  delete_marked_frames(l);
  EXPECT_EQ(titles(l), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(l.menu_items.size(), 3u);  // still A, B, C
  // The rebuild renumbers too: C was third and is now second.
  EXPECT_TRUE(add_frame(l, frame("D")));
  ASSERT_EQ(l.menu_items.size(), 3u);
  EXPECT_EQ(l.menu_items[1].substr(0, 5), "&2 C ");
  EXPECT_EQ(l.menu_items[2].substr(0, 5), "&3 D ");

  // Marks on 0 and 1 of three leave the former entry 2 alone.
  l.marks = {};
  l.marks[0] = l.marks[1] = 1;
  delete_marked_frames(l);
  EXPECT_EQ(titles(l), (std::vector<std::string>{"D"}));

  // All deleted, then one added: one separator and one item.
  l.marks = {};
  l.marks[0] = 1;
  delete_marked_frames(l);
  EXPECT_EQ(l.count, 0);
  EXPECT_TRUE(add_frame(l, frame("E")));
  EXPECT_TRUE(l.menu_separator);
  EXPECT_EQ(l.menu_items, (std::vector<std::string>{"&1 E 320x240+16+32 16x8 1 2"}));
}

TEST(FrameList, EntriesAreCopies) {
  FrameList l;
  Frame e = frame("a");
  EXPECT_TRUE(add_frame(l, e));
  // Changes the caller's frame after it was added; the first entry must keep its width of 320. The
  // second add also shows that an equal title is accepted.
  e.crop.width = 1;
  EXPECT_TRUE(add_frame(l, e));
  EXPECT_EQ(l.entries[0].crop.width, 320);
  EXPECT_EQ(l.entries[1].crop.width, 1);
}

}  // namespace
}  // namespace quiltwin

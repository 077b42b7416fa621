// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/folder.h"

#include <gtest/gtest.h>

namespace quiltwin {
namespace {

// Checks the folder helpers on plain lists of names, with no directory read: jpeg_files_in_order
// filters and sorts, step_to finds a neighbour in a list already sorted, and unused_name builds a
// free name from a stem and a suffix, with stem_of as the way to get a stem from a path.
TEST(Folder, PhotosInFileManagerOrder) {
  const std::vector<std::string> names = {"c10.jpg", "notes.txt", "B.jpg", "c9.JPG", "a.jpg", "d.jpeg", ".jpg",
                                          "img002.jpg", "img1.jpg", "e.jpe", "readme",
                                          // hidden: a file being written beside its target, another program's
                                          ".quiltwin-Ab12Cd.jpg", "._a.jpg"};
  // Letter case is ignored and runs of digits compare as numbers, so c9.JPG comes before c10.jpg
  // and img1.jpg before img002.jpg.
  EXPECT_EQ(jpeg_files_in_order(names), (std::vector<std::string>{"a.jpg", "B.jpg", "c9.JPG", "c10.jpg", "d.jpeg",
                                                                  "e.jpe", "img1.jpg", "img002.jpg"}));
}

TEST(Folder, StepsAmongThePhotos) {
  const std::vector<std::string> sorted = {"a.jpg", "b.jpg", "c.jpg"};
  // An empty result means there is nowhere to go. That includes First when a.jpg is already the
  // first photo.
  struct Case {
    const char* current;
    Step step;
    const char* expected;
  } cases[] = {
      {"a.jpg", Step::Next, "b.jpg"},      {"c.jpg", Step::Next, ""},       {"a.jpg", Step::Previous, ""},
      {"c.jpg", Step::Previous, "b.jpg"},  {"b.jpg", Step::First, "a.jpg"}, {"a.jpg", Step::First, ""},
      {"b.jpg", Step::Last, "c.jpg"},      {"bb.jpg", Step::Next, "c.jpg"},  // gone since: its neighbours
      {"bb.jpg", Step::Previous, "b.jpg"},
  };
  for (const Case& c : cases) EXPECT_EQ(step_to(sorted, c.current, c.step), c.expected) << c.current;
  EXPECT_EQ(step_to({}, "a.jpg", Step::Next), "");
}

}  // namespace
}  // namespace quiltwin

namespace quiltwin {
namespace {

// A save proposes a name no file in the folder has, never the photo's own.
TEST(Folder, ProposedNamesAreNew) {
  // Names are compared without regard to case and the counter starts at 2: PHOTO-FRAME.JPG takes
  // photo-frame.jpg, photo-frame-2.jpg is taken too, so 3 is proposed.
  const struct {
    std::vector<std::string> names;
    const char *stem, *suffix, *expected;
  } cases[] = {
      {{"photo.jpg"}, "photo", "-frame", "photo-frame.jpg"},
      {{"photo.jpg", "photo-frame.jpg"}, "photo", "-frame", "photo-frame-2.jpg"},
      {{"photo.jpg", "PHOTO-FRAME.JPG", "photo-frame-2.jpg"}, "photo", "-frame", "photo-frame-3.jpg"},
      {{"a.jpg"}, "grid", "", "grid.jpg"},
      {{"grid.jpg"}, "grid", "", "grid-2.jpg"},
  };
  for (const auto& c : cases) EXPECT_EQ(unused_name(c.names, c.stem, c.suffix), c.expected);
  EXPECT_EQ(stem_of("/a/b/photo.jpg"), "photo");
  EXPECT_EQ(stem_of("x.y.jpeg"), "x.y");
  EXPECT_EQ(stem_of(".hidden"), ".hidden");
}

}  // namespace
}  // namespace quiltwin

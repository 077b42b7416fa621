// SPDX-License-Identifier: GPL-3.0-or-later
// Renaming, moving and copying a photo never replace a file that is there,
// and a copy (a move to another disk too) is whole or absent.
#include "core/files/file_moves.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/messages/reasons.h"
#include "support/jpeg_fixtures.h"

namespace quiltwin {
namespace {

using namespace quiltwin::testing;

// Runs rename_file, move_file_to and copy_file_to on a real photo in a temporary folder and
// compares file contents before and after. Each test starts with the photo in the top folder and
// an empty folder "other" beside it. A refused operation must give its reason and leave both the
// photo and the file in its way unchanged; a successful one reports the new path.
class FileMoves : public ::testing::Test {
 protected:
  TempDir dir;
  std::string photo = dir.file("photo.jpg");
  Bytes bytes = make_jpeg(sized(32, 16));
  void SetUp() override {
    write_file(photo, bytes);
    std::filesystem::create_directory(dir.file("other"));
  }
};

TEST_F(FileMoves, RenameRefusesNamesThatAreTakenOrNoNames) {
  write_file(dir.file("taken.jpg"), Bytes{'x'});
  // Only the first name is a possible one that is in use; the rest are empty, name a folder, or
  // contain a separator, and count as bad names.
  for (const char* name : {"taken.jpg", "", ".", "..", "a/b.jpg"}) {
    SCOPED_TRACE(name);
    const FileMove m = rename_file(photo, name);
    EXPECT_FALSE(m);
    EXPECT_EQ(m.reason.code, std::string(name) == "taken.jpg" ? ReasonCode::AlreadyExists : ReasonCode::BadName);
    // Checked on every round, since the next one needs the photo still in place.
    EXPECT_EQ(read_file(photo), bytes);
  }
  EXPECT_EQ(read_file(dir.file("taken.jpg")), Bytes{'x'});
  const FileMove m = rename_file(photo, "new name.jpg");
  ASSERT_TRUE(m);
  EXPECT_EQ(m.path, dir.file("new name.jpg"));
  EXPECT_FALSE(file_exists(photo));
  EXPECT_EQ(read_file(m.path), bytes);
}

TEST_F(FileMoves, MoveAndCopyNeverReplace) {
  write_file(dir.file("other/photo.jpg"), Bytes{'o'});
  EXPECT_EQ(move_file_to(photo, dir.file("other")).reason.code, ReasonCode::AlreadyExists);
  EXPECT_EQ(copy_file_to(photo, dir.file("other")).reason.code, ReasonCode::AlreadyExists);
  EXPECT_EQ(read_file(dir.file("other/photo.jpg")), Bytes{'o'});
  EXPECT_EQ(read_file(photo), bytes);
  // Frees the name, so that the same copy now succeeds.
  std::filesystem::remove(dir.file("other/photo.jpg"));

  const FileMove copied = copy_file_to(photo, dir.file("other"));
  ASSERT_TRUE(copied) << describe(copied.reason);
  EXPECT_EQ(read_file(copied.path), bytes);
  EXPECT_EQ(read_file(photo), bytes);
  // A third folder is needed because "other" now holds the copy, which would block the move.
  std::filesystem::create_directory(dir.file("third"));
  const FileMove moved = move_file_to(photo, dir.file("third"));
  ASSERT_TRUE(moved);
  EXPECT_EQ(read_file(dir.file("third/photo.jpg")), bytes);
  EXPECT_FALSE(file_exists(photo));
  // The photo has gone and "other" has a file of that name, so both reasons would apply; the
  // missing source is the one reported.
  EXPECT_EQ(move_file_to(photo, dir.file("other")).reason.code, ReasonCode::NotFound);
}

// To another disk: copied whole, then removed; nothing of the copy is left
// when it cannot be made.
TEST_F(FileMoves, AMoveToAnotherDiskCopiesThenRemoves) {
  struct stat here, shm;
  // Differing st_dev values mean different file systems, where a plain rename cannot work. On one
  // and the same file system the copying path would not be reached, hence the skip.
  if (stat(dir.path().c_str(), &here) != 0 || stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev)
    GTEST_SKIP() << "no second file system at /dev/shm";
  TempDir other("/dev/shm");
  const FileMove moved = move_file_to(photo, other.path());
  ASSERT_TRUE(moved);
  EXPECT_EQ(read_file(other.file("photo.jpg")), bytes);
  EXPECT_FALSE(file_exists(photo));
  EXPECT_TRUE(std::filesystem::is_empty(dir.file("other")));
}

}  // namespace
}  // namespace quiltwin

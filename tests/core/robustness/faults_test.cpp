// SPDX-License-Identifier: GPL-3.0-or-later
// Faults while writing: each gives a clear failure and leaves the source and
// whatever stood at the target byte for byte as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "core/app/app_options.h"
#include "core/document/frame.h"
#include "core/transform/jpeg_transform.h"
#include "support/jpeg_fixtures.h"
#include "support/said.h"

namespace quiltwin {
namespace {

using namespace quiltwin::testing;

class Faults : public ::testing::Test {
 protected:
  TempDir dir;
  AppOptions options;
  std::string src = dir.file("photo.jpg");
  std::string target = dir.file("frame.jpg");
  Frame frame;
  Bytes source_bytes;
  const Bytes old_target = {'o', 'l', 'd'};

  void SetUp() override {
    build_drop_image_paths(options, dir.path());
    JpegSpec s;
    s.width = 512;
    s.height = 384;
    write_file(src, make_jpeg(s));
    source_bytes = read_file(src);
    frame.source_path = src;
    frame.crop = {400, 300, 16, 16};
    frame.block_width = frame.block_height = 16;
    write_file(target, old_target);
  }

  void expect_untouched() {
    EXPECT_EQ(read_file(src), source_bytes);
    EXPECT_EQ(read_file(target), old_target);
    for (auto& e : std::filesystem::directory_iterator(dir.path()))
      EXPECT_NE(e.path().filename().string().rfind(".quiltwin", 0), 0u) << "left behind: " << e.path();
  }

  // Runs the save (or another write) in a child process prepared by
  // `setup`; its exit status tells whether it reported success.
  bool save_in_child(const std::function<void()>& setup, const std::function<bool()>& write = {}) {
    const pid_t pid = fork();
    if (pid == 0) {
      setup();
      _exit((write ? write() : bool(save_frame(frame, render_options(options), target).ok)) ? 0 : 1);
    }
    if (pid < 0) {  // -1 would make the wait below wait for any child
      ADD_FAILURE() << "fork: " << std::strerror(errno);
      return false;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
};

TEST_F(Faults, FullDisk) {
  // A file-size limit stands in for a full disk: writes past it fail.
  const auto full = [] {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
  };
  EXPECT_FALSE(save_in_child(full));
  expect_untouched();
  // An output of many pieces fails at the first that does not fit.
  const std::string large = dir.file("large.jpg");
  write_file(large, make_jpeg(sized(2400, 1800, 3, 2, 2, 7)));
  ASSERT_GT(read_file(large).size(), 512u << 10);
  EXPECT_FALSE(save_in_child(full, [&] {
    return bool(rotate_jpeg_file(large, target, Rotation::Rotate90, true, "", CODING_STANDARD, COPY_ALL).ok);
  }));
  std::filesystem::remove(large);
  expect_untouched();
}

TEST_F(Faults, FolderWithoutWritePermission) {
  chmod(dir.path().c_str(), 0555);
  chmod(src.c_str(), 0644);
  chmod(target.c_str(), 0644);
  // Root writes anywhere: the child gives up its rights first.
  EXPECT_FALSE(save_in_child([] {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
  }));
  chmod(dir.path().c_str(), 0755);
  expect_untouched();
}

TEST_F(Faults, TargetIsADirectory) {
  const std::string folder = dir.file("folder.jpg");
  std::filesystem::create_directory(folder);
  write_file(folder + "/inside", {1});
  SaveResult r = save_frame(frame, render_options(options), folder);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(said(r).find("folder.jpg"), std::string::npos) << said(r);
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_EQ(read_file(folder + "/inside"), Bytes{1});
  expect_untouched();
}

TEST_F(Faults, SourceRemovedOrReplacedBeforeTheSave) {
  std::filesystem::remove(src);
  SaveResult r = save_frame(frame, render_options(options), target);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(said(r).find("photo.jpg"), std::string::npos) << said(r);
  EXPECT_EQ(read_file(target), old_target);

  write_file(src, {'n', 'o', 't', ' ', 'a', ' ', 'p', 'h', 'o', 't', 'o'});
  EXPECT_FALSE(save_frame(frame, render_options(options), target).ok);
  EXPECT_EQ(read_file(target), old_target);

  const Bytes cut(source_bytes.begin(), source_bytes.begin() + source_bytes.size() / 2);
  write_file(src, cut);  // truncated while open elsewhere
  EXPECT_FALSE(save_frame(frame, render_options(options), target).ok);
  EXPECT_EQ(read_file(target), old_target);
  EXPECT_EQ(read_file(src), cut);
}

// Killed at any moment of a save onto its own file, the file is the old one
// or the complete new one.
TEST_F(Faults, KilledSaveOntoTheSourceLeavesOldOrNew) {
  const std::string expected = dir.file("expected.jpg");
  ASSERT_TRUE(save_frame(frame, render_options(options), expected).ok);
  const Bytes new_bytes = read_file(expected);
  std::filesystem::remove(expected);
  std::filesystem::remove(target);
  target = src;

  // How long one save takes here, to spread the kills over it.
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_TRUE(save_in_child([] {}));
  const auto took = std::chrono::steady_clock::now() - t0;
  write_file(src, source_bytes);

  int old_seen = 0, new_seen = 0;
  const int points = 40;
  for (int k = 0; k < points; ++k) {
    const pid_t pid = fork();
    if (pid == 0) _exit(save_frame(frame, render_options(options), src).ok ? 0 : 1);
    ASSERT_GT(pid, 0) << "fork: " << std::strerror(errno);  // kill(-1) would signal every process
    std::this_thread::sleep_for(took * k / points);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    const Bytes now = read_file(src);
    ASSERT_TRUE(now == source_bytes || now == new_bytes) << "kill point " << k << ": " << now.size() << " bytes";
    (now == source_bytes ? old_seen : new_seen) += 1;
    write_file(src, source_bytes);
    for (auto& e : std::filesystem::directory_iterator(dir.path()))  // a killed save leaves its new file behind
      if (e.path().filename().string().rfind(".quiltwin", 0) == 0) std::filesystem::remove(e.path());
  }
  EXPECT_GT(old_seen, 0);
  RecordProperty("kills_seeing_old", old_seen);
  RecordProperty("kills_seeing_new", new_seen);
}

}  // namespace
}  // namespace quiltwin

// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/project/join.h"
#include "core/app/app_options.h"
#include "core/document/decode.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#include "support/jpeg_fixtures.h"
#include "support/said.h"

namespace quiltwin {
namespace {

using namespace quiltwin::testing;

// Odd frames are 240 x 320 and even ones 320 x 240, so the largest width and height come from
// different frames and the cell is a 320 square. With 16 of spacing the pitch is 336. The canvas
// drops the spacing after the last cell: 5 * 336 - 16 = 1664 wide and 2 * 336 - 16 = 656 high.
TEST(JoinGeometry, SevenFramesInDefaultLayout) {
  FrameList l;
  for (int i = 0; i < 7; ++i) {
    Frame e;
    e.crop = i % 2 ? CropRect{240, 320, 0, 0} : CropRect{320, 240, 0, 0};
    EXPECT_TRUE(add_frame(l, e));
  }
  const JoinGeometry g = join_geometry(l, ProjectLayout{});
  EXPECT_EQ(g.max_w, 320);
  EXPECT_EQ(g.max_h, 320);
  EXPECT_EQ(g.cell_w, 336);
  EXPECT_EQ(g.cell_h, 336);
  EXPECT_EQ(g.canvas_w, 1664);
  EXPECT_EQ(g.canvas_h, 656);
  // Frame 6 (the seventh): column 1 of row 1.
  EXPECT_EQ((6 % 5) * g.cell_w, 336);
  EXPECT_EQ((6 / 5) * g.cell_h, 336);
}

// Compares quantized coefficients, not pixels: 64 values of two bytes make the 128. Equal blocks
// mean nothing was decoded and coded again. The quantization tables are not looked at here.
bool same_block(const Component& a, unsigned ar, unsigned ac, const Component& b, unsigned br, unsigned bc) {
  return std::memcmp(a.block(ar, ac), b.block(br, bc), 128) == 0;
}

// Fixture with a 2 x 2 grid in a temporary folder. A test writes its photos with photo(), lists
// them with add() and joins the list into out.
class Join : public ::testing::Test {
 protected:
  TempDir dir;
  AppOptions options;
  FrameList list;
  ProjectLayout layout;
  // Initialized from dir, so it must stay declared after it.
  std::string out = dir.file("grid.jpg");

  void SetUp() override {
    std::filesystem::create_directory(dir.file("drop"));
    build_drop_image_paths(options, dir.path());
    layout.columns = 2;
    layout.rows = 2;
  }
  std::string photo(const std::string& name, unsigned seed, int w = 64, int h = 48) {
    JpegSpec s;
    s.width = w;
    s.height = h;
    s.seed = seed;
    write_file(dir.file(name), make_jpeg(s));
    return dir.file(name);
  }
  // The crop is width, height, x, y. The title is the file name, which is what the report's
  // messages show in brackets, and blocks of 16 pixels make the drop files' names end in 2x2,
  // counted in units of 8.
  void add(const std::string& path, CropRect crop, int logo = 0, int legend = 0) {
    Frame e;
    e.source_path = path;
    e.title = std::filesystem::path(path).filename();
    e.crop = crop;
    e.block_width = e.block_height = 16;
    e.drop_logo = logo;
    e.drop_legend = legend;
    EXPECT_TRUE(add_frame(list, e));
  }
  std::vector<std::string> comments(const std::string& path) {
    std::vector<std::string> c;
    // 0xFE is the COM marker. The texts are kept in file order, so a comparison also catches a
    // comment written twice.
    for (const Marker& m : list_markers(read_file(path)))
      if (m.code == 0xFE) c.emplace_back(m.data.begin(), m.data.end());
    return c;
  }
};

// Each frame's blocks land in its own cell, frames fill rows left to right.
TEST_F(Join, FramesLandInTheirCells) {
  const std::string a = photo("a.jpg", 1), b = photo("b.jpg", 2), c = photo("c.jpg", 3);
  // The crop starts at 16,16, which is block 2,2 of the source, and spans 6 x 4 luma blocks. Three
  // frames leave the fourth cell empty.
  for (const std::string& p : {a, b, c}) add(p, {48, 32, 16, 16});
  layout.comment = "three";
  JoinReport r = join_project(list, layout, render_options(options), out);
  ASSERT_TRUE(r.written);
  EXPECT_TRUE(r.failures.empty());
  Coefficients o = read_coefficients(out);
  // Two pitches less the last spacing: 112 x 80, although the bottom right cell holds no frame.
  EXPECT_EQ(o.width, 2 * (48 + 16) - 16);
  EXPECT_EQ(o.height, 2 * (32 + 16) - 16);
  const std::string srcs[3] = {a, b, c};
  const unsigned cell_x[3] = {0, 8, 0}, cell_y[3] = {0, 0, 6};  // in luma blocks: 64 px, 48 px
  for (int f = 0; f < 3; ++f) {
    Coefficients s = read_coefficients(srcs[f]);
    for (unsigned r0 = 0; r0 < 4; ++r0)
      for (unsigned c0 = 0; c0 < 6; ++c0)
        ASSERT_TRUE(same_block(o.comps[0], cell_y[f] + r0, cell_x[f] + c0, s.comps[0], 2 + r0, 2 + c0))
            << "frame " << f << " block " << r0 << "," << c0;
  }
  EXPECT_EQ(comments(out), (std::vector<std::string>{"three"}));
  // Nothing of the join is left behind.
  for (auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().rfind(".quiltwin", 0), std::string::npos) << e.path();
}

// A grid shows its frames as they are placed: its orientation tag says
// upright, though its first frame comes from a photo stored turned. And the
// grid carries the first frame's colour profile: a frame of another
// profile, or of none, is named.
TEST_F(Join, TheGridsTagAndColourProfileAreTrue) {
  auto with = [&](const std::string& name, std::vector<Marker> markers) {
    JpegSpec s;
    s.jfif = false;
    s.markers = std::move(markers);
    write_file(dir.file(name), make_jpeg(s));
    return dir.file(name);
  };
  Bytes exif = make_exif(false, 64, 48);
  // Skips the 6-byte Exif prefix, the 8-byte TIFF header, the 2-byte entry count and the 8 bytes
  // of tag, type and count. The data is little-endian, so the low byte of the value comes first.
  exif[6 + 8 + 2 + 8] = 6;  // the orientation entry's value: stored turned
  auto icc = [](const std::string& profile) {
    // The standard ICC_PROFILE signature with its zero byte, then chunk 1 of 1. The profile text
    // after it only has to differ between photos.
    Bytes b = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, 1, 1};
    b.insert(b.end(), profile.begin(), profile.end());
    return Marker{0xE2, b};
  };
  add(with("a.jpg", {{0xE1, exif}, icc("sRGB")}), {48, 32, 0, 0});
  add(with("b.jpg", {icc("Adobe RGB")}), {48, 32, 0, 0});
  add(with("c.jpg", {}), {48, 32, 0, 0});
  // Has the first frame's profile again, so the notes expected below name frames 2 and 3 and not
  // this one.
  add(with("d.jpg", {icc("sRGB")}), {48, 32, 0, 0});
  const JoinReport r = join_project(list, layout, render_options(options), out);
  ASSERT_TRUE(r.written) << said(r);
  const JpegInfo grid = read_jpeg_info(out);
  EXPECT_EQ(grid.orientation, 1);
  EXPECT_EQ(describe_notes(r),
            "Frame 2 (b.jpg): its ICC colour profile is not the grid's (frame 1's): its colours are shown as the "
            "grid's profile describes them\n"
            "Frame 3 (c.jpg): it has no ICC colour profile, the grid has frame 1's: its colours are shown as that "
            "profile describes them\n");
}

// A single frame has no later frame to bring the canvas or the comment along, so both must come
// with the first: 144 x 112 around a 64 x 48 frame.
TEST_F(Join, OneFrameIsExtendedToTheCanvasWithTheComment) {
  add(photo("a.jpg", 1), {64, 48, 0, 0});
  layout.comment = "solo";
  ASSERT_TRUE(join_project(list, layout, render_options(options), out).written);
  Coefficients o = read_coefficients(out);
  EXPECT_EQ(o.width, 2 * 80 - 16);
  EXPECT_EQ(o.height, 2 * 64 - 16);
  EXPECT_EQ(comments(out), (std::vector<std::string>{"solo"}));

  // In a 1 x 1 grid the canvas is the frame itself, 80 - 16 = 64 wide. The empty comment must give
  // no COM marker at all, and the second join replaces the first one's output.
  layout.columns = layout.rows = 1;
  layout.comment.clear();
  ASSERT_TRUE(join_project(list, layout, render_options(options), out).written);
  EXPECT_EQ(read_coefficients(out).width, 64);
  EXPECT_TRUE(comments(out).empty());
}

TEST_F(Join, LogoAndLegendPerFrameForItsBlockSize) {
  JpegSpec s;
  s.width = s.height = 16;
  s.seed = 7;
  // 16 x 16 pixels are 2 x 2 luma blocks, and the name carries the frame's block size, 16 / 8 in
  // both directions.
  write_file(dir.file("drop/logo_2x2.jpg"), make_jpeg(s));
  s.seed = 8;
  write_file(dir.file("drop/legend3_2x2.jpg"), make_jpeg(s));
  add(photo("a.jpg", 1), {64, 48, 0, 0}, 1, 3);
  add(photo("b.jpg", 2), {64, 48, 0, 0});
  ASSERT_TRUE(join_project(list, layout, render_options(options), out).written);
  Coefficients o = read_coefficients(out), logo = read_coefficients(dir.file("drop/logo_2x2.jpg")),
               legend = read_coefficients(dir.file("drop/legend3_2x2.jpg")), b = read_coefficients(dir.file("b.jpg"));
  // A 64 x 48 frame is 8 x 6 blocks, so a logo two blocks high starts at row 4. The legend's last
  // block falls on row 5, column 7. Frame 1 starts at column 10, since the pitch is 64 + 16 = 80
  // pixels.
  EXPECT_TRUE(same_block(o.comps[0], 4, 0, logo.comps[0], 0, 0));    // bottom-left of frame 0
  EXPECT_TRUE(same_block(o.comps[0], 5, 7, legend.comps[0], 1, 1));  // bottom-right of frame 0
  EXPECT_TRUE(same_block(o.comps[0], 5, 10 + 7, b.comps[0], 5, 7));  // frame 1 untouched
}

// Mixes three failures: a missing source, a missing legend and a frame beyond the last cell. The
// join must still write the rest. Failure indexes count from 0, while the described text counts
// from 1, so index 4 reads as frame 5.
TEST_F(Join, ReportsFramesThatCouldNotBePlaced) {
  add(photo("a.jpg", 1), {64, 48, 0, 0});
  add(dir.file("gone.jpg"), {64, 48, 0, 0});
  add(photo("c.jpg", 3), {64, 48, 0, 0}, 0, 2);  // no legend 2 in the drop folder
  add(photo("d.jpg", 4), {64, 48, 0, 0});
  add(photo("e.jpg", 5), {64, 48, 0, 0});  // fifth frame of a 2 x 2 grid
  layout.comment = "kept";
  JoinReport r = join_project(list, layout, render_options(options), out);
  ASSERT_TRUE(r.written);
  ASSERT_EQ(r.failures.size(), 3u);
  EXPECT_EQ(r.failures[0].index, 1);
  EXPECT_NE(said(r.failures[0]).find("gone.jpg"), std::string::npos);
  EXPECT_EQ(r.failures[1].index, 2);
  EXPECT_NE(said(r.failures[1]).find("legend2_2x2.jpg"), std::string::npos) << said(r.failures[1]);
  EXPECT_EQ(r.failures[2].index, 4);
  EXPECT_NE(said(r.failures[2]).find("outside the grid"), std::string::npos);
  EXPECT_NE(describe_failures(r).find("Frame 5 (e.jpg): outside"), std::string::npos);
  // Frame c is there without its legend, frame d in the last cell; the
  // comment is there although the last frame is not.
  Coefficients o = read_coefficients(out), c = read_coefficients(dir.file("c.jpg")),
               d = read_coefficients(dir.file("d.jpg"));
  // The second row of cells starts 48 + 16 = 64 pixels down, which is block row 8. The blocks
  // checked are each frame's bottom right ones.
  EXPECT_TRUE(same_block(o.comps[0], 8 + 5, 7, c.comps[0], 5, 7));
  EXPECT_TRUE(same_block(o.comps[0], 8 + 5, 10 + 7, d.comps[0], 5, 7));
  EXPECT_EQ(comments(out), (std::vector<std::string>{"kept"}));
}

TEST_F(Join, BadLayoutsAreRefusedBeforeWriting) {
  add(photo("a.jpg", 1), {64, 48, 0, 0});
  add(photo("b.jpg", 2), {64, 48, 0, 0});
  // An output that already exists shows that a refusal comes before the file is opened for
  // writing: its three bytes must survive each bad layout.
  write_file(out, {1, 2, 3});
  const ProjectLayout bad[] = {
      {0, 2, 16, 16, ""}, {2, 0, 16, 16, ""}, {-3, 2, 16, 16, ""}, {2, 2, -1, 16, ""}, {2, 2, 16, -8, ""}};
  for (const ProjectLayout& l : bad) {
    JoinReport r = join_project(list, l, render_options(options), out);
    EXPECT_TRUE(r.refused);
    EXPECT_FALSE(said(r).empty());
    EXPECT_EQ(read_file(out), (Bytes{1, 2, 3}));
  }
}

// The largest layout with empty frames: its cells are counted in 64 bits
// (UndefinedBehaviorSanitizer holds the count), and nothing is written.
TEST_F(Join, TheLargestLayoutIsCountedWithoutOverflow) {
  // An empty crop with no spacing gives cells of no size, so only the count is large: 65500 *
  // 65500 = 4290250000, past a signed 32-bit integer.
  add(photo("a.jpg", 1), {0, 0, 0, 0});
  write_file(out, {1, 2, 3});
  const JoinReport r = join_project(list, {65500, 65500, 0, 0, ""}, render_options(options), out);
  EXPECT_FALSE(r.written);
  EXPECT_EQ(read_file(out), (Bytes{1, 2, 3}));
}

// Where no thread can be started (a process limit), the join reads its
// sources on the calling thread instead of ending the program.
TEST_F(Join, AJoinWithoutThreadsReadsOnItsOwnThread) {
  add(photo("a.jpg", 1), {64, 48, 0, 0});
  add(photo("b.jpg", 2), {64, 48, 0, 0});
  add(photo("c.jpg", 3), {32, 32, 16, 16});
  ASSERT_TRUE(join_project(list, layout, render_options(options), dir.file("threads.jpg")).written);
  // The child may give up root below and must still be able to create the output in this folder.
  chmod(dir.path().c_str(), 0777);
  const pid_t pid = fork();
  if (pid == 0) {
    // Root is not held by a process limit, so the child becomes an ordinary user first. The group
    // goes before the user, because without root it could no longer be changed. The child leaves
    // through _exit, so it never runs on into the test framework's own end.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    const rlimit one = {1, 1};
    if (setrlimit(RLIMIT_NPROC, &one) != 0) _exit(3);
    // Starting a thread proves that the limit works. If it starts, code 4 tells the parent to
    // skip, as the join would then show nothing.
    try {
      std::thread probe([] {});
      probe.join();
      _exit(4);  // the limit does not hold here
    } catch (const std::system_error&) {
    }
    _exit(join_project(list, layout, render_options(options), out).written ? 0 : 1);
  }
  ASSERT_GT(pid, 0) << "fork: " << std::strerror(errno);
  int status = 0;
  waitpid(pid, &status, 0);
  // The folder is closed again before any check can leave the test.
  chmod(dir.path().c_str(), 0700);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 4) GTEST_SKIP() << "threads are not limited here";
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  // Reading on one thread must not change the result: the bytes equal those of the join made
  // before the limit.
  EXPECT_TRUE(read_file(out) == read_file(dir.file("threads.jpg")));
}

// The save dialog proposes the first frame's source as the output.
TEST_F(Join, OutputMayBeOneOfTheSources) {
  const std::string a = photo("a.jpg", 1);
  // Read before the join, since the join overwrites this very file.
  const Coefficients original = read_coefficients(a);
  for (int i = 0; i < 3; ++i) add(a, {32, 32, 16 * i, 16});
  ASSERT_TRUE(join_project(list, layout, render_options(options), a).written);
  Coefficients o = read_coefficients(a);
  // Frame 2 opens the second row, 32 + 16 = 48 pixels or 6 blocks down. Its crop at 32,16 starts
  // at block row 2, column 4 of the source.
  EXPECT_TRUE(same_block(o.comps[0], 6, 0, original.comps[0], 2, 4));  // frame 2 cut at x = 32
}

// The progress callback throws at the third frame. The exception must reach the caller, the old
// output must keep its bytes and no temporary file may remain. The drop folder is a directory, so
// it is not in the count.
TEST_F(Join, InterruptedJoinLeavesTheOldOutput) {
  for (int i = 0; i < 3; ++i) add(photo("p" + std::to_string(i) + ".jpg", i), {64, 48, 0, 0});
  write_file(out, {9, 9});
  EXPECT_THROW(static_cast<void>(join_project(list, layout, render_options(options), out,
                                              [](int index, int) {
                                                if (index == 2) throw std::runtime_error("stop");
                                              })),
               std::runtime_error);
  EXPECT_EQ(read_file(out), (Bytes{9, 9}));
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 4);  // three photos and the old output
}

TEST_F(Join, CancelledJoinLeavesTheOutputAsItWas) {
  for (int i = 0; i < 3; ++i) add(photo("p" + std::to_string(i) + ".jpg", i), {64, 48, 0, 0});
  write_file(out, {9, 9});
  std::atomic<bool> cancel{false};
  TransformControl control;
  control.cancel = &cancel;
  // Cancelled from outside while the second frame is on its way.
  const JoinReport r = join_project(
      list, layout, render_options(options), out, [&](int index, int) { cancel = index == 1; }, control);
  EXPECT_TRUE(r.cancelled);
  EXPECT_FALSE(r.written);
  EXPECT_EQ(read_file(out), (Bytes{9, 9}));
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 4);  // three photos and the old output: no new file left behind
}

TEST_F(Join, NeverTouchesAFileNamedLikeTheOldTemporary) {
  const std::string cwd = std::filesystem::current_path();
  // A relative name resolves against the current folder, so the test moves into its own. The
  // results are kept in variables and the folder is restored before they are checked.
  std::filesystem::current_path(dir.path());
  write_file("tempcrop.jpg", {4, 2});
  add(photo("a.jpg", 1), {64, 48, 0, 0});
  const bool written = join_project(list, layout, render_options(options), out).written;
  const Bytes kept = read_file("tempcrop.jpg");
  std::filesystem::current_path(cwd);
  EXPECT_TRUE(written);
  EXPECT_EQ(kept, (Bytes{4, 2}));
}

}  // namespace
}  // namespace quiltwin

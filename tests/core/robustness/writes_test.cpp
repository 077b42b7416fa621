// SPDX-License-Identifier: GPL-3.0-or-later
// No write loses or damages a file: failed, killed and refused operations
// leave what was there; hostile targets and inputs are refused with a reason.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "core/app/settings_file.h"
#include "core/document/decode.h"
#include "core/document/frame.h"
#include "core/files/safe_output.h"
#include "core/project/join.h"
#include "core/transform/jpeg_transform.h"
#include "support/jpeg_fixtures.h"
#include "support/said.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kUnderSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kUnderSanitizer = true;
#else
constexpr bool kUnderSanitizer = false;
#endif
#else
constexpr bool kUnderSanitizer = false;
#endif

namespace quiltwin {
namespace {

using namespace quiltwin::testing;
namespace fs = std::filesystem;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The crop starts at the photo's top left corner. Callers pass a block of 8 for files made with 1,
// 1 as the last two numbers of sized(), and otherwise keep 16.
Frame frame_of(const std::string& path, int w, int h, int block = 16) {
  Frame e;
  e.source_path = path;
  e.title = fs::path(path).filename().string();
  e.crop = {w, h, 0, 0};
  e.block_width = e.block_height = block;
  return e;
}

class Writes : public ::testing::Test {
 protected:
  // Must stay the first member: the paths below are initialised from it, and members are
  // initialised in the order they are declared.
  TempDir dir;
  std::string base = dir.file("frame.jpg");
  std::string logo = dir.file("logo.jpg");
  std::string out = dir.file("out.jpg");

  // An empty folder means the test's own. rfind with position 0 can match at the very start alone,
  // so 0 says that the name begins with the prefix. Subfolders are not searched, which is why a
  // test writing elsewhere passes that folder.
  void expect_no_leftovers(const std::string& folder = "") {
    for (auto& e : fs::directory_iterator(folder.empty() ? dir.path() : folder))
      EXPECT_NE(e.path().filename().string().rfind(".quiltwin", 0), 0u) << "left behind: " << e.path();
  }

  // Forks, runs op in the child, kills it at points spread over its run
  // time; the file must always be the old or the complete new one.
  void kill_loop(const std::string& file, const std::function<bool()>& op) {
    const Bytes old_bytes = read_file(file);
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(op());
    const auto took = std::chrono::steady_clock::now() - t0;
    const Bytes new_bytes = read_file(file);
    ASSERT_NE(old_bytes, new_bytes);
    int old_seen = 0;
    const int points = 30;
    for (int k = 0; k < points; ++k) {
      write_file(file, old_bytes);
      const pid_t pid = fork();
      if (pid == 0) _exit(op() ? 0 : 1);
      ASSERT_GT(pid, 0) << "fork: " << std::strerror(errno);  // kill(-1) would signal every process
      std::this_thread::sleep_for(took * k / points);
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      const Bytes now = read_file(file);
      ASSERT_TRUE(now == old_bytes || now == new_bytes) << "kill point " << k << ": " << now.size() << " bytes";
      old_seen += now == old_bytes;
      for (auto& e : fs::directory_iterator(dir.path()))  // SIGKILL cannot be caught: its new file stays
        if (e.path().filename().string().rfind(".quiltwin", 0) == 0) fs::remove(e.path());
    }
    EXPECT_GT(old_seen, 0);
  }
};

TEST_F(Writes, FailedDropInPlaceLeavesTheBase) {
  struct Case {
    const char* name;
    JpegSpec logo;
    std::size_t comment_bytes;
    const char* reason;
  } cases[] = {
      {"logo wider than the base", sized(512, 32), 0, "Invalid crop request"},
      {"comment too long", sized(32, 32), 70000, "comment"},
      {"CMYK logo into YCbCr", sized(32, 32, 4, 1, 1), 0, "colour space"},
  };
  write_file(base, make_jpeg(sized(256, 128)));
  const Bytes before = read_file(base);
  for (const Case& c : cases) {
    write_file(logo, make_jpeg(c.logo));
    const TransformResult r = drop_jpeg_file(base, logo, base, {REGION_FROM_START, 0, REGION_FROM_END, 0},
                                             std::string(c.comment_bytes, 'x'), CODING_STANDARD, COPY_ALL);
    EXPECT_FALSE(r) << c.name;
    EXPECT_FALSE(r.written) << c.name;
    EXPECT_TRUE(contains(said(r), c.reason)) << c.name << ": " << said(r);
    EXPECT_EQ(read_file(base), before) << c.name;
  }
  expect_no_leftovers();
}

// Base is read and replaced by the same call, so a half-written result would also lose the photo
// it was made from.
TEST_F(Writes, KilledDropInPlaceLeavesOldOrNew) {
  write_file(base, make_jpeg(sized(1024, 768)));
  write_file(logo, make_jpeg(sized(128, 64, 3, 2, 2, 7)));
  kill_loop(base, [&] {
    return drop_jpeg_file(base, logo, base, {REGION_FROM_START, 0, REGION_FROM_END, 0}, "", CODING_OPTIMIZED, COPY_ALL)
        .ok;
  });
}

// The turn has to start from the unturned photo in each round: turning a finished result again
// would match neither the old nor the new bytes. kill_loop sees to that by restoring the file
// first.
TEST_F(Writes, KilledRotationInPlaceLeavesOldOrNew) {
  write_file(base, make_jpeg(sized(1024, 768)));
  kill_loop(base,
            [&] { return rotate_jpeg_file(base, base, Rotation::Rotate90, false, "", CODING_OPTIMIZED, COPY_ALL).ok; });
}

// Unlike the in-place tests, the output here is not one of the sources. It is a small valid photo
// that must outlive a join killed half way.
TEST_F(Writes, KilledJoinOntoAnExistingOutputLeavesOldOrNew) {
  const std::string a = dir.file("a.jpg"), b = dir.file("b.jpg");
  write_file(a, make_jpeg(sized(512, 384)));
  write_file(b, make_jpeg(sized(512, 384, 3, 2, 2, 5)));
  write_file(out, make_jpeg(sized(64, 64)));
  FrameList list;
  // The frames come in the order a, b, a, b, so each source file is read for two of the four
  // cells.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(add_frame(list, frame_of(i % 2 ? b : a, 512, 384)));
  ProjectLayout layout;
  layout.columns = 2;
  AppOptions options;
  kill_loop(out, [&] { return join_project(list, layout, render_options(options), out).written; });
}

// A file system with too little room: the new file cannot be written whole.
class FullDisk : public Writes {
 protected:
  std::string mount_point = dir.file("small");
  bool mounted = false;

  // Rounds the size up to whole blocks of 4096 bytes: 10000 becomes 12288. Mounting needs
  // privileges, so a failure is kept in mounted for the test to act on.
  void mount_small(std::size_t bytes) {
    fs::create_directory(mount_point);
    const std::string size = "size=" + std::to_string((bytes + 4095) / 4096 * 4096);
    mounted = mount("tmpfs", mount_point.c_str(), "tmpfs", 0, size.c_str()) == 0;
  }
  // TearDown runs before the members are destroyed, so the file system is gone from the folder by
  // the time dir is. Without a successful mount there is nothing to undo.
  void TearDown() override {
    if (mounted) umount(mount_point.c_str());
  }
};

TEST_F(FullDisk, DropAndJoinLeaveTheOldFiles) {
  const Bytes photo = make_jpeg(sized(640, 480));
  mount_small(photo.size() + photo.size() / 4);
  if (!mounted) GTEST_SKIP() << "needs the right to mount a small file system";
  const std::string small_base = mount_point + "/frame.jpg", small_out = mount_point + "/grid.jpg";
  write_file(small_base, photo);
  write_file(logo, make_jpeg(sized(64, 32)));
  const TransformResult r = drop_jpeg_file(small_base, logo, small_base, {REGION_FROM_START, 0, REGION_FROM_END, 0}, "",
                                           CODING_STANDARD, COPY_ALL);
  EXPECT_FALSE(r);
  EXPECT_TRUE(r.write_failed) << said(r);
  EXPECT_EQ(read_file(small_base), photo);
  expect_no_leftovers(mount_point);

  // The grid cannot be written: nothing is, and the old output stays.
  fs::remove(small_base);
  const Bytes old_out = make_jpeg(sized(64, 64));
  write_file(small_out, old_out);
  const std::string a = dir.file("a.jpg");
  write_file(a, photo);
  FrameList list;
  EXPECT_TRUE(add_frame(list, frame_of(a, 640, 480)));
  EXPECT_TRUE(add_frame(list, frame_of(a, 640, 480)));
  AppOptions options;
  const JoinReport j = join_project(list, ProjectLayout{}, render_options(options), small_out);
  EXPECT_FALSE(j.written);
  EXPECT_EQ(j.reason.code, ReasonCode::DiskFull);
  EXPECT_TRUE(contains(said(j), "cannot write " + small_out)) << said(j);
  EXPECT_EQ(read_file(small_out), old_out);
  expect_no_leftovers(mount_point);
}

TEST_F(Writes, JoinFrameThatFailsLeavesTheGridWhole) {
  const std::string a = dir.file("a.jpg"), cmyk = dir.file("cmyk.jpg");
  write_file(a, make_jpeg(sized(128, 96)));
  JpegSpec four = sized(128, 96, 4, 1, 1);
  four.jfif = false;
  write_file(cmyk, make_jpeg(four));
  write_file(out, read_file(a));  // the output is also a source
  FrameList list;
  EXPECT_TRUE(add_frame(list, frame_of(out, 128, 96)));
  EXPECT_TRUE(add_frame(list, frame_of(cmyk, 128, 96, 8)));  // CMYK into YCbCr: refused by the paste
  EXPECT_TRUE(add_frame(list, frame_of(a, 128, 96)));
  AppOptions options;
  const JoinReport j = join_project(list, ProjectLayout{}, render_options(options), out);
  EXPECT_TRUE(j.written);
  ASSERT_EQ(j.failures.size(), 1u);
  // The index counts from 0, so the CMYK frame, second in the list, is 1.
  EXPECT_EQ(j.failures[0].index, 1);
  const Pixels px = decode_pixels(out);
  ASSERT_TRUE(px.ok);
  EXPECT_EQ(px.warnings, 0);
  // Frame 3 still landed in its cell: its blocks equal the source's.
  Coefficients src = read_coefficients(a), grid = read_coefficients(out);
  // A frame is 128 pixels wide and the gap 16, so a cell takes 144 / 8 = 18 luma blocks, and the
  // third one starts at block 36.
  const unsigned cell = (128 + 16) / 8 * 2;  // luma blocks to the third cell
  // Compares the first luma block: 64 coefficients of two bytes each are 128 bytes.
  EXPECT_EQ(std::memcmp(grid.comps[0].block(0, cell), src.comps[0].block(0, 0), 128), 0);
}

// A clean, arithmetic-coded source holding one value Huffman codes cannot
// carry: an AC value of 1500, or a DC value 3000 away from its predecessor.
// Cropped as it is and onto a larger canvas (the blocks then pass through
// the workspace).
TEST_F(Writes, CoefficientsTheCodingCannotCarryAreRefused) {
  const std::string src = dir.file("src.jpg");
  struct {
    int k, value, size;
  } sources[] = {{1, 1500, 64}, {1, 1500, 80}, {0, 3000, 64}};
  struct {
    int coding;
    bool ok;
  } codings[] = {{CODING_STANDARD, false}, {CODING_OPTIMIZED, false}, {CODING_ARITHMETIC, true}};
  for (auto s : sources) {
    write_file(src, with_one_coefficient(make_jpeg(sized(64, 64)), 1, s.k, s.value, true));
    ASSERT_EQ(decode_pixels(src).warnings, 0);
    for (auto c : codings) {
      const std::string which =
          "k " + std::to_string(s.k) + " size " + std::to_string(s.size) + " coding " + std::to_string(c.coding);
      write_file(out, {'o', 'l', 'd'});
      const TransformResult r =
          crop_jpeg_file(src, out, {s.size, s.size, 0, 0}, "", static_cast<CodingMethod>(c.coding), COPY_ALL);
      EXPECT_EQ(r.ok, c.ok) << which << ": " << said(r);
      if (c.ok) {
        const Pixels px = decode_pixels(out);
        EXPECT_TRUE(px.ok) << which;
        EXPECT_EQ(px.warnings, 0) << which;
      } else {
        EXPECT_TRUE(contains(said(r), "out of range for Huffman coding")) << which << ": " << said(r);
        EXPECT_TRUE(contains(said(r), s.k ? "an AC value of 1500" : "a DC value of 3000")) << said(r);
        EXPECT_TRUE(contains(said(r), "arithmetic coding can carry it")) << which << ": " << said(r);
        EXPECT_EQ(read_file(out), (Bytes{'o', 'l', 'd'})) << which;
      }
    }
  }
}

// A turn or a crop brings DC values side by side that were not, further
// apart than Huffman coding can carry (2047), though the source carried
// every difference it had; so does a drop whose tables double the base's
// values. What keeps them within reach is written.
TEST_F(Writes, DcDifferencesATurnCropOrDropMakesAreChecked) {
  const std::string src = dir.file("dc.jpg");
  // Grey, 3 x 2 blocks: 2000 2000 2000 / 0 -1000 -1000.
  write_file(src,
             with_coefficients(make_jpeg(sized(24, 16, 1, 1, 1)), 1, 0, {2000, 2000, 2000, 0, -1000, -1000}, false));
  ASSERT_EQ(decode_pixels(src).warnings, 0);
  struct {
    Rotation rotation;
    bool ok;
  } turns[] = {{Rotation::Transpose, false}, {Rotation::Rotate90, false}, {Rotation::Rotate180, true}};
  for (const auto& t : turns) {
    SCOPED_TRACE(static_cast<int>(t.rotation));
    write_file(out, {'o', 'l', 'd'});
    const TransformResult r = rotate_jpeg_file(src, out, t.rotation, false, "", CODING_STANDARD, COPY_ALL);
    EXPECT_EQ(r.ok, t.ok) << said(r);
    if (t.ok) {
      EXPECT_EQ(decode_pixels(out).warnings, 0);
    } else {
      EXPECT_TRUE(contains(said(r), "out of range for Huffman coding")) << said(r);
      EXPECT_EQ(read_file(out), (Bytes{'o', 'l', 'd'}));
    }
  }
  // 0 1500 500 / -1000 0 0: its left two columns end a row at 1500 and start
  // the next at -1000.
  write_file(src, with_coefficients(make_jpeg(sized(24, 16, 1, 1, 1)), 1, 0, {0, 1500, 500, -1000, 0, 0}, false));
  ASSERT_EQ(decode_pixels(src).warnings, 0);
  struct {
    CropRect rect;
    bool ok;
  } crops[] = {{{16, 16, 0, 0}, false}, {{16, 16, 8, 0}, true}, {{24, 8, 0, 8}, true}};
  for (const auto& c : crops) {
    SCOPED_TRACE(c.rect.x_offset);
    write_file(out, {'o', 'l', 'd'});
    const TransformResult r = crop_jpeg_file(src, out, c.rect, "", CODING_STANDARD, COPY_ALL);
    EXPECT_EQ(r.ok, c.ok) << said(r);
    if (c.ok) {
      EXPECT_EQ(decode_pixels(out).warnings, 0);
    } else {
      EXPECT_TRUE(contains(said(r), "a DC value of -1000")) << said(r);
      EXPECT_EQ(read_file(out), (Bytes{'o', 'l', 'd'}));
    }
  }
  // Tables of 2 and of 3 align at 1: the base's values double, and a row
  // of d's ends where one of -d's starts.
  const std::string drop = dir.file("drop.jpg");
  write_file(drop, with_coefficients(make_jpeg(sized(8, 8, 1, 1, 1)), 3, 0, {0}, false));
  for (int d : {400, 600}) {
    SCOPED_TRACE(d);
    write_file(src, with_coefficients(make_jpeg(sized(24, 16, 1, 1, 1)), 2, 0, {d, d, d, -d, -d, -d}, false));
    ASSERT_EQ(decode_pixels(src).warnings, 0);
    write_file(out, {'o', 'l', 'd'});
    const TransformResult r =
        drop_jpeg_file(src, drop, out, {REGION_FROM_START, 0, REGION_FROM_START, 0}, "", CODING_STANDARD, COPY_ALL);
    EXPECT_EQ(r.ok, 4 * d <= 2047) << said(r);
    if (r.ok) {
      EXPECT_EQ(decode_pixels(out).warnings, 0);
    } else {
      EXPECT_TRUE(contains(said(r), "out of range for Huffman coding")) << said(r);
      EXPECT_EQ(read_file(out), (Bytes{'o', 'l', 'd'}));
    }
  }
}

// Aligning the tables multiplies the grid's coefficients by 255 here: 100
// becomes a value only arithmetic coding carries, 200 one that no
// coefficient can hold.
TEST_F(Writes, JoinTableAlignmentPastTheCodingIsRefused) {
  const std::string a = dir.file("a.jpg"), b = dir.file("b.jpg");
  write_file(b, with_one_coefficient(make_jpeg(sized(64, 64)), 1, 1, 3, false));
  struct {
    int value, coding;
    bool placed;
    const char* reason;
  } cases[] = {
      {100, CODING_STANDARD, false, "out of range for Huffman coding"},
      {100, CODING_ARITHMETIC, true, ""},
      {200, CODING_ARITHMETIC, false, "aligning the quantization tables"},
  };
  for (auto c : cases) {
    write_file(a, with_one_coefficient(make_jpeg(sized(64, 64)), 255, 1, c.value, false));
    FrameList list;
    EXPECT_TRUE(add_frame(list, frame_of(a, 64, 64)));
    EXPECT_TRUE(add_frame(list, frame_of(b, 64, 64)));
    AppOptions options;
    options.coding_method = c.coding;
    const JoinReport j = join_project(list, ProjectLayout{}, render_options(options), out);
    EXPECT_TRUE(j.written);
    EXPECT_EQ(j.failures.empty(), c.placed) << c.value << " " << c.coding;
    if (!c.placed) {
      ASSERT_FALSE(j.failures.empty());
      EXPECT_TRUE(contains(said(j.failures[0]), c.reason)) << said(j.failures[0]);
    }
    const Pixels px = decode_pixels(out);
    EXPECT_TRUE(px.ok);
    EXPECT_EQ(px.warnings, 0) << c.value << " " << c.coding;
  }
}

TEST_F(Writes, JoinAcrossColourSpaces) {
  const std::string ycc = dir.file("ycc.jpg"), cmyk = dir.file("cmyk.jpg"), grey = dir.file("grey.jpg");
  write_file(ycc, make_jpeg(sized(64, 64, 3, 1, 1)));
  write_file(cmyk, make_jpeg(sized(64, 64, 4, 1, 1)));
  write_file(grey, make_jpeg(sized(64, 64, 1, 1, 1)));
  AppOptions options;
  for (auto order : {std::pair{ycc, cmyk}, std::pair{cmyk, ycc}}) {
    FrameList list;
    EXPECT_TRUE(add_frame(list, frame_of(order.first, 64, 64, 8)));
    EXPECT_TRUE(add_frame(list, frame_of(order.second, 64, 64, 8)));
    const JoinReport j = join_project(list, ProjectLayout{}, render_options(options), out);
    EXPECT_TRUE(j.written);
    ASSERT_EQ(j.failures.size(), 1u);
    EXPECT_TRUE(contains(said(j.failures[0]), "colour space")) << said(j.failures[0]);
  }
  FrameList list;
  EXPECT_TRUE(add_frame(list, frame_of(grey, 64, 64, 8)));
  EXPECT_TRUE(add_frame(list, frame_of(ycc, 64, 64, 8)));
  const JoinReport j = join_project(list, ProjectLayout{}, render_options(options), out);
  EXPECT_TRUE(j.written);
  EXPECT_TRUE(j.failures.empty()) << describe_failures(j);
  ASSERT_EQ(j.notes.size(), 1u);
  EXPECT_TRUE(contains(describe_notes(j), "Frame 2")) << describe_notes(j);
}

TEST_F(Writes, HugeNumbersAreRefusedBeforeAnyArithmetic) {
  const std::string a = dir.file("a.jpg");
  write_file(a, make_jpeg(sized(64, 64)));
  struct {
    int columns, rows, h_spacing, v_spacing;
    CropRect crop;
  } cases[] = {
      {1, 1, INT_MAX, 0, {64, 64, 0, 0}},
      {INT_MAX, INT_MAX, 16, 16, {64, 64, 0, 0}},
      {1, 1, 0, 0, {INT_MAX, INT_MAX, INT_MAX, INT_MAX}},
      {2000, 1, 16, 16, {64, 64, 0, 0}},  // each number fine, the grid too wide
  };
  AppOptions options;
  for (auto c : cases) {
    FrameList list;
    Frame e = frame_of(a, 64, 64);
    e.crop = c.crop;
    EXPECT_TRUE(add_frame(list, e));
    ProjectLayout layout;
    layout.columns = c.columns;
    layout.rows = c.rows;
    layout.h_spacing = c.h_spacing;
    layout.v_spacing = c.v_spacing;
    const JoinReport j = join_project(list, layout, render_options(options), out);
    EXPECT_TRUE(j.refused);
    EXPECT_FALSE(j.written);
    EXPECT_TRUE(contains(said(j), "65500")) << said(j);
    EXPECT_FALSE(file_exists(out));
  }
}

TEST_F(Writes, SmallFileDeclaringAHugeImageIsRefusedAsABomb) {
  write_file(base, oversized_jpeg());
  TransformControl roomy;
  roomy.memory_limit = std::uint64_t(1) << 40;
  const auto t0 = std::chrono::steady_clock::now();
  const TransformResult r = crop_jpeg_file(base, out, {64, 64, 0, 0}, "", CODING_STANDARD, COPY_ALL, roomy);
  EXPECT_FALSE(r);
  EXPECT_TRUE(contains(said(r), "decompression bomb")) << said(r);
  const DecodeResult d = decode_jpeg_file(base, roomy);
  EXPECT_FALSE(d.dib);
  EXPECT_TRUE(contains(said(d), "decompression bomb")) << said(d);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));  // no array was filled

  // Asked for explicitly, the guard is off and the limit alone decides.
  TransformControl asked;
  asked.memory_limit = std::uint64_t(1) << 30;
  asked.allow_large = true;
  const TransformResult a = crop_jpeg_file(base, out, {64, 64, 0, 0}, "", CODING_STANDARD, COPY_ALL, asked);
  EXPECT_TRUE(contains(said(a), "more than the limit")) << said(a);
  EXPECT_FALSE(file_exists(out));
}

// Every image's declared size is held to the limit before any of it is
// read: a drop image, a frame's logo and legend and a join's frame source
// declaring a huge picture from a few bytes are refused at once, in a
// process that could not even hold their arrays.
TEST_F(Writes, EveryImageDeclaringAHugePictureIsRefusedBeforeItIsRead) {
  const std::string huge = dir.file("huge.jpg");
  write_file(huge, oversized_jpeg(60000));
  write_file(base, make_jpeg(sized(128, 96)));
  std::filesystem::create_directory(dir.file("drop"));
  write_file(dir.file("drop/logo_2x2.jpg"), oversized_jpeg(60000));
  write_file(dir.file("drop/legend1_2x2.jpg"), oversized_jpeg(60000));
  const pid_t child = fork();
  if (child == 0) {
    // A sanitizer's shadow memory needs far more address space than this:
    // there the refusals alone are checked.
    if (!kUnderSanitizer) {
      const rlimit room{std::uint64_t(768) << 20, std::uint64_t(768) << 20};  // arrays of 60000 x 60000 need 10 GB
      setrlimit(RLIMIT_AS, &room);
    }
    TransformControl control;
    control.memory_limit = std::uint64_t(1) << 40;  // the guard against bombs decides, not the limit
    const TransformResult d = drop_jpeg_file(base, huge, out, {REGION_FROM_START, 0, REGION_FROM_END, 0}, "",
                                             CODING_STANDARD, COPY_ALL, control);
    AppOptions options;
    build_drop_image_paths(options, dir.path());
    Frame frame = frame_of(base, 128, 96);
    frame.drop_logo = 1;
    frame.drop_legend = 1;
    const SaveResult saved = save_frame(frame, render_options(options), out, "", control);
    FrameList list;
    if (!add_frame(list, frame_of(base, 64, 48)) || !add_frame(list, frame_of(huge, 64, 48))) _exit(9);
    const JoinReport j = join_project(list, ProjectLayout{2, 1, 0, 0, ""}, render_options(options), out, {}, control);
    // Refused for its size, or for not fitting the photo, which its header
    // alone says: either way before a block is read.
    auto refused = [](const Reason& r) {
      return r.code == ReasonCode::LikelyBomb || r.code == ReasonCode::FrameOutside;
    };
    const bool ok = !d && refused(d.reason) && !saved.ok && refused(saved.reason) && j.failures.size() == 1 &&
                    j.failures[0].reason.code == ReasonCode::LikelyBomb;
    _exit(ok ? 0 : 1);
  }
  ASSERT_GT(child, 0) << "fork: " << std::strerror(errno);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

class Targets : public Writes {
 protected:
  std::string src = dir.file("src.jpg");
  Bytes expected;
  // Makes the expected bytes once with an ordinary write to a new name, then removes that file. If
  // the crop fails, the ASSERT here keeps the test body from running.
  void SetUp() override {
    write_file(src, make_jpeg(sized(128, 96)));
    const std::string reference = dir.file("reference.jpg");
    ASSERT_TRUE(crop_jpeg_file(src, reference, {64, 48, 16, 16}, "", CODING_STANDARD, COPY_ALL));
    expected = read_file(reference);
    fs::remove(reference);
  }
  // The same crop as in SetUp, so a success at whatever target must give exactly the bytes in
  // expected.
  TransformResult crop_to(const std::string& target) {
    return crop_jpeg_file(src, target, {64, 48, 16, 16}, "", CODING_STANDARD, COPY_ALL);
  }
};

TEST_F(Targets, SymbolicLinksAreFollowedAndStay) {
  fs::create_directory(dir.file("real"));
  const std::string real = dir.file("real/photo.jpg"), link = dir.file("link.jpg");
  write_file(real, {'o', 'l', 'd'});
  fs::create_symlink(real, link);
  ASSERT_TRUE(crop_to(link));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(read_file(real), expected);
  expect_no_leftovers();

  const std::string dangling = dir.file("dangling.jpg");
  fs::create_symlink(dir.file("elsewhere/none.jpg"), dangling);
  const TransformResult r = crop_to(dangling);
  EXPECT_FALSE(r);
  EXPECT_TRUE(contains(said(r), "missing file")) << said(r);
  EXPECT_FALSE(fs::exists(dir.file("elsewhere")));
}

TEST_F(Targets, NonRegularTargetsAreRefused) {
  const std::string fifo = dir.file("fifo.jpg");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  for (const std::string& target : {std::string("/dev/null"), fifo}) {
    const TransformResult r = crop_to(target);
    EXPECT_FALSE(r);
    EXPECT_TRUE(contains(said(r), "not a regular file")) << said(r);
  }
  struct stat st;
  ASSERT_EQ(stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  ASSERT_EQ(stat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A new file made by root would belong to root, so owner, group and mode have to be carried over
// from the old one.
TEST_F(Targets, OwnerGroupAndModeAreKept) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file away";
  write_file(out, {'o', 'l', 'd'});
  ASSERT_EQ(chown(out.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod(out.c_str(), 0640), 0);
  ASSERT_TRUE(crop_to(out));
  struct stat st;
  ASSERT_EQ(stat(out.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  // The mask drops the file type bits that st_mode also holds.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(read_file(out), expected);
}

// Runs f as an ordinary user (root gives up its rights in a child).
bool as_user(const std::function<bool()>& f) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    _exit(f() ? 0 : 1);
  }
  if (pid < 0) {  // -1 would make the wait below wait for any child
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    return false;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(Targets, NoWiderRightsThanAPlainWrite) {
  chmod(dir.path().c_str(), 0777);
  chmod(src.c_str(), 0644);
  write_file(out, {'o', 'l', 'd'});
  chmod(out.c_str(), 0444);
  if (geteuid() == 0) {
    ASSERT_EQ(chown(out.c_str(), 65534, 65534), 0);
  }
  // Read-only file in a writable folder: refused, with the reason.
  EXPECT_TRUE(as_user([&] {
    const TransformResult r = crop_to(out);
    return !r && r.reason.code == ReasonCode::NoPermission;
  }));
  EXPECT_EQ(read_file(out), (Bytes{'o', 'l', 'd'}));

  // Writable settings file in a folder that takes no new file.
  fs::create_directory(dir.file("locked"));
  AppOptions options;
  options.settings_path = dir.file("locked/quiltwin.inf");
  write_file(options.settings_path, {'x'});
  chmod(options.settings_path.c_str(), 0666);
  chmod(dir.file("locked").c_str(), 0555);
  EXPECT_TRUE(as_user([&] {
    Reason why;
    return !write_settings_file(options, &why) && contains(said(why), "new file in the folder") &&
           contains(said(why), "locked");
  }));
  chmod(dir.file("locked").c_str(), 0755);
  chmod(dir.path().c_str(), 0700);
}

// Root may open any file for writing; a file its owner may not write is
// refused all the same, with that reason, whoever runs the program.
TEST_F(Targets, AFileItsOwnerMayNotWriteIsRefusedEvenForRoot) {
  write_file(out, {'o', 'l', 'd'});
  chmod(out.c_str(), 0444);
  const TransformResult r = crop_to(out);
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.written);
  // Root opens it for writing all the same: the owner's bit decides.
  if (geteuid() == 0)
    EXPECT_TRUE(contains(said(r), "read-only")) << said(r);
  else
    EXPECT_EQ(r.reason.code, ReasonCode::NoPermission) << said(r);
  EXPECT_EQ(read_file(out), (Bytes{'o', 'l', 'd'}));
  chmod(out.c_str(), 0644);
}

// Another photo moved in under the target's name (or the target changed)
// while a photo is turned, cropped, stamped, framed or joined onto it: the
// new file replaces nothing, and the message says why.
TEST_F(Targets, ATargetChangedMeanwhileIsNotReplaced) {
  const std::string logo = dir.file("logo.jpg"), other = dir.file("other.jpg");
  write_file(logo, make_jpeg(sized(32, 32)));
  const Bytes moved_in = make_jpeg(sized(80, 64, 3, 2, 2, 9));
  TransformControl control;
  int changes = 0;
  bool rename_over = true;
  control.before_replace = [&] {
    ++changes;
    write_file(other, moved_in);
    if (rename_over)
      fs::rename(other, src);  // another file under the name
    else
      write_file(src, moved_in);  // the same file, other bytes
  };
  FrameList list;
  Frame frame = frame_of(src, 64, 48);
  ASSERT_TRUE(add_frame(list, frame));
  const std::vector<std::pair<const char*, std::function<std::string()>>> operations = {
      {"turn in place",
       [&] {
         return said(rotate_jpeg_file(src, src, Rotation::Rotate90, false, "", CODING_STANDARD, COPY_ALL, control));
       }},
      {"crop in place",
       [&] {
         return said(crop_jpeg_file(src, src, {64, 48, 0, 0}, "", CODING_STANDARD, COPY_ALL, control));
       }},
      {"drop in place",
       [&] {
         return said(drop_jpeg_file(src, logo, src, {REGION_FROM_START, 0, REGION_FROM_END, 0}, "", CODING_STANDARD,
                                    COPY_ALL, control));
       }},
      {"frame over its photo", [&] { return said(save_frame(frame, render_options(AppOptions{}), src, "", control)); }},
      {"join onto its source",
       [&] { return said(join_project(list, ProjectLayout{}, render_options(AppOptions{}), src, {}, control)); }},
  };
  for (bool over : {true, false}) {
    rename_over = over;
    for (const auto& [name, run] : operations) {
      SCOPED_TRACE(std::string(name) + (over ? ", renamed over" : ", written into"));
      write_file(src, make_jpeg(sized(128, 96)));
      changes = 0;
      const std::string message = run();
      EXPECT_EQ(changes, 1);
      EXPECT_TRUE(contains(message, "changed while its new file was being written")) << message;
      EXPECT_EQ(read_file(src), moved_in);
      expect_no_leftovers();
    }
  }
}

TEST_F(Targets, ConcurrentSavesGiveOneWholeResult) {
  const std::string other = dir.file("other.jpg");
  ASSERT_TRUE(crop_jpeg_file(src, other, {96, 64, 0, 0}, "", CODING_STANDARD, COPY_ALL));
  const Bytes other_bytes = read_file(other);
  // The output is not removed between rounds: the first creates it, the later ones replace it.
  for (int round = 0; round < 10; ++round) {
    // Either may lose the race to the other; the file is whole either way.
    std::thread t1([&] { static_cast<void>(crop_to(out)); });
    // A different crop from that of the other thread, so that a mix of the two results would match
    // neither.
    std::thread t2([&] { static_cast<void>(crop_jpeg_file(src, out, {96, 64, 0, 0}, "", CODING_STANDARD, COPY_ALL)); });
    t1.join();
    t2.join();
    const Bytes now = read_file(out);
    ASSERT_TRUE(now == expected || now == other_bytes) << "round " << round;
  }
  // Covers the new files of both threads, including those of a save that lost the race.
  expect_no_leftovers();
}

// A signal that ends the process while a new file is open removes it and
// ends the process as the signal would; the target stays.
TEST_F(Writes, SignalsRemoveTheNewFileBeforeTheProcessEnds) {
  write_file(out, {'o', 'l', 'd'});
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      install_output_cleanup();
      OutputFile file(out);
      FILE* f = file.open_stream();
      std::fputs("half a photo", f);
      std::fflush(f);
      const std::string& path = file.path();
      (void)!write(pipe_fds[1], path.c_str(), path.size());
      close(pipe_fds[1]);
      kill(getpid(), sig);  // to the process, as signals from outside come
      pause();
      _exit(0);  // not reached
    }
    ASSERT_GT(pid, 0) << "fork: " << std::strerror(errno);
    close(pipe_fds[1]);
    char path[4096] = {};
    ASSERT_GT(read(pipe_fds[0], path, sizeof path - 1), 0);
    close(pipe_fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig;
    EXPECT_FALSE(fs::exists(path)) << path;
    EXPECT_EQ(read_file(out), (Bytes{'o', 'l', 'd'}));
  }
  expect_no_leftovers();
}

// A new file's name tells whose it is: those of killed runs of this
// machine (their process gone, or of an earlier boot) are removed; those of
// running processes, of other machines, and other names are left.
TEST_F(Writes, NewFilesOfKilledRunsAreRemoved) {
  OutputFile mine(out);  // a run going on: this one
  ASSERT_TRUE(mine.ok());
  const std::string name = fs::path(mine.path()).filename().string();
  // .quiltwin-<machine>-<boot>-<pid>-<start>-XXXXXX.jpg
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t dash; (dash = name.find('-', from)) != std::string::npos; from = dash + 1)
    parts.push_back(name.substr(from, dash - from));
  parts.push_back(name.substr(from));
  ASSERT_EQ(parts.size(), 6u) << name;
  auto named = [&](const std::string& machine, const std::string& boot, const std::string& pid,
                   const std::string& start) {
    const std::string path = dir.file(".quiltwin-" + machine + "-" + boot + "-" + pid + "-" + start + "-abcDEF.jpg");
    write_file(path, {'h', 'a', 'l', 'f'});
    return path;
  };
  const pid_t child = fork();
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0) << "fork: " << std::strerror(errno);
  waitpid(child, nullptr, 0);  // a process that is gone
  const std::string dead = named(parts[1], parts[2], std::to_string(child), parts[4]);
  const std::string reused = named(parts[1], parts[2], parts[3], "1");  // this number, another start
  const std::string earlier_boot = named(parts[1], "00000000", parts[3], parts[4]);
  const std::string elsewhere = named("00000000", parts[2], std::to_string(child), parts[4]);
  const std::string old_style = dir.file(".quiltwin-Ab12Cd.jpg");
  write_file(old_style, {'o'});
  EXPECT_EQ(remove_stale_temporaries(dir.path()), 3);
  EXPECT_FALSE(file_exists(dead));
  EXPECT_FALSE(file_exists(reused));
  EXPECT_FALSE(file_exists(earlier_boot));
  EXPECT_TRUE(file_exists(mine.path()));
  EXPECT_TRUE(file_exists(elsewhere));
  EXPECT_TRUE(file_exists(old_style));
  fs::remove(elsewhere);
  fs::remove(old_style);
}

TEST_F(Writes, FifoInputsAreRefusedWithoutWaiting) {
  const std::string fifo = dir.file("fifo.jpg");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  write_file(base, make_jpeg(sized(64, 64)));
  TransformResult r = crop_jpeg_file(fifo, out, {16, 16, 0, 0}, "", CODING_STANDARD, COPY_ALL);
  EXPECT_TRUE(contains(said(r), "not a regular file")) << said(r);
  r = drop_jpeg_file(base, fifo, out, {REGION_FROM_START, 0, REGION_FROM_START, 0}, "", CODING_STANDARD, COPY_ALL);
  EXPECT_TRUE(contains(said(r), "not a regular file")) << said(r);
  EXPECT_EQ(decode_jpeg_file(fifo).failure, DecodeFailure::CannotOpen);
  EXPECT_FALSE(read_jpeg_info(fifo).ok);
  FrameList list;
  EXPECT_TRUE(add_frame(list, frame_of(fifo, 16, 16)));
  AppOptions options;
  const JoinReport j = join_project(list, ProjectLayout{}, render_options(options), out);
  ASSERT_EQ(j.failures.size(), 1u);
  EXPECT_TRUE(contains(said(j.failures[0]), "not a regular file"));
  options.settings_path = fifo;
  options.coding_method = 2;
  read_settings_file(options);  // returns at once, changes nothing
  EXPECT_EQ(options.coding_method, 2);
  EXPECT_FALSE(file_exists(out));
}

}  // namespace
}  // namespace quiltwin

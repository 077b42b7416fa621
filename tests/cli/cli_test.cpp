// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "cli/batch.h"
#include "core/document/decode.h"
#include "support/jpeg_fixtures.h"

namespace quiltwin::cli {
namespace {

using namespace quiltwin::testing;

TEST(CliParse, CropSpec) {
  auto s = parse_crop_spec("208x160+16+32");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->width, 208);
  EXPECT_EQ(s->height, 160);
  EXPECT_EQ(s->x_offset, 16);
  EXPECT_EQ(s->y_offset, 32);
  s = parse_crop_spec("20x10");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->x_offset, 0);
  for (const char* bad : {"", "20", "20x", "x10", "20x10+", "20x10+1", "20x10+1+", "20x10-1+2", "-20x10+0+0",
                          "20x10+0+0junk", "99999999999x1+0+0"})
    EXPECT_FALSE(parse_crop_spec(bad)) << bad;
}

TEST(CliParse, DropPosition) {
  auto p = parse_drop_position("+0-0");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->x_code, REGION_FROM_START);
  EXPECT_EQ(p->y_code, REGION_FROM_END);
  p = parse_drop_position("-12+34");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->x_code, REGION_FROM_END);
  EXPECT_EQ(p->x, 12);
  EXPECT_EQ(p->y_code, REGION_FROM_START);
  EXPECT_EQ(p->y, 34);
  for (const char* bad : {"", "0+0", "+0", "+0-", "+a-0", "+0-0+1"}) EXPECT_FALSE(parse_drop_position(bad)) << bad;
}

class CliRun : public ::testing::Test {
 protected:
  TempDir dir;
  std::string src = dir.file("src.jpg");
  std::string dst = dir.file("dst.jpg");
  void SetUp() override {
    write_file(src, make_jpeg(JpegSpec{}));
    // The user's folders of this test alone.
    setenv("XDG_CONFIG_HOME", dir.file("xdg-config").c_str(), 1);
    setenv("XDG_DATA_HOME", dir.file("xdg-data").c_str(), 1);
  }

  // Runs in the test's folder, so that its quiltwin.inf applies; standard
  // input from input when given, standard output to out.txt.
  int cli(const std::string& args, const std::string& input = "/dev/null") {
    const std::string cmd = "cd " + dir.path() + " && " + QUILTWIN_CLI + " " + args + " <'" + input + "' >" +
                            dir.file("out.txt") + " 2>" + dir.file("err.txt");
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string err() {
    Bytes b = read_file(dir.file("err.txt"));
    return std::string(b.begin(), b.end());
  }
  std::string out() {
    Bytes b = read_file(dir.file("out.txt"));
    return std::string(b.begin(), b.end());
  }
};

TEST_F(CliRun, ExitCodes) {
  EXPECT_EQ(cli("--help"), 0);
  EXPECT_EQ(cli("--version"), 0);
  EXPECT_EQ(cli(""), 2);
  EXPECT_EQ(cli("rotate a b"), 2);
  EXPECT_EQ(cli("crop " + src + " " + dst + " 10x10+0"), 2);
  EXPECT_NE(err().find("usage:"), std::string::npos);
  EXPECT_EQ(cli("crop " + src + " " + dst + " 10x10+0+0 --coding fast"), 2);
  EXPECT_EQ(cli("drop " + src + " " + src + " " + dst + " 0,0"), 2);
  EXPECT_FALSE(file_exists(dst));

  EXPECT_EQ(cli("crop " + src + " " + dst + " 32x16+8+8 --coding arithmetic --copy none --comment hi"), 0);
  Coefficients c = read_coefficients(dst);
  EXPECT_TRUE(c.arithmetic);
  EXPECT_EQ(c.width, 40);  // the left edge snapped from 8 to 0

  EXPECT_EQ(cli("crop " + dir.file("none.jpg") + " " + dir.file("n.jpg") + " 8x8+0+0"), 1);
  EXPECT_NE(err().find("none.jpg"), std::string::npos);
  EXPECT_FALSE(file_exists(dir.file("n.jpg")));

  EXPECT_EQ(cli("crop " + src + " " + dst + " 0x8+0+0"), 1);
  EXPECT_NE(err().find("Invalid crop request"), std::string::npos);
}

TEST_F(CliRun, DropInPlaceAndDamagedSource) {
  const std::string logo = dir.file("logo.jpg");
  JpegSpec s;
  s.width = s.height = 16;
  write_file(logo, make_jpeg(s));
  EXPECT_EQ(cli("drop " + src + " " + logo + " " + src + " -0-0"), 0);
  Coefficients in = read_coefficients(src), l = read_coefficients(logo);
  // The 16 x 16 logo fills the bottom-right cell of the 64 x 48 base.
  for (unsigned r = 0; r < 2; ++r)
    for (unsigned c = 0; c < 2; ++c)
      EXPECT_EQ(std::memcmp(in.comps[0].block(4 + r, 6 + c), l.comps[0].block(r, c), 128), 0) << r << "," << c;

  // A damaged base: the drop writes its output in full and says so.
  Bytes full = read_file(src);
  write_file(src, Bytes(full.begin(), full.begin() + full.size() * 2 / 3));
  EXPECT_EQ(cli("drop " + src + " " + logo + " " + dst + " +0+0"), 1);
  EXPECT_NE(err().find("was written"), std::string::npos) << err();
  EXPECT_TRUE(file_exists(dst));
  // In place, it would replace the damaged base by a re-encoding without
  // what could not be read: refused, the base as it was.
  const Bytes damaged = read_file(src);
  EXPECT_EQ(cli("drop " + src + " " + logo + " " + src + " +0+0"), 1);
  EXPECT_NE(err().find("is damaged and was left as it was"), std::string::npos) << err();
  EXPECT_EQ(cli("rotate " + src + " " + src + " 90"), 1);
  EXPECT_NE(err().find("is damaged and was left as it was"), std::string::npos) << err();
  EXPECT_EQ(read_file(src), damaged);
  // A crop saves frames as the application does: all or nothing.
  const std::string frame = dir.file("frame.jpg");
  EXPECT_EQ(cli("crop " + src + " " + frame + " 16x16+0+0"), 1);
  EXPECT_FALSE(file_exists(frame));
}

// A photo already upright is left alone by auto in place: its bytes and its
// date. --keep-date keeps the date of every file written over.
TEST_F(CliRun, NothingNeedlessIsWrittenAndDatesAreKept) {
  auto set_old_date = [](const std::string& f) {
    const struct timespec t[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, f.c_str(), t, 0), 0);
  };
  auto date_of = [](const std::string& f) {
    struct stat st;
    return stat(f.c_str(), &st) == 0 ? static_cast<long long>(st.st_mtim.tv_sec) : -1;
  };
  const Bytes upright = read_file(src);
  set_old_date(src);
  EXPECT_EQ(cli("rotate " + src + " " + src + " auto"), 0);
  EXPECT_NE(err().find("already upright"), std::string::npos) << err();
  EXPECT_EQ(read_file(src), upright);
  EXPECT_EQ(date_of(src), 1000000000);
  EXPECT_EQ(cli("rotate " + src + " " + dst + " auto"), 0);  // to another file: written as before
  EXPECT_TRUE(file_exists(dst));

  const std::string logo = dir.file("logo.jpg");
  write_file(logo, make_jpeg(sized(16, 16)));
  for (const std::string& args :
       {"rotate " + src + " " + src + " 180 --keep-date", "crop " + src + " " + src + " 32x32+0+0 --keep-date",
        "drop " + src + " " + logo + " " + src + " +0+0 --keep-date"}) {
    set_old_date(src);
    const Bytes before = read_file(src);
    EXPECT_EQ(cli(args), 0) << args << ": " << err();
    EXPECT_NE(read_file(src), before) << args;
    EXPECT_EQ(date_of(src), 1000000000) << args;
  }
  set_old_date(src);
  EXPECT_EQ(cli("rotate " + src + " " + src + " 180"), 0);
  EXPECT_NE(date_of(src), 1000000000);  // without it, the file is new

  // The note on a frame moved onto the grid names what was cut.
  write_file(src, make_jpeg(sized(64, 48)));
  EXPECT_EQ(cli("crop " + src + " " + dst + " 100x70+8+8"), 0);
  EXPECT_NE(err().find("frame 100x70+0+0"), std::string::npos) << err();
  EXPECT_EQ(read_coefficients(dst).width, 100);

  // A greyscale file that declares 2x2 sampling is coded block by block:
  // a frame at 8,8 is on its grid, and the join cuts what the crop cuts.
  write_file(src, make_jpeg(sized(64, 48, 1, 2, 2)));
  EXPECT_EQ(cli("crop " + src + " " + dst + " 28x28+8+8"), 0);
  EXPECT_EQ(err().find("moved onto"), std::string::npos) << err();
  const std::string joined = dir.file("joined.jpg");
  EXPECT_EQ(cli("join " + joined + " " + src + "@28x28+8+8 --layout 1x1 --spacing 0x0"), 0) << err();
  EXPECT_EQ(read_coefficients(joined).comps[0].coef, read_coefficients(dst).comps[0].coef);

  // A drop smaller than one block group pastes nothing, and says so.
  write_file(src, make_jpeg(sized(64, 48)));
  write_file(logo, make_jpeg(sized(8, 8)));
  EXPECT_EQ(cli("drop " + src + " " + logo + " " + dst + " +0+0"), 0);
  EXPECT_NE(err().find("nothing was pasted"), std::string::npos) << err();
}

// Every way a write can go wrong leaves what was at the destination.
TEST_F(CliRun, FailedWritesLeaveTheDestination) {
  write_file(src, make_jpeg(sized(256, 128)));
  const Bytes photo = read_file(src);
  const std::string cmyk = dir.file("cmyk.jpg"), fifo = dir.file("fifo.jpg");
  JpegSpec four = sized(32, 32, 4, 1, 1);
  four.jfif = false;
  write_file(cmyk, make_jpeg(four));
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  struct {
    std::string args, says;
  } cases[] = {
      {"drop " + src + " " + cmyk + " " + src + " +0-0", "colour space"},
      {"drop " + src + " " + src + " " + src + " +0-0 --comment " + std::string(70000, 'c'), "comment"},
      {"crop " + fifo + " " + src + " 16x16+0+0", "not a regular file"},
      {"drop " + src + " " + fifo + " " + src + " +0+0", "not a regular file"},
      {"crop " + src + " /dev/null 16x16+0+0", "not a regular file"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cli(c.args), 1) << c.args.substr(0, 80);
    EXPECT_NE(err().find(c.says), std::string::npos) << err().substr(0, 300);
    EXPECT_EQ(read_file(src), photo) << c.args.substr(0, 80);
  }
  // The same file as grid and frame: a frame that fails keeps the grid whole.
  const std::string grid = dir.file("grid.jpg");
  write_file(grid, photo);
  EXPECT_EQ(cli("join " + grid + " " + grid + " " + cmyk + " " + src + " --layout 3x1"), 1);
  EXPECT_NE(err().find("Frame 2 (cmyk.jpg)"), std::string::npos) << err();
  const Pixels px = decode_pixels(grid);
  EXPECT_TRUE(px.ok);
  EXPECT_EQ(px.width, 3 * 256 + 2 * 16);

  // Under a file-size limit the write fails with a word, not a signal.
  const int status = std::system(("cd " + dir.path() + " && ulimit -f 4 && " + QUILTWIN_CLI + " crop " + src + " " +
                                  dst + " 256x128+0+0 2>" + dir.file("err.txt"))
                                     .c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_NE(err().find("write"), std::string::npos) << err();
  EXPECT_FALSE(file_exists(dst));
  for (auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_NE(e.path().filename().string().rfind(".quiltwin", 0), 0u) << "left behind: " << e.path();
}

// A crop of a photo damaged below the frame writes the exact frame and
// says that the photo is damaged, and where.
TEST_F(CliRun, ACropOfADamagedPhotoSaysSo) {
  Bytes photo = make_jpeg(sized(96, 400));
  photo.resize(photo.size() * 3 / 4);  // ends early, below the frame
  write_file(src, photo);
  EXPECT_EQ(cli("crop " + src + " " + dst + " 96x160+0+0"), 0);
  EXPECT_NE(err().find(dst + ": the frame is exact; " + src + " is damaged outside it: "), std::string::npos) << err();
  EXPECT_NE(err().find("the file ends early"), std::string::npos) << err();
  EXPECT_EQ(read_coefficients(dst).height, 160);
  EXPECT_EQ(cli("crop 96x160+0+0 " + src + " --out-dir " + dir.file("frames")), 0);
  EXPECT_NE(err().find("1 file: 1 framed\n  " + src + ": the frame is exact"), std::string::npos) << err();
}

TEST_F(CliRun, NumbersPastTheLargestImageAreMalformed) {
  for (const char* args : {" --spacing 2147483647x0", " --layout 2147483647x2147483647", " --layout 65501x1"})
    EXPECT_EQ(cli("join " + dst + " " + src + args), 2) << args;
  EXPECT_EQ(cli("crop " + src + " " + dst + " 65501x16+0+0"), 2);
  EXPECT_NE(cli("join " + dst + " " + src + "@2147483647x2147483647+2147483647+2147483647"), 0);
  EXPECT_FALSE(file_exists(dst));
}

// Ended by a signal mid-way, the tool leaves no new file behind and the
// destination old or new.
TEST_F(CliRun, SignalsRemoveTheNewFile) {
  write_file(src, make_jpeg(sized(2048, 1536)));
  const Bytes before = read_file(src);
  const char* args[] = {"crop", "2000x1500+16+16", "--coding", "optimized"};
  ASSERT_EQ(cli(std::string(args[0]) + " " + src + " " + dst + " " + args[1] + " " + args[2] + " " + args[3]), 0);
  const Bytes after = read_file(dst);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    for (int delay_ms : {5, 20, 40}) {
      const pid_t pid = fork();
      if (pid == 0) {
        execl(QUILTWIN_CLI, QUILTWIN_CLI, args[0], src.c_str(), src.c_str(), args[1], args[2], args[3],
              static_cast<char*>(nullptr));
        _exit(127);
      }
      ASSERT_GT(pid, 0) << "fork: " << std::strerror(errno);  // kill(-1) would signal every process
      std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
      kill(pid, sig);
      waitpid(pid, nullptr, 0);
      const Bytes now = read_file(src);
      EXPECT_TRUE(now == before || now == after) << sig << " after " << delay_ms << " ms: " << now.size() << " bytes";
      for (auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_NE(e.path().filename().string().rfind(".quiltwin", 0), 0u) << "left behind: " << e.path();
      write_file(src, before);
    }
  }
}

// The progress bar never wraps, whatever the terminal's width and the
// file's name; a name with a newline stays on its line.
TEST(CliProgress, LinesFitTheTerminal) {
  EXPECT_EQ(shown_name("a\nb\tc\x7f.jpg"), "a\\nb\\x09c\\x7f.jpg");
  const std::string name = "Gr\xc3\xbc\xc3\x9f\xc3\xa9 \xc3\xa0 tous les\nphotographes du monde.jpg";
  for (std::size_t columns : {200u, 80u, 45u, 31u, 20u, 9u, 2u}) {
    SCOPED_TRACE(columns);
    const std::string line = progress_line(3, 7, name, columns);
    EXPECT_LT(line.size(), columns);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_NE(line.find('3'), std::string::npos);
    // Never cut inside a character.
    const std::size_t n = line.size();
    EXPECT_FALSE(n && (static_cast<unsigned char>(line[n - 1]) & 0xC0) == 0xC0) << line;
  }
  EXPECT_EQ(progress_line(7, 7, "x.jpg", 80), "[##############################] 7/7  x.jpg");
}

TEST(CliParse, FrameArguments) {
  TempDir dir;
  JpegSpec spec;
  spec.width = 40;
  spec.height = 24;
  spec.h0 = 2;
  spec.v0 = 1;
  const std::string path = dir.file("a,b@c.jpg");
  write_file(path, make_jpeg(spec));

  auto f = parse_frame_arg(path);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->source_path, path);
  EXPECT_EQ(f->title, "a,b@c.jpg");
  EXPECT_EQ(f->crop, (CropRect{40, 24, 0, 0}));
  EXPECT_EQ(f->block_width, 16);
  EXPECT_EQ(f->block_height, 8);

  f = parse_frame_arg(path + "@16x8+8+0,legend=3,logo");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->source_path, path);
  EXPECT_EQ(f->crop, (CropRect{24, 8, 0, 0}));  // the left edge snapped to the 16-pixel grid
  EXPECT_EQ(f->drop_logo, 1);
  EXPECT_EQ(f->drop_legend, 3);

  EXPECT_FALSE(parse_frame_arg("@16x8+0+0"));
  f = parse_frame_arg(path + ",legend=4");  // not an option: part of the path
  ASSERT_TRUE(f);
  EXPECT_EQ(f->source_path, path + ",legend=4");
}

TEST_F(CliRun, JoinExitCodesAndReport) {
  const std::string b = dir.file("b.jpg");
  JpegSpec s;
  s.seed = 5;
  write_file(b, make_jpeg(s));
  const std::string out = dir.file("grid.jpg");
  EXPECT_EQ(cli("join " + out + " " + src + " " + b + "@32x32+16+16 --layout 2x1 --spacing 8x0 --comment hi"), 0)
      << err();
  Coefficients c = read_coefficients(out);
  EXPECT_EQ(c.width, 64 + 8 + 64);
  EXPECT_EQ(c.height, 48);

  // A drop folder of the user's own without the logo: no fallback.
  std::filesystem::create_directory(dir.file("drop"));
  EXPECT_EQ(cli("join " + out + " " + src + " " + dir.file("gone.jpg") + " " + src + ",logo"), 1);
  EXPECT_NE(err().find("Frame 2 (gone.jpg)"), std::string::npos) << err();
  EXPECT_NE(err().find("Frame 3 (src.jpg): no logo"), std::string::npos) << err();

  // A photo stored turned (tag 6), joined upright: the grid stands as the
  // photo is shown, and says so; it is the frame saved, turned and joined.
  JpegSpec turned = sized(64, 48);
  Bytes exif = make_exif(false, 64, 48);
  exif[6 + 8 + 2 + 8] = 6;  // the orientation entry's value
  turned.markers = {{0xE1, exif}};
  const std::string t = dir.file("t.jpg"), frame = dir.file("frame.jpg"), up = dir.file("up.jpg");
  write_file(t, make_jpeg(turned));
  EXPECT_EQ(cli("join " + out + " " + t + "@48x32+16+0,upright --layout 1x1"), 0) << err();
  EXPECT_EQ(cli("crop " + t + " " + frame + " 48x32+16+0"), 0) << err();
  EXPECT_EQ(cli("rotate " + frame + " " + frame + " auto"), 0) << err();
  EXPECT_EQ(cli("join " + up + " " + frame + " --layout 1x1"), 0) << err();
  EXPECT_EQ(read_file(out), read_file(up));
  EXPECT_EQ(read_jpeg_info(out).width, 32);
  EXPECT_EQ(read_jpeg_info(out).orientation, 1);

  // Without a layout, the grid that fits the frames: two side by side, five
  // in three columns and two rows.
  const std::string fitted = dir.file("fitted.jpg");
  for (const auto& [frames, layout] : {std::pair{2, "2x1"}, std::pair{5, "3x2"}, std::pair{1, "1x1"}}) {
    std::string names;
    for (int i = 0; i < frames; ++i) names += " " + src;
    EXPECT_EQ(cli("join " + fitted + names), 0) << err();
    EXPECT_EQ(cli("join " + out + names + " --layout " + layout), 0) << err();
    EXPECT_EQ(read_file(fitted), read_file(out)) << layout;
  }
  // A frame of another chroma sampling is named with both.
  write_file(b, make_jpeg(sized(64, 48, 3, 1, 1)));
  EXPECT_EQ(cli("join " + out + " " + src + " " + b), 1);
  EXPECT_NE(err().find("Frame 2 (b.jpg): not placed: its chroma sampling is 4:4:4, the grid's 4:2:0"),
            std::string::npos)
      << err();

  EXPECT_EQ(cli("join " + out), 2);
  EXPECT_EQ(cli("join " + out + " " + src + " --layout 0x2"), 2);
  EXPECT_EQ(cli("join " + out + " " + src + " --spacing 8"), 2);
}

TEST_F(CliRun, CropWithLogoAndLegend) {
  std::filesystem::create_directory(dir.file("drop"));
  JpegSpec s;
  s.width = s.height = 16;
  s.seed = 9;
  write_file(dir.file("drop/logo_2x2.jpg"), make_jpeg(s));
  write_file(dir.file("drop/legend1_2x2.jpg"), make_jpeg(s));
  EXPECT_EQ(cli("crop " + src + " " + dst + " 48x32+16+16 --logo --legend 1 --comment c"), 0) << err();
  Coefficients o = read_coefficients(dst), l = read_coefficients(dir.file("drop/logo_2x2.jpg"));
  EXPECT_EQ(std::memcmp(o.comps[0].block(2, 0), l.comps[0].block(0, 0), 128), 0);
  EXPECT_EQ(std::memcmp(o.comps[0].block(2, 4), l.comps[0].block(0, 0), 128), 0);
  EXPECT_EQ(cli("crop " + src + " " + dst + " 48x32+16+16 --legend 2"), 1);  // no such variant
  EXPECT_NE(err().find("legend2_2x2.jpg"), std::string::npos) << err();
  EXPECT_EQ(cli("crop " + src + " " + dst + " 48x32+16+16 --legend 4"), 2);
}

TEST_F(CliRun, DefaultsComeFromTheWorkingDirectorySettings) {
  write_file(dir.file("quiltwin.inf"),
             {'O', 'p', 't', 'i', 'm', 'i', 'z', 'e', 'C', 'o', 'd', 'i', 'n', 'g', ' ', '=', ' ', '2', '\n'});
  EXPECT_EQ(cli("crop " + src + " " + dst + " 16x16+0+0"), 0);
  EXPECT_TRUE(read_coefficients(dst).arithmetic);
  EXPECT_EQ(cli("crop " + src + " " + dst + " 16x16+0+0 --coding standard"), 0);
  EXPECT_FALSE(read_coefficients(dst).arithmetic);
}

TEST_F(CliRun, RotateExitCodesAndInPlace) {
  write_file(src, make_jpeg(sized(64, 40)));  // 4:2:0: 40 is not a multiple of 16
  const Bytes before = read_file(src);
  EXPECT_EQ(cli("rotate " + src + " " + dst + " 45"), 2);
  EXPECT_EQ(cli("rotate " + src + " " + dst), 2);
  EXPECT_EQ(cli("rotate " + src + " " + dst + " 90"), 1);
  EXPECT_NE(err().find("not exact without trimming: the image is 40 pixels high, not a multiple of 16"),
            std::string::npos)
      << err();
  EXPECT_NE(err().find("add --trim"), std::string::npos) << err();
  EXPECT_FALSE(file_exists(dst));
  EXPECT_EQ(cli("rotate " + src + " " + dst + " 90 --trim --coding optimized"), 0) << err();
  const Coefficients turned = read_coefficients(dst);
  EXPECT_EQ(turned.width, 32);
  EXPECT_EQ(turned.height, 64);
  EXPECT_EQ(cli("rotate " + src + " " + src + " transpose"), 0) << err();
  EXPECT_NE(read_file(src), before);
  EXPECT_EQ(read_coefficients(src).width, 40);
  EXPECT_EQ(cli("rotate " + dir.file("missing.jpg") + " " + dst + " auto"), 1);
}

TEST_F(CliRun, MessagesSayWhatHappened) {
  write_file(src, make_jpeg(sized(96, 64)));  // 16 x 16 blocks
  EXPECT_EQ(cli("crop " + src + " " + dst + " 16x16 --bogus"), 2);
  EXPECT_NE(err().find("unknown option --bogus"), std::string::npos) << err();
  EXPECT_EQ(cli("crop " + src + " " + dst + " 16x16 --coding"), 2);
  EXPECT_NE(err().find("option --coding needs a value"), std::string::npos) << err();

  EXPECT_EQ(cli("drop " + src + " " + src + " " + dst + " +500+0"), 1);
  EXPECT_NE(err().find("the 96x64 image does not fit inside the 96x64 base at +500+0"), std::string::npos) << err();

  // An offset off the block grid: one note with the frame written.
  EXPECT_EQ(cli("crop " + src + " " + dst + " 40x30+21+9"), 0);
  EXPECT_EQ(err(), "quiltwin-cli: frame 45x39+16+0: moved onto the 16x16 block grid\n");
  EXPECT_EQ(read_coefficients(dst).width, 45);
  EXPECT_EQ(cli("crop " + src + " " + dst + " 40x30+21+9 --quiet"), 0);
  EXPECT_EQ(err(), "");
  EXPECT_EQ(cli("crop " + src + " " + dst + " 40x30+16+16"), 0);
  EXPECT_EQ(err(), "");

  // Each error once.
  write_file(dir.file("text.jpg"), Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
  EXPECT_EQ(cli("crop " + dir.file("text.jpg") + " " + dst + " 16x16"), 1);
  const std::string e = err();
  EXPECT_EQ(e.find("Not a JPEG file"), e.rfind("Not a JPEG file")) << e;
}

TEST_F(CliRun, TheFormsCommandLinesHave) {
  for (const char* command : {"crop", "drop", "join", "rotate"}) {
    SCOPED_TRACE(command);
    EXPECT_EQ(cli(std::string(command) + " --help"), 0);
    EXPECT_EQ(out().rfind(std::string("usage: quiltwin-cli ") + command, 0), 0u) << out();
    EXPECT_EQ(err(), "");
  }
  // --opt=value is --opt value; a flag takes none.
  EXPECT_EQ(cli("crop " + src + " " + dst + " 16x16 --coding=arithmetic"), 0) << err();
  EXPECT_TRUE(read_coefficients(dst).arithmetic);
  EXPECT_EQ(cli("crop " + src + " " + dst + " 16x16 --quiet=yes"), 2);
  EXPECT_NE(err().find("option --quiet takes no value"), std::string::npos) << err();
  // -- ends the options: a file whose name starts with a dash.
  write_file(dir.file("--odd.jpg"), read_file(src));
  EXPECT_EQ(cli("crop 16x16+0+0 --out-dir out -- --odd.jpg"), 0) << err();
  EXPECT_TRUE(read_coefficients(dir.file("out/--odd.jpg")).ok);
  EXPECT_EQ(cli("crop --odd.jpg " + dst + " 16x16"), 2);
}

// "-" is standard input or output, and a failure writes nothing to it.
TEST_F(CliRun, StandardInputAndOutput) {
  ASSERT_EQ(cli("crop " + src + " " + dst + " 16x16+8+8"), 0) << err();
  const Bytes expected = read_file(dst);
  EXPECT_EQ(cli("crop - - 16x16+8+8", src), 0) << err();
  EXPECT_EQ(read_file(dir.file("out.txt")), expected);
  EXPECT_FALSE(file_exists(dir.file("-")));
  EXPECT_EQ(cli("crop - " + dst + " 16x16+8+8", src), 0) << err();
  EXPECT_EQ(read_file(dst), expected);
  EXPECT_EQ(cli("join - " + src + " " + src + " --layout 2x1 --spacing 0x0"), 0) << err();
  write_file(dst, read_file(dir.file("out.txt")));
  EXPECT_EQ(read_coefficients(dst).width, 2 * read_coefficients(src).width);

  write_file(dir.file("text.jpg"), Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
  EXPECT_EQ(cli("rotate - - 180", dir.file("text.jpg")), 1);
  EXPECT_EQ(out(), "");
  EXPECT_NE(err().find("standard input"), std::string::npos) << err();
  EXPECT_NE(err().find("nothing was written to standard output"), std::string::npos) << err();
  EXPECT_EQ(cli("drop - - - +0+0", src), 2);  // one standard input only
}

// Without a drop folder of its own, the images that come with the program
// are dropped.
TEST_F(CliRun, ShippedLogoAndLegendWhenTheFolderHasNone) {
  write_file(src, make_jpeg(sized(256, 128)));  // 16 x 16 blocks
  ASSERT_EQ(cli("crop " + src + " " + dst + " 256x128 --logo --legend 2"), 0) << err();
  const Coefficients out = read_coefficients(dst);
  const Coefficients logo = read_coefficients(std::string(QUILTWIN_DROP_DIR) + "/logo_2x2.jpg");
  ASSERT_TRUE(logo.ok);
  // The logo's first block sits at the bottom-left corner (luma block row
  // 16 - 4), the same values in the tables the two images now share.
  for (int k = 0; k < 64; ++k)
    EXPECT_EQ(out.comps[0].block(12, 0)[k] * out.comps[0].quant[k],
              logo.comps[0].block(0, 0)[k] * logo.comps[0].quant[k])
        << k;
}

}  // namespace
}  // namespace quiltwin::cli

namespace quiltwin::cli {
namespace {

// Many files at once: each gets what its own command gives it, one file's
// failure stops no other, and the summary and exit status say how it went.
class CliMany : public CliRun {
 protected:
  // A photo stored turned by tag (1: upright, no Exif block).
  std::string photo(const std::string& name, int tag, int w = 120, int h = 88) {
    JpegSpec s = sized(w, h, 3, 2, 2, static_cast<unsigned>(name.size() + tag));
    if (tag > 1) {
      Bytes exif = make_exif(false, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h));
      exif[6 + 8 + 2 + 8] = static_cast<std::uint8_t>(tag);  // the orientation entry's value
      s.markers = {{0xE1, exif}};
    }
    write_file(dir.file(name), make_jpeg(s));
    return dir.file(name);
  }
  // What the single-file command makes of path.
  Bytes alone(const std::string& command, const std::string& path, const std::string& args) {
    const std::string out = dir.file("alone.jpg");
    std::filesystem::remove(out);
    // drop's args are "IMAGE POS": BASE IMAGE DST POS.
    const std::size_t space = args.find(' ');
    const std::string line = command == "drop"
                                 ? "drop " + path + " " + args.substr(0, space) + " " + out + args.substr(space)
                                 : command + " " + path + " " + out + " " + args;
    EXPECT_EQ(cli(line), 0) << err();
    return read_file(out);
  }
};

TEST_F(CliMany, RotateTurnsEachFileAsItsOwnCommandWould) {
  const std::string a = photo("a.jpg", 6), b = photo("b.jpg", 3), c = photo("c.jpg", 8, 100, 72),
                    up = photo("up.jpg", 1);
  const std::string junk = dir.file("junk.jpg");
  write_file(junk, Bytes{'n', 'o', 't'});
  const Bytes up_before = read_file(up);
  std::vector<Bytes> expected;
  for (const std::string& p : {a, b, c}) expected.push_back(alone("rotate", p, "auto --trim"));
  for (const char* jobs : {"1", "3"}) {
    SCOPED_TRACE(jobs);
    const std::string out = dir.file(std::string("out") + jobs);
    EXPECT_EQ(cli("rotate auto " + a + " " + junk + " " + b + " " + up + " " + c + " --out-dir " + out +
                  " --trim --jobs " + jobs),
              1);
    EXPECT_NE(err().find("5 files: 3 turned, 1 already upright, 1 failed"), std::string::npos) << err();
    EXPECT_NE(err().find("  " + junk + ": not a JPEG file"), std::string::npos) << err();
    EXPECT_EQ(read_file(out + "/a.jpg"), expected[0]);
    EXPECT_EQ(read_file(out + "/b.jpg"), expected[1]);
    EXPECT_EQ(read_file(out + "/c.jpg"), expected[2]);
    EXPECT_FALSE(file_exists(out + "/up.jpg"));  // upright: nothing to write
    EXPECT_FALSE(file_exists(out + "/junk.jpg"));
  }
  // In place, the same bytes; the upright photo untouched.
  EXPECT_EQ(cli("rotate auto " + a + " " + b + " " + up + " " + c + " --in-place --trim"), 0) << err();
  EXPECT_EQ(read_file(a), expected[0]);
  EXPECT_EQ(read_file(c), expected[2]);
  EXPECT_EQ(read_file(up), up_before);
  // Turned again: all upright now.
  EXPECT_EQ(cli("rotate auto " + a + " " + b + " --in-place"), 0);
  EXPECT_NE(err().find("2 files: 0 turned, 2 already upright"), std::string::npos) << err();
}

TEST_F(CliMany, OutputsThatWouldClashOrReplaceTheirSourceAreRefused) {
  std::filesystem::create_directory(dir.file("other"));
  const std::string a = photo("a.jpg", 1), b = photo("other/a.jpg", 1);
  EXPECT_EQ(cli("rotate 180 " + a + " " + b + " --out-dir " + dir.file("out") + " --trim"), 1);
  EXPECT_NE(err().find("2 files: 1 turned, 1 failed"), std::string::npos) << err();
  EXPECT_NE(err().find("is already that of " + a), std::string::npos) << err();
  EXPECT_EQ(cli("rotate 180 " + a + " --out-dir " + dir.path() + " --trim"), 1);
  EXPECT_NE(err().find("--in-place does that"), std::string::npos) << err();
  // An output that is another source of the run: neither is written over,
  // whatever order they come in.
  const std::string x = photo("x.jpg", 1), other_x = photo("other/x.jpg", 6);
  const Bytes x_before = read_file(x), other_before = read_file(other_x);
  EXPECT_EQ(cli("rotate 90 " + x + " " + other_x + " --out-dir " + dir.file("other")), 1);
  EXPECT_NE(err().find("would replace " + other_x + ", a file of this run"), std::string::npos) << err();
  EXPECT_EQ(read_file(other_x), other_before);
  EXPECT_EQ(read_file(x), x_before);
  // An out-dir that cannot be looked at is a message, not an abort.
  std::filesystem::create_symlink("loop", dir.file("loop"));
  EXPECT_EQ(cli("rotate 90 " + x + " --out-dir " + dir.file("loop/sub")), 1);
  EXPECT_NE(err().find("cannot make the folder"), std::string::npos) << err();
  EXPECT_EQ(cli("rotate 90 " + x + " --out-dir " + dir.file(std::string(300, 'n'))), 1);
  EXPECT_NE(err().find("File name too long"), std::string::npos) << err();
  EXPECT_EQ(read_file(x), x_before);
  // Usage errors: nothing runs.
  EXPECT_EQ(cli("rotate 180 " + a + " --in-place --out-dir " + dir.file("out")), 2);
  EXPECT_EQ(cli("rotate 180 --in-place"), 2);
  EXPECT_EQ(cli("rotate 45 " + a + " --in-place"), 2);
  EXPECT_EQ(cli("crop 16x16 " + a + " --in-place"), 2);
  EXPECT_EQ(cli("rotate " + a + " " + dst + " 90 --jobs 2"), 2);
  EXPECT_EQ(cli("rotate 90 " + a + " --in-place --jobs 0"), 2);
}

// A file named twice (another spelling, a link) is done once, however many
// jobs run, and the summary says so.
// A file name with a newline is said on one line, in the per-file lines
// and the summary's.
TEST_F(CliMany, ANameWithANewlineStaysOnItsLine) {
  const std::string odd = photo("two\nlines.jpg", 3);
  write_file(dir.file("bad\n.jpg"), Bytes{'n', 'o'});
  EXPECT_EQ(cli("rotate auto '" + odd + "' '" + dir.file("bad\n.jpg") + "' --out-dir out --trim"), 1);
  const std::string e = err();
  EXPECT_NE(e.find("two\\nlines.jpg: turned\n"), std::string::npos) << e;
  EXPECT_NE(e.find("  " + dir.path() + "/bad\\n.jpg: not a JPEG file"), std::string::npos) << e;
  EXPECT_TRUE(read_coefficients(dir.file("out/two\nlines.jpg")).ok);
}

TEST_F(CliMany, AFileNamedTwiceIsDoneOnce) {
  const std::string a = photo("a.jpg", 1);
  const Bytes once = alone("rotate", a, "90 --trim");
  std::filesystem::create_symlink("a.jpg", dir.file("link.jpg"));
  const Bytes before = read_file(a);
  for (const char* jobs : {"1", "2"})
    for (const std::string& again : {dir.path() + "/./a.jpg", dir.file("link.jpg"), a}) {
      SCOPED_TRACE(std::string(jobs) + " " + again);
      write_file(a, before);
      EXPECT_EQ(cli("rotate 90 " + a + " " + again + " --in-place --trim --jobs " + jobs), 0) << err();
      EXPECT_EQ(read_file(a), once);
      EXPECT_NE(err().find("2 files: 1 turned, 1 named again (done once)"), std::string::npos) << err();
      EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.jpg")));
    }
}

TEST_F(CliMany, CropAndDropTakeOneFrameOrStampForMany) {
  std::filesystem::create_directory(dir.file("drop"));
  write_file(dir.file("drop/logo_2x2.jpg"), make_jpeg(sized(32, 16)));
  const std::string a = photo("a.jpg", 1), b = photo("b.jpg", 6, 96, 64);
  const Bytes crop_a = alone("crop", a, "64x48+16+16 --logo"), crop_b = alone("crop", b, "64x48+16+16 --logo");
  EXPECT_EQ(cli("crop 64x48+16+16 " + a + " " + b + " --out-dir " + dir.file("frames") + " --logo"), 0) << err();
  EXPECT_NE(err().find("2 files: 2 framed"), std::string::npos) << err();
  EXPECT_EQ(read_file(dir.file("frames/a.jpg")), crop_a);
  EXPECT_EQ(read_file(dir.file("frames/b.jpg")), crop_b);

  const std::string logo = dir.file("drop/logo_2x2.jpg");
  const Bytes drop_a = alone("drop", a, logo + " +0-0"), drop_b = alone("drop", b, logo + " +0-0");
  EXPECT_EQ(cli("drop " + logo + " +0-0 " + a + " " + b + " --in-place"), 0) << err();
  EXPECT_NE(err().find("2 files: 2 stamped"), std::string::npos) << err();
  EXPECT_EQ(read_file(a), drop_a);
  EXPECT_EQ(read_file(b), drop_b);
}

// --aspect: each photo's largest frame of exactly that aspect, at the
// gravity's nearest block-grid place, byte for byte the explicit crop of
// that rectangle; as stored or upright. An explicit frame larger than a
// photo of a batch is refused unless --extend asks for the canvas.
TEST_F(CliMany, CropsByAspectForMixedPhotos) {
  const std::string wide = photo("wide.jpg", 1, 200, 120), tall = photo("tall.jpg", 1, 96, 160),
                    turned = photo("turned.jpg", 6, 200, 120);
  const struct {
    std::string file, options;
    CropRect frame;  // what the explicit crop is
  } cases[] = {
      // 200x120 at 4:5: 96x120, centred at 52, nearest grid place (16) 48.
      {wide, "--aspect 4:5", {96, 120, 48, 0}},
      {wide, "--aspect 4:5 --gravity east", {96, 120, 96, 0}},   // 104 is no grid place, 96 keeps it inside
      {tall, "--aspect 16:9 --gravity south", {96, 54, 0, 96}},  // 106 to the grid: 96 (x 16 blocks)
      // Shown upright (120x200): 4:5 is 120x150 there, 150x120 in the file;
      // the bottom as shown is the file's right edge (50 to the grid: 48).
      {turned, "--aspect 4:5 --upright --gravity south", {150, 120, 48, 0}},
      {turned, "--aspect 4:5 --upright --gravity north", {150, 120, 0, 0}},
      {turned, "--aspect 4:5", {96, 120, 48, 0}},  // as stored
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    const Bytes explicit_crop = alone("crop", c.file, format_cropspec(c.frame));
    EXPECT_EQ(cli("crop " + c.file + " " + dst + " " + c.options), 0) << err();
    EXPECT_EQ(read_file(dst), explicit_crop);
  }
  // A folder of them at once; one too small for the aspect's smallest frame.
  const std::string tiny = photo("tiny.jpg", 1, 8, 4);
  EXPECT_EQ(cli("crop --aspect 4:5 " + wide + " " + tall + " " + tiny + " --out-dir " + dir.file("social")), 1);
  EXPECT_NE(err().find("holds no frame of 4:5"), std::string::npos) << err();
  EXPECT_EQ(read_file(dir.file("social/wide.jpg")), alone("crop", wide, "96x120+48+0"));
  EXPECT_EQ(read_file(dir.file("social/tall.jpg")), alone("crop", tall, "96x120+0+16"));  // 20 to the grid: 16
  EXPECT_FALSE(file_exists(dir.file("social/tiny.jpg")));
  // An explicit frame larger than a photo: refused in a batch, unless --extend.
  EXPECT_EQ(cli("crop 150x150+0+0 " + wide + " --out-dir " + dir.file("big")), 1);
  EXPECT_NE(err().find("smaller than the frame"), std::string::npos) << err();
  EXPECT_FALSE(file_exists(dir.file("big/wide.jpg")));
  EXPECT_EQ(cli("crop 150x150+0+0 " + wide + " --out-dir " + dir.file("big") + " --extend"), 0) << err();
  EXPECT_EQ(read_coefficients(dir.file("big/wide.jpg")).height, 150);
  // Misused.
  for (const char* bad : {"--aspect 4x5", "--gravity centre --aspect 4:5", "--gravity north", "--upright"})
    EXPECT_EQ(cli("crop " + wide + " " + dst + " " + bad), 2) << bad;
  EXPECT_EQ(cli("rotate " + wide + " " + dst + " 90 --aspect 4:5"), 2);
}

// Ctrl+C stops starting new files; every file is as it was or complete,
// and the run says it was stopped.
TEST_F(CliMany, CtrlCLeavesEveryFileOldOrComplete) {
  std::vector<std::string> files;
  const std::string first = photo("p0.jpg", 6, 1024, 768);
  const Bytes before = read_file(first), turned = alone("rotate", first, "auto");
  for (int i = 0; i < 40; ++i) {
    files.push_back(dir.file("p" + std::to_string(i) + ".jpg"));
    write_file(files.back(), before);
  }
  std::vector<const char*> argv = {QUILTWIN_CLI, "rotate", "auto"};
  for (const std::string& f : files) argv.push_back(f.c_str());
  argv.push_back("--in-place");
  argv.push_back("--jobs");
  argv.push_back("2");
  argv.push_back(nullptr);
  const std::string log = dir.file("log.txt");
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 2);
    execv(QUILTWIN_CLI, const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  ASSERT_GT(pid, 0) << "fork: " << std::strerror(errno);
  // Once a few files are done.
  for (int i = 0; i < 500; ++i) {
    const Bytes l = read_file(log);
    if (std::count(l.begin(), l.end(), '\n') >= 3) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  kill(pid, SIGINT);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  const Bytes l = read_file(log);
  const std::string text(l.begin(), l.end());
  EXPECT_NE(text.find("not started (interrupted)"), std::string::npos) << text;
  int done = 0;
  for (const std::string& f : files) {
    const Bytes now = read_file(f);
    EXPECT_TRUE(now == before || now == turned) << f;
    done += now == turned;
  }
  EXPECT_GT(done, 0);
  EXPECT_LT(done, 40);
}

// --memory is the whole run's budget: no one file's operation may hold
// more, and each starts only while it fits beside those running.
TEST_F(CliMany, TheRunsMemoryHoldsEveryOperation) {
  const std::string a = photo("a.jpg", 1, 512, 384), b = photo("b.jpg", 1, 512, 384);
  const Bytes before = read_file(a);
  EXPECT_EQ(cli("rotate 90 " + a + " " + b + " --in-place --memory 1 --jobs 2"), 1);
  EXPECT_NE(err().find("2 files: 0 turned, 2 failed"), std::string::npos) << err();
  EXPECT_NE(err().find("more than the limit"), std::string::npos) << err();
  EXPECT_EQ(read_file(a), before);
  EXPECT_EQ(cli("rotate 90 " + a + " " + b + " --in-place --memory 64 --jobs 2"), 0) << err();
  EXPECT_EQ(cli("rotate " + a + " " + dst + " 90 --memory 1"), 1);
  EXPECT_NE(err().find("more than the limit"), std::string::npos) << err();
}

// With four jobs at once: SIGTERM, SIGHUP and a second Ctrl+C leave no new
// file and every photo old or complete; kill -9 cannot be caught and leaves
// new files, which the next run writing in the folder removes.
TEST_F(CliMany, SignalsWithFourJobsLeaveNothingBehind) {
  const std::string first = photo("p0.jpg", 6, 1024, 768);
  const Bytes before = read_file(first), turned = alone("rotate", first, "auto");
  std::filesystem::remove(dir.file("alone.jpg"));
  std::vector<std::string> files;
  for (int i = 0; i < 16; ++i) files.push_back(dir.file("p" + std::to_string(i) + ".jpg"));
  auto leftovers = [&] {
    int n = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path()))
      n += e.path().filename().string().rfind(".quiltwin", 0) == 0;
    return n;
  };
  std::vector<const char*> argv = {QUILTWIN_CLI, "rotate", "auto"};
  for (const std::string& f : files) argv.push_back(f.c_str());
  for (const char* a : {"--in-place", "--jobs", "4"}) argv.push_back(a);
  argv.push_back(nullptr);
  const struct {
    int sig;
    bool twice;
  } signals[] = {{SIGTERM, false}, {SIGHUP, false}, {SIGINT, true}, {SIGKILL, false}};
  for (const auto& s : signals)
    for (int delay_ms : {5, 20, 50}) {
      SCOPED_TRACE(std::to_string(s.sig) + " after " + std::to_string(delay_ms) + " ms");
      for (const std::string& f : files) write_file(f, before);
      const pid_t pid = fork();
      if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        execv(QUILTWIN_CLI, const_cast<char* const*>(argv.data()));
        _exit(127);
      }
      ASSERT_GT(pid, 0) << "fork: " << std::strerror(errno);  // kill(-1) would signal every process
      std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
      kill(pid, s.sig);
      if (s.twice) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        kill(pid, s.sig);
      }
      waitpid(pid, nullptr, 0);
      for (const std::string& f : files) {
        const Bytes now = read_file(f);
        EXPECT_TRUE(now == before || now == turned) << f;
      }
      if (s.sig != SIGKILL) {
        EXPECT_EQ(leftovers(), 0);
      }
      // The next run in the folder leaves none either way.
      EXPECT_EQ(cli("rotate auto " + files[0] + " --in-place"), 0) << err();
      EXPECT_EQ(leftovers(), 0);
    }
}

// A report to a closed pipe (a pager quit early) stops the report, not the
// work: every file is done and the status says so.
TEST_F(CliMany, AClosedPipeEndsTheReportNotTheWork) {
  const std::string a = photo("a.jpg", 6, 128, 96), b = photo("b.jpg", 3, 128, 96);
  const Bytes turned_a = alone("rotate", a, "auto"), turned_b = alone("rotate", b, "auto");
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);  // nobody reads
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    execl(QUILTWIN_CLI, QUILTWIN_CLI, "rotate", "auto", a.c_str(), b.c_str(), "--in-place", "--jobs", "1",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(pid, 0) << "fork: " << std::strerror(errno);
  close(fds[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(read_file(a), turned_a);
  EXPECT_EQ(read_file(b), turned_b);
}

}  // namespace
}  // namespace quiltwin::cli

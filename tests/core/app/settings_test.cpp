// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include <fstream>
#include <sstream>

#include "support/jpeg_fixtures.h"

namespace quiltwin {
namespace {

using testing::TempDir;

// Checks how the program's options travel between AppOptions and the settings file, and where that
// file and the drop images are looked for. Most cases take the lines of a default save, change
// some by index, write them back and read them into options that hold marker values, so that a
// value kept can be told from a value read. Integer lines are found by key, while text lines have
// to stand in their expected order. The fixture gives each test a temporary folder, and
// settings_path has to be set before a read or a write.
class Settings : public ::testing::Test {
 protected:
  TempDir dir;
  AppOptions options;
  void SetUp() override { options.settings_path = dir.file("quiltwin.inf"); }

  void write(const std::string& text) { std::ofstream(options.settings_path, std::ios::binary) << text; }
  // The file a default save writes, one string per line (without line end).
  std::vector<std::string> default_lines() {
    // The defaults go to a file of their own, so the file at options.settings_path stays as the
    // test left it, or absent.
    AppOptions d;
    d.settings_path = dir.file("defaults.inf");
    EXPECT_TRUE(write_settings_file(d));
    std::ifstream f(d.settings_path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(f, l);) lines.push_back(l);
    return lines;
  }
  // The line end follows the last line too, as in a saved file. Passing a CR LF pair gives the
  // same content with the other line ends.
  static std::string join(const std::vector<std::string>& lines, const char* end = "\n") {
    std::string s;
    for (const auto& l : lines) s += l + end;
    return s;
  }
};

TEST_F(Settings, MissingFileKeepsDefaults) {
  read_settings_file(options);
  AppOptions d;
  EXPECT_EQ(options.coding_method, 0);
  EXPECT_EQ(options.copy_option, 2);
  EXPECT_EQ(options.file_base, d.file_base);
  EXPECT_EQ(options.file_base[0], "drop/logo");
  EXPECT_FALSE(testing::file_exists(options.settings_path));
}

TEST_F(Settings, DefaultFileLayout) {
  std::vector<std::string> lines = default_lines();
  // The integers stand at 0 to 4 and the text keys follow from FileComment at 5. Other tests
  // replace lines by these indices, so a change of layout has to be carried over to them.
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[0], "OptimizeCoding = 0");
  EXPECT_EQ(lines[1], "CopyOption = 2");
  EXPECT_EQ(lines[5], "FileComment = ");
  EXPECT_EQ(lines[9], "LogoFileBase = drop/logo");
  EXPECT_EQ(lines[24], "Legend3FileBase = drop/legend3");
}

// The pointer to member lets one table cover several integer options.
struct RangeCase {
  int line;
  const char* text;
  int AppOptions::*field;
  int expect;
};

TEST_F(Settings, OutOfRangeIntegersFallBack) {
  // A value out of range gives the option's default and is not clamped to the nearest limit:
  // CopyOption = -1 expects 2, not 0. The number with fourteen digits does not fit a 32-bit int
  // and falls back as well. Integer lines may have no blanks around the equals sign, or several
  // blanks and tabs, and a plus sign before the number.
  const RangeCase cases[] = {
      {0, "OptimizeCoding = 7", &AppOptions::coding_method, 0},
      {1, "CopyOption = -1", &AppOptions::copy_option, 2},
      {3, "DropLegend = 4", &AppOptions::drop_legend, 0},
      {4, "DefineFrame = 2", &AppOptions::define_frame, 0},
      {0, "OptimizeCoding = 99999999999999", &AppOptions::coding_method, 0},
      {1, "CopyOption=1", &AppOptions::copy_option, 1},
      {2, "DropLogo \t=\t  1", &AppOptions::drop_logo, 1},
      {3, "DropLegend = +3", &AppOptions::drop_legend, 3},
  };
  for (const RangeCase& c : cases) {
    std::vector<std::string> lines = default_lines();
    lines[c.line] = c.text;
    write(join(lines));
    AppOptions o;
    o.settings_path = options.settings_path;
    o.*c.field = 1;  // a value of its own, to see that the file's wins
    read_settings_file(o);
    EXPECT_EQ(o.*c.field, c.expect) << c.text;
  }
}

TEST_F(Settings, KeptIntegerOutOfRangeAlsoFallsBack) {
  // The empty file sets nothing, yet the 9 already in the field is replaced by the default 2. The
  // range check therefore applies to the option's value after the read, not just to numbers found
  // in the file.
  write("");
  options.copy_option = 9;
  read_settings_file(options);
  EXPECT_EQ(options.copy_option, 2);
}

TEST_F(Settings, MissingIntegerLineIsSkipped) {
  std::vector<std::string> lines = default_lines();
  lines[0] = "OptimizeCoding = 1";
  lines[2] = "DropLogo = 1";
  lines[7] = "LogoMenu = Logo &here  ";
  // Erased last, because the assignments above count on the default indices. The lines behind it
  // move up by one and are still read, so text lines need the right order after the integers, not
  // a fixed line number.
  lines.erase(lines.begin() + 1);  // no CopyOption line
  write(join(lines));
  // Differs from the default 2, so the check below tells a kept value from a reset one.
  options.copy_option = 1;
  read_settings_file(options);
  EXPECT_EQ(options.coding_method, 1);
  EXPECT_EQ(options.drop_logo, 1);
  EXPECT_EQ(options.copy_option, 1);
  EXPECT_EQ(options.logo_menu, "Logo &here  ");  // ampersand and trailing blanks kept
}

TEST_F(Settings, TextLinesArePositional) {
  std::vector<std::string> lines = default_lines();
  lines[6] = "LogoText = Firm";
  lines[11] = "Legend0Menu = None at all";
  // Blank lines between integer lines are harmless.
  lines[2] = "\n\nDropLogo = 1\n";
  // Copied after the edits above, so both versions hold the same values and differ by the extra
  // line alone.
  std::vector<std::string> shifted = lines;
  // The extra line stands where FileComment is expected. From there each text key meets the line
  // before its own, so LogoText finds the FileComment line and keeps its old value. DropLogo comes
  // earlier and is still read.
  shifted.insert(shifted.begin() + 5, "Surprise = 1");  // an extra line after DefineFrame

  write(join(lines));
  read_settings_file(options);
  EXPECT_EQ(options.drop_logo, 1);
  EXPECT_EQ(options.logo_text, "Firm");
  EXPECT_EQ(options.legend_menu[0], "None at all");

  // Fresh options, since those read above already hold Firm and would hide a missed line.
  AppOptions o;
  o.settings_path = options.settings_path;
  o.logo_text = "mine";
  write(join(shifted));
  read_settings_file(o);
  EXPECT_EQ(o.logo_text, "mine");
  EXPECT_EQ(o.legend_menu[0], "");
  EXPECT_EQ(o.drop_logo, 1);

  // A text key needs exactly one blank on each side of '='.
  lines[6] = "LogoText=Firm";
  write(join(lines));
  // Put back to a marker value, so that a line wrongly accepted would show as Firm.
  o.logo_text = "mine";
  read_settings_file(o);
  EXPECT_EQ(o.logo_text, "mine");

  // A blank line between two text lines makes the later ones miss.
  lines = default_lines();
  lines[6] = "LogoText = Firm";
  lines[11] = "Legend0Menu = None";
  // The blank line goes in behind LogoText at 6, which is still read. Legend0Menu moves from 11 to
  // 12 and no longer meets its key.
  lines.insert(lines.begin() + 7, "");
  write(join(lines));
  o.legend_menu[0] = "kept";
  read_settings_file(o);
  EXPECT_EQ(o.logo_text, "Firm");
  EXPECT_EQ(o.legend_menu[0], "kept");
}

TEST_F(Settings, LongLinesAreSplitAndValuesCut) {
  std::vector<std::string> lines = default_lines();
  lines[6] = "LogoText = " + std::string(100, 'a');
  // The key with its equals sign and blanks takes 11 characters, so the line has 311. The first
  // 255 hold 244 letters of the value, and the other 56 are read as a line of their own.
  lines[8] = "LogoInfo = " + std::string(300, 'b');  // split after 255 characters
  write(join(lines));
  options.file_base[0] = "mine";
  read_settings_file(options);
  // Longer values are cut, not refused: the text keeps 63 characters of 100, the info 127 of the
  // 244 that were left on its line.
  EXPECT_EQ(options.logo_text, std::string(63, 'a'));
  EXPECT_EQ(options.logo_info, std::string(127, 'b'));
  // The rest of the long line took LogoFileBase's place; everything after shifted.
  EXPECT_EQ(options.file_base[0], "mine");
}

TEST_F(Settings, CrlfFilesReadLikeLfFiles) {
  std::vector<std::string> lines = default_lines();
  lines[1] = "CopyOption = 1";
  lines[6] = "LogoText = Firm";
  // The last line of the file and a backslash in the value: the reader has to drop the CR but
  // leave the backslash as it is.
  lines[24] = "Legend3FileBase = drop\\old";
  write(join(lines, "\r\n"));
  read_settings_file(options);
  EXPECT_EQ(options.copy_option, 1);
  EXPECT_EQ(options.logo_text, "Firm");
  EXPECT_EQ(options.file_base[3], "drop\\old");
}

// The limit counts the line's characters, not its line end: a 254-character
// line reads alike with LF and with CR LF, and so do the lines after it.
TEST_F(Settings, LineLimitLeavesOutTheLineEnd) {
  std::vector<std::string> lines = default_lines();
  lines[8] = "LogoInfo = " + std::string(254 - 11, 'b');
  lines[9] = "LogoFileBase = mine";
  lines[24] = "Legend3FileBase = last";
  for (const char* end : {"\n", "\r\n"}) {
    write(join(lines, end));
    AppOptions o;
    o.settings_path = options.settings_path;
    read_settings_file(o);
    EXPECT_EQ(o.logo_info, std::string(127, 'b')) << (end[0] == '\r' ? "CRLF" : "LF");
    EXPECT_EQ(o.file_base[0], "mine") << (end[0] == '\r' ? "CRLF" : "LF");
    // The last line of the file still meets its key, which shows that no line in between was split
    // or lost.
    EXPECT_EQ(o.file_base[3], "last") << (end[0] == '\r' ? "CRLF" : "LF");
  }
}

TEST_F(Settings, SaveAndReloadRoundTrip) {
  // The integers differ from the defaults, and the texts cover a trailing blank, ampersands, empty
  // entries and an info of 127 characters, the longest that a read leaves uncut.
  options.coding_method = 2;
  options.copy_option = 0;
  options.drop_logo = 1;
  options.drop_legend = 3;
  options.define_frame = 1;
  options.file_comment = "Holiday & friends ";
  options.logo_menu = "&Stamp";
  options.legend_text = {"", "One", "", "Three"};
  options.legend_info[2] = std::string(127, 'i');
  options.file_base[2] = "legends/blue";
  ASSERT_TRUE(write_settings_file(options));
  AppOptions back;
  back.settings_path = options.settings_path;
  read_settings_file(back);
  EXPECT_EQ(back.coding_method, 2);
  EXPECT_EQ(back.copy_option, 0);
  EXPECT_EQ(back.drop_logo, 1);
  EXPECT_EQ(back.drop_legend, 3);
  EXPECT_EQ(back.define_frame, 1);
  EXPECT_EQ(back.file_comment, options.file_comment);
  EXPECT_EQ(back.logo_menu, options.logo_menu);
  EXPECT_EQ(back.legend_text, options.legend_text);
  EXPECT_EQ(back.legend_info, options.legend_info);
  EXPECT_EQ(back.file_base, options.file_base);
}

TEST_F(Settings, WriteFailureKeepsTheOldFile) {
  // A regular file stands where the path needs a folder, so the write fails whatever rights the
  // user running the test has.
  testing::write_file(dir.file("not-a-folder"), {'x'});
  options.settings_path = dir.file("not-a-folder/quiltwin.inf");
  Reason why;
  EXPECT_FALSE(write_settings_file(options, &why));
  EXPECT_EQ(why.use, FileUse::Write);
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(testing::read_file(dir.file("not-a-folder")), testing::Bytes{'x'});
}

// The settings of a folder kept as a portable set-up are its own; else the
// user's, by the XDG rules; drop images below the folder, else the user's,
// else those that come with the program.
TEST_F(Settings, WhereSettingsAndDropImagesLive) {
  const UserFolders user{dir.file("config"), dir.file("data")};
  EXPECT_EQ(settings_path_in(dir.path(), user), dir.file("config/quiltwin/quiltwin.inf"));
  // An empty file is enough: its presence in the folder decides, not its content.
  testing::write_file(dir.file("quiltwin.inf"), {});
  EXPECT_EQ(settings_path_in(dir.path(), user), dir.file("quiltwin.inf"));
  // With no user folders to go to, the path stays in the given folder even though no settings file
  // is there.
  EXPECT_EQ(settings_path_in("/nonexistent", UserFolders{}), "/nonexistent/quiltwin.inf");
  AppOptions o;
  build_drop_image_paths(o, "/nonexistent", user);
  ASSERT_FALSE(o.drop_images.shipped.empty());
  EXPECT_EQ(o.drop_images.shipped.front(), dir.file("data/quiltwin/drop"));
  // Folder and image are made after the paths were built, so path has to look at the disk when it
  // is asked.
  std::filesystem::create_directories(dir.file("data/quiltwin/drop"));
  testing::write_file(dir.file("data/quiltwin/drop/logo_2x2.jpg"), {'l'});
  EXPECT_EQ(o.drop_images.path(0, 16, 16), dir.file("data/quiltwin/drop/logo_2x2.jpg"));
  // Saving makes the user's folder, for the user alone.
  o.settings_path = dir.file("config/quiltwin/quiltwin.inf");
  ASSERT_TRUE(write_settings_file(o));
  struct stat st;
  ASSERT_EQ(stat(dir.file("config/quiltwin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(DropImagePaths, VariantsPerBlockSize) {
  AppOptions o;
  build_drop_image_paths(o, "/work");
  o.drop_images.shipped.clear();  // the naming alone, without the images that come with the program
  EXPECT_EQ(o.drop_images.templates[0], "/work/drop/logo_xxx.jpg");
  // The suffix is the block size divided by 8, width first: 16 by 16 gives 2x2, and 32 by 8 gives
  // 4x1.
  EXPECT_EQ(o.drop_images.path(0, 16, 16), "/work/drop/logo_2x2.jpg");
  EXPECT_EQ(o.drop_images.path(0, 32, 8), "/work/drop/logo_4x1.jpg");
  EXPECT_EQ(o.drop_images.path(3, 8, 8), "/work/drop/legend3_1x1.jpg");
  // A backslash in the file base has to come out as a slash, and the slash that ends the folder
  // below must not be doubled.
  o.file_base[2] = "legends\\blue";
  build_drop_image_paths(o, "/work/");
  o.drop_images.shipped.clear();
  EXPECT_EQ(o.drop_images.path(2, 8, 8), "/work/legends/blue_1x1.jpg");
  EXPECT_EQ(settings_path_for("/work"), "/work/quiltwin.inf");
  EXPECT_EQ(settings_path_for("/"), "/quiltwin.inf");
  // A working directory that is gone gives relative names, never the root's.
  EXPECT_EQ(settings_path_for(""), "quiltwin.inf");
  build_drop_image_paths(o, "");
  EXPECT_EQ(o.drop_images.templates[0], "drop/logo_xxx.jpg");
  // An empty text keeps the menu's own label, while a text that is given replaces it whole,
  // ampersand included.
  EXPECT_EQ(relabelled("Drop Legend &2", ""), "Drop Legend &2");
  EXPECT_EQ(relabelled("Drop Legend &2", "Drop &Blue Note"), "Drop &Blue Note");
}

}  // namespace
}  // namespace quiltwin

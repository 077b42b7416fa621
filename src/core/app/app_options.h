// SPDX-License-Identifier: GPL-3.0-or-later
// The option values shared by every window, and the paths of the logo and
// legend images.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "core/document/frame.h"
#include "core/view/aspect.h"
#include "core/vocabulary/crop_rect.h"

namespace quiltwin {

// Capacities of the text fields, in characters.
constexpr std::size_t kShortTextCapacity = 63;
constexpr std::size_t kLongTextCapacity = 127;

struct AppOptions {
  int show_block_grid = 0;
  int endpoint_snap = 1;
  int coding_method = 0;
  int copy_option = 2;
  CropRect defined_frame{208, 208, -1, -1};
  int drop_logo = 0;
  int drop_legend = 0;
  int define_frame = 0;
  // The window's own, kept with its settings rather than in the settings
  // file, whose layout stays as stored files have it.
  Aspect frame_aspect;       // drags and the size dialog keep it (free: none)
  bool frame_guides = true;  // thirds inside a frame being drawn or moved
  DropImages drop_images;
  std::string settings_path;
  std::string file_comment;
  std::string logo_text;
  std::string logo_menu;
  std::string logo_info;
  std::array<std::string, 4> legend_text;
  std::array<std::string, 4> legend_menu;
  std::array<std::string, 4> legend_info;
  std::array<std::string, 4> file_base{"drop/logo", "drop/legend1", "drop/legend2", "drop/legend3"};
};

// The directory text with a trailing '/' (an empty text stays empty).
std::string with_trailing_separator(const std::string& dir);

// The process's working directory, as bytes; empty when it is gone.
std::string current_directory();

// startup_dir + "quiltwin.inf".
std::string settings_path_for(const std::string& startup_dir);

// The user's folders by the XDG Base Directory rules: $XDG_CONFIG_HOME, else
// ~/.config; $XDG_DATA_HOME, else ~/.local/share (a value that is not an
// absolute path counts as unset); empty without a home.
struct UserFolders {
  std::string config, data;
};
UserFolders user_folders();

// Where the settings of a program started in working_dir live: its
// quiltwin.inf when there is one (a folder kept as a portable set-up), else
// quiltwin/quiltwin.inf in the user's config folder (the working folder's
// when there is none).
std::string settings_path_in(const std::string& working_dir, const UserFolders& user);

// Fills drop_images from file_base below startup_dir. Backslashes of bases
// written on other systems become '/'. A template whose folder does not
// exist falls back on quiltwin/drop in the user's data folder, then on the
// images that come with the program.
void build_drop_image_paths(AppOptions& options, const std::string& startup_dir, const UserFolders& user = {});

// The folders of the logo and legend images that come with the program.
std::vector<std::string> shipped_drop_folders();

// How frames are written under these options.
RenderOptions render_options(const AppOptions& options);

// The leading decimal integer of a typed text (blanks and a sign allowed,
// the rest ignored, values beyond int clamped); 0 when it has none. Only the
// first 127 characters count.
int leading_integer(const std::string& text);

// A built-in label, unless the relabelling text is set.
std::string relabelled(const std::string& builtin, const std::string& text);

}  // namespace quiltwin

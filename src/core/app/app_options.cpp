// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/app_options.h"

#include <sys/stat.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "core/files/safe_output.h"

namespace quiltwin {

// An empty text (the working directory is gone) stays empty, so that the
// names built on it are relative, never below the filesystem's root.
std::string with_trailing_separator(const std::string& dir) {
  return dir.empty() || dir.back() == '/' ? dir : dir + "/";
}

std::string current_directory() {
  // Given null and 0, getcwd allocates a buffer of the size it needs, which is freed here once
  // copied.
  char* dir = getcwd(nullptr, 0);
  if (!dir) return "";
  std::string text = dir;
  std::free(dir);
  return text;
}

std::string settings_path_for(const std::string& startup_dir) {
  return with_trailing_separator(startup_dir) + "quiltwin.inf";
}

UserFolders user_folders() {
  auto absolute = [](const char* name) -> std::string {
    const char* v = std::getenv(name);  // NOLINT(concurrency-mt-unsafe): read at start-up, never set
    // A relative value counts as unset, so the defaults under HOME apply.
    return v && v[0] == '/' ? v : "";
  };
  const std::string home = absolute("HOME");
  UserFolders f;
  f.config = absolute("XDG_CONFIG_HOME");
  if (f.config.empty() && !home.empty()) f.config = home + "/.config";
  f.data = absolute("XDG_DATA_HOME");
  if (f.data.empty() && !home.empty()) f.data = home + "/.local/share";
  return f;
}

std::string settings_path_in(const std::string& working_dir, const UserFolders& user) {
  const std::string here = settings_path_for(working_dir);
  struct stat st;
  // A settings file already in the working directory wins over the user's folder; it is also the
  // choice when no such folder is known.
  if (user.config.empty() || stat(here.c_str(), &st) == 0) return here;
  return user.config + "/quiltwin/quiltwin.inf";
}

void build_drop_image_paths(AppOptions& options, const std::string& startup_dir, const UserFolders& user) {
  for (int i = 0; i < 4; ++i) {
    std::string base = options.file_base[i];
    for (char& c : base)
      if (c == '\\') c = '/';
    // With startup_dir "/q", a base of "a\b" becomes "/q/a/b_xxx.jpg".
    options.drop_images.templates[i] = with_trailing_separator(startup_dir) + base + "_xxx.jpg";
  }
  options.drop_images.shipped = shipped_drop_folders();
  if (!user.data.empty())
    options.drop_images.shipped.insert(options.drop_images.shipped.begin(), user.data + "/quiltwin/drop");
}

std::vector<std::string> shipped_drop_folders() {
  char exe[PATH_MAX];
  // readlink adds no terminator, so one byte is held back for it.
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return {};
  exe[n] = '\0';
  const std::string dir = folder_of(exe);
  // Beside the built programs, and where an installation puts them.
  return {dir + "/drop", dir + "/../share/quiltwin/drop"};
}

RenderOptions render_options(const AppOptions& options) {
  RenderOptions r;
  // The settings store keeps these in range.
  r.coding = static_cast<CodingMethod>(options.coding_method);
  r.copy = static_cast<CopyOption>(options.copy_option);
  r.drops = options.drop_images;
  return r;
}

std::string relabelled(const std::string& builtin, const std::string& text) { return text.empty() ? builtin : text; }

// Reads an optional sign and digits after any white space and ignores the rest: " -12x" gives -12,
// and text without leading digits gives 0. Results outside the range of int are clamped to its
// nearest end.
int leading_integer(const std::string& text) {
  // Characters past the first 127 are ignored, digits included.
  const std::string t = text.substr(0, 127);
  std::size_t i = 0;
  while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  long long v = 0;
  // Once v passes INT_MAX further digits are skipped but not added, so v can't overflow however
  // many follow: "99999999999" stops at 9999999999, still large enough to be clamped to INT_MAX
  // below.
  for (; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i)
    if (v <= INT_MAX) v = v * 10 + (t[i] - '0');
  if (negative) v = -v;
  return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

}  // namespace quiltwin

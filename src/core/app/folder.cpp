// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/folder.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>

#include "core/files/safe_output.h"

namespace quiltwin {
namespace {

unsigned char lower(char c) { return static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c))); }
[[nodiscard]] bool digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

[[nodiscard]] bool is_jpeg_name(const std::string& name) {
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || dot == 0) return false;
  std::string ext = name.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(lower(c));
  return ext == "jpg" || ext == "jpeg" || ext == "jpe";
}

[[nodiscard]] bool file_manager_less(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (digit(a[i]) && digit(b[j])) {
      // Compare the runs by value: skip leading zeros, then length, then digits.
      std::size_t ei = i, ej = j;
      while (ei < a.size() && digit(a[ei])) ++ei;
      while (ej < b.size() && digit(b[ej])) ++ej;
      std::size_t si = i, sj = j;
      while (si + 1 < ei && a[si] == '0') ++si;
      while (sj + 1 < ej && b[sj] == '0') ++sj;
      if (ei - si != ej - sj) return ei - si < ej - sj;
      const int c = a.compare(si, ei - si, b, sj, ej - sj);
      if (c != 0) return c < 0;
      i = ei;
      j = ej;
      continue;
    }
    if (lower(a[i]) != lower(b[j])) return lower(a[i]) < lower(b[j]);
    ++i;
    ++j;
  }
  if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
  return a < b;  // equal but for case or zeros: a fixed order all the same
}

std::vector<std::string> jpeg_files_in_order(std::vector<std::string> names) {
  // Hidden files are not the folder's photos: among them are the new files
  // of writes in progress, which a file manager does not show either.
  names.erase(std::remove_if(names.begin(), names.end(),
                             [](const std::string& n) { return n.empty() || n[0] == '.' || !is_jpeg_name(n); }),
              names.end());
  std::sort(names.begin(), names.end(), file_manager_less);
  return names;
}

std::vector<std::string> list_folder(const std::string& folder) {
  std::vector<std::string> names;
  DIR* d = opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return names;
  // A stream of this call's own: readdir is safe on it whatever other
  // threads read.
  while (const dirent* e = readdir(d)) {  // NOLINT(concurrency-mt-unsafe)
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(d);
  return names;
}

std::string step_to(const std::vector<std::string>& sorted, const std::string& current, Step step) {
  if (sorted.empty()) return "";
  if (step == Step::First) return sorted.front() == current ? "" : sorted.front();
  if (step == Step::Last) return sorted.back() == current ? "" : sorted.back();
  // Where current is, or would be (it may have gone since).
  const auto at = std::lower_bound(sorted.begin(), sorted.end(), current, file_manager_less);
  const bool present = at != sorted.end() && *at == current;
  if (step == Step::Next) {
    const auto next = present ? at + 1 : at;
    return next == sorted.end() ? "" : *next;
  }
  return at == sorted.begin() ? "" : *(at - 1);
}

std::string unused_name(const std::vector<std::string>& names, const std::string& stem, const std::string& suffix) {
  auto taken = [&names](const std::string& n) {
    for (const std::string& m : names)
      if (m.size() == n.size() && std::equal(m.begin(), m.end(), n.begin(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
          }))
        return true;  // a folder on a case-blind disk takes either
    return false;
  };
  std::string name = stem + suffix + ".jpg";
  for (int i = 2; taken(name); ++i) name = stem + suffix + "-" + std::to_string(i) + ".jpg";
  return name;
}

std::string stem_of(const std::string& path) {
  std::string name = name_of(path);
  const std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

}  // namespace quiltwin

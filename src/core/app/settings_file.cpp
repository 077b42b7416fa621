// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/settings_file.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/files/safe_output.h"

namespace quiltwin {
namespace {

struct IntKey {
  const char* key;
  int AppOptions::*field;
  int highest;   // legal values are 0..highest
  int fallback;  // value outside them becomes this
};

const IntKey kIntKeys[] = {
    {"OptimizeCoding", &AppOptions::coding_method, 2, 0}, {"CopyOption", &AppOptions::copy_option, 2, 2},
    {"DropLogo", &AppOptions::drop_logo, 1, 0},           {"DropLegend", &AppOptions::drop_legend, 3, 0},
    {"DefineFrame", &AppOptions::define_frame, 1, 0},
};

struct TextKey {
  const char* key;
  std::string* (*field)(AppOptions&);
  std::size_t capacity;
};

// A member's name, which cannot stand in parentheses.
#define TEXT_FIELD(expr) [](AppOptions& o) -> std::string* { return &o.expr; }  // NOLINT(bugprone-macro-parentheses)
const TextKey kTextKeys[] = {
    {"FileComment", TEXT_FIELD(file_comment), kShortTextCapacity},
    {"LogoText", TEXT_FIELD(logo_text), kShortTextCapacity},
    {"LogoMenu", TEXT_FIELD(logo_menu), kShortTextCapacity},
    {"LogoInfo", TEXT_FIELD(logo_info), kLongTextCapacity},
    {"LogoFileBase", TEXT_FIELD(file_base[0]), kLongTextCapacity},
    {"Legend0Text", TEXT_FIELD(legend_text[0]), kShortTextCapacity},
    {"Legend0Menu", TEXT_FIELD(legend_menu[0]), kShortTextCapacity},
    {"Legend0Info", TEXT_FIELD(legend_info[0]), kLongTextCapacity},
    {"Legend1Text", TEXT_FIELD(legend_text[1]), kShortTextCapacity},
    {"Legend1Menu", TEXT_FIELD(legend_menu[1]), kShortTextCapacity},
    {"Legend1Info", TEXT_FIELD(legend_info[1]), kLongTextCapacity},
    {"Legend1FileBase", TEXT_FIELD(file_base[1]), kLongTextCapacity},
    {"Legend2Text", TEXT_FIELD(legend_text[2]), kShortTextCapacity},
    {"Legend2Menu", TEXT_FIELD(legend_menu[2]), kShortTextCapacity},
    {"Legend2Info", TEXT_FIELD(legend_info[2]), kLongTextCapacity},
    {"Legend2FileBase", TEXT_FIELD(file_base[2]), kLongTextCapacity},
    {"Legend3Text", TEXT_FIELD(legend_text[3]), kShortTextCapacity},
    {"Legend3Menu", TEXT_FIELD(legend_menu[3]), kShortTextCapacity},
    {"Legend3Info", TEXT_FIELD(legend_info[3]), kLongTextCapacity},
    {"Legend3FileBase", TEXT_FIELD(file_base[3]), kLongTextCapacity},
};
#undef TEXT_FIELD

void unget(int c, FILE* f) {
  if (c != EOF) static_cast<void>(ungetc(c, f));
}

void skip_space(FILE* f) {
  int c;
  while ((c = getc(f)) != EOF && std::isspace(c)) {
  }
  unget(c, f);
}

// Matches "KEY = %d " as a formatted read would: any run of white space
// around '=', a decimal with optional sign, then all white space after it.
// On a mismatch the stream stays at the first character that did not match.
[[nodiscard]] bool scan_int_key(FILE* f, const char* key, int& value) {
  for (const char* k = key; *k; ++k) {
    const int c = getc(f);
    if (c != static_cast<unsigned char>(*k)) {
      unget(c, f);
      return false;
    }
  }
  skip_space(f);
  int c = getc(f);
  if (c != '=') {
    unget(c, f);
    return false;
  }
  skip_space(f);
  c = getc(f);
  const bool negative = c == '-';
  if (c == '+' || c == '-') c = getc(f);
  if (!std::isdigit(c)) {
    unget(c, f);
    return false;
  }
  long long v = 0;
  for (; std::isdigit(c); c = getc(f))
    if (v <= INT_MAX) v = v * 10 + (c - '0');  // larger values only need to stay out of range
  unget(c, f);
  skip_space(f);
  if (negative) v = -v;
  value = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
  return true;
}

// One line of at most 255 characters, not counting its line end, which
// comes with it; a longer line comes back in pieces.
[[nodiscard]] bool read_line(FILE* f, std::string& line) {
  line.clear();
  auto content = [&line] { return line.size() - (!line.empty() && line.back() == '\r' ? 1 : 0); };
  int c;
  while (content() < 255 && (c = getc(f)) != EOF) {
    line.push_back(static_cast<char>(c));
    if (c == '\n') return true;
  }
  c = getc(f);
  if (c == '\n') {
    line.push_back('\n');
  } else if (c == '\r') {
    const int next = getc(f);
    line.push_back('\r');
    if (next == '\n')
      line.push_back('\n');
    else
      unget(next, f);  // past every capacity: the extra character is cut anyway
  } else {
    unget(c, f);
  }
  return !line.empty();
}

}  // namespace

void read_settings_file(AppOptions& options) {
  FILE* f = open_input(options.settings_path, nullptr);
  if (!f) return;
  for (const IntKey& k : kIntKeys) {
    int& field = options.*k.field;
    int value;
    if (scan_int_key(f, k.key, value)) field = value;
    if (field < 0 || field > k.highest) field = k.fallback;
  }
  std::string line;
  for (const TextKey& k : kTextKeys) {
    if (!read_line(f, line)) break;
    const std::string prefix = std::string(k.key) + " = ";
    if (line.compare(0, prefix.size(), prefix) != 0) continue;
    std::string value = line.substr(prefix.size());
    const bool line_end = !value.empty() && value.back() == '\n';
    if (line_end) value.pop_back();
    // A file written with carriage returns: the return is part of the line end.
    if (!value.empty() && value.back() == '\r' && (line_end || std::feof(f))) value.pop_back();
    if (value.size() > k.capacity) value.resize(k.capacity);
    *k.field(options) = value;
  }
  static_cast<void>(std::fclose(f));
}

[[nodiscard]] bool write_settings_file(const AppOptions& options, Reason* why) {
  // The user's own folder for it may not be there yet: made as the XDG
  // rules ask, for the user alone.
  const std::string folder = folder_of(options.settings_path);
  struct stat st;
  if (stat(folder.c_str(), &st) != 0 && errno == ENOENT) {
    std::string made;
    for (std::size_t at = 1; at != std::string::npos;) {
      at = folder.find('/', at + 1);
      made = folder.substr(0, at);
      if (mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) break;
    }
  }
  OutputFile out(options.settings_path);
  FILE* f = out.open_stream();
  if (!f) {
    if (why) *why = out.ok() ? system_reason(errno, FileUse::Write, options.settings_path) : out.error();
    return false;
  }
  AppOptions o = options;  // the field accessors, shared with reading, take a writable record
  for (const IntKey& k : kIntKeys) static_cast<void>(std::fprintf(f, "%s = %d\n", k.key, options.*k.field));
  for (const TextKey& k : kTextKeys) static_cast<void>(std::fprintf(f, "%s = %s\n", k.key, k.field(o)->c_str()));
  const bool clean = !std::ferror(f);
  const bool written = std::fclose(f) == 0 && clean;  // closed either way
  if (!written) {
    if (why) *why = system_reason(errno, FileUse::Write, options.settings_path);
    return false;
  }
  if (!out.commit()) {
    if (why) *why = out.error();
    return false;
  }
  return true;
}

}  // namespace quiltwin

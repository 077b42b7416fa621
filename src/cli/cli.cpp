#include "cli/cli.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace quiltwin::cli {
namespace {

const char kUsage[] =
    "usage: quiltwin-cli crop SRC DST WxH+X+Y [options]\n"
    "       quiltwin-cli drop BASE IMAGE DST {+|-}X{+|-}Y [options]\n";

const char kHelp[] =
    "Lossless JPEG crop and drop: the DCT blocks are copied, never re-encoded.\n"
    "\n"
    "  crop SRC DST WxH+X+Y   write the WxH frame at X,Y of SRC to DST; a size\n"
    "                         larger than SRC extends the canvas with grey and\n"
    "                         X,Y then place SRC on it\n"
    "  drop BASE IMAGE DST POS\n"
    "                         paste IMAGE into BASE and write DST; POS is\n"
    "                         {+|-}X{+|-}Y, '+' from the left/top edge, '-' from\n"
    "                         the right/bottom edge (+0-0 is the bottom-left corner)\n"
    "\n"
    "DST may be the same file as SRC or BASE. Edges snap to the image's block grid.\n"
    "\n"
    "options:\n"
    "  --coding standard|optimized|arithmetic   entropy coding (default standard)\n"
    "  --copy none|comments|all                 markers copied from the source (default all)\n"
    "  --comment TEXT                           file comment to write\n"
    "  --max-memory MIB                         coefficient memory limit\n"
    "  --help, --version\n";

// Reads a decimal number at text[pos]; false if none or out of int range.
bool read_number(const std::string& text, std::size_t& pos, int& value) {
  std::size_t start = pos;
  long long v = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    v = v * 10 + (text[pos] - '0');
    if (v > INT_MAX) return false;
    ++pos;
  }
  if (pos == start) return false;
  value = static_cast<int>(v);
  return true;
}

bool read_signed_offset(const std::string& text, std::size_t& pos, RegionCode& code, int& value) {
  if (pos >= text.size() || (text[pos] != '+' && text[pos] != '-')) return false;
  code = text[pos] == '+' ? REGION_FROM_START : REGION_FROM_END;
  ++pos;
  return read_number(text, pos, value);
}

struct Options {
  int coding_method = CODING_STANDARD;
  int copy_option = COPY_ALL;
  std::string comment;
  std::vector<std::string> positional;
};

int usage_error(std::ostream& err, const std::string& why) {
  err << "quiltwin-cli: " << why << "\n" << kUsage;
  return 2;
}

// Parses the options that follow the command; returns a usage error text or "".
std::string parse_options(const std::vector<std::string>& args, std::size_t first, Options& o) {
  for (std::size_t i = first; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.rfind("--", 0) != 0 || a == "--") {
      o.positional.push_back(a);
      continue;
    }
    if (i + 1 >= args.size()) return "option " + a + " needs a value";
    const std::string& value = args[++i];
    if (a == "--coding") {
      if (value == "standard") o.coding_method = CODING_STANDARD;
      else if (value == "optimized") o.coding_method = CODING_OPTIMIZED;
      else if (value == "arithmetic") o.coding_method = CODING_ARITHMETIC;
      else return "unknown coding '" + value + "'";
    } else if (a == "--copy") {
      if (value == "none") o.copy_option = COPY_NONE;
      else if (value == "comments") o.copy_option = COPY_COMMENTS;
      else if (value == "all") o.copy_option = COPY_ALL;
      else return "unknown copy option '" + value + "'";
    } else if (a == "--comment") {
      o.comment = value;
    } else if (a == "--max-memory") {
      char* end = nullptr;
      errno = 0;
      unsigned long long mib = std::strtoull(value.c_str(), &end, 10);
      if (value.empty() || *end || errno || mib == 0 || mib > (1ull << 40))
        return "bad memory limit '" + value + "'";
      set_coefficient_memory_limit(mib * 1024 * 1024);
    } else {
      return "unknown option " + a;
    }
  }
  return "";
}

int report(bool ok, const char* what, const std::string& file, std::ostream& err) {
  if (ok) return 0;
  if (last_transform_completed())
    err << "quiltwin-cli: " << file << " was written, but the source is damaged"
        << " (the codec warned); check the result\n";
  else
    err << "quiltwin-cli: cannot " << what << " " << file << "\n";
  return 1;
}

int run_crop(const Options& o, std::ostream& err) {
  if (o.positional.size() != 3) return usage_error(err, "crop takes SRC DST WxH+X+Y");
  auto spec = parse_crop_spec(o.positional[2]);
  if (!spec) return usage_error(err, "bad crop spec '" + o.positional[2] + "'");
  bool ok = crop_jpeg_file(o.positional[0], o.positional[1], spec->x, spec->y, spec->width,
                           spec->height, o.comment, o.coding_method, o.copy_option);
  return report(ok, "crop", o.positional[0] + " to " + o.positional[1], err);
}

int run_drop(const Options& o, std::ostream& err) {
  if (o.positional.size() != 4) return usage_error(err, "drop takes BASE IMAGE DST POSITION");
  auto pos = parse_drop_position(o.positional[3]);
  if (!pos) return usage_error(err, "bad position '" + o.positional[3] + "'");
  bool ok = drop_jpeg_file(o.positional[0], o.positional[1], o.positional[2], pos->x_code, pos->x,
                           pos->y_code, pos->y, o.comment, o.coding_method, o.copy_option);
  return report(ok, "drop", o.positional[1] + " into " + o.positional[0] + " as " + o.positional[2],
                err);
}

}  // namespace

std::optional<CropSpec> parse_crop_spec(const std::string& text) {
  CropSpec s;
  std::size_t pos = 0;
  if (!read_number(text, pos, s.width) || pos >= text.size() || text[pos++] != 'x' ||
      !read_number(text, pos, s.height))
    return std::nullopt;
  if (pos == text.size()) return s;
  if (text[pos++] != '+' || !read_number(text, pos, s.x) || pos >= text.size() ||
      text[pos++] != '+' || !read_number(text, pos, s.y) || pos != text.size())
    return std::nullopt;
  return s;
}

std::optional<DropPosition> parse_drop_position(const std::string& text) {
  DropPosition p;
  std::size_t pos = 0;
  if (!read_signed_offset(text, pos, p.x_code, p.x) || !read_signed_offset(text, pos, p.y_code, p.y) ||
      pos != text.size())
    return std::nullopt;
  return p;
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return usage_error(err, "no command given");
  const std::string& command = args[0];
  if (command == "--help" || command == "-h") {
    out << kUsage << "\n" << kHelp;
    return 0;
  }
  if (command == "--version") {
    out << "quiltwin-cli " << QUILTWIN_VERSION << "\n";
    return 0;
  }
  Options o;
  const std::string bad = parse_options(args, 1, o);
  if (!bad.empty()) return usage_error(err, bad);
  if (command == "crop") return run_crop(o, err);
  if (command == "drop") return run_drop(o, err);
  return usage_error(err, "unknown command '" + command + "'");
}

}  // namespace quiltwin::cli

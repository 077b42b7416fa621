// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>

#include "cli/batch.h"
#include "cli/streams.h"

#include "core/app/settings_file.h"
#include "core/document/decode.h"
#include "core/document/frame.h"
#include "core/files/safe_output.h"
#include "core/messages/reasons.h"
#include "core/project/join.h"
#include "core/transform/drop_blocks.h"
#include "core/view/aspect.h"

namespace quiltwin::cli {
namespace {

// Printed after every usage error and at the head of the general help. The forms appear again,
// command by command, in kCommands, so a changed form has to be changed in both places.
const char kUsage[] =
    "usage: quiltwin-cli crop SRC DST WxH+X+Y [--logo] [--legend N] [options]\n"
    "       quiltwin-cli crop SRC DST --aspect W:H [--gravity G] [--upright] [--logo] [--legend N] [options]\n"
    "       quiltwin-cli drop BASE IMAGE DST {+|-}X{+|-}Y [options]\n"
    "       quiltwin-cli join OUT FRAME... [--layout CxR] [--spacing HxV] [options]\n"
    "       quiltwin-cli rotate SRC DST 90|180|270|flip-h|flip-v|transpose|transverse|auto [--trim] [options]\n"
    "many files at once:\n"
    "       quiltwin-cli rotate OP FILE... (--in-place | --out-dir DIR) [--trim] [--jobs N] [options]\n"
    "       quiltwin-cli crop WxH+X+Y FILE... --out-dir DIR [--extend] [--logo] [--legend N] [--jobs N] [options]\n"
    "       quiltwin-cli crop --aspect W:H [--gravity G] [--upright] FILE... --out-dir DIR [--jobs N] [options]\n"
    "       quiltwin-cli drop IMAGE POS FILE... (--in-place | --out-dir DIR) [--jobs N] [options]\n"
    "       quiltwin-cli COMMAND --help    that command alone\n";

// Each command's own help: its forms and what it does.
struct CommandHelp {
  const char* name;
  const char* usage;
  const char* text;
};

// Searched by name in command_help and printed in this order by the general help. The names have
// to match those that run() compares with, or a command's --help falls back to the general text.
const CommandHelp kCommands[] = {
    {"crop",
     "usage: quiltwin-cli crop SRC DST WxH+X+Y [--logo] [--legend N] [options]\n"
     "       quiltwin-cli crop SRC DST --aspect W:H [--gravity G] [--upright] [--logo] [--legend N] [options]\n"
     "       quiltwin-cli crop WxH+X+Y FILE... --out-dir DIR [--extend] [--logo] [--legend N] [--jobs N] [options]\n"
     "       quiltwin-cli crop --aspect W:H [--gravity G] [--upright] FILE... --out-dir DIR [--jobs N] [options]\n",
     "  crop SRC DST WxH+X+Y   write the WxH frame at X,Y of SRC to DST; a size\n"
     "                         larger than SRC extends the canvas with grey and\n"
     "                         X,Y then place SRC on it (in a batch only with\n"
     "                         --extend: a photo smaller than the frame is refused);\n"
     "                         --logo and --legend N (1 to 3) drop the logo\n"
     "                         bottom-left and legend N bottom-right, as the\n"
     "                         application saves frames; DST is replaced only when\n"
     "                         all of it succeeded\n"
     "  --aspect W:H           instead of WxH+X+Y: the largest frame of exactly\n"
     "                         W:H inside each photo (as stored; --upright: as its\n"
     "                         Exif orientation shows it), placed by --gravity\n"
     "                         (center, north, south, east, west, northeast,\n"
     "                         northwest, southeast, southwest; default center) at\n"
     "                         the nearest place whose left and top edges lie on\n"
     "                         the block grid; the bytes are those of that explicit\n"
     "                         crop\n"},
    {"drop",
     "usage: quiltwin-cli drop BASE IMAGE DST {+|-}X{+|-}Y [options]\n"
     "       quiltwin-cli drop IMAGE POS FILE... (--in-place | --out-dir DIR) [--jobs N] [options]\n",
     "  drop BASE IMAGE DST POS\n"
     "                         paste IMAGE into BASE and write DST; POS is\n"
     "                         {+|-}X{+|-}Y, '+' from the left/top edge, '-' from\n"
     "                         the right/bottom edge (+0-0 is the bottom-left corner)\n"},
    {"join", "usage: quiltwin-cli join OUT FRAME... [--layout CxR] [--spacing HxV] [options]\n",
     "  join OUT FRAME...      join up to 20 frames into one grid, row by row; FRAME\n"
     "                         is PATH (the whole image) or PATH@WxH+X+Y, followed\n"
     "                         by ,logo and/or ,legend=N (N 1 to 3) to drop those\n"
     "                         into the frame, and ,upright to place it as its\n"
     "                         Exif orientation shows it (WxH+X+Y stays in the\n"
     "                         file's pixels); --layout CxR (default: the grid\n"
     "                         that fits them, ceil(sqrt(n)) columns and the rows\n"
     "                         they need) and --spacing HxV (default 16x16) shape\n"
     "                         the grid; a grid holds one chroma sampling, that\n"
     "                         of its first frame\n"},
    {"rotate",
     "usage: quiltwin-cli rotate SRC DST 90|180|270|flip-h|flip-v|transpose|transverse|auto [--trim] [options]\n"
     "       quiltwin-cli rotate OP FILE... (--in-place | --out-dir DIR) [--trim] [--jobs N] [options]\n",
     "  rotate SRC DST OP      turn or mirror SRC without loss: 90, 180, 270 (clockwise),\n"
     "                         flip-h, flip-v, transpose, transverse, or auto (as the\n"
     "                         Exif orientation asks; the tag then says upright);\n"
     "                         where a partial block group at the right or bottom\n"
     "                         edge would move, --trim leaves it out, else the\n"
     "                         rotation is refused\n"},
};

const char kManyFiles[] =
    "  many files            with --in-place (each file replaced by its result) or\n"
    "                         --out-dir DIR (each result named after its file, in\n"
    "                         DIR), rotate, crop and drop take one OP, frame or\n"
    "                         stamp and many FILEs, at most --jobs N at a time\n"
    "                         (default: the cores this process may use) and as many\n"
    "                         as --memory holds; rotate auto leaves upright photos\n"
    "                         untouched. One file's failure stops no other; a\n"
    "                         summary ends the run, exit status 0 when every file\n"
    "                         succeeded, 1 when some failed, 130 when Ctrl+C stopped\n"
    "                         the run (files started by then are finished)\n";

const char kCommon[] =
    "A SRC, BASE, IMAGE, DST or OUT of '-' is standard input or output (one of\n"
    "each); the output is written only once complete. '--' ends the options;\n"
    "--opt=VALUE is --opt VALUE. DST may be the same file as SRC or BASE. Edges\n"
    "snap to the image's block grid.\n"
    "Defaults for coding, copying and the logo and legend images come from\n"
    "quiltwin.inf in the working directory when there is one, else from\n"
    "$XDG_CONFIG_HOME/quiltwin/quiltwin.inf (~/.config/...); the drop images from\n"
    "drop/ below the working directory, else $XDG_DATA_HOME/quiltwin/drop/\n"
    "(~/.local/share/...), else those installed; as in the application. Options\n"
    "given here win.\n"
    "\n"
    "options:\n"
    "  --coding standard|optimized|arithmetic   entropy coding (default standard)\n"
    "  --copy none|comments|all                 markers copied from the source (default all)\n"
    "  --comment TEXT                           file comment to write\n"
    "  --memory MIB                             memory the whole run may hold at once\n"
    "                                           (default: half of this machine's); many\n"
    "                                           files start only while they fit in it\n"
    "  --max-memory MIB                         memory one operation may use (also lets\n"
    "                                           small files declaring huge images through)\n"
    "  --quiet                                  no notes (such as a frame moved onto the\n"
    "                                           block grid), only errors\n"
    "  --keep-date                              a file written over keeps its modification time\n"
    "  --help, --version\n";

// A null pointer asks for the general help: all forms, then each command's text. Otherwise only
// that command's part is printed, and the options common to all follow in both cases.
void print_help(std::ostream& out, const CommandHelp* only) {
  if (only) {
    out << only->usage << "\n" << only->text << "\n";
    // join makes one grid from its frames and has no form for many files, so the section on them
    // would mislead there.
    if (std::strcmp(only->name, "join") != 0) out << kManyFiles << "\n";
    out << kCommon;
    return;
  }
  out << kUsage << "\n"
      << "Lossless JPEG crop, drop, join and rotate: the DCT blocks are copied, never re-encoded.\n\n";
  for (const CommandHelp& c : kCommands) out << c.text << "\n";
  out << kManyFiles << "\n" << kCommon;
}

// Null for a name that is no command, which print_help takes as a request for the general help; so
// "help nonsense" still prints something useful.
const CommandHelp* command_help(const std::string& name) {
  for (const CommandHelp& c : kCommands)
    if (name == c.name) return &c;
  return nullptr;
}

// The largest JPEG side: every size and offset given is checked against it
// before any arithmetic.
constexpr long long kMaxDimension = 65500;

// Reads a decimal number at text[pos]; false if none or above 65500.
[[nodiscard]] bool read_number(const std::string& text, std::size_t& pos, int& value) {
  std::size_t start = pos;
  long long v = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    v = v * 10 + (text[pos] - '0');
    // Tested after every digit, so v never passes 655009 and cannot overflow, however long the
    // text is. On failure value keeps what it had, but pos may already have moved; the callers
    // give up on the whole text then.
    if (v > kMaxDimension) return false;
    ++pos;
  }
  if (pos == start) return false;
  value = static_cast<int>(v);
  return true;
}

// The sign names the edge to measure from and is kept apart from the number. "-0" gives
// REGION_FROM_END with value 0, the right or bottom edge itself, which a plain signed integer
// could not tell from "+0".
[[nodiscard]] bool read_signed_offset(const std::string& text, std::size_t& pos, RegionCode& code, int& value) {
  if (pos >= text.size() || (text[pos] != '+' && text[pos] != '-')) return false;
  code = text[pos] == '+' ? REGION_FROM_START : REGION_FROM_END;
  ++pos;
  return read_number(text, pos, value);
}

// What one command line asks for. parse_options fills it, starting from the settings file; run()
// then adds the stream and the terminal flag and puts file paths in place of "-". The run_
// functions read their arguments from positional, whose order differs from command to command.
struct Options {
  AppOptions app;  // settings of the working directory
  TransformControl control;
  std::string comment;
  ProjectLayout layout;
  bool layout_given = false;  // else the grid fits its frames
  int drop_logo = 0;
  int drop_legend = 0;
  bool trim = false;
  bool quiet = false;  // no notes, only errors
  // crop by aspect: the largest frame of it, placed by the gravity, in the
  // picture as stored or (upright) as its orientation tag shows it.
  std::optional<Aspect> aspect;
  std::optional<Gravity> gravity;
  bool upright = false;
  bool extend = false;  // a batch's frame larger than a photo makes a canvas
  // Many files: in place or into a folder, so many at a time.
  bool in_place = false;
  std::string out_dir;
  unsigned jobs = 0;                              // 0: the cores the process may use
  std::uint64_t budget = default_memory_limit();  // what the run may hold at once
  bool terminal = false;                          // progress as a bar
  std::ostream* err = &std::cerr;
  std::vector<std::string> positional;
  // Rests on parse_options refusing an empty --out-dir value: an empty out_dir can then only mean
  // that the option was not given.
  [[nodiscard]] bool batch() const { return in_place || !out_dir.empty(); }
};

// The whole text must be used up: "2x3" is read, "2x3x" and "2x" are not. Zero is accepted here,
// since a spacing may be zero; --layout checks for at least 1 itself. After a failure a may
// already be changed.
[[nodiscard]] bool read_pair(const std::string& text, int& a, int& b) {
  std::size_t pos = 0;
  return read_number(text, pos, a) && pos < text.size() && text[pos++] == 'x' && read_number(text, pos, b) &&
         pos == text.size();
}

// The application's defaults: quiltwin.inf in the working directory, else
// in the user's config folder; drop images below the working directory,
// else in the user's data folder, else those that come with the program.
AppOptions working_directory_options() {
  AppOptions o;
  const std::string cwd = current_directory();
  const UserFolders user = user_folders();
  // Has to come before read_settings_file, which is handed nothing but o and finds the file
  // through this path.
  o.settings_path = settings_path_in(cwd, user);
  read_settings_file(o);
  build_drop_image_paths(o, cwd, user);
  return o;
}

// Prints the reason and the forms, and returns 2 so that callers can return the call itself.
// Status 2 thus stands for a command line that could not be understood, 1 for work that failed.
int usage_error(std::ostream& err, const std::string& why) {
  err << "quiltwin-cli: " << why << "\n" << kUsage;
  return 2;
}

// The place of text among names (the enums' order), or -1.
int index_of(const std::string& text, std::initializer_list<const char*> names) {
  int i = 0;
  for (const char* n : names) {
    if (text == n) return i;
    ++i;
  }
  return -1;
}

// Parses the options that follow the command; returns a usage error text or "".
std::string parse_options(const std::vector<std::string>& args, std::size_t first, Options& o) {
  // The settings are loaded first and the loop below writes over them, which is how an option
  // given here wins over quiltwin.inf.
  o.app = working_directory_options();
  for (std::size_t i = first; i < args.size(); ++i) {
    std::string a = args[i];
    // "--" ends the options: what follows is files and values, whatever
    // they start with.
    if (a == "--") {
      // The 1 skips the "--" itself. Everything after it is appended unread, so a file whose name
      // begins with dashes can be given there.
      o.positional.insert(o.positional.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    }
    // Only two dashes make an option. A single one has to pass as a plain argument, because "-"
    // stands for a standard stream and "-0+16" is a drop position.
    if (a.rfind("--", 0) != 0) {
      o.positional.push_back(a);
      continue;
    }
    // --opt=value is --opt value.
    std::optional<std::string> inline_value;
    // Splits at the first equals sign, so "--comment=a=b" yields the value "a=b". From here on a
    // holds the bare option name, which the comparisons below rely on.
    if (const std::size_t eq = a.find('='); eq != std::string::npos) {
      inline_value = a.substr(eq + 1);
      a.resize(eq);
    }
    static const char* const flags[] = {"--logo",     "--trim",    "--keep-date", "--quiet",
                                        "--in-place", "--upright", "--extend"};
    // Flags are checked before any of them is acted on; without this "--trim=no" would be cut to
    // "--trim" and switch trimming on.
    for (const char* f : flags)
      if (a == f && inline_value) return "option " + a + " takes no value";
    if (a == "--logo") {
      o.drop_logo = 1;
      continue;
    }
    if (a == "--trim") {
      o.trim = true;
      continue;
    }
    if (a == "--keep-date") {
      o.control.keep_date = true;
      continue;
    }
    if (a == "--quiet") {
      o.quiet = true;
      continue;
    }
    if (a == "--in-place") {
      o.in_place = true;
      continue;
    }
    if (a == "--upright") {
      o.upright = true;
      continue;
    }
    if (a == "--extend") {
      o.extend = true;
      continue;
    }
    static const char* const with_value[] = {"--coding",  "--copy",    "--comment",    "--legend",
                                             "--layout",  "--spacing", "--max-memory", "--memory",
                                             "--out-dir", "--jobs",    "--aspect",     "--gravity"};
    // The name is checked before the value, so a mistyped option at the end of the line is called
    // unknown and not said to lack a value. An option added to the chain below must be listed in
    // with_value too, or it is never reached.
    bool known = false;
    for (const char* name : with_value) known = known || a == name;
    if (!known) return "unknown option " + a;
    if (!inline_value && i + 1 >= args.size()) return "option " + a + " needs a value";
    // Without an equals sign the next argument is taken as the value, whatever it begins with, and
    // ++i keeps the loop from reading it again as an option or a file.
    const std::string value = inline_value ? *inline_value : args[++i];
    if (a == "--coding") {
      // The position in the list is stored as the setting itself: "standard" is 0, "optimized" 1,
      // "arithmetic" 2. Reordering the names would silently change what each one selects. The same
      // holds for --copy below.
      o.app.coding_method = index_of(value, {"standard", "optimized", "arithmetic"});
      if (o.app.coding_method < 0) return "unknown coding '" + value + "'";
    } else if (a == "--copy") {
      o.app.copy_option = index_of(value, {"none", "comments", "all"});
      if (o.app.copy_option < 0) return "unknown copy option '" + value + "'";
    } else if (a == "--comment") {
      o.comment = value;
    } else if (a == "--legend") {
      // Exactly one character is accepted, so "02" and "1 " are refused, and the subtraction below
      // can only give 1, 2 or 3.
      if (value.size() != 1 || value[0] < '1' || value[0] > '3') return "bad legend '" + value + "' (1 to 3)";
      o.drop_legend = value[0] - '0';
    } else if (a == "--layout") {
      if (!read_pair(value, o.layout.columns, o.layout.rows) || o.layout.columns < 1 || o.layout.rows < 1)
        return "bad layout '" + value + "' (want CxR, each 1 to 65500)";
      o.layout_given = true;
    } else if (a == "--spacing") {
      if (!read_pair(value, o.layout.h_spacing, o.layout.v_spacing))
        return "bad spacing '" + value + "' (want HxV, each at most 65500)";
    } else if (a == "--aspect") {
      o.aspect = parse_aspect(value);
      if (!o.aspect) return "bad aspect '" + value + "' (want W:H, each 1 to 1000)";
    } else if (a == "--gravity") {
      o.gravity = parse_gravity(value);
      if (!o.gravity)
        return "unknown gravity '" + value +
               "' (center, north, south, east, west, northeast, northwest, southeast, southwest)";
    } else if (a == "--out-dir") {
      // An empty folder name would look to Options::batch() as if the option had not been given.
      if (value.empty()) return "--out-dir needs a folder";
      o.out_dir = value;
    } else if (a == "--jobs") {
      char* end = nullptr;
      // strtoul sets errno on overflow but does not clear it, so an older error would otherwise be
      // taken for one of this number.
      errno = 0;
      const unsigned long n = std::strtoul(value.c_str(), &end, 10);
      // The test of *end refuses trailing text such as "4x". strtoul reads "-1" as a huge unsigned
      // value, which the upper bound turns away.
      if (value.empty() || *end || errno || n < 1 || n > 1024) return "bad job count '" + value + "' (1 to 1024)";
      o.jobs = static_cast<unsigned>(n);
    } else if (a == "--max-memory" || a == "--memory") {
      char* end = nullptr;
      errno = 0;
      unsigned long long mib = std::strtoull(value.c_str(), &end, 10);
      // The bound keeps the conversion to bytes in range: 2^40 MiB times 2^20 is 2^60, which still
      // fits in 64 bits.
      if (value.empty() || *end || errno || mib == 0 || mib > (1ull << 40)) return "bad memory limit '" + value + "'";
      if (a == "--memory") {
        o.budget = mib * 1024 * 1024;
      } else {
        o.control.memory_limit = mib * 1024 * 1024;
        o.control.allow_large = true;  // asked for: no guess about bombs
      }
    } else {
      return "unknown option " + a;
    }
  }
  // No one operation may hold more than the whole run.
  o.control.memory_limit = std::min(o.control.memory_limit, o.budget);
  // Combinations are judged only after the loop, since options may come in any order and --jobs
  // may stand before the --out-dir it needs.
  if (o.in_place && !o.out_dir.empty()) return "--in-place and --out-dir exclude each other";
  if (o.jobs && !o.batch()) return "--jobs goes with --in-place or --out-dir";
  if ((o.gravity || o.upright) && !o.aspect) return "--gravity and --upright go with --aspect";
  return "";
}

// The new files that killed runs left in the folders this run writes to
// go before it writes (those of runs still going stay).
void remove_left_behind(const std::vector<std::string>& targets) {
  // A set, so a folder shared by a thousand targets is swept once and not a thousand times.
  std::set<std::string> folders;
  for (const std::string& t : targets) folders.insert(folder_of(t));
  for (const std::string& f : folders) static_cast<void>(remove_stale_temporaries(f));
}

// What one file's operation is expected to hold, from its header.
using Need = std::function<std::uint64_t(const JpegInfo& info)>;

// Many files through step, at most as many at a time as --jobs says, and
// only as many as the run's memory holds: each starts once its expected
// need fits beside what runs.
int run_many(const Options& o, const std::vector<std::string>& files, const char* done, const Need& need,
             const BatchStep& step) {
  // Reads every header to learn what the file will need, then passes the item to the command's own
  // step. Items run on several threads, so need and step must not change shared state without a
  // lock of their own.
  if (files.empty()) return usage_error(*o.err, "no FILE given");
  // An empty folder is how batch_items is told to work in place; each target is then its source.
  const std::vector<BatchItem> items = batch_items(files, o.in_place ? std::string() : o.out_dir);
  std::vector<std::string> targets;
  for (const BatchItem& item : items) targets.push_back(item.target);
  // Done before run_batch starts any thread, so the sweep does not run beside this run's own
  // writing.
  remove_left_behind(targets);
  MemoryBudget budget(o.budget);
  const BatchStep admitted = [&](const BatchItem& item) {
    const JpegInfo info = read_jpeg_info(item.source);
    // A file whose header cannot be read reserves nothing but still goes to the step, which can
    // report the reason as that item's failure.
    const std::uint64_t bytes = info.ok ? need(info) : 0;
    budget.reserve(bytes);
    // Gives the bytes back when the step returns and also when it throws. run_batch catches
    // exceptions and goes on with other items, so a share not returned would stay lost for the
    // rest of the run.
    struct Release {
      MemoryBudget& budget;
      std::uint64_t bytes;
      ~Release() { budget.release(bytes); }
    } release{budget, bytes};
    return step(item);
  };
  return run_batch(items, admitted, o.jobs ? o.jobs : usable_cores(), done, o.terminal, *o.err);
}

// The frame the application would save from src.
Frame frame_of(const Options& o, const std::string& src, const CropRect& crop) {
  const JpegInfo info = read_jpeg_info(src);
  Frame frame;
  frame.source_path = src;
  // Kept as asked for, not yet moved onto the block grid; run_crop compares it with the aligned
  // frame to see whether a note is due.
  frame.crop = crop;
  frame.block_width = info.block_width;
  frame.block_height = info.block_height;
  frame.drop_logo = o.drop_logo;
  frame.drop_legend = o.drop_legend;
  return frame;
}

// What one file's result is in a batch: written, or why not.
BatchResult batch_result(const TransformResult& r, const std::string& failure) {
  // The order of the tests matters: a kept source and a result written from a damaged one both
  // have ok false, and only what is left over is a plain failure. Both count as Failed, so the run
  // ends with status 1.
  if (r.ok) return {BatchResult::Written, ""};
  if (r.source_kept)
    return {BatchResult::Failed,
            failure + "; it is damaged and was left as it was (write to another folder to keep it)"};
  if (r.written) return {BatchResult::Failed, "written, but the source is damaged (" + describe(r.reason) + ")"};
  return {BatchResult::Failed, failure};
}

// The frame --aspect asks of a photo: the largest of that aspect, placed
// by the gravity; none when not even its smallest fits.
std::optional<CropRect> aspect_crop(const Options& o, const JpegInfo& info) {
  if (!info.ok) return std::nullopt;
  // Without --upright the orientation is given as 1, the Exif value for a picture stored upright,
  // so the aspect applies to the pixels as they lie in the file.
  const CropRect f = aspect_frame(info.width, info.height, *o.aspect, o.gravity.value_or(Gravity::Center),
                                  info.block_width, info.block_height, o.upright ? info.orientation : 1);
  if (f.width <= 0) return std::nullopt;
  return f;
}

std::string too_small_for_aspect(const Options& o, const JpegInfo& info) {
  return "the photo (" + std::to_string(info.width) + "x" + std::to_string(info.height) + ") holds no frame of " +
         format_aspect(*o.aspect);
}

// crop WxH+X+Y FILE... --out-dir DIR, or crop --aspect W:H FILE... --out-dir DIR
int run_crop_many(const Options& o) {
  if (o.in_place) return usage_error(*o.err, "crop writes its frames into --out-dir, never over the photos");
  // With --aspect every plain argument is a file; otherwise the first is the frame and the files
  // begin at index 1. The count check and the slice handed to run_many both use this.
  const std::size_t first = o.aspect ? 0 : 1;
  if (o.positional.size() < first + 1)
    return usage_error(*o.err, o.aspect ? "crop --aspect W:H takes FILE... --out-dir DIR"
                                        : "crop takes WxH+X+Y FILE... --out-dir DIR");
  // Stays empty with --aspect, as the frame then differs from photo to photo; the need function
  // and the step below work it out from each header.
  std::optional<CropRect> spec;
  if (!o.aspect) {
    spec = parse_crop_spec(o.positional[0]);
    if (!spec) return usage_error(*o.err, "bad crop spec '" + o.positional[0] + "'");
  }
  const RenderOptions w = render_options(o.app);
  TransformControl control = o.control;
  control.drops = std::make_shared<DropCache>();  // the logo and legend read once for every photo
  // A single scan keeps only the frame's rows (and a band above it); a
  // progressive photo is held whole.
  const Need need = [&](const JpegInfo& info) {
    // The height test also guards the division at the end of this function.
    if (info.multi_scan || info.height <= 0) return info.coefficient_bytes;
    const std::optional<CropRect> frame = spec ? spec : aspect_crop(o, info);
    // The rows from the start of the frame's first block row to its end. For y 100, height 480 and
    // blocks 16 high: 100 % 16 = 4, so 484 rows, and 516 with the two block rows added below. In a
    // photo 3000 high that is about 17 % of its coefficient bytes.
    const std::uint64_t frame_rows = frame ? std::uint64_t(frame->y_offset % info.block_height + frame->height) : 0;
    // Capped at the photo's height, since a frame that makes a canvas can be taller than the
    // photo, which would put the estimate above the whole photo's bytes.
    const std::uint64_t rows = std::min<std::uint64_t>(info.height, frame_rows + 2 * info.block_height);
    return info.coefficient_bytes * rows / std::uint64_t(info.height);
  };
  return run_many(
      o, {o.positional.begin() + static_cast<std::ptrdiff_t>(first), o.positional.end()}, "framed", need,
      [&](const BatchItem& item) {
        const JpegInfo info = read_jpeg_info(item.source);
        // A copy for this item: --aspect replaces it with a frame of this photo's own, and the
        // shared spec must stay as it is because other threads read it.
        std::optional<CropRect> frame = spec;
        if (o.aspect) {
          frame = aspect_crop(o, info);
          if (!frame)
            return BatchResult{BatchResult::Failed, info.ok ? too_small_for_aspect(o, info) : describe(info.reason)};
        } else if (info.ok && !o.extend &&
                   (spec->x_offset + spec->width > info.width || spec->y_offset + spec->height > info.height)) {
          // One frame for photos of many sizes: a canvas only when asked for.
          return BatchResult{BatchResult::Failed, "the photo (" + std::to_string(info.width) + "x" +
                                                      std::to_string(info.height) + ") is smaller than the frame " +
                                                      format_cropspec(*spec) + " (--extend makes a canvas)"};
        }
        // Damage outside the frame does not make the item fail. It stays Written and carries a
        // message, which run_batch lists below the summary.
        const SaveResult saved = save_frame(frame_of(o, item.source, *frame), w, item.target, o.comment, control);
        return saved.ok
                   ? BatchResult{BatchResult::Written,
                                 saved.damage_outside ? describe_damage_outside(item.source, saved.damage_outside) : ""}
                   : BatchResult{BatchResult::Failed, describe_failure(saved)};
      });
}

// Saves the frame as the application does.
int run_crop(Options& o, std::ostream& err) {
  // --aspect takes the place of the third argument, so a frame given beside it is refused as one
  // argument too many.
  if (o.positional.size() != (o.aspect ? 2u : 3u))
    return usage_error(err, o.aspect ? "crop --aspect W:H takes SRC DST" : "crop takes SRC DST WxH+X+Y");
  const std::string &src = o.positional[0], &dst = o.positional[1];
  const JpegInfo info = read_jpeg_info(src);
  std::optional<CropRect> spec;
  if (o.aspect) {
    // An unreadable header and a photo too small both come back as no frame; info.ok tells them
    // apart for the message.
    spec = aspect_crop(o, info);
    if (!spec) {
      err << "quiltwin-cli: " << src << ": " << (info.ok ? too_small_for_aspect(o, info) : describe(info.reason))
          << "\n";
      return 1;
    }
    // The user gave only a ratio, so the frame chosen is told, in the form that can be given back
    // as an explicit WxH+X+Y.
    if (!o.quiet) err << "quiltwin-cli: frame " << format_cropspec(*spec) << "\n";
  } else {
    spec = parse_crop_spec(o.positional[2]);
    if (!spec) return usage_error(err, "bad crop spec '" + o.positional[2] + "'");
  }
  const Frame frame = frame_of(o, src, *spec);
  const SaveResult saved = save_frame(frame, render_options(o.app), dst, o.comment, o.control);
  if (saved.ok) {
    // What was cut: the edges moved onto the grid, the size the file has.
    CropRect cut = align_to_blocks(frame.crop, info.block_width, info.block_height);
    // The size is read back from the file just written, so the note tells what it really holds; if
    // that cannot be read, the aligned frame's own size is used.
    const JpegInfo written = read_jpeg_info(dst);
    if (written.ok) {
      cut.width = static_cast<int>(written.width);
      cut.height = static_cast<int>(written.height);
    }
    if (!o.quiet && !(cut == frame.crop))
      err << "quiltwin-cli: frame " << format_cropspec(cut) << ": moved onto the " << info.block_width << "x"
          << info.block_height << " block grid\n";
    // Said even when quiet: the photo itself is damaged.
    if (saved.damage_outside)
      err << "quiltwin-cli: " << dst << ": " << describe_damage_outside(src, saved.damage_outside) << "\n";
    // Damage outside the frame is mentioned above but does not change the status: the frame was
    // saved.
    return 0;
  }
  err << "quiltwin-cli: cannot save the frame of " << src << " to " << dst;
  // When no step is named as the one that failed, there is nothing to describe and the line ends
  // after the two paths.
  if (saved.failed != FrameStep::None) err << ": " << describe_failure(saved);
  err << "\n"
      << "quiltwin-cli: " << dst << " was left as it was\n";
  return 1;
}

// Exit status and words for an operation that writes dst: written from a
// damaged source (said so), refused because dst is that damaged source, or
// not written at all (failure says why).
int report_written(const TransformResult& r, const std::string& dst, const std::string& failure, std::ostream& err) {
  // A clean result says nothing. Every other outcome gives status 1, also when a file was written,
  // so a script learns of a damaged source from the status alone.
  if (r.ok) return 0;
  if (r.source_kept)
    err << "quiltwin-cli: " << failure << "\n"
        << "quiltwin-cli: " << dst << " is damaged and was left as it was: its re-encoding would keep only what "
        << "could be read; write to another file to keep it\n";
  else if (r.written)
    err << "quiltwin-cli: " << dst << " was written, but the source is damaged (" << describe(r.reason)
        << "); check the result\n";
  else
    err << "quiltwin-cli: " << failure << "\n"
        << "quiltwin-cli: " << dst << " was left as it was\n";
  return 1;
}

// A drop outside its base: said with the sizes.
std::string explain_drop_failure(const TransformResult& r, const std::string& base, const std::string& image,
                                 const std::string& position) {
  const std::string plain = describe(r.reason);
  // Only this reason is made clearer by sizes, so the two headers are read again for it alone. If
  // either cannot be read, the plain words have to do.
  if (r.reason.code != ReasonCode::FrameOutside) return plain;
  const JpegInfo b = read_jpeg_info(base), d = read_jpeg_info(image);
  if (!b.ok || !d.ok) return plain;
  return plain + ": the " + std::to_string(d.width) + "x" + std::to_string(d.height) +
         " image does not fit inside the " + std::to_string(b.width) + "x" + std::to_string(b.height) + " base at " +
         position;
}

// drop IMAGE POS FILE... (--in-place | --out-dir DIR)
int run_drop_many(const Options& o) {
  if (o.positional.size() < 2)
    return usage_error(*o.err, "drop takes IMAGE POSITION FILE... with --in-place or --out-dir");
  const std::string& image = o.positional[0];
  // Parsed once, before any file is touched: a bad position is a usage error with status 2, not
  // the same failure repeated for every photo.
  const auto pos = parse_drop_position(o.positional[1]);
  if (!pos) return usage_error(*o.err, "bad position '" + o.positional[1] + "'");
  const RenderOptions w = render_options(o.app);
  TransformControl control = o.control;
  control.drops = std::make_shared<DropCache>();  // the image read once for every photo
  const Need need = [](const JpegInfo& info) { return info.coefficient_bytes; };
  // The files begin at the third argument, after the image and its position. The single form has
  // another order, with the base first and the position last.
  return run_many(o, {o.positional.begin() + 2, o.positional.end()}, "stamped", need, [&](const BatchItem& item) {
    const TransformResult r =
        drop_jpeg_file(item.source, image, item.target, *pos, o.comment, w.coding, w.copy, control);
    // The explanation is built whether or not the drop succeeded; batch_result ignores it when
    // r.ok is set.
    return batch_result(r, explain_drop_failure(r, item.source, image, o.positional[1]));
  });
}

int run_drop(const Options& o, std::ostream& err) {
  if (o.positional.size() != 4) return usage_error(err, "drop takes BASE IMAGE DST POSITION");
  auto pos = parse_drop_position(o.positional[3]);
  if (!pos) return usage_error(err, "bad position '" + o.positional[3] + "'");
  const std::string &base = o.positional[0], &image = o.positional[1], &dst = o.positional[2];
  const RenderOptions w = render_options(o.app);
  const TransformResult r = drop_jpeg_file(base, image, dst, *pos, o.comment, w.coding, w.copy, o.control);
  // Covering no whole block group still counts as success with status 0, so without this note the
  // user would see no sign that the image is not in the result.
  if (r.ok && r.pasted_nothing && !o.quiet)
    err << "quiltwin-cli: " << image << " covers no whole block group of " << base << " at " << o.positional[3]
        << ": nothing was pasted\n";
  return report_written(r, dst,
                        "cannot drop " + image + " into " + base + " as " + dst + ": " +
                            explain_drop_failure(r, base, image, o.positional[3]),
                        err);
}

int run_join(Options& o, std::ostream& err) {
  if (o.positional.size() < 2) return usage_error(err, "join takes OUT and at least one FRAME");
  // The first argument is the output, hence the 1, and the check above makes the subtraction safe.
  // Testing here avoids reading the headers of frames that could not all be taken.
  if (o.positional.size() - 1 > FrameList::kCapacity) return usage_error(err, "a project holds at most 20 frames");
  FrameList list;
  // Frames enter the list in the order given, which is also the order in which they fill the grid,
  // row by row.
  for (std::size_t i = 1; i < o.positional.size(); ++i) {
    auto frame = parse_frame_arg(o.positional[i]);
    if (!frame) return usage_error(err, "bad frame '" + o.positional[i] + "'");
    if (!add_frame(list, *frame)) return usage_error(err, "a project holds at most 20 frames");
  }
  o.layout.comment = o.comment;
  // Needs the finished list, so it comes after the loop. By the rule in the help, 5 frames get 3
  // columns and 2 rows. A layout given by the user is left alone, and the spacing is untouched
  // either way.
  if (!o.layout_given) fit_layout(list.count, o.layout.columns, o.layout.rows);
  const std::string& out = o.positional[0];
  JoinReport report = join_project(list, o.layout, render_options(o.app), out, {}, o.control);
  // Reason, failures and notes are separate parts of the report, and more than one may be printed
  // for the same join.
  if (report.reason) err << "quiltwin-cli: " << describe(report.reason) << "\n";
  if (!report.failures.empty()) err << describe_failures(report);
  if (!report.notes.empty()) err << describe_notes(report);
  if (!report.written) err << "quiltwin-cli: " << out << " was not written; anything there was left as it was\n";
  // A grid that was written but lacks a frame that failed still gives 1. Notes alone do not change
  // the status.
  return report.written && report.failures.empty() && !report.reason ? 0 : 1;
}

// A turn refused for a partial block group at an edge, which --trim leaves
// out.
const char kTrimHint[] = "add --trim to turn it all the same, leaving out the partial block group at its edge";
// Asked before offering --trim, so the hint appears only where the partial edge was the cause and
// no file was written.
bool needs_trim(const TransformResult& r) { return !r.ok && !r.written && r.reason.code == ReasonCode::NeedsTrim; }

std::optional<Rotation> parse_rotation(const std::string& text) {
  const struct {
    const char* name;
    Rotation rotation;
  } names[] = {{"90", Rotation::Rotate90},           {"180", Rotation::Rotate180},
               {"270", Rotation::Rotate270},         {"flip-h", Rotation::FlipHorizontal},
               {"flip-v", Rotation::FlipVertical},   {"transpose", Rotation::Transpose},
               {"transverse", Rotation::Transverse}, {"auto", Rotation::Auto}};
  // Names must match exactly, in lower case; no other spelling such as "-90" or "90.0" is
  // accepted.
  for (const auto& n : names)
    if (text == n.name) return n.rotation;
  return std::nullopt;
}

// rotate OP FILE... (--in-place | --out-dir DIR); auto leaves upright photos alone.
int run_rotate_many(const Options& o) {
  if (o.positional.empty()) return usage_error(*o.err, "rotate takes OP FILE... with --in-place or --out-dir");
  const auto rotation = parse_rotation(o.positional[0]);
  if (!rotation) return usage_error(*o.err, "unknown rotation '" + o.positional[0] + "'");
  const RenderOptions w = render_options(o.app);
  // The source's blocks and the turned ones.
  const Need need = [](const JpegInfo& info) { return 2 * info.coefficient_bytes; };
  return run_many(o, {o.positional.begin() + 1, o.positional.end()}, "turned", need, [&](const BatchItem& item) {
    if (*rotation == Rotation::Auto) {
      // The header alone settles the common case, so an upright photo is passed over without its
      // image being read. One whose header cannot be read goes on to rotate_jpeg_file, which
      // supplies the reason.
      const JpegInfo info = read_jpeg_info(item.source);
      if (info.ok && rotation_for_orientation(info.orientation) == Rotation::None)
        return BatchResult{BatchResult::Unchanged, "already upright"};
    }
    const TransformResult r =
        rotate_jpeg_file(item.source, item.target, *rotation, o.trim, o.comment, w.coding, w.copy, o.control);
    // The same words as above on purpose: the summary prints the first unchanged message for all
    // such files.
    if (r.unchanged) return BatchResult{BatchResult::Unchanged, "already upright"};
    return batch_result(r, describe(r.reason) + (needs_trim(r) ? std::string("; ") + kTrimHint : ""));
  });
}

int run_rotate(const Options& o, std::ostream& err) {
  if (o.positional.size() != 3) return usage_error(err, "rotate takes SRC DST OP");
  const auto rotation = parse_rotation(o.positional[2]);
  if (!rotation) return usage_error(err, "unknown rotation '" + o.positional[2] + "'");
  const std::string &src = o.positional[0], &dst = o.positional[1];
  const RenderOptions w = render_options(o.app);
  const TransformResult r = rotate_jpeg_file(src, dst, *rotation, o.trim, o.comment, w.coding, w.copy, o.control);
  // Tested before report_written, so that a photo needing no turn ends with status 0 and a note,
  // whatever the other fields of the result say.
  if (r.unchanged) {
    if (!o.quiet) err << "quiltwin-cli: " << src << " is already upright; nothing was written\n";
    return 0;
  }
  const int status = report_written(r, dst, "cannot rotate " + src + ": " + describe(r.reason), err);
  if (needs_trim(r)) err << "quiltwin-cli: " << kTrimHint << "\n";
  return status;
}

}  // namespace

// Takes the text apart from its end: first the options after commas, then a frame after the last
// "@"; what remains is the path. It also reads the file's header, since the whole-image frame, the
// block sizes and the orientation come from there.
std::optional<Frame> parse_frame_arg(const std::string& text) {
  Frame e;
  bool upright = false;
  std::string path = text;
  // Options come last; strip them from the end so that paths may hold ','.
  for (;;) {
    // For "a,b.jpg@64x48+16+0,logo,legend=2" the loop strips "legend=2", then "logo". The next
    // piece, "b.jpg@64x48+16+0", is no option, so the loop stops and the comma in the name
    // survives.
    const std::size_t comma = path.find_last_of(',');
    if (comma == std::string::npos) break;
    const std::string opt = path.substr(comma + 1);
    if (opt == "logo") {
      e.drop_logo = 1;
    } else if (opt == "upright") {
      upright = true;
    } else if (opt.size() == 8 && opt.compare(0, 7, "legend=") == 0 && opt[7] >= '1' && opt[7] <= '3') {
      e.drop_legend = opt[7] - '0';
    } else {
      break;
    }
    path.resize(comma);
  }
  std::optional<CropRect> spec;
  const std::size_t at = path.find_last_of('@');
  if (at != std::string::npos && (spec = parse_crop_spec(path.substr(at + 1)))) path.resize(at);
  // Reached by an argument such as "@64x48", which has a frame but no file.
  if (path.empty()) return std::nullopt;
  const JpegInfo info = read_jpeg_info(path);
  e.source_path = path;
  e.title = name_of(path);
  e.block_width = info.block_width;
  e.block_height = info.block_height;
  // Only the turn to be made is stored; the crop below stays in the pixels of the file as stored.
  if (upright) e.upright = rotation_for_orientation(info.orientation);
  // An unreadable source stays in the list; the join reports it.
  // Frames start on the block grid, as the crop will cut them, so that the
  // grid's cells are sized for what is placed in them.
  e.crop = align_to_blocks(spec ? *spec : CropRect{info.width, info.height, 0, 0}, e.block_width, e.block_height);
  return e;
}

std::optional<CropRect> parse_crop_spec(const std::string& text) {
  CropRect s;
  std::size_t pos = 0;
  // The tests run from left to right and pos is checked before each character is read, so a text
  // that ends early is refused without reading past its end.
  if (!read_number(text, pos, s.width) || pos >= text.size() || text[pos++] != 'x' || !read_number(text, pos, s.height))
    return std::nullopt;
  // A bare "WxH" is complete: the offsets keep the values a new CropRect has. With offsets, both
  // must be there, so "64x48+16" is refused.
  if (pos == text.size()) return s;
  // No bounds check is needed for the first character, since the line above has shown that text is
  // left.
  if (text[pos++] != '+' || !read_number(text, pos, s.x_offset) || pos >= text.size() || text[pos++] != '+' ||
      !read_number(text, pos, s.y_offset) || pos != text.size())
    return std::nullopt;
  return s;
}

std::optional<DropPosition> parse_drop_position(const std::string& text) {
  DropPosition p;
  std::size_t pos = 0;
  // Both parts are required, each with its sign: "+16-0" is 16 from the left edge and 0 from the
  // bottom one. Anything after the second number is refused.
  if (!read_signed_offset(text, pos, p.x_code, p.x) || !read_signed_offset(text, pos, p.y_code, p.y) ||
      pos != text.size())
    return std::nullopt;
  return p;
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return usage_error(err, "no command given");
  const std::string& command = args[0];
  if (command == "--help" || command == "-h" || command == "help") {
    // "help crop" and "--help crop" print that command alone; with no name, or an unknown one, the
    // general help comes.
    print_help(out, args.size() > 1 ? command_help(args[1]) : nullptr);
    return 0;
  }
  // A command's own help, wherever --help stands before a "--".
  for (std::size_t i = 1; i < args.size() && args[i] != "--"; ++i)
    if (args[i] == "--help" || args[i] == "-h") {
      print_help(out, command_help(command));
      return 0;
    }
  if (command == "--version") {
    out << "quiltwin-cli " << QUILTWIN_VERSION << "\n";
    return 0;
  }
  Options o;
  const std::string bad = parse_options(args, 1, o);
  if (!bad.empty()) return usage_error(err, bad);
  o.err = &err;
  // The bar is drawn only when err is std::cerr itself and that is a terminal. Any other stream
  // gets plain lines, which carry no control codes.
  o.terminal = &err == &std::cerr && isatty(STDERR_FILENO);
  // Checked here because parse_options is not told the command.
  if (command != "crop" && (o.aspect || o.extend)) return usage_error(err, "--aspect and --extend go with crop");
  if (o.extend && !o.batch()) return usage_error(err, "--extend goes with --out-dir (a single crop extends anyway)");
  // The forms for many files leave here, before "-" gets its special meaning below, so in them it
  // is an ordinary file name. An unknown command falls through to the check that follows.
  if (o.batch()) {
    if (command == "crop") return run_crop_many(o);
    if (command == "drop") return run_drop_many(o);
    if (command == "rotate") return run_rotate_many(o);
    if (command == "join") return usage_error(err, "join writes one grid: --in-place and --out-dir are for many files");
  }
  if (command != "crop" && command != "drop" && command != "join" && command != "rotate")
    return usage_error(err, "unknown command '" + command + "'");
  // The one file a single command writes (join's first), and those it reads.
  const std::size_t written = command == "join" ? 0 : command == "drop" ? 2 : 1;
  const std::vector<std::size_t> inputs = command == "join"   ? std::vector<std::size_t>{}
                                          : command == "drop" ? std::vector<std::size_t>{0, 1}
                                                              : std::vector<std::size_t>{0};
  // "-": standard input or output, through files of the run's own.
  StandardStreams streams;
  bool standard = false;
  int read_standard = 0;
  // Counted before any input is opened, so "drop - - DST" is refused without first consuming
  // standard input. The bounds tests are needed because the number of arguments is checked only
  // later, by each command.
  for (std::size_t i : inputs) read_standard += i < o.positional.size() && o.positional[i] == "-";
  if (read_standard > 1) return usage_error(err, "only one input can be standard input");
  for (std::size_t i : inputs)
    if (i < o.positional.size() && o.positional[i] == "-") {
      std::string why;
      // The argument is replaced by a path, so the commands below need not know about streams. An
      // empty path means failure, and why then holds the reason.
      o.positional[i] = streams.input(&why);
      if (o.positional[i].empty()) {
        err << "quiltwin-cli: " << why << "\n";
        return 1;
      }
      standard = true;
    }
  const bool to_standard = written < o.positional.size() && o.positional[written] == "-";
  // Set up before the command runs, so a failure here costs no work. The command then writes to a
  // file, and its content reaches out only through deliver() below.
  if (to_standard) {
    std::string why;
    o.positional[written] = streams.output(&why);
    if (o.positional[written].empty()) {
      err << "quiltwin-cli: " << why << "\n";
      return 1;
    }
    standard = true;
  }
  // Single commands sweep the folder of their one output here, as run_many does for its targets.
  // With too few arguments there is no output yet, and the command itself will complain.
  if (o.positional.size() > written && !to_standard) remove_left_behind({o.positional[written]});
  // What the command says names "standard input" and "standard output",
  // not the files that stand for them.
  std::ostringstream said;
  // With a stream in use the messages are collected first, since their paths have to be replaced
  // before the user sees them; otherwise they go straight to err.
  std::ostream& report = standard ? static_cast<std::ostream&>(said) : err;
  o.err = &report;
  int status = 2;
  if (command == "crop") status = run_crop(o, report);
  if (command == "drop") status = run_drop(o, report);
  if (command == "join") status = run_join(o, report);
  if (command == "rotate") status = run_rotate(o, report);
  // Nothing reaches standard output unless the command returned 0, so a reader at the other end of
  // a pipe is not given the output of a failed run. A failed delivery turns the status into 1.
  if (to_standard && status == 0) {
    std::string why;
    if (!streams.deliver(out, &why)) {
      said << "quiltwin-cli: " << why << "\n";
      status = 1;
    }
  }
  // Comes last so that the words of a failed delivery, added to said just above, are renamed and
  // printed with the rest.
  if (standard) err << streams.named(said.str());
  return status;
}

}  // namespace quiltwin::cli

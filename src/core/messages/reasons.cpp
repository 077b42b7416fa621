// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/messages/reasons.h"

#include <cstring>

namespace quiltwin {
namespace {

[[nodiscard]] bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

[[nodiscard]] bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// The system's words for a file that could not be opened.
std::string plain_open_failure(const std::string& why) {
  if (why == "No such file or directory") return "not found";
  if (why == "Permission denied") return "no permission to read it";
  if (why == "Is a directory") return "it is a folder, not a file";
  return why;
}

std::string damaged(long long at) { return at >= 0 ? "damaged at byte " + std::to_string(at) : "damaged"; }

}  // namespace

std::string plain_reason(const std::string& m, long long damaged_at) {
  // "Cannot open <what> <path>: <why>", from the engine's own opening.
  for (const char* what : {"Cannot open drop image ", "Cannot open source ", "Cannot open base "}) {
    if (!starts_with(m, what)) continue;
    const std::size_t colon = m.rfind(": ");
    if (colon == std::string::npos) break;
    const std::string path = m.substr(std::strlen(what), colon - std::strlen(what)), why = m.substr(colon + 2);
    if (std::strcmp(what, "Cannot open drop image ") == 0)
      return why == "No such file or directory" ? "the logo or legend image " + path + " is missing"
                                                : "the logo or legend image " + path + ": " + plain_open_failure(why);
    return path + ": " + plain_open_failure(why);
  }
  // The system's words alone, as opening a photo reports them.
  if (m == "No such file or directory" || m == "Permission denied" || m == "Is a directory")
    return plain_open_failure(m);
  std::string plain;
  if (starts_with(m, "The drop image's colour space differs"))
    plain = "different colour space" + m.substr(m.find(':') == std::string::npos ? m.size() : m.find(':'));
  else if (starts_with(m, "Image needs") && contains(m, "more than the limit"))
    plain = "out of memory limit";
  // The codec's words, the first that matches; damage says where it was.
  enum class Match { Start, Whole, Part };
  static const struct {
    Match how;
    const char *text, *plain;
    bool damage;
  } words[] = {
      // Names arithmetic coding, which is no damage.
      {Match::Start, "Coefficient out of range", "a value the chosen coding cannot carry", false},
      {Match::Start, "Not a JPEG file", "not a JPEG file", false},
      {Match::Start, "Empty input file", "the file is empty", false},
      {Match::Start, "Premature end of JPEG file", "the file ends early", true},
      {Match::Start, "Corrupt JPEG data", "its data is corrupt", true},
      {Match::Part, "Huffman table", "its data is corrupt", true},
      {Match::Part, "arithmetic", "its data is corrupt", true},
      {Match::Start, "Invalid JPEG file structure", "its data is corrupt", true},
      {Match::Whole, "Bogus virtual array access",
       "the pasted image does not fit the photo's block layout (its sampling differs)", false},
      {Match::Part, "mismatching sampling ratio",
       "different sampling: the two images divide their colour into blocks differently", false},
      {Match::Whole, "Invalid crop request", "the frame or the pasted image lies outside the photo", false},
      {Match::Start, "Unsupported JPEG data precision", "a JPEG of a precision this program cannot edit", false},
      {Match::Start, "Unsupported JPEG process", "a lossless or hierarchical JPEG, which this program cannot edit",
       false},
      {Match::Start, "Maximum supported image dimension", "larger than a JPEG can be (65500 pixels a side)", false},
      {Match::Start, "Unsupported color conversion", "a colour space this program cannot show", false},
      // The codec guesses a full disk.
      {Match::Start, "Output file write error",
       "the new file could not be written: the disk is full, or the file is larger than allowed", false},
      {Match::Start, "Insufficient memory", "out of memory", false},
      {Match::Part, "too coarse for baseline", "its quantization tables do not fit a baseline JPEG", false},
  };
  for (const auto& w : words) {
    if (!plain.empty()) break;
    const bool hit = w.how == Match::Whole   ? m == w.text
                     : w.how == Match::Start ? starts_with(m, w.text)
                                             : contains(m, w.text);
    if (hit) plain = w.damage ? damaged(damaged_at) + ": " + w.plain : std::string(w.plain);
  }
  if (plain.empty()) return m;
  return plain + " (" + m + ")";
}

}  // namespace quiltwin

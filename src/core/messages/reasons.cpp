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
  if (starts_with(m, "Coefficient out of range"))  // names arithmetic coding, which is no damage
    plain = "a value the chosen coding cannot carry";
  else if (starts_with(m, "Not a JPEG file"))
    plain = "not a JPEG file";
  else if (starts_with(m, "Empty input file"))
    plain = "the file is empty";
  else if (starts_with(m, "Premature end of JPEG file"))
    plain = damaged(damaged_at) + ": the file ends early";
  else if (starts_with(m, "Corrupt JPEG data") || contains(m, "Huffman table") || contains(m, "arithmetic") ||
           starts_with(m, "Invalid JPEG file structure"))
    plain = damaged(damaged_at) + ": its data is corrupt";
  else if (m == "Bogus virtual array access")
    plain = "the pasted image does not fit the photo's block layout (its sampling differs)";
  else if (contains(m, "mismatching sampling ratio"))
    plain = "different sampling: the two images divide their colour into blocks differently";
  else if (starts_with(m, "The drop image's colour space differs"))
    plain = "different colour space" + m.substr(m.find(':') == std::string::npos ? m.size() : m.find(':'));
  else if (m == "Invalid crop request")
    plain = "the frame or the pasted image lies outside the photo";
  else if (starts_with(m, "Image needs") && contains(m, "more than the limit"))
    plain = "out of memory limit";
  else if (starts_with(m, "Unsupported JPEG data precision"))
    plain = "a JPEG of a precision this program cannot edit";
  else if (starts_with(m, "Unsupported JPEG process"))
    plain = "a lossless or hierarchical JPEG, which this program cannot edit";
  else if (starts_with(m, "Maximum supported image dimension"))
    plain = "larger than a JPEG can be (65500 pixels a side)";
  else if (starts_with(m, "Unsupported color conversion"))
    plain = "a colour space this program cannot show";
  else if (starts_with(m, "Output file write error"))  // the codec guesses a full disk
    plain = "the new file could not be written: the disk is full, or the file is larger than allowed";
  else if (starts_with(m, "Insufficient memory"))
    plain = "out of memory";
  else if (contains(m, "too coarse for baseline"))
    plain = "its quantization tables do not fit a baseline JPEG";
  if (plain.empty()) return m;
  return plain + " (" + m + ")";
}

}  // namespace quiltwin

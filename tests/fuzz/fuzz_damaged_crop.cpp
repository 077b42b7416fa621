#include <unistd.h>

#include "fuzz_support.h"

using namespace quiltwin;

namespace {

// The decoder counts the extraneous bytes it set aside at restart markers
// it had already met into the next such message: a read that started at a
// marker below the top counts fewer. The rest of the message is the same.
std::string without_count(const std::string& m) {
  const std::size_t at = m.find(" extraneous bytes");
  if (at == std::string::npos) return m;
  std::size_t from = at;
  while (from > 0 && m[from - 1] >= '0' && m[from - 1] <= '9') --from;
  return m.substr(0, from) + "N" + m.substr(at);
}

}  // namespace

// A crop's outcome is the file's and the frame's alone: keeping only the
// frame's rows or every row gives the same result and bytes. And the file
// cut short anywhere gives either a refusal or the very frame of the whole
// file. Bytes 0-3: the frame and coding; 4-5: where the copy ends; the
// rest is the source.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  static const std::string whole = fuzz::scratch("damaged-whole.jpg"), cut = fuzz::scratch("damaged-cut.jpg"),
                           a = fuzz::scratch("damaged-a.jpg"), b = fuzz::scratch("damaged-b.jpg");
  const std::uint8_t* file = data + 6;
  const std::size_t length = size - 6;
  const std::size_t end = length * ((data[4] << 8) | data[5]) / 65536;
  fuzz::put(whole, file, length);
  fuzz::put(cut, file, end);
  const CropRect rect{1 + data[0] * 2, 1 + data[1] * 2, (data[2] & 0x3F) * 3, (data[3] & 0x3F) * 3};
  const CodingMethod coding = static_cast<CodingMethod>((data[3] >> 6) % 3);
  TransformControl every_row = fuzz::small_limits();
  every_row.read_whole_source = true;

  const TransformResult kept = crop_jpeg_file(cut, a, rect, "", coding, COPY_ALL, fuzz::small_limits());
  const TransformResult all = crop_jpeg_file(cut, b, rect, "", coding, COPY_ALL, every_row);
  if (kept.ok != all.ok || kept.written != all.written || without_count(kept.message) != without_count(all.message)) {
    std::fprintf(stderr, "frame's rows: %d %s\nevery row: %d %s\n", kept.ok, kept.message.c_str(), all.ok,
                 all.message.c_str());
    __builtin_trap();
  }
  if (kept.written != (access(a.c_str(), F_OK) == 0) || (kept.written && fuzz::get(a) != fuzz::get(b)))
    __builtin_trap();
  if (kept.written && !kept.ok) __builtin_trap();  // a frame is exact or not written

  if (kept.ok && end < length) {
    const TransformResult short_one = crop_jpeg_file(cut, a, rect, "", coding, COPY_NONE, fuzz::small_limits());
    const TransformResult from_whole = crop_jpeg_file(whole, b, rect, "", coding, COPY_NONE, fuzz::small_limits());
    if (short_one.ok && from_whole.ok && fuzz::get(a) != fuzz::get(b)) __builtin_trap();
  }
  std::remove(a.c_str());
  std::remove(b.c_str());
  return 0;
}

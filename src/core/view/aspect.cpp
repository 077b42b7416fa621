// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/view/aspect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "core/view/orientation.h"

namespace quiltwin {

namespace {

// Takes 1 to 1000 in at most four digits, so atoi cannot overflow. Signs and spaces fail, leading
// zeros pass ("0016" is 16), and out may be written even when the result is false.
bool read_term(const std::string& text, int& out) {
  if (text.empty() || text.size() > 4) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  out = std::atoi(text.c_str());
  return out >= 1 && out <= 1000;
}

// The grid place nearest ideal in [0, limit] (limit >= 0): 0 is always one.
int nearest_on_grid(int ideal, int limit, int block) {
  // With blocks of 8 and a limit of 30, 13 goes to 16 (3 away, against 5), and a tie such as 12
  // goes down to 8. With a limit of 15, 16 is out of reach and 13 goes to 8.
  const int below = std::min(ideal, limit) / block * block;
  const int above = below + block;
  return above <= limit && above - ideal < ideal - below ? above : below;
}

}  // namespace

std::optional<Aspect> parse_aspect(const std::string& text) {
  const std::size_t colon = text.find(':');
  Aspect a;
  // A second colon ends up in the height's text and fails there as a non-digit.
  if (colon == std::string::npos || !read_term(text.substr(0, colon), a.width) ||
      !read_term(text.substr(colon + 1), a.height))
    return std::nullopt;
  // Both terms are at least 1, so the divisor is never zero; 16:8 becomes 2:1.
  const int g = std::gcd(a.width, a.height);
  a.width /= g;
  a.height /= g;
  return a;
}

std::string format_aspect(const Aspect& aspect) {
  return aspect.free() ? std::string() : std::to_string(aspect.width) + ":" + std::to_string(aspect.height);
}

std::optional<Gravity> parse_gravity(const std::string& name) {
  static const struct {
    const char* name;
    Gravity gravity;
  } kNames[] = {
      {"center", Gravity::Center},       {"north", Gravity::North},         {"south", Gravity::South},
      {"east", Gravity::East},           {"west", Gravity::West},           {"northeast", Gravity::NorthEast},
      {"northwest", Gravity::NorthWest}, {"southeast", Gravity::SouthEast}, {"southwest", Gravity::SouthWest}};
  for (const auto& n : kNames)
    if (name == n.name) return n.gravity;
  return std::nullopt;
}

CropRect aspect_frame(int w, int h, Aspect aspect, Gravity gravity, int block_width, int block_height, int tag) {
  if (aspect.free() || w <= 0 || h <= 0 || block_width <= 0 || block_height <= 0) return {};
  tag = shown_orientation(tag);
  const Point up = upright_size(w, h, tag);
  // A whole multiple of the reduced ratio keeps the shape exact: 16:9 in 4000x3000 gives min(250,
  // 333) = 250, so 4000x2250.
  const int m = std::min(up.x / aspect.width, up.y / aspect.height);
  if (m <= 0) return {};
  CropRect shown{m * aspect.width, m * aspect.height, 0, 0};
  // Where the gravity puts it in the picture as shown: 0, the middle or
  // the far side of what is left over, on each axis.
  auto side = [](int left_over, int where) { return where < 0 ? 0 : where > 0 ? left_over : left_over / 2; };
  const int gx = gravity == Gravity::East || gravity == Gravity::NorthEast || gravity == Gravity::SouthEast   ? 1
                 : gravity == Gravity::West || gravity == Gravity::NorthWest || gravity == Gravity::SouthWest ? -1
                                                                                                              : 0;
  const int gy = gravity == Gravity::South || gravity == Gravity::SouthEast || gravity == Gravity::SouthWest   ? 1
                 : gravity == Gravity::North || gravity == Gravity::NorthEast || gravity == Gravity::NorthWest ? -1
                                                                                                               : 0;
  shown.x_offset = side(up.x - shown.width, gx);
  shown.y_offset = side(up.y - shown.height, gy);
  // In the file, its left and top edges go to the nearest grid place that
  // keeps it inside.
  CropRect file = to_file(shown, w, h, tag);
  // Only the offsets move, so the ratio holds. A centred 4000x2250 frame in an unturned 4000x3000
  // picture has a top of 375, which blocks of 16 bring to 368.
  file.x_offset = nearest_on_grid(file.x_offset, w - file.width, block_width);
  file.y_offset = nearest_on_grid(file.y_offset, h - file.height, block_height);
  return file;
}

// Holds the frame's left and top edges and changes only the right and bottom margins; f stays as
// it was when not even one unit of the ratio fits.
void keep_aspect(CropFrame& f, Aspect aspect, const ImageGrid& g, int tag, bool keep_area) {
  if (aspect.free() || g.width <= 0 || g.height <= 0) return;
  // In the file's terms: a picture shown on its side has its sides swapped.
  if (swaps_axes(shown_orientation(tag))) std::swap(aspect.width, aspect.height);
  const CropRect r = crop_rect_of(f, g.width, g.height);
  const int room_w = g.width - r.x_offset, room_h = g.height - r.y_offset;
  const int most = std::min(room_w / aspect.width, room_h / aspect.height);
  if (most < 1) return;
  int m = 0;
  // Keeping the area goes through reshaped_frame. Otherwise the side that holds more units
  // decides: 800x300 at 16:9 has 50 and 33, so it becomes 800x450 if there is room.
  if (keep_area)
    m = reshaped_frame(r, aspect, room_w, room_h).width / aspect.width;
  else
    m = std::max(r.width / aspect.width, r.height / aspect.height);
  // The lower bound catches a frame smaller than one unit, whose multiple comes out as 0.
  m = std::clamp(m, 1, most);
  f.right_margin = room_w - m * aspect.width;
  f.bottom_margin = room_h - m * aspect.height;
}

CropRect reshaped_frame(const CropRect& frame, Aspect aspect, int room_w, int room_h) {
  if (aspect.free()) return frame;
  // Computed in double, as the product of two int sides could overflow; an empty frame counts as
  // area 1.
  const double area = std::max(1.0, double(frame.width) * frame.height);
  const double unit = double(aspect.width) * aspect.height;
  // An area of m * m units solved for m: 1200x800 to 16:9 gives sqrt(960000 / 144) = 81.6, so 82
  // and 1312x738 if the room allows.
  int m = std::max(1, static_cast<int>(std::lround(std::sqrt(area / unit))));
  m = std::min({m, room_w / aspect.width, room_h / aspect.height});
  // Not even one unit fits in the room: an empty rectangle at the same corner.
  if (m <= 0) return {0, 0, frame.x_offset, frame.y_offset};
  return {m * aspect.width, m * aspect.height, frame.x_offset, frame.y_offset};
}

}  // namespace quiltwin

// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/view/zoom.h"

#include <algorithm>
#include <cmath>

namespace quiltwin {
namespace {

// Steps the zoom through a fixed table and converts lengths and positions between image and
// content pixels. The table must stay in ascending order, as next_zoom takes the first match from
// either end. At zoom 1 the conversions skip floating point and return the whole number itself.
const double kSteps[] = {1.0 / 16, 1.0 / 12, 1.0 / 8, 1.0 / 6, 1.0 / 4, 1.0 / 3, 1.0 / 2, 2.0 / 3,
                         1,        1.5,      2,       3,       4,       6,       8};

}  // namespace

double next_zoom(double zoom, int direction) {
  if (direction > 0) {
    // The small factor keeps a zoom a hair off a step from finding that same step again: 0.33333
    // goes on to 1/2, not to 1/3.
    for (double s : kSteps)
      if (s > zoom * 1.0001) return s;
    return kMaxZoom;
  }
  for (int i = static_cast<int>(sizeof kSteps / sizeof kSteps[0]) - 1; i >= 0; --i)
    if (kSteps[i] < zoom / 1.0001) return kSteps[i];
  return std::min(zoom, kMinZoom);  // a fit below the steps stays
}

double fit_zoom(int image_width, int image_height, int view_width, int view_height) {
  if (image_width <= 0 || image_height <= 0 || view_width <= 0 || view_height <= 0) return 1;
  // The tighter side decides: 4000 x 3000 in a view of 1000 x 600 gives 0.25 and 0.2, so 0.2.
  const double z = std::min(double(view_width) / image_width, double(view_height) / image_height);
  return std::clamp(z, kMinFitZoom, kMaxZoom);
}

int reduction_covering(double zoom) {
  // Tried from the strongest down: at zoom 0.2, 1/8 is too small and 1/4 covers it, so 4.
  for (int r : {8, 4, 2})
    if (1.0 / r >= zoom) return r;
  return 1;
}

int image_coordinate(int content, double zoom) {
  if (content <= 0) return 0;
  return zoom == 1 ? content : static_cast<int>(std::floor(content / zoom));
}

int content_coordinate(int image, double zoom) {
  return zoom == 1 ? image : static_cast<int>(std::floor(image * zoom));
}

int content_length(int image_length, double zoom) {
  // Rounded up so that a part pixel at the end has room: 5 at zoom 1/2 takes 3.
  return zoom == 1 ? image_length : std::max(1, static_cast<int>(std::ceil(image_length * zoom)));
}

// The 4 screen pixels become 8 image pixels at zoom 1/2; at zoom 8 half a pixel is raised to 1.
int grip_tolerance(double zoom) { return zoom == 1 ? 1 : std::max(1, static_cast<int>(std::ceil(4 / zoom))); }

[[nodiscard]] bool grid_drawn(int block, double zoom) { return block * zoom >= 4; }

}  // namespace quiltwin

// SPDX-License-Identifier: GPL-3.0-or-later
// The view's zoom: the steps offered, the fit, and the mapping between the
// view's content pixels and image pixels. Pure functions, so the mapping can
// be checked at every zoom without a window.
#pragma once

namespace quiltwin {

constexpr double kMinZoom = 1.0 / 16, kMaxZoom = 8;
// A fit goes lower, as far as a panorama needs.
constexpr double kMinFitZoom = 1.0 / 256;

// The step above (direction > 0) or below the zoom, among 1/16, 1/12, 1/8,
// 1/6, 1/4, 1/3, 1/2, 2/3, 1, 3/2, 2, 3, 4, 6, 8.
double next_zoom(double zoom, int direction);

// The zoom at which the whole image fits the view (at most 8, at least 1/256).
double fit_zoom(int image_width, int image_height, int view_width, int view_height);

// The largest reduction of the codec's DCT scaling (8, 4 or 2; else 1)
// whose picture still covers a view at this zoom.
int reduction_covering(double zoom);

// The image pixel under content pixel c (the view's pixels counted from the
// image's top-left corner at this zoom); never negative.
int image_coordinate(int content, double zoom);

// The content pixel where image pixel i starts.
int content_coordinate(int image, double zoom);

// The content size of n image pixels.
int content_length(int image_length, double zoom);

// How far from an edge, in image pixels, a grip answers: one pixel at 1:1,
// else at least 4 screen pixels either side.
int grip_tolerance(double zoom);

// Whether grid lines block pixels apart are drawn: not when closer than 4
// screen pixels.
[[nodiscard]] bool grid_drawn(int block, double zoom);

}  // namespace quiltwin

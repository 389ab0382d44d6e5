// Private: the boxes texts take on the canvas, so that a drawer can place a label or a
// legend where it covers nothing drawn before it.
#pragma once

#include <algorithm>

#include "svg_text.hpp"

namespace ov::svg {

struct Box {
  double left, top, right, bottom;
};

// A line segment of the drawing, in canvas units.
struct Segment {
  double x0, y0, x1, y1;
};

inline bool overlaps(const Box& a, const Box& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Whether the segment passes through the box: the part of it between the box's sides,
// cut down by its top and bottom, is not empty.
inline bool crosses(const Box& b, const Segment& s) {
  if (std::max(s.x0, s.x1) < b.left || std::min(s.x0, s.x1) > b.right || std::max(s.y0, s.y1) < b.top ||
      std::min(s.y0, s.y1) > b.bottom)
    return false;
  double t0 = 0, t1 = 1;
  const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
  const double edges[4][2] = {{-dx, s.x0 - b.left}, {dx, b.right - s.x0}, {-dy, s.y0 - b.top}, {dy, b.bottom - s.y0}};
  for (const auto& [towards, room] : edges) {
    if (towards == 0) {
      if (room < 0) return false;
      continue;
    }
    const double t = room / towards;
    if (towards < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  return true;
}

}  // namespace ov::svg

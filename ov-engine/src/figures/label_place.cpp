#include "label_place.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>

#include "line_breaks.hpp"

namespace ov::svg {
namespace {

// Places are tried on rings around the point, this far apart, out to this distance.
constexpr double kRingStep = 8;
constexpr double kFarthest = 240;
constexpr double kGap = 4;  // between the point's disc and the label

// Directions from the point, in the order they are tried: the corners first (above
// right, below right, above left, below left), then right, left, above, below, then the
// directions between them. In canvas units y grows downwards.
struct Direction {
  double dx, dy;
};
constexpr double kHalf = 0.70710678118654752, kCos = 0.92387953251128674, kSin = 0.38268343236508977;
constexpr Direction kDirections[] = {
    {kHalf, -kHalf}, {kHalf, kHalf},  {-kHalf, -kHalf}, {-kHalf, kHalf}, {1, 0},     {-1, 0},
    {0, -1},         {0, 1},          {kCos, -kSin},    {kCos, kSin},    {-kCos, -kSin}, {-kCos, kSin},
    {kSin, -kCos},   {-kSin, -kCos},  {kSin, kCos},     {-kSin, kCos},
};

// The box that touches the point of the ring in this direction with the matching point of
// its own edge: its left edge for a point to the right, its bottom edge for one above, a
// corner for a corner, and so on between them.
Box box_at(const Direction& to, double px, double py, double d, double w, double h) {
  const double qx = px + d * to.dx, qy = py + d * to.dy;
  const double left = qx - w * (1 - to.dx) / 2, top = qy - h * (1 - to.dy) / 2;
  return {left, top, left + w, top + h};
}

// Moved into the area by the least shift; nothing when it is larger than the area.
std::optional<Box> moved_inside(Box b, const Box& area) {
  const double w = b.right - b.left, h = b.bottom - b.top;
  if (w > area.right - area.left || h > area.bottom - area.top) return std::nullopt;
  const double dx = b.left < area.left ? area.left - b.left : b.right > area.right ? area.right - b.right : 0;
  const double dy = b.top < area.top ? area.top - b.top : b.bottom > area.bottom ? area.bottom - b.bottom : 0;
  return Box{b.left + dx, b.top + dy, b.right + dx, b.bottom + dy};
}

// Lines are stroked up to 2.6 units wide, and a label keeps a little air besides.
constexpr double kClearance = 2;

// How many obstacles the label (with its clearance) meets, counting up to `enough`; the
// point's own disc first.
std::size_t meets(const Box& label, const Box& disc, const Obstacles& obstacles, std::size_t enough) {
  const Box b{label.left - kClearance, label.top - kClearance, label.right + kClearance, label.bottom + kClearance};
  std::size_t n = overlaps(b, disc);
  for (const Box& other : obstacles.boxes) {
    if (n >= enough) return n;
    n += overlaps(b, other);
  }
  for (const Segment& line : obstacles.lines) {
    if (n >= enough) return n;
    n += crosses(b, line);
  }
  return n;
}

struct Layout {
  std::vector<std::string> lines;
  double width = 0, height = 0;
  std::size_t rank = 0;  // its place among the layouts tried, widest first, which it is charged by
};

Layout layout_of(std::vector<std::string> lines, FigureTextStyle style, LineMetrics metrics) {
  Layout out;
  for (const std::string& line : lines) out.width = std::max(out.width, figure_text_width(line, style));
  out.height = metrics.ascent + metrics.descent + metrics.leading * static_cast<double>(lines.size() - 1);
  out.lines = std::move(lines);
  return out;
}

}  // namespace

std::optional<PlacedLabel> place_point_label(double px, double py, double radius, std::string_view text,
                                             FigureTextStyle style, LineMetrics metrics, const Obstacles& obstacles) {
  const Box& area = kLabelArea;
  if (!all_finite({px, py}) || text.empty()) return std::nullopt;
  const double room = area.right - area.left;
  const std::size_t cut = text.find('\n');
  const std::string_view head = text.substr(0, cut);
  const std::string_view tail = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1);
  // One line when the whole label fits the area's width, else two when the text offers
  // a break, and then narrower: its words in lines of at most 260, 200 and 150 units. A
  // narrow label finds room beside a steep line, a wide one above or below a flat one.
  // A line is cut only when no layout keeps every line whole.
  std::vector<Layout> layouts;
  std::string one_line(head);
  if (!tail.empty()) one_line.append(" ").append(tail);
  const auto fits = [&](std::string_view line) { return figure_text_width(line, style) <= room; };
  if (fits(one_line)) layouts.push_back(layout_of({one_line}, style, metrics));
  if (!tail.empty() && fits(head) && fits(tail)) layouts.push_back(layout_of({std::string(head), std::string(tail)}, style, metrics));
  for (std::size_t k = 0; k < layouts.size(); ++k) layouts[k].rank = k;
  // The narrower layouts part between phrases only, so that "u + v = 4" or "u x v" is
  // never split across lines; one that parts no further than a wider one is that one,
  // and the next narrower keeps its own place.
  std::size_t tried = layouts.size();
  for (const double narrow : {260.0, 200.0, 150.0}) {
    if (!layouts.empty() && layouts.back().width <= narrow) break;
    std::vector<std::string> lines = wrap_phrases(head, style, narrow);
    if (!tail.empty()) {
      std::vector<std::string> more = wrap_phrases(tail, style, narrow);
      lines.insert(lines.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    if (lines.size() > 4) break;  // taller than that, a label covers more than it names
    if (!std::all_of(lines.begin(), lines.end(), fits)) continue;
    const std::size_t rank = tried++;
    if (std::any_of(layouts.begin(), layouts.end(), [&](const Layout& l) { return l.lines == lines; })) continue;
    layouts.push_back(layout_of(std::move(lines), style, metrics));
    layouts.back().rank = rank;
  }
  if (layouts.empty()) {
    std::vector<std::string> lines{fit_values(head, style, room)};
    if (!tail.empty()) lines.push_back(fit_values(tail, style, room));
    if (lines.front().empty()) return std::nullopt;
    layouts.push_back(layout_of(std::move(lines), style, metrics));
  }

  // The point's own disc is taken too: a place moved into the area must not cover it.
  const Box disc{px - radius, py - radius, px + radius, py + radius};
  const Layout* best_layout = nullptr;
  Box best{};
  std::size_t fewest = SIZE_MAX;
  // A narrower layout stands in for a wider one two rings further out: a label set on
  // fewer lines a little further away reads better than one broken into many beside the
  // point.
  constexpr double kNarrowerCost = 2 * kRingStep;
  const double first = radius + kGap;
  const double last = kFarthest + kNarrowerCost * static_cast<double>(layouts.back().rank);
  for (double ring = first; ring <= last && fewest > 0; ring += kRingStep) {
    for (const Layout& layout : layouts) {
      const double d = ring - kNarrowerCost * static_cast<double>(layout.rank);
      if (d < first || d > kFarthest) continue;
      for (const Direction& to : kDirections) {
        const std::optional<Box> b = moved_inside(box_at(to, px, py, d, layout.width, layout.height), area);
        if (!b) continue;
        const std::size_t n = meets(*b, disc, obstacles, fewest);
        if (n < fewest) {
          fewest = n;
          best = *b;
          best_layout = &layout;
          if (n == 0) break;
        }
      }
      if (fewest == 0) break;
    }
  }
  if (best_layout == nullptr) return std::nullopt;
  PlacedLabel placed;
  placed.lines = best_layout->lines;
  placed.x = best.left;
  placed.y = best.top + metrics.ascent;
  placed.leading = metrics.leading;
  placed.box = best;
  return placed;
}

void draw_placed_label(std::string& svg, const PlacedLabel& label, std::string_view css_class) {
  for (std::size_t i = 0; i < label.lines.size(); ++i) {
    emit(svg, "<text class=\"", css_class, "\" x=\"", Fixed{label.x}, "\" y=\"",
         Fixed{label.y + label.leading * static_cast<double>(i)}, "\">", xml_escape(label.lines[i]), "</text>");
  }
}

}  // namespace ov::svg

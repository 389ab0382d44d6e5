// The text rewrite a figure document passes before it is rendered. Figure planners sample
// functions that may blow up, so a coordinate can be astronomically large: renderers
// either choke on such numbers or spend their time tessellating far outside the image.
// The rewrite bounds them without parsing the XML, purely on the attribute text.
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orvane/rasterizer.hpp"
#include "ov/ascii.hpp"
#include "ov/numbers.hpp"

namespace orvane {
namespace {

constexpr double kAttributeLimit = 100000.0;
constexpr double kPathRebuildLimit = 3000.0;
constexpr double kClipXMin = -4000.0, kClipXMax = 4520.0;
constexpr double kClipYMin = -4000.0, kClipYMax = 4340.0;

using ov::detail::is_ascii_digit;

// Optional sign, digits with an optional point (at least one digit), optional exponent.
std::optional<double> parse_decimal(std::string_view t) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < t.size() && is_ascii_digit(t[i])) ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && is_ascii_digit(t[i])) ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < t.size() && is_ascii_digit(t[i])) ++i, ++exp_digits;
    if (exp_digits == 0) return std::nullopt;
  }
  if (i != t.size()) return std::nullopt;
  // The grammar is a subset of the engine's float texts, which map overflow to ±inf.
  return ov::parse_float_text(t);
}

void flush_clamped(std::string& token, std::string& out) {
  if (token.empty()) return;
  const std::optional<double> v = parse_decimal(token);
  if (!v || std::fabs(*v) <= kAttributeLimit) {
    out += token;
  } else if (std::isinf(*v)) {
    out += '0';
  } else {
    out += format_coordinate(*v > 0 ? kAttributeLimit : -kAttributeLimit);
  }
  token.clear();
}

struct PathCommand {
  char letter;
  std::vector<double> numbers;
};

struct Point {
  double x, y;
};

bool inside_clip_box(double x, double y) {
  return x >= kClipXMin && x <= kClipXMax && y >= kClipYMin && y <= kClipYMax;
}

void write_point(std::string& out, char letter, double x, double y) {
  out += letter;
  out += format_coordinate(x);
  out += ',';
  out += format_coordinate(y);
  out += ' ';
}

// Liang–Barsky: the parameters [t0, t1] of the segment P→P+d inside the clip box, or
// nothing when it misses the box.
std::optional<std::array<double, 2>> clip_segment(Point p, double dx, double dy) {
  double t0 = 0.0, t1 = 1.0;
  // (denominator, distance to the edge), for the edges x = min, x = max, y = min, y = max.
  const double edges[4][2] = {
      {-dx, p.x - kClipXMin}, {dx, kClipXMax - p.x}, {-dy, p.y - kClipYMin}, {dy, kClipYMax - p.y}};
  for (const auto& edge : edges) {
    const double den = edge[0], dist = edge[1];
    if (den == 0.0) {
      if (dist < 0.0) return std::nullopt;  // parallel and strictly outside
      continue;
    }
    const double t = dist / den;
    if (den < 0.0) {  // entering the box across this edge
      if (t > t1) return std::nullopt;
      t0 = std::max(t0, t);
    } else {  // leaving it
      if (t < t0) return std::nullopt;
      t1 = std::min(t1, t);
    }
  }
  return std::array<double, 2>{t0, t1};
}

std::string rebuild_clipped_path(const std::vector<PathCommand>& commands) {
  std::string out;
  // The pen is where the last written command left off; it is lost when a move lands
  // outside the box, so the next visible piece starts with a move of its own.
  bool has_pen = false;
  Point pen{0.0, 0.0};
  std::optional<Point> previous;
  for (const PathCommand& cmd : commands) {
    for (std::size_t i = 0; i + 1 < cmd.numbers.size(); i += 2) {
      const Point q{cmd.numbers[i], cmd.numbers[i + 1]};
      const bool line = previous && (cmd.letter == 'L' || i > 0);
      if (!line) {
        if (inside_clip_box(q.x, q.y)) {
          write_point(out, 'M', q.x, q.y);
          pen = q;
          has_pen = true;
        } else {
          has_pen = false;
        }
      } else {
        const Point p = *previous;
        const double dx = q.x - p.x, dy = q.y - p.y;
        if (auto t = clip_segment(p, dx, dy)) {
          const Point s{p.x + (*t)[0] * dx, p.y + (*t)[0] * dy};
          const Point e{p.x + (*t)[1] * dx, p.y + (*t)[1] * dy};
          if (!has_pen || pen.x != s.x || pen.y != s.y) write_point(out, 'M', s.x, s.y);
          write_point(out, 'L', e.x, e.y);
          pen = e;
          has_pen = true;
        }
      }
      previous = q;
    }
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == '\t' || out.back() == '\n' || out.back() == '\r')) {
    out.pop_back();
  }
  if (out.empty()) out = "M0,0";
  return out;
}

bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || is_ascii_digit(c) || c == '-' || c == '_';
}

bool is_bounded_attribute(std::string_view name) {
  static constexpr std::string_view kNames[] = {"x",  "y",  "r",  "cx", "cy",    "x1",     "y1",
                                                "x2", "y2", "rx", "ry", "width", "height", "points"};
  for (std::string_view n : kNames) {
    if (n == name) return true;
  }
  return false;
}

}  // namespace

std::string format_coordinate(double v) {
  // Bounded callers never get near this size; the buffer holds any finite double.
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
  std::string s(buf, r.ec == std::errc() ? r.ptr : buf);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

std::string clamp_attribute_numbers(std::string_view value) {
  std::string out, token;
  out.reserve(value.size());
  for (char c : value) {
    if (is_ascii_digit(c) || c == '.') {
      token += c;
    } else if (c == '+' || c == '-') {
      if (token.empty() || token.back() == 'e' || token.back() == 'E') {
        token += c;
      } else {
        flush_clamped(token, out);
        out += c;
      }
    } else if (c == 'e' || c == 'E') {
      if (!token.empty()) {
        token += c;
      } else {
        out += c;
      }
    } else {
      flush_clamped(token, out);
      out += c;
    }
  }
  flush_clamped(token, out);
  return out;
}

std::string clip_path_data(std::string_view value) {
  std::vector<PathCommand> commands;
  std::string token;
  bool eligible = true;
  auto flush = [&] {
    if (token.empty()) return;
    const std::optional<double> v = parse_decimal(token);
    if (v && !commands.empty()) {
      commands.back().numbers.push_back(*v);
    } else {
      eligible = false;
    }
    token.clear();
  };
  for (char c : value) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (c == 'e' || c == 'E') {
      token += c;
    } else if (letter) {
      flush();
      commands.push_back({c, {}});
    } else if (c == ' ' || c == ',') {
      flush();
    } else if (c == '-') {
      if (!token.empty() && token.back() != 'e' && token.back() != 'E') {
        flush();
      }
      token += '-';
    } else {
      token += c;
    }
  }
  flush();

  if (!eligible) return clamp_attribute_numbers(value);
  bool far = false;
  for (const PathCommand& cmd : commands) {
    if ((cmd.letter != 'M' && cmd.letter != 'L') || cmd.numbers.size() % 2 != 0) {
      return clamp_attribute_numbers(value);
    }
    for (double n : cmd.numbers) far = far || std::fabs(n) > kPathRebuildLimit;
  }
  if (!far) return std::string(value);
  return rebuild_clipped_path(commands);
}

std::string rewrite_figure_svg(std::string_view svg, bool dark) {
  std::string out;
  out.reserve(svg.size() + svg.size() / 8);
  std::size_t cursor = 0;
  for (;;) {
    const std::size_t eq = svg.find("=\"", cursor);
    if (eq == std::string_view::npos) {
      out.append(svg.substr(cursor));
      break;
    }
    std::size_t name_start = eq;
    while (name_start > 0 && is_name_char(svg[name_start - 1])) --name_start;
    const std::string_view name = svg.substr(name_start, eq - name_start);
    const std::size_t open = eq + 1;
    const std::size_t close = svg.find('"', open + 1);
    if (close == std::string_view::npos) {
      out.append(svg.substr(cursor));
      break;
    }
    out.append(svg.substr(cursor, open + 1 - cursor));
    const std::string_view value = svg.substr(open + 1, close - open - 1);
    // Only an attribute name after a plain space counts; a tab or a quote before the
    // name means it is not one the figure writer produced.
    const bool after_space = name_start > 0 && svg[name_start - 1] == ' ';
    if (after_space && name == "d") {
      out += clip_path_data(value);
    } else if (after_space && is_bounded_attribute(name)) {
      out += clamp_attribute_numbers(value);
    } else {
      out.append(value);
    }
    out += '"';
    cursor = close + 1;
  }
  if (dark) lighten_inks(out);
  ink_cell_values(out, dark);
  return out;
}

std::uint32_t raster_side(float extent, float scale) {
  const float v = std::ceil(extent * scale);
  std::uint32_t side;
  if (!(v > 0.0f)) {
    side = 0;  // negative or not a number
  } else if (v >= 4294967296.0f) {
    side = UINT32_MAX;
  } else {
    side = static_cast<std::uint32_t>(v);
  }
  if (side == 0) return 1;
  return side > 4096 ? 4096 : side;
}

void unpremultiply_bgra(const std::uint8_t* src, std::size_t src_stride, std::uint32_t width,
                        std::uint32_t height, std::uint8_t* dst) {
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* row = src + static_cast<std::size_t>(y) * src_stride;
    std::uint8_t* out = dst + static_cast<std::size_t>(y) * width * 4;
    for (std::uint32_t x = 0; x < width; ++x, row += 4, out += 4) {
      const std::uint8_t b = row[0], g = row[1], r = row[2], alpha = row[3];
      if (alpha == 255) {
        out[0] = r, out[1] = g, out[2] = b, out[3] = 255;
        continue;
      }
      if (alpha == 0) {
        out[0] = out[1] = out[2] = out[3] = 0;
        continue;
      }
      const double a = alpha / 255.0;
      auto straight = [a](std::uint8_t c) {
        const double v = c / a + 0.5;
        return static_cast<std::uint8_t>(v >= 255.0 ? 255.0 : (v <= 0.0 ? 0.0 : v));
      };
      out[0] = straight(r), out[1] = straight(g), out[2] = straight(b), out[3] = alpha;
    }
  }
}

}  // namespace orvane

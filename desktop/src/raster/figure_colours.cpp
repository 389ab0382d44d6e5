// The colours a figure is drawn in for each theme: the canvas it is shown on, the inks
// the dark theme lightens, and the ink of the values printed in shaded cells. A cell is
// its colour at an opacity over the canvas, so what a value stands on differs from cell
// to cell and from theme to theme; its ink is chosen for each cell as it is drawn.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "orvane/rasterizer.hpp"

namespace orvane {
namespace {

constexpr FigureColour kBlack{0, 0, 0};
constexpr FigureColour kWhite{255, 255, 255};

// The sRGB channel as linear light.
double linear(std::uint8_t channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double relative_luminance(FigureColour c) {
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

std::optional<int> hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

std::optional<FigureColour> read_hex_colour(std::string_view six) {
  if (six.size() < 6) return std::nullopt;
  std::uint8_t channels[3];
  for (int k = 0; k < 3; ++k) {
    const auto high = hex_digit(six[2 * k]), low = hex_digit(six[2 * k + 1]);
    if (!high || !low) return std::nullopt;
    channels[k] = static_cast<std::uint8_t>(*high * 16 + *low);
  }
  return FigureColour{channels[0], channels[1], channels[2]};
}

// The fill of a class in the document's style sheet: `rule` is its start up to the
// colour's digits, as in ".ovp-hp{fill:#" of ".ovp-hp{fill:#e0306f}".
std::optional<FigureColour> class_fill(std::string_view svg, std::string_view rule) {
  const std::size_t at = svg.find(rule);
  if (at == std::string_view::npos) return std::nullopt;
  return read_hex_colour(svg.substr(at + rule.size(), 6));
}

// The number of an attribute; `key` is its name as written, with the blank before and
// the opening quote after: ` fill-opacity="`.
std::optional<double> attribute_number(std::string_view element, std::string_view key) {
  const std::size_t at = element.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  const char* first = element.data() + at + key.size();
  double value = 0;
  const auto [end, ec] = std::from_chars(first, element.data() + element.size(), value);
  if (ec != std::errc() || end == first || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string hex_text(FigureColour c) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out = "#";
  for (std::uint8_t v : {c.r, c.g, c.b}) {
    out += kDigits[v >> 4];
    out += kDigits[v & 15];
  }
  return out;
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  for (;;) {
    const std::size_t hit = text.find(from, pos);
    if (hit == std::string::npos) break;
    out.append(text, pos, hit - pos);
    out += to;
    pos = hit + from.size();
  }
  if (pos == 0) return;
  out.append(text, pos, std::string::npos);
  text = std::move(out);
}

}  // namespace

void lighten_inks(std::string& svg) {
  replace_all(svg, "#777381", "#b4b1bf");
  replace_all(svg, "#5d5b66", "#b9b6c4");
  replace_all(svg, "#8a8794", "#a19eac");
  // The green of texts is the light theme's darker ink of the lines' green; on the dark
  // canvas and its bands a lighter ink of that hue stands out.
  replace_all(svg, "#0f6949", "#1cc286");
}

FigureColour figure_canvas(bool dark) { return dark ? FigureColour{0x1d, 0x1c, 0x25} : kWhite; }

double contrast_ratio(FigureColour a, FigureColour b) {
  const double la = relative_luminance(a), lb = relative_luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

FigureColour blended_fill(FigureColour colour, double opacity, bool dark) {
  const double o = std::clamp(opacity, 0.0, 1.0);
  const FigureColour canvas = figure_canvas(dark);
  const auto mix = [o](std::uint8_t top, std::uint8_t under) {
    return static_cast<std::uint8_t>(std::lround(o * top + (1 - o) * under));
  };
  return {mix(colour.r, canvas.r), mix(colour.g, canvas.g), mix(colour.b, canvas.b)};
}

FigureColour cell_value_ink(FigureColour fill) {
  return contrast_ratio(kBlack, fill) >= contrast_ratio(kWhite, fill) ? kBlack : kWhite;
}

void ink_cell_values(std::string& svg, bool dark) {
  constexpr std::string_view kValue = "<text class=\"ovp-ht\"";
  std::size_t at = svg.find(kValue);
  if (at == std::string::npos) return;
  const std::optional<FigureColour> positive = class_fill(svg, ".ovp-hp{fill:#");
  const std::optional<FigureColour> negative = class_fill(svg, ".ovp-hn{fill:#");
  std::string out;
  out.reserve(svg.size() + svg.size() / 8);
  std::size_t copied = 0;
  for (; at != std::string::npos; at = svg.find(kValue, at + kValue.size())) {
    // A cell's value is the element right after the cell's own rectangle.
    const std::size_t rect = svg.rfind("<rect ", at);
    if (rect == std::string::npos) continue;
    const std::size_t rect_end = svg.find('>', rect);
    if (rect_end == std::string::npos || svg.find('<', rect_end) != at) continue;
    const std::string_view cell(svg.data() + rect, rect_end - rect);
    const bool is_positive = cell.find(" class=\"ovp-hp\"") != std::string_view::npos;
    const bool is_negative = cell.find(" class=\"ovp-hn\"") != std::string_view::npos;
    const std::optional<FigureColour> colour = is_positive ? positive : is_negative ? negative : std::nullopt;
    if (!colour) continue;
    const std::optional<double> opacity = attribute_number(cell, " fill-opacity=\"");
    const FigureColour ink = cell_value_ink(blended_fill(*colour, opacity.value_or(1.0), dark));
    out.append(svg, copied, at + kValue.size() - copied);
    out += " style=\"fill:" + hex_text(ink) + "\"";
    copied = at + kValue.size();
  }
  if (copied == 0) return;
  out.append(svg, copied, std::string::npos);
  svg = std::move(out);
}

}  // namespace orvane

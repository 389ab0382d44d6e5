// The clear grounds of a drawing's texts, read back from the text elements the drawers
// write: their class, place, anchor and size, and their escaped content.
#include "text_grounds.hpp"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>

#include "ov/figures.hpp"

namespace ov::svg {
namespace {

// The faces' line box about the baseline, in em: DejaVu Sans and Sans Mono both rise
// 1901 and fall 483 units of 2048.
constexpr double kAscent = 1901.0 / 2048;
constexpr double kDescent = 483.0 / 2048;

// The value of one attribute of a start tag; nothing when the tag has none.
std::optional<std::string_view> attribute(std::string_view tag, std::string_view name) {
  for (std::size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
    const std::size_t open = at + name.size();
    if (tag[at - 1] != ' ' || tag.substr(open, 2) != "=\"") continue;
    const std::size_t close = tag.find('"', open + 2);
    if (close == std::string_view::npos) return std::nullopt;
    return tag.substr(open + 2, close - open - 2);
  }
  return std::nullopt;
}

std::optional<double> number(std::string_view text) {
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// The style a class of the style sheet sets its text in; the document's own 12-unit sans
// for any other.
FigureTextStyle class_style(std::string_view css_class) {
  if (css_class == "ovp-t") return kTickTextStyle;
  if (css_class == "ovp-l") return kAxisTitleStyle;
  if (css_class == "ovp-mt") return kChartTitleStyle;
  if (css_class == "ovp-bt") return kBoldLabelStyle;
  if (css_class == "ovp-lt") return kLegendTextStyle;
  if (css_class == "ovp-vt") return FigureTextStyle{FigureFace::Mono, 13};
  if (css_class == "ovp-ht") return FigureTextStyle{FigureFace::Mono, 12};
  return FigureTextStyle{FigureFace::Sans, 12};
}

// The text an escaped content stands for (the escapes xml_escape writes).
std::string unescaped(std::string_view content) {
  std::string out;
  out.reserve(content.size());
  for (std::size_t i = 0; i < content.size(); ++i) {
    if (content[i] == '&') {
      const std::size_t semicolon = content.find(';', i);
      const std::string_view entity = content.substr(i, semicolon == std::string_view::npos ? 0 : semicolon - i + 1);
      const char c = entity == "&amp;"    ? '&'
                     : entity == "&lt;"   ? '<'
                     : entity == "&gt;"   ? '>'
                     : entity == "&quot;" ? '"'
                                          : 0;
      if (c != 0) {
        out += c;
        i = semicolon;
        continue;
      }
    }
    out += content[i];
  }
  return out;
}

}  // namespace

std::vector<Box> text_grounds(std::string_view body) {
  std::vector<Box> grounds;
  constexpr std::string_view kOpen = "<text ", kClose = "</text>";
  for (std::size_t at = body.find(kOpen); at != std::string_view::npos; at = body.find(kOpen, at + 1)) {
    const std::size_t tag_end = body.find('>', at);
    const std::size_t close = body.find(kClose, tag_end);
    if (tag_end == std::string_view::npos || close == std::string_view::npos) break;
    const std::string_view tag = body.substr(at, tag_end - at);
    if (attribute(tag, "transform")) continue;
    const auto x = number(attribute(tag, "x").value_or(""));
    const auto y = number(attribute(tag, "y").value_or(""));
    if (!x || !y) continue;
    FigureTextStyle style = class_style(attribute(tag, "class").value_or(""));
    if (const auto size = attribute(tag, "font-size")) style.size = number(*size).value_or(style.size);
    if (const auto inline_style = attribute(tag, "style"); inline_style && inline_style->starts_with("font-size:"))
      style.size = number(inline_style->substr(10)).value_or(style.size);
    const double width = figure_text_width(unescaped(body.substr(tag_end + 1, close - tag_end - 1)), style);
    const std::string_view anchor = attribute(tag, "text-anchor").value_or("start");
    const double left = anchor == "middle" ? *x - width / 2 : anchor == "end" ? *x - width : *x;
    grounds.push_back(Box{left - kGroundMargin, *y - kAscent * style.size - kGroundMargin,
                          left + width + kGroundMargin, *y + kDescent * style.size + kGroundMargin});
  }
  return grounds;
}

}  // namespace ov::svg

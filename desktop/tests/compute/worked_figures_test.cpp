// The figures of every capability's worked example as a user sees them, in both themes:
// every text line lies inside the canvas, measured by the renderer with the figure fonts,
// and every value printed in a shaded cell stands out from the cell as it is drawn.
#include <gtest/gtest.h>
#include <librsvg/rsvg.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "la_worked_examples.hpp"
#include "orvane/rasterizer.hpp"
#include "ov/figures.hpp"

namespace {

constexpr double kCanvasWidth = 520, kCanvasHeight = 340;

struct WorkedFigure {
  std::string slug;
  std::string svg;
};

const std::vector<WorkedFigure>& worked_figures() {
  static const std::vector<WorkedFigure> figures = [] {
    std::vector<WorkedFigure> out;
    for (const la::test::WorkedExample& e : la::test::worked_examples())
      for (ov::Figure& f : la::test::still_clock_figures(e)) out.push_back({f.slug, std::move(f.svg)});
    return out;
  }();
  return figures;
}

struct TextBox {
  std::string text;
  RsvgRectangle ink;
};

// Every text element's painted box in canvas units, as the renderer sets it with the
// figure fonts. The elements are numbered so that the renderer can be asked about each.
std::vector<TextBox> text_boxes(const std::string& svg) {
  std::string numbered;
  std::vector<std::string> texts;
  for (std::size_t at = 0;;) {
    const std::size_t hit = svg.find("<text ", at);
    if (hit == std::string::npos) {
      numbered.append(svg, at);
      break;
    }
    numbered.append(svg, at, hit - at);
    numbered += "<text id=\"t" + std::to_string(texts.size()) + "\" ";
    const std::size_t open_end = svg.find('>', hit);
    texts.push_back(svg.substr(open_end + 1, svg.find("</text>", open_end) - open_end - 1));
    at = hit + 6;
  }
  std::vector<TextBox> boxes;
  GError* error = nullptr;
  RsvgHandle* handle =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(numbered.data()), numbered.size(), &error);
  EXPECT_NE(handle, nullptr);
  if (handle == nullptr) {
    g_clear_error(&error);
    return boxes;
  }
  rsvg_handle_set_dpi(handle, 96.0);
  const RsvgRectangle viewport{0, 0, kCanvasWidth, kCanvasHeight};
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::string id = "#t" + std::to_string(i);
    RsvgRectangle ink{}, logical{};
    EXPECT_TRUE(rsvg_handle_get_geometry_for_layer(handle, id.c_str(), &viewport, &ink, &logical, &error)) << id;
    g_clear_error(&error);
    if (ink.width > 0) boxes.push_back({texts[i], ink});
  }
  g_object_unref(handle);
  return boxes;
}

// The widths the figures fit their lines by are those the renderer sets: never narrower
// than the painted text, and wider only by the blank the faces leave beside a glyph.
TEST(WorkedFigures, TextWidthsAreTheRenderersWidths) {
  ASSERT_FALSE(orvane::figure_font_faces().empty());
  struct Case {
    const char* css_class;
    ov::FigureTextStyle style;
  } cases[] = {{"ovp-t", ov::kTickTextStyle},
               {"ovp-l", ov::kAxisTitleStyle},
               {"ovp-mt", ov::kChartTitleStyle},
               {"ovp-bt", ov::kBoldLabelStyle},
               {"ovp-lt", ov::kLegendTextStyle}};
  const std::string lines[] = {"The quick brown fox jumps over the lazy dog", "eigenvector = [0.7071, -0.7071]",
                               "WAVE |A - A_k|_2 = sigma_(k+1) \xE2\x80\xA6", "1.234e+04"};
  for (const Case& c : cases) {
    std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 520 340\" width=\"520\" height=\"340\" "
        "font-family=\"system-ui, sans-serif\" font-size=\"12\"><style>" +
        std::string(ov::FIGURE_STYLE) + "</style>";
    for (const std::string& line : lines)
      svg += "<text class=\"" + std::string(c.css_class) + "\" x=\"0\" y=\"50\">" + line + "</text>";
    svg += "</svg>";
    const std::vector<TextBox> boxes = text_boxes(svg);
    ASSERT_EQ(boxes.size(), std::size(lines));
    for (const TextBox& box : boxes) {
      const double width = ov::figure_text_width(box.text, c.style);
      EXPECT_GE(width, box.ink.x + box.ink.width) << c.css_class << ": " << box.text;
      EXPECT_LE(width, box.ink.x + box.ink.width + 0.25 * c.style.size) << c.css_class << ": " << box.text;
    }
  }
}

TEST(WorkedFigures, EveryTextLineStaysInsideTheCanvas) {
  ASSERT_FALSE(orvane::figure_font_faces().empty());  // the renderer sets text in the figure fonts only
  ASSERT_GT(worked_figures().size(), 89u);
  for (const WorkedFigure& figure : worked_figures()) {
    for (const TextBox& box : text_boxes(orvane::rewrite_figure_svg(figure.svg, false))) {
      EXPECT_GE(box.ink.x, 0.0) << figure.slug << ": " << box.text;
      EXPECT_GE(box.ink.y, 0.0) << figure.slug << ": " << box.text;
      EXPECT_LE(box.ink.x + box.ink.width, kCanvasWidth) << figure.slug << ": " << box.text;
      EXPECT_LE(box.ink.y + box.ink.height, kCanvasHeight) << figure.slug << ": " << box.text;
    }
  }
}

// ---- Cell values ----------------------------------------------------------------------

std::string attribute(xmlNode* node, const char* name) {
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  std::string out = value != nullptr ? reinterpret_cast<const char*>(value) : "";
  xmlFree(value);
  return out;
}

std::optional<orvane::FigureColour> hex_colour(const std::string& six) {
  if (six.size() != 6) return std::nullopt;
  const unsigned long v = std::stoul(six, nullptr, 16);
  return orvane::FigureColour{std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
}

// The fill of a class as the document's style sheet sets it: ".ovp-hp{fill:#e0306f}".
std::optional<orvane::FigureColour> class_fill(const std::string& style, const std::string& css_class) {
  const std::string rule = "." + css_class + "{fill:#";
  const std::size_t at = style.find(rule);
  if (at == std::string::npos) return std::nullopt;
  return hex_colour(style.substr(at + rule.size(), 6));
}

struct Cell {
  orvane::FigureColour fill;  // the cell's colour over the canvas
  orvane::FigureColour ink;   // the colour its value is printed in
  std::string value;
};

// Every value printed in a shaded cell, with the colours the renderer paints.
std::vector<Cell> value_cells(const std::string& svg, bool dark) {
  std::vector<Cell> cells;
  xmlDoc* doc = xmlReadMemory(svg.data(), static_cast<int>(svg.size()), "figure.svg", nullptr, XML_PARSE_NONET);
  EXPECT_NE(doc, nullptr);
  if (doc == nullptr) return cells;
  std::string style;
  std::vector<xmlNode*> texts;
  for (xmlNode* n = xmlDocGetRootElement(doc)->children; n != nullptr; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    const std::string name = reinterpret_cast<const char*>(n->name);
    if (name == "style") {
      xmlChar* content = xmlNodeGetContent(n);
      style = reinterpret_cast<const char*>(content);
      xmlFree(content);
    }
    if (name == "text" && attribute(n, "class") == "ovp-ht") texts.push_back(n);
  }
  const orvane::FigureColour canvas = orvane::figure_canvas(dark);
  for (xmlNode* text : texts) {
    xmlNode* rect = xmlPreviousElementSibling(text);
    EXPECT_TRUE(rect != nullptr && std::string(reinterpret_cast<const char*>(rect->name)) == "rect");
    if (rect == nullptr) continue;
    const std::optional<orvane::FigureColour> colour = class_fill(style, attribute(rect, "class"));
    EXPECT_TRUE(colour.has_value()) << attribute(rect, "class");
    if (!colour) continue;
    const double o = std::stod(attribute(rect, "fill-opacity"));
    const auto over = [o](std::uint8_t top, std::uint8_t under) {
      return static_cast<std::uint8_t>(std::lround(o * top + (1 - o) * under));
    };
    const orvane::FigureColour fill{over(colour->r, canvas.r), over(colour->g, canvas.g), over(colour->b, canvas.b)};
    // An inline style beats the class.
    const std::string inline_style = attribute(text, "style");
    const std::optional<orvane::FigureColour> ink = inline_style.rfind("fill:#", 0) == 0
                                                        ? hex_colour(inline_style.substr(6, 6))
                                                        : class_fill(style, "ovp-ht");
    EXPECT_TRUE(ink.has_value());
    xmlChar* content = xmlNodeGetContent(text);
    if (ink) cells.push_back({fill, *ink, reinterpret_cast<const char*>(content)});
    xmlFree(content);
  }
  xmlFreeDoc(doc);
  return cells;
}

TEST(WorkedFigures, EveryCellValueStandsOutFromItsCellInBothThemes) {
  for (const bool dark : {false, true}) {
    std::size_t checked = 0;
    for (const WorkedFigure& figure : worked_figures()) {
      for (const Cell& cell : value_cells(orvane::rewrite_figure_svg(figure.svg, dark), dark)) {
        EXPECT_GE(orvane::contrast_ratio(cell.ink, cell.fill), 4.5)
            << figure.slug << (dark ? " (dark): " : " (light): ") << cell.value;
        ++checked;
      }
    }
    EXPECT_GE(checked, 100u);  // the adjugate, LU, Poisson and every other matrix answer
  }
}

}  // namespace

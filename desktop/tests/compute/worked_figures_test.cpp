// The figures of every capability's worked example as a user sees them, in both themes:
// every text line lies inside the canvas, measured by the renderer with the figure fonts;
// every text stands out from whatever is drawn under it (the canvas, a shaded band, a
// cell); no text meets another text, a line, a dot, a marker, a bar or the frame; and, at
// the size the window shows them, every label stands on its own ground, clear of gridlines.
#include <gtest/gtest.h>
#include <librsvg/rsvg.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <sstream>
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

// Every text element's glyph box in canvas units, as the renderer sets it with the
// figure fonts, in document order (a blank text paints an empty box). The elements are
// numbered so that the renderer can be asked about each.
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
    boxes.push_back({texts[i], ink});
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
      if (box.ink.width <= 0) continue;
      EXPECT_GE(box.ink.x, 0.0) << figure.slug << ": " << box.text;
      EXPECT_GE(box.ink.y, 0.0) << figure.slug << ": " << box.text;
      EXPECT_LE(box.ink.x + box.ink.width, kCanvasWidth) << figure.slug << ": " << box.text;
      EXPECT_LE(box.ink.y + box.ink.height, kCanvasHeight) << figure.slug << ": " << box.text;
    }
  }
}

// A line of statements too long for its room keeps the statements that fit whole: none
// is replaced by a "…" standing alone after the ones kept. An axis title too long for one
// line takes two where the figure has room for them, as every worked example's has.
TEST(WorkedFigures, NoStatementIsCutToALoneEllipsisAndNoAxisTitleIsCut) {
  std::size_t statements = 0;
  for (const WorkedFigure& figure : worked_figures()) {
    constexpr std::string_view kAxisTitle = "<text class=\"ovp-l\"";
    for (std::size_t at = figure.svg.find(kAxisTitle); at != std::string::npos;
         at = figure.svg.find(kAxisTitle, at + 1)) {
      const std::size_t end = figure.svg.find("</text>", at);
      EXPECT_NE(figure.svg.compare(end - 3, 3, "\u2026"), 0) << figure.slug << ": " << figure.svg.substr(at, end - at);
    }
    for (const TextBox& box : text_boxes(figure.svg)) {
      std::stringstream parts(box.text);
      for (std::string part; std::getline(parts, part, ';');) {
        const std::size_t first = part.find_first_not_of(' ');
        EXPECT_FALSE(first != std::string::npos && part.substr(first) == "\u2026") << figure.slug << ": " << box.text;
        ++statements;
      }
    }
  }
  EXPECT_GE(statements, 2000u);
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

// ---- What lies under each text, and what each text meets ---------------------------------

constexpr RsvgRectangle kPlot{96, 44, 408, 234};

bool inside(const RsvgRectangle& r, double x, double y) {
  return r.x <= x && x <= r.x + r.width && r.y <= y && y <= r.y + r.height;
}

// A colour of the style sheet with its opacity: ".ovp-b{fill:#e0306f99}".
struct Paint {
  orvane::FigureColour colour;
  double alpha = 1;
};

// The fills the style sheet gives its classes; grouped selectors share one.
std::map<std::string, Paint> class_fills(const std::string& style) {
  std::map<std::string, Paint> fills;
  for (std::size_t open = style.find('{'); open != std::string::npos; open = style.find('{', open + 1)) {
    const std::size_t start = style.rfind('}', open) == std::string::npos ? 0 : style.rfind('}', open) + 1;
    const std::size_t close = style.find('}', open);
    const std::string body = style.substr(open + 1, close - open - 1);
    const std::size_t fill = body.find("fill:#");
    if (fill == std::string::npos) continue;
    std::size_t digits = fill + 6;
    while (digits < body.size() && std::isxdigit(static_cast<unsigned char>(body[digits]))) ++digits;
    const std::string hex = body.substr(fill + 6, digits - fill - 6);
    const std::optional<orvane::FigureColour> colour = hex_colour(hex.substr(0, 6));
    if (!colour) continue;
    const double alpha = hex.size() == 8 ? std::stoul(hex.substr(6), nullptr, 16) / 255.0 : 1.0;
    std::stringstream selectors(style.substr(start, open - start));
    for (std::string selector; std::getline(selectors, selector, ',');)
      if (selector.size() > 1 && selector[0] == '.') fills[selector.substr(1)] = Paint{*colour, alpha};
  }
  return fills;
}

struct Segment {
  double x0, y0, x1, y1;
};

// A filled rectangle or disc of the drawing; a clipped one shows only inside the plot.
struct Shape {
  std::string css_class;
  RsvgRectangle box;
  bool disc = false;
  bool clipped = false;
  Paint paint;
  bool holds(double x, double y) const {
    if (clipped && !inside(kPlot, x, y)) return false;
    if (!disc) return inside(box, x, y);
    const double r = box.width / 2, dx = x - (box.x + r), dy = y - (box.y + r);
    return dx * dx + dy * dy <= r * r;
  }
};

struct Text {
  std::string content;
  orvane::FigureColour ink;
  std::size_t shapes_before;  // the shapes drawn before it
  std::string css_class;
};

// One figure as drawn: its filled shapes and lines in drawing order, and its texts.
struct Drawing {
  std::vector<Shape> shapes;
  std::vector<Segment> lines;
  std::vector<Text> texts;
};

double number(xmlNode* node, const char* name) {
  const std::string text = attribute(node, name);
  return text.empty() ? 0.0 : std::stod(text);
}

// The lines of a path written as "M96.0,278.0 L177.6,201.3 ...".
std::vector<Segment> path_segments(const std::string& d) {
  std::vector<Segment> out;
  std::istringstream steps(d);
  std::string step;
  bool have = false;
  double x = 0, y = 0;
  while (steps >> step) {
    const std::size_t comma = step.find(',');
    const double nx = std::stod(step.substr(1, comma - 1)), ny = std::stod(step.substr(comma + 1));
    if (step[0] == 'L' && have) out.push_back({x, y, nx, ny});
    x = nx, y = ny, have = true;
  }
  return out;
}

// The part of a segment inside the plot (Liang-Barsky); nothing when none is.
std::optional<Segment> clipped_to_plot(Segment s) {
  double t0 = 0, t1 = 1;
  const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
  const double edges[4][2] = {{-dx, s.x0 - kPlot.x},
                              {dx, kPlot.x + kPlot.width - s.x0},
                              {-dy, s.y0 - kPlot.y},
                              {dy, kPlot.y + kPlot.height - s.y0}};
  for (const auto& [towards, room] : edges) {
    if (towards == 0) {
      if (room < 0) return std::nullopt;
      continue;
    }
    const double t = room / towards;
    if (towards < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return std::nullopt;
  }
  return Segment{s.x0 + t0 * dx, s.y0 + t0 * dy, s.x0 + t1 * dx, s.y0 + t1 * dy};
}

void walk(xmlNode* first, bool clipped, const std::map<std::string, Paint>& fills, Drawing& out) {
  for (xmlNode* n = first; n != nullptr; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    const std::string name = reinterpret_cast<const char*>(n->name);
    const std::string css = attribute(n, "class");
    if (name == "clipPath" || name == "style" || name == "title" || name == "desc") continue;  // nothing painted
    if (name == "g") {
      walk(n->children, clipped || !attribute(n, "clip-path").empty(), fills, out);
      continue;
    }
    if (name == "text") {
      const std::string inline_style = attribute(n, "style");
      const std::size_t fill = inline_style.find("fill:#");
      std::optional<orvane::FigureColour> ink =
          fill != std::string::npos ? hex_colour(inline_style.substr(fill + 6, 6)) : std::nullopt;
      if (!ink && fills.count(css) != 0) ink = fills.at(css).colour;
      EXPECT_TRUE(ink.has_value()) << css;
      xmlChar* content = xmlNodeGetContent(n);
      out.texts.push_back({reinterpret_cast<const char*>(content), ink.value_or(orvane::FigureColour{}),
                           out.shapes.size(), css});
      xmlFree(content);
      continue;
    }
    const bool stroked_line = css.rfind("ovp-c", 0) == 0;
    if (name == "path" && stroked_line) {
      for (Segment s : path_segments(attribute(n, "d")))
        if (const auto part = clipped ? clipped_to_plot(s) : std::optional<Segment>(s)) out.lines.push_back(*part);
    }
    if (name == "line" && stroked_line) {
      const Segment s{number(n, "x1"), number(n, "y1"), number(n, "x2"), number(n, "y2")};
      if (const auto part = clipped ? clipped_to_plot(s) : std::optional<Segment>(s)) out.lines.push_back(*part);
    }
    if (name == "rect" && css == "ovp-f" && number(n, "x") == kPlot.x && number(n, "y") == kPlot.y &&
        number(n, "width") == kPlot.width && number(n, "height") == kPlot.height) {
      const double l = kPlot.x, t = kPlot.y, r = kPlot.x + kPlot.width, b = kPlot.y + kPlot.height;
      out.lines.insert(out.lines.end(), {{l, t, r, t}, {r, t, r, b}, {r, b, l, b}, {l, b, l, t}});
    }
    const auto paint = fills.find(css);
    if ((name == "rect" || name == "circle") && paint != fills.end()) {
      Shape shape{css, {}, name == "circle", clipped, paint->second};
      const std::string opacity = attribute(n, "fill-opacity");
      if (!opacity.empty()) shape.paint.alpha *= std::stod(opacity);
      if (shape.disc) {
        const double r = number(n, "r");
        shape.box = RsvgRectangle{number(n, "cx") - r, number(n, "cy") - r, 2 * r, 2 * r};
      } else {
        shape.box = RsvgRectangle{number(n, "x"), number(n, "y"), number(n, "width"), number(n, "height")};
      }
      out.shapes.push_back(shape);
    }
  }
}

Drawing drawing_of(const std::string& svg) {
  Drawing out;
  xmlDoc* doc = xmlReadMemory(svg.data(), static_cast<int>(svg.size()), "figure.svg", nullptr, XML_PARSE_NONET);
  EXPECT_NE(doc, nullptr);
  if (doc == nullptr) return out;
  xmlNode* root = xmlDocGetRootElement(doc);
  std::string style;
  for (xmlNode* n = root->children; n != nullptr; n = n->next) {
    if (n->type == XML_ELEMENT_NODE && std::string(reinterpret_cast<const char*>(n->name)) == "style") {
      xmlChar* content = xmlNodeGetContent(n);
      style = reinterpret_cast<const char*>(content);
      xmlFree(content);
    }
  }
  walk(root->children, false, class_fills(style), out);
  xmlFreeDoc(doc);
  return out;
}

// The colour under a point: the canvas, then every shape drawn before the text that
// covers the point, each at its opacity.
orvane::FigureColour colour_under(const Drawing& drawing, std::size_t shapes, double x, double y, bool dark) {
  double r = orvane::figure_canvas(dark).r, g = orvane::figure_canvas(dark).g, b = orvane::figure_canvas(dark).b;
  for (std::size_t i = 0; i < shapes; ++i) {
    const Shape& shape = drawing.shapes[i];
    if (!shape.holds(x, y)) continue;
    const double a = shape.paint.alpha;
    r = a * shape.paint.colour.r + (1 - a) * r;
    g = a * shape.paint.colour.g + (1 - a) * g;
    b = a * shape.paint.colour.b + (1 - a) * b;
  }
  const auto channel = [](double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); };
  return {channel(r), channel(g), channel(b)};
}

TEST(WorkedFigures, EveryTextStandsOutFromWhatLiesUnderItInBothThemes) {
  for (const bool dark : {false, true}) {
    std::size_t checked = 0;
    for (const WorkedFigure& figure : worked_figures()) {
      const std::string svg = orvane::rewrite_figure_svg(figure.svg, dark);
      const Drawing drawing = drawing_of(svg);
      const std::vector<TextBox> boxes = text_boxes(svg);
      ASSERT_EQ(boxes.size(), drawing.texts.size()) << figure.slug;
      for (std::size_t i = 0; i < boxes.size(); ++i) {
        const RsvgRectangle& ink = boxes[i].ink;
        if (ink.width <= 0) continue;
        const Text& text = drawing.texts[i];
        // Every colour under the text, sampled every unit and a half across its box.
        double worst = 21;
        for (double y = ink.y; y <= ink.y + ink.height; y += 1.5)
          for (double x = ink.x; x <= ink.x + ink.width; x += 1.5)
            worst = std::min(worst, orvane::contrast_ratio(text.ink, colour_under(drawing, text.shapes_before, x, y, dark)));
        EXPECT_GE(worst, 4.5) << figure.slug << (dark ? " (dark): " : " (light): ") << text.content;
        ++checked;
      }
    }
    EXPECT_GE(checked, 2000u);  // ticks, titles, labels, legends and cell values of every figure
  }
}

bool boxes_meet(const RsvgRectangle& a, const RsvgRectangle& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool crosses(const RsvgRectangle& box, const Segment& s) {
  const double l = box.x, t = box.y, r = box.x + box.width, b = box.y + box.height;
  if (std::max(s.x0, s.x1) < l || std::min(s.x0, s.x1) > r || std::max(s.y0, s.y1) < t || std::min(s.y0, s.y1) > b)
    return false;
  // Inside the box's span the segment lies on both sides of some corner line, or an end is inside.
  if (inside(box, s.x0, s.y0) || inside(box, s.x1, s.y1)) return true;
  const auto side = [&](double x, double y) { return (s.x1 - s.x0) * (y - s.y0) - (s.y1 - s.y0) * (x - s.x0); };
  const double c[4] = {side(l, t), side(r, t), side(r, b), side(l, b)};
  return !(std::all_of(c, c + 4, [](double v) { return v > 0; }) || std::all_of(c, c + 4, [](double v) { return v < 0; }));
}

// Every legend swatch stands out from the canvas at 3:1 or more in both themes: by its
// fill when that is opaque (a line's own colour), else by its edge (a band's pale fill,
// hard to tell from the canvas and from the bands it stands on, edged in its full colour).
TEST(WorkedFigures, EveryLegendSwatchStandsOutFromTheCanvasInBothThemes) {
  for (const bool dark : {false, true}) {
    std::size_t swatches = 0;
    for (const WorkedFigure& figure : worked_figures()) {
      const std::string svg = orvane::rewrite_figure_svg(figure.svg, dark);
      const std::string style = svg.substr(svg.find("<style>"), svg.find("</style>") - svg.find("<style>"));
      for (const Shape& shape : drawing_of(svg).shapes) {
        if (shape.box.width != 12 || shape.box.height != 10) continue;
        const std::size_t rule = style.find("." + shape.css_class + "{");
        ASSERT_NE(rule, std::string::npos) << figure.slug << ": " << shape.css_class;
        const std::size_t stroke = style.find("stroke:#", rule);
        const bool edged = stroke < style.find('}', rule);
        const std::optional<orvane::FigureColour> seen =
            edged ? hex_colour(style.substr(stroke + 8, 6)) : std::optional(shape.paint.colour);
        ASSERT_TRUE(seen.has_value());
        EXPECT_TRUE(edged || shape.paint.alpha == 1) << figure.slug << ": " << shape.css_class << " is a pale fill";
        EXPECT_GE(orvane::contrast_ratio(*seen, orvane::figure_canvas(dark)), 3.0)
            << figure.slug << (dark ? " (dark): " : " (light): ") << shape.css_class;
        ++swatches;
      }
    }
    EXPECT_GE(swatches, 90u);  // the entries of several series, and the bands of yes and no
  }
}

TEST(WorkedFigures, NoTextMeetsAnotherTextOrWhatIsDrawn) {
  std::size_t checked = 0;
  for (const WorkedFigure& figure : worked_figures()) {
    const std::string svg = orvane::rewrite_figure_svg(figure.svg, false);
    const Drawing drawing = drawing_of(svg);
    const std::vector<TextBox> boxes = text_boxes(svg);
    ASSERT_EQ(boxes.size(), drawing.texts.size()) << figure.slug;
    // Marks a text must not stand on: dots, markers, bars and swatches; a cell holds its value.
    std::vector<const Shape*> marks;
    for (const Shape& shape : drawing.shapes) {
      const bool band = shape.css_class.rfind("ovp-s", 0) == 0 && shape.box.height > 10;
      const bool cell = shape.css_class == "ovp-hp" || shape.css_class == "ovp-hn";
      if (!band && !cell) marks.push_back(&shape);
    }
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      const RsvgRectangle& ink = boxes[i].ink;
      if (ink.width <= 0) continue;
      const std::string& text = boxes[i].text;
      for (std::size_t j = 0; j < i; ++j)
        EXPECT_FALSE(boxes[j].ink.width > 0 && boxes_meet(ink, boxes[j].ink))
            << figure.slug << ": \"" << text << "\" meets \"" << boxes[j].text << "\"";
      // A line's stroke reaches a unit beyond its middle.
      const RsvgRectangle stroked{ink.x - 1, ink.y - 1, ink.width + 2, ink.height + 2};
      for (const Segment& line : drawing.lines)
        EXPECT_FALSE(crosses(stroked, line)) << figure.slug << ": \"" << text << "\" meets a line from (" << line.x0
                                             << ", " << line.y0 << ") to (" << line.x1 << ", " << line.y1 << ")";
      for (const Shape* mark : marks)
        EXPECT_FALSE(boxes_meet(ink, mark->box) && !(mark->clipped && !boxes_meet(mark->box, kPlot)))
            << figure.slug << ": \"" << text << "\" meets a " << mark->css_class << " at (" << mark->box.x << ", "
            << mark->box.y << ")";
      ++checked;
    }
  }
  EXPECT_GE(checked, 2000u);
}

// ---- As the window shows a figure ------------------------------------------------------

// The window shows a figure's image at about 0.83 of the canvas's size at its default
// size (1320 x 860): two figures side by side in the page's column.
constexpr float kShownScale = 0.83f;

// One figure drawn at the shown size, over the canvas it is shown on: one opaque colour
// per pixel, and the coverage of each pixel.
struct Shown {
  long width = 0, height = 0;
  std::vector<orvane::FigureColour> colours;
  std::vector<std::uint8_t> alpha;
  // Whether a pixel differs from the other image's by more than `by` in a channel.
  bool operator()(long x, long y, const Shown& other, int by = 2) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    const orvane::FigureColour a = colours[y * width + x], b = other.colours[y * width + x];
    return std::abs(a.r - b.r) > by || std::abs(a.g - b.g) > by || std::abs(a.b - b.b) > by;
  }
};

// The figure with these rules added at the end of its style sheet, as the window shows it.
Shown shown(const std::string& svg, std::string_view rules, bool dark) {
  std::string styled = svg;
  styled.insert(styled.find("</style>"), rules);
  const std::optional<orvane::RasterImage> image = orvane::rasterize_figure(styled, dark, kShownScale);
  EXPECT_TRUE(image.has_value());
  Shown out;
  if (!image) return out;
  out.width = image->width;
  out.height = image->height;
  out.colours.resize(static_cast<std::size_t>(out.width * out.height));
  out.alpha.resize(out.colours.size());
  const orvane::FigureColour canvas = orvane::figure_canvas(dark);
  for (std::size_t i = 0; i < out.colours.size(); ++i) {
    const std::uint8_t* p = &image->pixels[4 * i];
    const int a = p[3];
    out.colours[i] = {static_cast<std::uint8_t>((a * p[0] + (255 - a) * canvas.r + 127) / 255),
                      static_cast<std::uint8_t>((a * p[1] + (255 - a) * canvas.g + 127) / 255),
                      static_cast<std::uint8_t>((a * p[2] + (255 - a) * canvas.b + 127) / 255)};
    out.alpha[i] = p[3];
  }
  return out;
}

constexpr std::string_view kNoGridlines = ".ovp-g{display:none}";
// The glyphs alone: a text's fill, without any stroke it may have.
constexpr std::string_view kTextsOnly =
    "line,path,rect,circle,ellipse,polygon,polyline{display:none}text{stroke:none!important}";
constexpr std::string_view kNoTexts = ".ovp-g,text{display:none}";

// The pixels within `reach` pixels (across and down) of a marked pixel.
std::vector<bool> widened(std::vector<bool> marked, long width, long height, long reach) {
  std::vector<bool> across(marked.size());
  for (long y = 0; y < height; ++y)
    for (long x = 0; x < width; ++x)
      if (marked[y * width + x])
        for (long d = std::max(0L, x - reach); d <= std::min(width - 1, x + reach); ++d) across[y * width + d] = true;
  for (long y = 0; y < height; ++y)
    for (long x = 0; x < width; ++x)
      if (across[y * width + x])
        for (long d = std::max(0L, y - reach); d <= std::min(height - 1, y + reach); ++d) marked[d * width + x] = true;
  return marked;
}

// Every label stands on its own ground as the window shows the figure, in both themes:
// - the gridlines stop short of it: no pixel that they change (the image with them against
//   the image without) lies within one pixel of a pixel that a text inks (the image of the
//   texts alone);
// - its ground is whatever else lies under it (the canvas, a shaded band, a cell): a text
//   paints its glyphs and nothing around them, so the texts change no pixel they do not ink.
TEST(WorkedFigures, EveryLabelStandsOnItsOwnGroundAsShownInBothThemes) {
  for (const bool dark : {false, true}) {
    std::size_t near_gridlines = 0;  // figures with a glyph within 4 pixels of a gridline
    std::size_t over_bands = 0;      // figures with a text on a shaded band
    for (const WorkedFigure& figure : worked_figures()) {
      const std::string where = figure.slug + (dark ? " (dark)" : " (light)");
      const Shown full = shown(figure.svg, "", dark), bare = shown(figure.svg, kNoGridlines, dark),
                  texts = shown(figure.svg, kTextsOnly, dark), blank = shown(figure.svg, kNoTexts, dark);
      const long w = full.width, h = full.height;
      std::vector<bool> gridline(static_cast<std::size_t>(w * h));
      std::size_t painted = 0;
      for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x) {
          gridline[y * w + x] = full(x, y, bare);
          painted += texts.alpha[y * w + x] == 0 && bare(x, y, blank);
        }
      EXPECT_EQ(painted, 0u) << where << ": " << painted << " pixels painted beside the glyphs";
      over_bands += figure.svg.find("<rect class=\"ovp-w") != std::string::npos;

      const std::vector<bool> within_one = widened(gridline, w, h, 1), within_four = widened(gridline, w, h, 4);
      std::size_t touching = 0;
      bool near = false;
      long first = -1;
      for (long i = 0; i < w * h; ++i) {
        if (texts.alpha[i] < 26) continue;  // not a tenth of a glyph
        near = near || within_four[i];
        if (within_one[i] && touching++ == 0) first = i;
      }
      EXPECT_EQ(touching, 0u) << where << ": " << touching << " glyph pixels beside a gridline, the first at ("
                              << (first % w) / kShownScale << ", " << (first / w) / kShownScale << ") on the canvas";
      near_gridlines += near;
    }
    EXPECT_GE(near_gridlines, 100u);  // labels in the plot, between gridlines
    EXPECT_GE(over_bands, 4u);        // the band legends of positive definiteness and linear independence
  }
}

// The classes of a chart's series lines ("ovp-c", "ovp-c2", ...) and of its legend's
// swatches, by the series' number ("", "2", ...).
std::set<std::string> series_drawn(const std::string& svg) {
  std::set<std::string> out;
  constexpr std::string_view kLine = "<path class=\"ovp-c";
  for (std::size_t at = svg.find(kLine); at != std::string::npos; at = svg.find(kLine, at + 1))
    out.insert(svg.substr(at + kLine.size(), svg.find('"', at + kLine.size()) - at - kLine.size()));
  return out;
}
std::set<std::string> series_in_legend(const std::string& svg) {
  std::set<std::string> out;
  constexpr std::string_view kSwatch = "<rect class=\"ovp-d";
  for (std::size_t at = svg.find(kSwatch); at != std::string::npos; at = svg.find(kSwatch, at + 1)) {
    const std::size_t end = svg.find("/>", at);
    if (svg.substr(at, end - at).find(" width=\"12\" height=\"10\"") == std::string::npos) continue;
    out.insert(svg.substr(at + kSwatch.size(), svg.find('"', at + kSwatch.size()) - at - kSwatch.size()));
  }
  return out;
}

// A chart of several series names every series it draws in its legend, and every series
// of its legend shows in the plot as the window shows it, in both themes: without that
// series' line, pixels of the figure change colour plainly (by more than a quarter of a
// channel's range), as they would not for a line that only peeks out beside a later one.
TEST(WorkedFigures, EverySeriesOfALegendShowsInThePlotInBothThemes) {
  std::size_t charts = 0;
  for (const WorkedFigure& figure : worked_figures()) {
    const std::set<std::string> drawn = series_drawn(figure.svg);
    if (drawn.size() < 2) continue;
    EXPECT_EQ(series_in_legend(figure.svg), drawn) << figure.slug;
    ++charts;
    for (const bool dark : {false, true}) {
      const Shown full = shown(figure.svg, "", dark);
      for (const std::string& n : drawn) {
        const Shown without = shown(figure.svg, "path.ovp-c" + n + "{display:none}", dark);
        std::size_t changed = 0;
        for (long y = 0; y < full.height; ++y)
          for (long x = 0; x < full.width; ++x) changed += full(x, y, without, 64);
        EXPECT_GE(changed, 40u) << figure.slug << (dark ? " (dark)" : " (light)") << ": series ovp-c" << n
                                << " shows in " << changed << " pixels";
      }
    }
  }
  EXPECT_GE(charts, 30u);
}

}  // namespace

// The figures of every capability's worked example as a user sees them, in both themes:
// every text line lies inside the canvas, measured by the renderer with the figure fonts.
#include <gtest/gtest.h>
#include <librsvg/rsvg.h>

#include <string>
#include <vector>

#include "la_worked_examples.hpp"
#include "orvane/rasterizer.hpp"
#include "ov/figures.hpp"

// The figure font database is built once and kept for the life of the process by design;
// the leak checker sees fontconfig's hold on it as lost at exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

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

}  // namespace

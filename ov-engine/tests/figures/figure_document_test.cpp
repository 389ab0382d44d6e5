/*
 * Tests how a drawn body becomes a complete SVG document and how the checker judges such
 * documents. add_figure appends to the caller's list, and the figure's place in that list supplies
 * the number in its slug and ids. On the way it joins the caption to the inputs' text, escapes
 * both for the markup, swaps the CLIPID placeholder for an id of the figure's own and, where
 * gridlines ask for it, writes a mask. The style sheet is pinned separately, since every document
 * embeds it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ov/figures.hpp"
#include "svg_document_check.hpp"

namespace ov {
namespace {

TEST(FigureStyle, IsTheFixedSheetOfThirtyThreeClasses) {
  // The exact size makes any edit to the sheet fail here, even one that leaves its beginning and
  // end alone.
  EXPECT_EQ(FIGURE_STYLE.size(), 1449u);
  EXPECT_EQ(count(std::string(FIGURE_STYLE), "{"), 34u);
  // No text paints a ground of its own: what lies under a label shows up to its glyphs.
  EXPECT_EQ(FIGURE_STYLE.find("paint-order"), std::string_view::npos);
  EXPECT_TRUE(FIGURE_STYLE.starts_with(".ovp-g{stroke:#8a879455;stroke-width:1}.ovp-f{"));
  EXPECT_TRUE(FIGURE_STYLE.ends_with(".ovp-ht{fill:#5d5b66;font-family:ui-monospace,Menlo,Consolas,monospace}"));
  EXPECT_EQ(FIGURE_STYLE.find(' '), std::string_view::npos);
}

// The slug, title and caption fields keep the plain text; only the copies inside the SVG are
// escaped. Double quotes and ampersands become entities there, while the apostrophe stays as it
// is.
TEST(AddFigure, GoldenDocument) {
  std::vector<Figure> figures;
  add_figure(figures, "adjugate", " Your inputs: A = [[1, 2], [3, 4]].",
             DrawnFigure{"A < B & C's", "<g clip-path=\"url(#CLIPID)\"/>", "Cap \"q\"."});
  ASSERT_EQ(figures.size(), 1u);
  const Figure& f = figures[0];
  EXPECT_EQ(f.slug, "adjugate-live-1");
  EXPECT_EQ(f.title, "A < B & C's");
  // The two parts are joined with nothing between them, so the inputs' text has to bring its own
  // leading space.
  EXPECT_EQ(f.caption, "Cap \"q\". Your inputs: A = [[1, 2], [3, 4]].");
  EXPECT_EQ(f.svg,
            "<svg class=\"ovp\" viewBox=\"0 0 520 340\" role=\"img\" aria-labelledby=\"ovr-adjugate-1-t\" "
            "aria-describedby=\"ovr-adjugate-1-d\" xmlns=\"http://www.w3.org/2000/svg\" font-family=\"system-ui, "
            "sans-serif\" font-size=\"12\" width=\"520\" height=\"340\"><style>" +
                std::string(FIGURE_STYLE) +
                "</style><title id=\"ovr-adjugate-1-t\">A &lt; B &amp; C's</title><desc "
                "id=\"ovr-adjugate-1-d\">Cap &quot;q&quot;. Your inputs: A = [[1, 2], [3, 4]].</desc>"
                "<g clip-path=\"url(#ovr-adjugate-1-k)\"/></svg>");
}

TEST(AddFigure, NumbersFiguresKeepsFourAndSkipsAbsentDrawings) {
  std::vector<Figure> figures;
  add_figure(figures, "inverse", "", std::nullopt);
  // An absent drawing takes no number either: the next one added becomes figure 1.
  EXPECT_TRUE(figures.empty());
  add_figure(figures, "inverse", " Your inputs: A = 1.", DrawnFigure{"one", "", ""});
  const std::string body =
      "<clipPath id=\"CLIPID\"><rect x=\"96\" y=\"44\" width=\"408\" height=\"234\"/></clipPath>"
      "<g clip-path=\"url(#CLIPID)\"><path d=\"M1,1\"/></g><text>CLIPID</text>";
  add_figure(figures, "inverse", " Your inputs: A = 1.", DrawnFigure{"two", body, "Two."});
  ASSERT_EQ(figures.size(), 2u);
  EXPECT_EQ(figures[0].caption, " Your inputs: A = 1.");  // an empty caption leaves the tail
  // The placeholder is replaced wherever it stands in the body: in the id, in the reference and
  // even in visible text. The figure number in the new id keeps clip paths apart when several
  // figures share a page.
  EXPECT_EQ(count(figures[1].svg, "ovr-inverse-2-k"), 3u);
  EXPECT_EQ(count(figures[1].svg, "CLIPID"), 0u);
  EXPECT_EQ(figures[1].slug, "inverse-live-2");
  add_figure(figures, "inverse", "", DrawnFigure{"three", "", ""});
  add_figure(figures, "inverse", "", DrawnFigure{"four", "", ""});
  add_figure(figures, "inverse", "", DrawnFigure{"five", "", ""});
  // The fifth drawing is dropped without an error and the first four stay as they were.
  ASSERT_EQ(figures.size(), 4u);
  EXPECT_EQ(figures[3].title, "four");
  for (const Figure& f : figures) EXPECT_TRUE(IsSoundFigureDocument(f.svg));
}

// Gridlines drawn in the group that refers to the mask "CLIPID-g" stop short of every
// text: the document writes that mask, the canvas less a ground about each text, placed by
// its anchor and sized by its class or its own font size, reaching 3 units beyond the
// face's line box. An axis title set along a transform has none.
TEST(AddFigure, TheGridlinesMaskLeavesOutAGroundAboutEveryText) {
  std::vector<Figure> figures;
  const std::string body =
      "<g mask=\"url(#CLIPID-g)\"><line class=\"ovp-g\" x1=\"96\" y1=\"100.0\" x2=\"504\" y2=\"100.0\"/></g>"
      "<text class=\"ovp-mt\" x=\"200.0\" y=\"104.0\">ab</text>"
      "<text class=\"ovp-lt\" x=\"300.0\" y=\"60.0\" text-anchor=\"end\">A &amp; B</text>"
      "<text class=\"ovp-ht\" x=\"150.0\" y=\"200.0\" text-anchor=\"middle\" font-size=\"10\">7</text>"
      "<text class=\"ovp-mt\" x=\"96\" y=\"20\" style=\"font-size:13px\">xyz</text>"
      "<text class=\"ovp-l\" transform=\"translate(16,161.0) rotate(-90)\" text-anchor=\"middle\">up</text>";
  add_figure(figures, "rank", "", DrawnFigure{"t", body, "c"});
  ASSERT_EQ(figures.size(), 1u);
  const std::string& svg = figures[0].svg;
  // The mask's name needs no rule of its own: replacing CLIPID inside CLIPID-g yields the clip id
  // with -g after it.
  EXPECT_NE(svg.find("<g mask=\"url(#ovr-rank-1-k-g)\">"), std::string::npos);
  const double mono15 = 1233.0 / 2048 * 15;  // one character of the 15-unit monospace
  // One decimal, as the document writes its coordinates; the comparison below is on exact text.
  const auto fixed = [](double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return std::string(text);
  };
  // The width and height are rounded from the exact difference, not from the rounded edges. These
  // rectangles name no fill, so they take SVG's default black, which hides the gridlines, while
  // the white canvas lets them show.
  const auto ground = [&](double left, double top, double right, double bottom) {
    return "<rect x=\"" + fixed(left) + "\" y=\"" + fixed(top) + "\" width=\"" + fixed(right - left) +
           "\" height=\"" + fixed(bottom - top) + "\" rx=\"3\"/>";
  };
  // Heights above and below the baseline as shares of the font size. For the 15-unit text at y =
  // 104 that is 13.9 up and 3.5 down; with 3 units more on each side the ground starts at 87.1 and
  // is 23.5 high.
  const double up = 1901.0 / 2048, down = 483.0 / 2048;
  // The entity counts as the single character it shows: three glyphs and two spaces, 5705 / 2048 *
  // 13 = 36.2 units. The text is anchored at its end, x = 300, so its ground runs from 260.8 to
  // 303.
  const double sans_a_amp_b = (1401 + 651 + 1597 + 651 + 1405) / 2048.0 * 13;
  EXPECT_TRUE(svg.ends_with(
      "<mask id=\"ovr-rank-1-k-g\" maskUnits=\"userSpaceOnUse\" x=\"0\" y=\"0\" width=\"520\" height=\"340\">"
      "<rect width=\"520\" height=\"340\" fill=\"#fff\"/>" +
      ground(197, 104 - 15 * up - 3, 203 + 2 * mono15, 104 + 15 * down + 3) +
      ground(297 - sans_a_amp_b, 60 - 13 * up - 3, 303, 60 + 13 * down + 3) +
      ground(150 - 1233.0 / 2048 * 10 / 2 - 3, 200 - 10 * up - 3, 150 + 1233.0 / 2048 * 10 / 2 + 3,
             200 + 10 * down + 3) +
      ground(93, 20 - 13 * up - 3, 99 + 3 * 1233.0 / 2048 * 13, 20 + 13 * down + 3) + "</mask></svg>"))
      << svg;
  // This also requires the reference to the mask to find its id in the document.
  EXPECT_TRUE(IsSoundFigureDocument(svg));

  // Without gridlines to mask, the document writes no mask.
  add_figure(figures, "rank", "", DrawnFigure{"t", "<text class=\"ovp-mt\" x=\"200\" y=\"104\">ab</text>", "c"});
  EXPECT_EQ(figures[1].svg.find("<mask"), std::string::npos);
}

// XML 1.0 does not allow these control characters even when escaped, so they are removed and "a",
// "b" close up to "ab". The literal is split after \x01 because the b would otherwise be read as
// another hex digit.
TEST(AddFigure, HyphenatedKeysAndControlCharactersInUserText) {
  std::vector<Figure> figures;
  // A pasted control character in the inputs would otherwise break the whole document.
  add_figure(figures, "least-squares-line", " Your inputs: t = a\x01" "b\x0B.",
             DrawnFigure{"Fit\x02", "", "Line."});
  ASSERT_EQ(figures.size(), 1u);
  EXPECT_EQ(figures[0].slug, "least-squares-line-live-1");
  EXPECT_NE(figures[0].svg.find("aria-labelledby=\"ovr-least-squares-line-1-t\""), std::string::npos);
  EXPECT_NE(figures[0].svg.find("<desc id=\"ovr-least-squares-line-1-d\">Line. Your inputs: t = ab.</desc>"),
            std::string::npos);
  EXPECT_TRUE(IsSoundFigureDocument(figures[0].svg));
}

// Each rejected document has one fault: an unclosed svg, a coordinate that is not a number, a
// reference without a target, a repeated id, an infinite path coordinate.
TEST(DocumentCheck, CatchesBrokenDocuments) {
  EXPECT_FALSE(IsSoundFigureDocument("<svg><style>x</style>"));
  EXPECT_FALSE(IsSoundFigureDocument(document_of("<circle cx=\"nan\" cy=\"1\" r=\"2\"/>")));
  EXPECT_FALSE(IsSoundFigureDocument(document_of("<g clip-path=\"url(#missing)\"/>")));
  EXPECT_FALSE(IsSoundFigureDocument(document_of("<g id=\"a\"/><g id=\"a\"/>")));
  EXPECT_FALSE(IsSoundFigureDocument(document_of("<path d=\"M-inf,1\"/>")));
  // The same wrapper passes with an ordinary body, so the rejections above come from the bodies.
  // Negative and fractional numbers are accepted.
  EXPECT_TRUE(IsSoundFigureDocument(document_of("<circle cx=\"1.5\" cy=\"-2\" r=\"3\"/>")));
}

}  // namespace
}  // namespace ov

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ov/figures.hpp"
#include "svg_document_check.hpp"

namespace ov {
namespace {

TEST(FigureStyle, IsTheFixedSheetOfThirtyThreeClasses) {
  EXPECT_EQ(FIGURE_STYLE.size(), 1546u);
  EXPECT_EQ(count(std::string(FIGURE_STYLE), "{"), 35u);
  // The texts that may stand in the plot carry a white halo, the one the dark theme swaps.
  EXPECT_NE(FIGURE_STYLE.find(".ovp-mt,.ovp-bt,.ovp-lt{stroke:#ffffff;stroke-width:2px;stroke-linejoin:round;"
                              "paint-order:stroke}"),
            std::string_view::npos);
  EXPECT_TRUE(FIGURE_STYLE.starts_with(".ovp-g{stroke:#8a879455;stroke-width:1}.ovp-f{"));
  EXPECT_TRUE(FIGURE_STYLE.ends_with(".ovp-ht{fill:#5d5b66;font-family:ui-monospace,Menlo,Consolas,monospace}"));
  EXPECT_EQ(FIGURE_STYLE.find(' '), std::string_view::npos);
}

TEST(AddFigure, GoldenDocument) {
  std::vector<Figure> figures;
  add_figure(figures, "adjugate", " Your inputs: A = [[1, 2], [3, 4]].",
             DrawnFigure{"A < B & C's", "<g clip-path=\"url(#CLIPID)\"/>", "Cap \"q\"."});
  ASSERT_EQ(figures.size(), 1u);
  const Figure& f = figures[0];
  EXPECT_EQ(f.slug, "adjugate-live-1");
  EXPECT_EQ(f.title, "A < B & C's");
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
  EXPECT_TRUE(figures.empty());
  add_figure(figures, "inverse", " Your inputs: A = 1.", DrawnFigure{"one", "", ""});
  const std::string body =
      "<clipPath id=\"CLIPID\"><rect x=\"96\" y=\"44\" width=\"408\" height=\"234\"/></clipPath>"
      "<g clip-path=\"url(#CLIPID)\"><path d=\"M1,1\"/></g><text>CLIPID</text>";
  add_figure(figures, "inverse", " Your inputs: A = 1.", DrawnFigure{"two", body, "Two."});
  ASSERT_EQ(figures.size(), 2u);
  EXPECT_EQ(figures[0].caption, " Your inputs: A = 1.");  // an empty caption leaves the tail
  EXPECT_EQ(count(figures[1].svg, "ovr-inverse-2-k"), 3u);
  EXPECT_EQ(count(figures[1].svg, "CLIPID"), 0u);
  EXPECT_EQ(figures[1].slug, "inverse-live-2");
  add_figure(figures, "inverse", "", DrawnFigure{"three", "", ""});
  add_figure(figures, "inverse", "", DrawnFigure{"four", "", ""});
  add_figure(figures, "inverse", "", DrawnFigure{"five", "", ""});
  ASSERT_EQ(figures.size(), 4u);
  EXPECT_EQ(figures[3].title, "four");
  for (const Figure& f : figures) EXPECT_TRUE(IsSoundFigureDocument(f.svg));
}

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

TEST(DocumentCheck, CatchesBrokenDocuments) {
  EXPECT_FALSE(IsSoundFigureDocument("<svg><style>x</style>"));
  EXPECT_FALSE(IsSoundFigureDocument(document_of("<circle cx=\"nan\" cy=\"1\" r=\"2\"/>")));
  EXPECT_FALSE(IsSoundFigureDocument(document_of("<g clip-path=\"url(#missing)\"/>")));
  EXPECT_FALSE(IsSoundFigureDocument(document_of("<g id=\"a\"/><g id=\"a\"/>")));
  EXPECT_FALSE(IsSoundFigureDocument(document_of("<path d=\"M-inf,1\"/>")));
  EXPECT_TRUE(IsSoundFigureDocument(document_of("<circle cx=\"1.5\" cy=\"-2\" r=\"3\"/>")));
}

}  // namespace
}  // namespace ov

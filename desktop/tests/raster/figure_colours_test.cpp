// The colours of a figure per theme: contrast ratios, cells over the canvas, and the ink
// each cell's value gets.
#include <gtest/gtest.h>

#include <string>

#include "orvane/rasterizer.hpp"

namespace {

using orvane::FigureColour;

constexpr FigureColour kBlack{0, 0, 0}, kWhite{255, 255, 255};
constexpr FigureColour kPink{0xe0, 0x30, 0x6f}, kViolet{0x7a, 0x5c, 0xf0};

TEST(FigureColours, ContrastRatiosOfKnownPairs) {
  EXPECT_DOUBLE_EQ(orvane::contrast_ratio(kBlack, kWhite), 21.0);
  EXPECT_DOUBLE_EQ(orvane::contrast_ratio(kWhite, kBlack), 21.0);
  EXPECT_DOUBLE_EQ(orvane::contrast_ratio(kPink, kPink), 1.0);
  // The figures' grey on white falls short of 4.5: it cannot print values on light cells.
  EXPECT_NEAR(orvane::contrast_ratio(FigureColour{0x7f, 0x7c, 0x8a}, kWhite), 4.07, 0.01);
  EXPECT_NEAR(orvane::contrast_ratio(FigureColour{0x77, 0x77, 0x77}, kWhite), 4.48, 0.01);
}

TEST(FigureColours, ACellIsItsColourAtItsOpacityOverTheThemesCanvas) {
  EXPECT_EQ(orvane::figure_canvas(false), kWhite);
  EXPECT_EQ(orvane::figure_canvas(true), (FigureColour{0x1d, 0x1c, 0x25}));
  EXPECT_EQ(orvane::blended_fill(kPink, 0.9, false), (FigureColour{227, 69, 125}));
  EXPECT_EQ(orvane::blended_fill(kPink, 0.9, true), (FigureColour{205, 46, 104}));
  EXPECT_EQ(orvane::blended_fill(kPink, 0.0, true), orvane::figure_canvas(true));
  EXPECT_EQ(orvane::blended_fill(kPink, 7.0, false), kPink);  // opacity limited to 1
}

// Black or white, whichever stands out more: chosen per cell, so a cell dark enough in
// the light theme takes white, and the faintest cell of the dark theme takes white too.
TEST(FigureColours, EachCellTakesTheInkThatStandsOutMore) {
  struct Case {
    FigureColour colour;
    double opacity;
    bool dark;
    FigureColour ink;
  } cases[] = {
      {kPink, 0.12, false, kBlack}, {kPink, 0.90, false, kBlack},  {kViolet, 0.90, false, kBlack},
      {kPink, 0.12, true, kWhite},  {kPink, 0.90, true, kWhite},   {kViolet, 0.90, true, kWhite},
      {FigureColour{0x20, 0x20, 0x40}, 0.90, false, kWhite},       {FigureColour{0xff, 0xee, 0x88}, 0.90, true, kBlack},
  };
  for (const Case& c : cases) {
    const FigureColour fill = orvane::blended_fill(c.colour, c.opacity, c.dark);
    const FigureColour ink = orvane::cell_value_ink(fill);
    EXPECT_EQ(ink, c.ink) << int(c.colour.r) << " at " << c.opacity << (c.dark ? " dark" : " light");
    EXPECT_GE(orvane::contrast_ratio(ink, fill), 4.5);
  }
}

TEST(FigureColours, OnlyValuesRightAfterTheirShadedCellAreInked) {
  const std::string style = "<style>.ovp-hp{fill:#e0306f}.ovp-hn{fill:#7a5cf0}.ovp-ht{fill:#5d5b66}</style>";
  const std::string cells =
      R"J(<rect class="ovp-hp" x="0" y="0" width="9" height="9" fill-opacity="0.90"/><text class="ovp-ht" x="4">4</text>)J"
      R"J(<rect class="ovp-hn" x="9" y="0" width="9" height="9" fill-opacity="0.12"/><text class="ovp-ht" x="13">-1</text>)J"
      R"J(<rect class="ovp-f" x="0" y="9" width="9" height="9"/><text class="ovp-ht" x="4">nan</text>)J"
      R"J(<text class="ovp-lt" x="0">1</text>)J";
  std::string light = style + cells;
  orvane::ink_cell_values(light, false);
  EXPECT_EQ(light, style +
                       R"J(<rect class="ovp-hp" x="0" y="0" width="9" height="9" fill-opacity="0.90"/>)J"
                       R"J(<text class="ovp-ht" style="fill:#000000" x="4">4</text>)J"
                       R"J(<rect class="ovp-hn" x="9" y="0" width="9" height="9" fill-opacity="0.12"/>)J"
                       R"J(<text class="ovp-ht" style="fill:#000000" x="13">-1</text>)J"
                       R"J(<rect class="ovp-f" x="0" y="9" width="9" height="9"/><text class="ovp-ht" x="4">nan</text>)J"
                       R"J(<text class="ovp-lt" x="0">1</text>)J");
  // The dark theme's rewrite inks the same two values white.
  const std::string dark = orvane::rewrite_figure_svg(style + cells, true);
  EXPECT_EQ(dark.find("fill:#000000"), std::string::npos);
  const std::size_t first = dark.find("<text class=\"ovp-ht\" style=\"fill:#ffffff\" x=\"4\">4<");
  EXPECT_NE(first, std::string::npos);
  EXPECT_NE(dark.find("<text class=\"ovp-ht\" style=\"fill:#ffffff\" x=\"13\">-1<", first), std::string::npos);
  // Without a style sheet the cells' colours are unknown and nothing is inked.
  std::string bare = cells;
  orvane::ink_cell_values(bare, false);
  EXPECT_EQ(bare, cells);
}

}  // namespace

// Texts fitted into the window's room: cut to a number of characters, broken into lines
// only at blanks, between list items or at no-break spaces, and ended with "…" on one
// line. Widths come from the window's own fonts; in the monospace face every character is
// one advance wide, so the cases below give widths in characters.
#include <gtest/gtest.h>
#include <imgui.h>

#include <string>
#include <vector>

#include "fonts.hpp"
#include "headless_ui.hpp"
#include "page_view.hpp"
#include "panel_text.hpp"
#include "text_fit.hpp"

namespace orvane {
namespace {

struct Fonts : ::testing::Test {
  void SetUp() override {
    install_fonts(ui.ctx);
    ui.build_atlas();
  }
  // The monospace face at 15 points and the width of `n` of its characters (a hair more,
  // so that a sum of advances is never rounded past it).
  const ImFont& mono() const { return *font_for(FontFamily::Monospace, 15.0f); }
  float chars(float n) const { return (n + 0.01f) * text_width("0", mono(), 15.0f); }
  // Every line of `text` broken to `width`.
  std::vector<std::string> lines(std::string_view text, float width, const ImFont& font, float size) const {
    std::vector<std::string> out;
    std::size_t begin = 0;
    do {
      TextLine line = next_text_line(text, begin, width, font, size);
      out.emplace_back(text.substr(line.begin, line.end - line.begin));
      begin = line.next;
    } while (begin < text.size());
    return out;
  }
  testing::HeadlessUi ui;
};

TEST(TextFit, CutTextCountsCharactersNotBytes) {
  struct Case {
    std::string text;
    std::size_t max;
    std::string expected;
  };
  const std::string lambdas_3 = "\u03BB\u03BB\u03BB";
  const Case cases[] = {
      {"", 2, ""},
      {"abc", 3, "abc"},
      {"abcd", 3, "abc\u2026"},
      {lambdas_3, 3, lambdas_3},
      {lambdas_3 + "x", 3, lambdas_3 + "\u2026"},
      {"a\u00E9b", 2, "a\u00E9\u2026"},  // the cut never splits a character's bytes
  };
  for (const Case& c : cases) EXPECT_EQ(cut_text(c.text, c.max, kEllipsis), c.expected) << c.text;
}

TEST_F(Fonts, LinesBreakAtBlanksThenBetweenListItemsAndNeverInsideANumber) {
  struct Case {
    const char* text;
    float width;  // in characters
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"[[6.6325e+86, 6.27928e+86], [7.2e+86, 1]]", 16,
       {"[[6.6325e+86,", "6.27928e+86],", "[7.2e+86, 1]]"}},
      {"Each cell is 3.414 units", 15, {"Each cell is", "3.414 units"}},
      {"short", 40, {"short"}},
      // A blank beats a separator: "1,234" stays whole.
      {"about 1,234 rows", 9, {"about", "1,234", "rows"}},
      // Without blanks, between the items of a list.
      {"[1.5,2.5,3.5,4.5]", 9, {"[1.5,2.5,", "3.5,4.5]"}},
      // With neither, before a no-break space: one expression wider than the line parts
      // between its terms ("x =" / "-0.01"), not inside its number ("x = -" / "0.01").
      {"x\u00A0=\u00A0-0.01", 6, {"x\u00A0=", "-0.01"}},
      {"[a,\u00A0b]\u00A0=\u00A0c", 9, {"[a,", "b]\u00A0=\u00A0c"}},  // a separator first
      // With none of them, where the width ends.
      {"1234567890", 4, {"1234", "5678", "90"}},
      // A newline always ends a line; blanks where a line ends are not drawn.
      {"ab\ncd", 40, {"ab", "cd"}},
      {"one   two", 5, {"one", "two"}},
      {"  lead", 40, {"  lead"}},
      // A line holds at least one character, however narrow the room.
      {"xy", 0.5f, {"x", "y"}},
  };
  for (const Case& c : cases) EXPECT_EQ(lines(c.text, chars(c.width), mono(), 15.0f), c.expected) << c.text;
}

TEST_F(Fonts, AMatrixPowerAnswerInTheAnswersFontBreaksOnlyAfterItsCommas) {
  std::string row = "[6.6325e+86, 6.27928e+86, 7.20371e+86, 6.21166e+86, 6.92315e+86, 6.56993e+86]";
  std::string matrix = "[" + row;
  for (int i = 1; i < 6; ++i) matrix += ", " + row;
  matrix += "]";
  const ImFont& bold = *font_for(FontFamily::Bold, 19.0f);
  for (float width : {300.0f, 655.0f, 1000.0f}) {
    const std::vector<std::string> broken = lines(matrix, width, bold, 19.0f);
    ASSERT_GT(broken.size(), 1u);
    std::string joined;
    for (std::size_t i = 0; i < broken.size(); ++i) {
      EXPECT_LE(text_width(broken[i], bold, 19.0f), width) << broken[i];
      if (i + 1 < broken.size()) {
        EXPECT_EQ(broken[i].back(), ',') << broken[i];
      }
      joined += (i ? " " : "") + broken[i];
    }
    EXPECT_EQ(joined, matrix);  // nothing lost but the blanks at the breaks
  }
}

// A figure's caption as the window draws and wraps it: a line breaks between phrases, never
// inside an expression the caption writes, where plain blanks would let "|u", "u x" or
// "ad" end a line. "~" stands for a no-break space in the expected lines.
TEST_F(Fonts, AFigureCaptionWrapsOnlyBetweenItsPhrases) {
  struct Case {
    const char* text;
    float width;  // in characters
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"Triangle area |u x v| / 2 for your inputs.", 16, {"Triangle area", "|u~x~v|~/~2 for", "your inputs."}},
      {"The vector u x v for your inputs.", 14, {"The vector", "u~x~v for your", "inputs."}},
      {"Determinant ad - bc as d runs from 0 to 4.", 15, {"Determinant", "ad~-~bc as d", "runs from 0 to", "4."}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> expected;
    for (std::string line : c.expected) {
      for (std::size_t at = line.find('~'); at != std::string::npos; at = line.find('~', at))
        line.replace(at, 1, kNoBreakSpace);
      expected.push_back(line);
    }
    EXPECT_EQ(lines(figure_text_as_drawn(c.text), chars(c.width), mono(), 15.0f), expected) << c.text;
  }
}

TEST_F(Fonts, ATooWideTitleKeepsWhatFitsWithTheMark) {
  struct Case {
    const char* text;
    float width;  // in characters
    std::size_t kept;
  };
  const Case cases[] = {
      {"Power of a matrix", 17, 17},   // fits exactly: no mark
      {"Power of a matrix", 16, 15},   // "Power of a matr" and "…"
      {"Power of a matrix", 10, 8},    // "Power of" without the blank it would end on
      {"Power of a matrix", 0.5f, 0},  // nothing fits but the mark
  };
  for (const Case& c : cases) EXPECT_EQ(ellipsis_cut(c.text, chars(c.width), mono(), 15.0f), c.kept) << c.width;
}

TEST(TextFit, TheQuestionIsEchoedTrimmedAndCutAfterTwoThousandCharacters) {
  EXPECT_EQ(panel::your_question_text("  what is love \t"), "Your question: what is love");
  EXPECT_EQ(panel::your_question_text(std::string(2000, 'q')), "Your question: " + std::string(2000, 'q'));
  EXPECT_EQ(panel::your_question_text(" " + std::string(51200, 'q') + " "),
            "Your question: " + std::string(2000, 'q') + "\u2026");
}

}  // namespace
}  // namespace orvane

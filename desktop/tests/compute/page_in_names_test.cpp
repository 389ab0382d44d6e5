// The one renaming step of a page: every part it is given comes back in the names, and
// no value the computation put into a text is renamed.
#include <gtest/gtest.h>

#include <variant>

#include "orvane/page_names.hpp"

namespace {

using orvane::PageTexts;

ov::JsonValue json(std::string_view text) { return std::get<ov::JsonValue>(ov::parse_json_text(text)); }

// u and v swapped, as for "Let v = (3, 4). Find the projection of v onto (1, 0).": a text
// renamed twice, or a value renamed, reads the other way round.
const ov::SymbolNames kSwapped(std::vector<std::pair<std::string, std::string>>{{"u", "v"}, {"v", "u"}});

TEST(PageInNames, TheExplanationsTemplateTakesTheNamesBeforeItsValues) {
  PageTexts texts;
  texts.result.emplace();
  texts.result->lines.push_back({"u", "the part of u along v", "[3, 0]", "[3, 0]", ""});
  // The first template asks for an output the computation has not: passed over.
  texts.explanation = orvane::ExplanationDraft{
      {"{out:missing} of u", "Projecting u = {in:u} onto v gives {out:p}."},
      json(R"({"inputs": {"u": {"value": "u + v", "unit": ""}}, "outputs": {"p": {"value": "v", "unit": ""}}})")};
  const PageTexts named = orvane::page_in_names(std::move(texts), kSwapped);
  ASSERT_TRUE(named.result);
  EXPECT_EQ(named.result->explanation, "Projecting v = u + v onto u gives v.");
  EXPECT_EQ(named.result->lines[0].symbol, "v");
  EXPECT_EQ(named.result->lines[0].meaning, "the part of v along u");
  EXPECT_FALSE(named.explanation);

  // Without names the template is filled as written.
  PageTexts plain;
  plain.result.emplace();
  plain.explanation = orvane::ExplanationDraft{{"u = {in:u}"}, json(R"({"inputs": {"u": {"value": "v", "unit": ""}}})")};
  EXPECT_EQ(orvane::page_in_names(std::move(plain), ov::SymbolNames()).result->explanation, "u = v");
}

// The answer's line on numbers below the double range closes the explanation as a
// sentence, in the page's names as the template is.
TEST(PageInNames, TheLineOnNumbersBelowTheRangeClosesTheExplanation) {
  PageTexts texts;
  texts.result.emplace();
  texts.explanation = orvane::ExplanationDraft{
      {"u = {in:u}."}, json(R"({"inputs": {"u": {"value": "[0, 1]", "unit": ""}}})"), false,
      "some entries of u lie below the double range (about 2.2e-308): each is shown as its nearest double, 0 where it "
      "rounds to zero"};
  EXPECT_EQ(orvane::page_in_names(std::move(texts), kSwapped).result->explanation,
            "v = [0, 1]. Some entries of v lie below the double range (about 2.2e-308): each is shown as its nearest "
            "double, 0 where it rounds to zero.");
}

TEST(PageInNames, TheHeaderTheLabelsAndTheFiguresAreRenamedOnce) {
  PageTexts texts;
  texts.header.emplace();
  texts.header->name = "Projection of u onto v";
  texts.header->eq = {{"proj", 0}, {"v", 2}, {" u", 0}};
  texts.header->conditions = {ov::JsonValue::string("v is not the zero vector")};
  texts.labels = {{"u", "u", "vector to project"}, {"v", "v", "direction v"}};
  texts.figures.push_back({"p-live-1", "u and v in the plane",
                           R"(<svg><style>.u{fill:none}</style><text class="v">u (3, 4)</text></svg>)",
                           "Your inputs: u = 3, 4, v = 1, 0."});
  const PageTexts named = orvane::page_in_names(std::move(texts), kSwapped);
  ASSERT_TRUE(named.header);
  EXPECT_EQ(named.header->name, "Projection of v onto u");
  EXPECT_EQ(named.header->eq[1].text, "u");
  EXPECT_EQ(named.header->eq[2].text, " v");
  EXPECT_EQ(named.header->conditions[0].as_string(), "u is not the zero vector");
  ASSERT_EQ(named.labels.size(), 2u);
  EXPECT_EQ(named.labels[0].symbol, "u");  // the input it labels stays known
  EXPECT_EQ(named.labels[0].name, "v");
  EXPECT_EQ(named.labels[1].meaning, "direction u");
  ASSERT_EQ(named.figures.size(), 1u);
  EXPECT_EQ(named.figures[0].title, "v and u in the plane");
  EXPECT_EQ(named.figures[0].svg, R"(<svg><style>.u{fill:none}</style><text class="v">v (3, 4)</text></svg>)");
  EXPECT_EQ(named.figures[0].caption, "Your inputs: v = 3, 4, u = 1, 0.");
}

}  // namespace

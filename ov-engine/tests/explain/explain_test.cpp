/*
 * Checks the two steps that turn result data into prose: explain_value_text() writes one JSON
 * value as readable text, and fill_explanation() puts such texts, with their units, into the
 * placeholders of a template. Both return an empty optional when something cannot be said, so a
 * caller can drop the whole sentence instead of showing a gap.
 */
#include <gtest/gtest.h>

#include "ov/explain.hpp"

#include "test_support.hpp"

namespace ov {
namespace {

// Floating numbers are cut to six significant digits, so 1234567.0 becomes 1.23457e+06, while
// integers keep all their digits. An object with exactly the numbers re and im reads as a complex
// number; a third key makes it an ordinary object. One null inside a list or object leaves the
// whole value without text.
TEST(ExplainValueText, Values) {
  struct Case {
    const char* value;
    std::optional<std::string> text;
  } cases[] = {
      {"3", "3"},
      {"-0", "0"},
      {"0.30000000000000004", "0.3"},
      {"1e-7", "1e-07"},
      {"12345678901234567890", "12345678901234567890"},
      {"2.0", "2"},
      {"1234567.0", "1.23457e+06"},
      // Below the normal range the double holds fewer digits than six: its shortest ones,
      // as the figures write it; where it holds more, six as for any other number.
      {"1e-320", "1e-320"},
      {"-5e-324", "-5e-324"},
      {"1.2345678e-310", "1.23457e-310"},
      {R"({"re": 1e-320, "im": -5e-324})", "1e-320 - 5e-324i"},
      {"true", "yes"},
      {"false", "no"},
      {"\"text as is\"", "text as is"},
      {"null", std::nullopt},
      {R"({"re": 1.5, "im": 0})", "1.5 + 0i"},
      {R"({"re": 1.5, "im": -0.0})", "1.5 - 0i"},
      {R"({"re": 1, "im": -2})", "1 - 2i"},
      {R"({"im": 2, "re": 1})", "1 + 2i"},
      {R"({"re": "a", "im": 1})", std::nullopt},
      {R"({"re": 1, "im": 2, "x": 3})", "{re: 1, im: 2, x: 3}"},
      {"[1, null]", std::nullopt},
      {"[]", "[]"},
      {"[[1, 2], [3, 4]]", "[[1, 2], [3, 4]]"},
      {R"({"a": 1, "b": true})", "{a: 1, b: yes}"},
      {R"({"a": null})", std::nullopt},
      {"{}", "{}"},
  };
  for (const auto& c : cases) EXPECT_EQ(explain_value_text(json(c.value)), c.text) << c.value;
}

// A malformed placeholder or an unknown kind stays in the text as written, but a known kind whose
// value cannot be found voids the whole text.
TEST(FillExplanation, Templates) {
  // The units cover the special cases: null and "1" add nothing, and a unit that is not a string
  // is written out as JSON.
  const JsonValue data = json(R"({
      "inputs": {"A": {"value": [[1, 2], [3, 4]], "unit": null}, "x": {"value": 2, "unit": "kg"},
                 "n": {"value": 3, "unit": "1"}, "s": {"value": "hi"}, "m": {"value": 5, "unit": {"u": 1}}},
      "outputs": {"L": {"value": 0.30000000000000004, "unit": "m"}, "x": "not an entry",
                  "z": {"unit": "m"}, "w": {"value": null}}})");
  struct Case {
    const char* tpl;
    std::optional<std::string> filled;
  } cases[] = {
      {"No placeholders here.", "No placeholders here."},
      {"Total {x} and more", "Total {x} and more"},
      {"a {in:1x} b", "a {in:1x} b"},
      {"ends with {", "ends with {"},
      {"{bad:A} and {in:A", "{bad:A} and {in:A"},
      {"{in:A b}", "{in:A b}"},
      {"The matrix {in:A} has {val:L}.", "The matrix [[1, 2], [3, 4]] has 0.3 m."},
      {"{in:x}", "2 kg"},
      {"{in:n} items", "3 items"},
      {"{unit:L}", "m"},
      {"{unit:n}", std::nullopt},
      {"{unit:s}", std::nullopt},
      {"{in:m}", "5 {\"u\":1}"},
      {"{in:L}", std::nullopt},
      {"{out:L}", "0.3 m"},
      {"{val:x}", std::nullopt},
      {"{in:x} then {missing:thing}", "2 kg then {missing:thing}"},
      {"{val:nobody}", std::nullopt},
      {"{out:z}", std::nullopt},
      {"{out:w}", std::nullopt},
      {"{{in:s}}", "{hi}"},
      {"{in:_}", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(fill_explanation(c.tpl, data), c.filled) << c.tpl;

  // Data of the wrong shape counts as a missing value, not as an error. An empty template is
  // different: it succeeds with an empty text.
  EXPECT_EQ(fill_explanation("{in:x}", json("[]")), std::nullopt);
  EXPECT_EQ(fill_explanation("{in:x}", json(R"({"inputs": 3})")), std::nullopt);
  EXPECT_EQ(fill_explanation("", json("{}")), std::optional<std::string>(""));
}

}  // namespace
}  // namespace ov

// The planner's reading of a request: default series, shade output, input records and
// the varied inputs with their labels, order and caps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "figure_json.hpp"
#include "ov/figure_planner.hpp"

namespace ov {
namespace {

using test::json;
using test::output;

// Every spec gets the kind "number", even for inputs of type vector, matrix, text or edges, so
// these tests tell inputs apart by type alone. The spec copies symbol, meaning and type before
// they are moved into the outer fields. Moving them first would leave the spec with strings of
// unspecified content.
InputInfo info(std::string symbol, std::string type, std::string meaning = "", std::string unit = "") {
  InputSpec spec;
  spec.symbol = symbol;
  spec.kind = "number";
  spec.meaning = meaning;
  spec.type = type;
  InputInfo i;
  i.spec = spec;
  i.symbol = std::move(symbol);
  i.meaning = std::move(meaning);
  i.type = std::move(type);
  i.unit = std::move(unit);
  return i;
}

NamedInput text_input(std::string name, std::string text) { return {std::move(name), InputValue::text(std::move(text))}; }

// Keeps the order of the varied inputs, so a comparison of labels checks their order and number as
// well as their wording.
std::vector<std::string> labels(const std::vector<VariedInput>& varied) {
  std::vector<std::string> out;
  for (const VariedInput& v : varied) out.push_back(v.label);
  return out;
}

// Writes a series as its symbol, and one entry of a list with its zero-based index, so the first
// two entries of v read "v[0] v[1]". No series at all gives an empty text, which is what the cases
// below expect where nothing can be plotted.
std::string series_text(const std::vector<SeriesRef>& series) {
  std::string out;
  for (const SeriesRef& s : series) {
    if (!out.empty()) out += " ";
    out += s.symbol;
    if (s.index) {
      out += '[';
      out += std::to_string(*s.index);
      out += ']';
    }
  }
  return out;
}

TEST(DefaultSeries, MainOutputAndItsCompanions) {
  struct Case {
    std::vector<FigureOutput> outputs;
    const char* primary;
    const char* expected;
  };
  // In the first two cases y has the unit of x but joins only when its size is near enough: 150
  // against 3 is 50 times as large and stays out, 60 is 20 times and comes in. z is in seconds and
  // never joins. The third case puts the primary first and then takes two companions in output
  // order, so c is dropped. An unknown primary such as q gives way to the first output. A list of
  // five is cut to four entries, while a list of seven gives no series.
  const Case cases[] = {
      {{output("x", "3", "m"), output("y", "150", "m"), output("z", "40", "s")}, "x", "x"},
      {{output("x", "3", "m"), output("y", "60", "m"), output("z", "40", "s")}, "x", "x y"},
      {{output("a", "1", "m"), output("x", "2", "m"), output("b", "3", "m"), output("c", "4", "m")}, "x", "x a b"},
      {{output("a", "1"), output("x", "2"), output("b", "3")}, "x", "x"},  // plain numbers get no companions
      {{output("a", "1", "m"), output("b", "0", "m")}, "q", "a"},           // a zero is no companion
      {{output("v", "[1, 2, 3, 4, 5]")}, "x", "v[0] v[1] v[2] v[3]"},
      {{output("v", "[1, 2, 3, 4, 5, 6, 7]")}, "x", ""},
      {{output("w", "[1, 2]"), output("v", "[5, 6, 7]")}, "v", "v[0] v[1] v[2]"},
      {{output("M", "[[1, 2]]"), output("t", "\"yes\"")}, "M", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(series_text(default_series_of(c.outputs, c.primary)), c.expected) << c.expected;
}

TEST(ShadeOutput, FirstShortTextThatIsNoExactForm) {
  // The number x is passed over, and so are the two texts whose names mark them as exact forms.
  // The boolean false counts as a short text, so ok is chosen. With numbers alone there is no
  // shade output.
  EXPECT_EQ(shade_output_of(std::vector<FigureOutput>{output("x", "1"), output("det_exact", "\"1/2\""),
                                                      output("normal_form", "\"x\""), output("ok", "false")}),
            "ok");
  EXPECT_EQ(shade_output_of(std::vector<FigureOutput>{output("x", "1")}), std::nullopt);
}

TEST(VariedInputs, ReadsNumbersWithTheirUnitsAndIntegers) {
  const std::vector<InputInfo> infos = {info("m", "number", "mass", "kg-ref"), info("k", "integer", "count")};
  struct Case {
    const char* m;
    const char* k;
    std::vector<std::string> labels;
  };
  // A unit typed after the number wins over the declared one: "2.5 kg" gives the unit kg, not
  // kg-ref. The label is the meaning of the input, "mass", and not its symbol.
  auto kg = read_varied_inputs(infos, std::vector<NamedInput>{text_input("m", "2.5 kg"), text_input("k", "7")}, 400);
  ASSERT_EQ(kg.size(), 2u);
  EXPECT_EQ(kg[0].value, 2.5);
  EXPECT_EQ(kg[0].suffix, "kg");
  EXPECT_EQ(kg[0].unit, "kg");
  EXPECT_EQ(kg[0].label, "mass");
  EXPECT_FALSE(kg[0].integer);
  EXPECT_TRUE(kg[1].integer);
  EXPECT_EQ(kg[1].value, 7);

  // Without a typed unit the declared kg-ref is used. k is declared but not given, so it adds
  // nothing to the result.
  auto plain = read_varied_inputs(infos, std::vector<NamedInput>{text_input("m", "2.5")}, 400);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0].unit, "kg-ref");
  // For an integer input a fraction, trailing words and plain text are refused outright, not
  // rounded or cut. 2e16 is refused too, although it is whole; at that size a double no longer
  // holds every integer.
  for (const char* k : {"7.5", "7 items", "2e16", "x"})
    EXPECT_TRUE(read_varied_inputs(infos, std::vector<NamedInput>{text_input("k", k)}, 400).empty()) << k;
  // An input the capability does not declare, and a JSON number (which has no text).
  EXPECT_TRUE(read_varied_inputs(infos, std::vector<NamedInput>{text_input("q", "1")}, 400).empty());
  EXPECT_TRUE(read_varied_inputs(infos, std::vector<NamedInput>{{"m", InputValue::json(json("2"))}}, 400).empty());
  // An integer value needs no text to be read, and a negative one is accepted.
  auto from_int = read_varied_inputs(infos, std::vector<NamedInput>{{"k", InputValue::integer(-3)}}, 400);
  ASSERT_EQ(from_int.size(), 1u);
  EXPECT_EQ(from_int[0].value, -3);
}

TEST(VariedInputs, VectorAndMatrixEntries) {
  const std::vector<InputInfo> infos = {info("v", "vector", "direction"), info("A", "matrix")};
  // Only the first six of the ten entries are offered, yet each of them carries the full list of
  // ten. Labels count from 1 and entry_index from 0, so ten[3] is "entry 4 of v" with index 3 and
  // value 4.
  auto ten = read_varied_inputs(infos, std::vector<NamedInput>{text_input("v", "1, 2, 3, 4, 5, 6, 7, 8, 9, 10")}, 400);
  EXPECT_EQ(labels(ten), (std::vector<std::string>{"entry 1 of v", "entry 2 of v", "entry 3 of v", "entry 4 of v",
                                                   "entry 5 of v", "entry 6 of v"}));
  EXPECT_EQ(ten[3].entries.size(), 10u);
  EXPECT_EQ(ten[3].value, 4);
  EXPECT_EQ(ten[3].entry_index, 3u);

  // The loop adds 64 entries to the first one, 65 in all. A vector this long is refused as a
  // whole, not cut to its first six entries.
  std::string long_vector = "1";
  for (int i = 0; i < 64; ++i) long_vector += ", 1";
  EXPECT_TRUE(read_varied_inputs(infos, std::vector<NamedInput>{text_input("v", long_vector)}, 400).empty());

  // Four entries are taken row by row, so the fourth is the start of row 2. The entries are stored
  // flat: with 3 columns, index 3 is row 3 / 3 = 1 and column 3 % 3 = 0 counted from zero, which
  // the label shows as (2, 1).
  auto matrix = read_varied_inputs(infos, std::vector<NamedInput>{text_input("A", "[[1, 2, 3], [4, 5, 6]]")}, 400);
  EXPECT_EQ(labels(matrix), (std::vector<std::string>{"entry (1, 1) of A", "entry (1, 2) of A", "entry (1, 3) of A",
                                                      "entry (2, 1) of A"}));
  EXPECT_TRUE(matrix[3].matrix);
  EXPECT_EQ(matrix[3].columns, 3u);
  EXPECT_EQ(matrix[3].value, 4);
  EXPECT_EQ(matrix[3].entries, (std::vector<double>{1, 2, 3, 4, 5, 6}));

  // Builds 21 rows of 20 ones, 420 entries, which is again refused as a whole.
  std::string big = "[";
  for (int r = 0; r < 21; ++r) {
    big += r ? ", [" : "[";
    for (int c = 0; c < 20; ++c) big += c ? ", 1" : "1";
    big += "]";
  }
  big += "]";
  EXPECT_TRUE(read_varied_inputs(infos, std::vector<NamedInput>{text_input("A", big)}, 400).empty());
}

TEST(VariedInputs, WholeNumbersInsideATextOnly) {
  // The decimal 3.5 is not split into 3 and 5, and the seven-digit number is passed over. The 12
  // fills the places 14 and 15, so end is the place just after its last digit.
  const auto numbers = whole_numbers_in_text("solve 3.5 x + 12 = 1234567");
  ASSERT_EQ(numbers.size(), 1u);
  EXPECT_EQ(numbers[0].value, 12);
  EXPECT_EQ(numbers[0].start, 14u);
  EXPECT_EQ(numbers[0].end, 16u);
  // Four numbers stand in this text, but the result stops at two, so 7 and 8 are left out.
  EXPECT_EQ(whole_numbers_in_text("a -5 b 6. c 7 d 8").size(), 2u);  // "6." is no decimal: 5 and 6

  const std::vector<InputInfo> infos = {info("t", "text")};
  auto varied = read_varied_inputs(infos, std::vector<NamedInput>{text_input("t", "solve 3.5 x + 12 = 1234567")}, 400);
  // The input has no meaning, so the label falls back on its symbol t. The template is the entire
  // text with the 12 still in it, and the lower bound is 0.
  ASSERT_EQ(varied.size(), 1u);
  EXPECT_EQ(varied[0].label, "the number 12 in t");
  EXPECT_EQ(varied[0].text_template, "solve 3.5 x + 12 = 1234567");
  EXPECT_EQ(varied[0].lower, 0.0);
  EXPECT_TRUE(varied[0].integer);
  // The 1 and the 0 in the first text are not offered for variation, and the second text has no
  // number.
  for (const char* text : {"a=1, b=0", "p and not q"})
    EXPECT_TRUE(read_varied_inputs(infos, std::vector<NamedInput>{text_input("t", text)}, 400).empty()) << text;
}

TEST(VariedInputs, MergesScalarsBeforeEntriesAndCaps) {
  const std::vector<InputInfo> infos = {info("a", "number"), info("b", "number"), info("c", "number"),
                                        info("v", "vector"), info("w", "vector"), info("A", "matrix"),
                                        info("B", "matrix"), info("C", "matrix")};
  const std::vector<NamedInput> mixed = {text_input("a", "1"), text_input("v", "1, 2, 3, 4, 5, 6"),
                                         text_input("b", "2"), text_input("c", "3"),
                                         text_input("w", "7, 8, 9, 10, 11, 12"), text_input("A", "[[1, 2]]")};
  // The scalars a, b and c come first although v was given between a and b. Then follow the six
  // entries of v, and the cap of ten leaves room for one entry of w and none of A.
  const auto varied = read_varied_inputs(infos, mixed, 400);
  EXPECT_EQ(labels(varied), (std::vector<std::string>{"a", "b", "c", "entry 1 of v", "entry 2 of v", "entry 3 of v",
                                                      "entry 4 of v", "entry 5 of v", "entry 6 of v", "entry 1 of w"}));
  // Eight entry inputs at most, even with room for ten.
  EXPECT_EQ(read_varied_inputs(infos, std::vector<NamedInput>{text_input("v", "1, 2, 3, 4, 5, 6"),
                                                              text_input("w", "7, 8, 9, 10, 11, 12")},
                               400)
                .size(),
            8u);
  // The cap of ten holds for scalars alone as well: twelve are given and two are dropped.
  std::vector<InputInfo> twelve_infos;
  std::vector<NamedInput> twelve;
  for (int i = 0; i < 12; ++i) {
    std::string name = "n";
    name += std::to_string(i);
    twelve_infos.push_back(info(name, "number"));
    twelve.push_back(text_input(name, "1"));
  }
  EXPECT_EQ(read_varied_inputs(twelve_infos, twelve, 400).size(), 10u);
  // Matrix entries only without anything else: the first 10 of three 2 x 2 matrices.
  const auto matrices = read_varied_inputs(
      infos, std::vector<NamedInput>{text_input("A", "[[1, 2], [3, 4]]"), text_input("B", "[[1, 2], [3, 4]]"),
                                     text_input("C", "[[1, 2], [3, 4]]")},
      400);
  // A and B give four entries each, and C fills the last two places, ending at (1, 2).
  EXPECT_EQ(matrices.size(), 10u);
  EXPECT_EQ(matrices.back().label, "entry (1, 2) of C");
  // A small last argument lowers the cap: 25 leaves two inputs and 9 leaves one. Even 0 keeps one,
  // so the result does not become empty for that reason.
  EXPECT_EQ(read_varied_inputs(infos, mixed, 25).size(), 2u);
  EXPECT_EQ(read_varied_inputs(infos, mixed, 9).size(), 1u);
  EXPECT_EQ(read_varied_inputs(infos, mixed, 0).size(), 1u);
}

TEST(VariedInputs, NumbersNamingGraphNodesAreNotVaried) {
  std::vector<InputInfo> infos = {info("E", "edges"), info("s", "number"), info("k", "integer")};
  const std::vector<NamedInput> inputs = {text_input("E", "1-2, 2-3"), text_input("s", "2"), text_input("k", "2")};
  // The edges name the nodes 1, 2 and 3. The number s = 2 is taken for a node and dropped, while k
  // has the same value but is declared an integer and stays.
  const auto varied = read_varied_inputs(infos, inputs, 400);
  EXPECT_EQ(labels(varied), (std::vector<std::string>{"k"}));
  const std::vector<std::string> nodes = {"1", "2", "3"};
  // Tries the same rule directly: 2.5 is not whole and 4 is not among the nodes, so both may vary,
  // while 3 matches the node "3".
  VariedInput s;
  s.name = "s";
  s.value = 2.5;
  EXPECT_TRUE(is_not_node_number(nodes, infos, s));
  s.value = 4;
  EXPECT_TRUE(is_not_node_number(nodes, infos, s));
  s.value = 3;
  EXPECT_FALSE(is_not_node_number(nodes, infos, s));
  // The value is still 3, a node, but no declared input has this name, so the rule does not apply.
  s.name = "unknown";
  EXPECT_TRUE(is_not_node_number(nodes, infos, s));
}

}  // namespace
}  // namespace ov

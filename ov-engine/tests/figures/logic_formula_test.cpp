// The logic formula and assignment list readers: which texts qualify, where their
// variables and values are, and how constants and new values are written back.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ov/figure_logic.hpp"

namespace ov {
namespace {

TEST(ScanLogicFormula, FindsVariablesAndTheirSpans) {
  const auto scan = scan_logic_formula("p and q");
  ASSERT_TRUE(scan);
  // Variable names come without duplicates, while the occurrences below list each place a name
  // stands in the text. The ends are exclusive: p covers bytes 0 to 1 and q, after the six bytes
  // of "p and ", covers 6 to 7.
  EXPECT_EQ(scan->variables, (std::vector<std::string>{"p", "q"}));
  ASSERT_EQ(scan->occurrences.size(), 2u);
  EXPECT_EQ(scan->occurrences[0].start, 0u);
  EXPECT_EQ(scan->occurrences[0].end, 1u);
  EXPECT_EQ(scan->occurrences[1].start, 6u);
  EXPECT_EQ(scan->occurrences[1].end, 7u);
}

// Operator and constant words are read in any case, but variable names keep theirs, so P and p are
// two variables. A repeated name adds an occurrence and no variable: "q_2 xor (q_2 & alpha)" gives
// 2 variables and 3 occurrences. Constants such as 1 and TRUE add neither.
TEST(ScanLogicFormula, VariablesAreDistinctAndSortedByBytes) {
  struct Case {
    const char* text;
    std::vector<std::string> variables;
    std::size_t occurrences;
  };
  const Case cases[] = {
      {"not p", {"p"}, 1},
      {"A AND b", {"A", "b"}, 2},
      {"P or p", {"P", "p"}, 2},
      {"q_2 xor (q_2 & alpha)", {"alpha", "q_2"}, 3},
      {"(a & b", {"a", "b"}, 2},  // parentheses need not balance
      {"1 and p", {"p"}, 1},
      {"p implies TRUE", {"p"}, 1},
      {"a\u00A0\u2227\u3000\u00ACb", {"a", "b"}, 2},  // no-break and ideographic spaces
  };
  for (const Case& c : cases) {
    const auto scan = scan_logic_formula(c.text);
    ASSERT_TRUE(scan) << c.text;
    EXPECT_EQ(scan->variables, c.variables) << c.text;
    EXPECT_EQ(scan->occurrences.size(), c.occurrences) << c.text;
  }
}

TEST(ScanLogicFormula, AcceptsEveryOperatorForm) {
  for (const char* text : {"a -> b", "a => b", "a <-> b", "a <=> b", "a \u2192 b", "a \u2227 \u00ACb", "a ^ b",
                           "a | b", "!a", "~a", "a \u2194 b", "a \u21D2 b", "a \u21D4 b", "a \u2228 b", "a \u2295 b",
                           "a nand b", "a NOR b", "a xnor b", "a iff b"})
    EXPECT_TRUE(scan_logic_formula(text)) << text;
}

TEST(ScanLogicFormula, RefusesTextsThatAreNoFormula) {
  // A formula needs at least one operator and one variable: "p" lacks the first, "true and false"
  // the second. Of the numerals only 0 and 1 may be constants, a name cannot start with a digit,
  // and a piece of an arrow such as "-" or "<=" is no operator.
  for (const char* text : {"p", "true and false", "p q", "a - b", "a = b", "a == b", "a <= b", "a < b", "a + b",
                           "a * b", "2 and p", "10 or p", "1.0 or p", "1p or q", "a -", "caf\u00E9 or b", ""})
    EXPECT_FALSE(scan_logic_formula(text)) << text;
}

TEST(ScanLogicFormula, LimitsVariablesAndLength) {
  EXPECT_TRUE(scan_logic_formula("a or b or c or d or e or f"));
  EXPECT_FALSE(scan_logic_formula("a or b or c or d or e or f or g"));
  std::string long_text = "a or b";
  // The six bytes of "a or b" plus 394 spaces make exactly 400, the longest text accepted;
  // trailing spaces count towards the length.
  long_text.append(400 - long_text.size(), ' ');
  EXPECT_TRUE(scan_logic_formula(long_text));
  long_text += ' ';
  EXPECT_FALSE(scan_logic_formula(long_text));  // 401 bytes
}

TEST(SubstituteFormula, WritesConstantsKeepingEverythingElse) {
  const std::string text = "p and not q";
  const auto scan = scan_logic_formula(text);
  ASSERT_TRUE(scan);
  const std::map<std::string, int, std::less<>> bits = {{"p", 1}, {"q", 0}};
  // The lookup result is dereferenced unchecked, so bits must hold each variable of the formulas
  // below. The std::less<> comparator lets find take a string_view without building a std::string.
  const auto bit_of = [&](std::string_view name) { return bits.find(name)->second; };
  EXPECT_EQ(substitute_formula(text, scan->occurrences, bit_of, "1", "0"), "1 and not 0");
  EXPECT_EQ(substitute_formula(text, scan->occurrences, bit_of, "true", "false"), "true and not false");
  // Spans count bytes, not characters: the no-break space takes two bytes and the wedge three, so
  // the second p starts at byte 8 although it is the sixth character.
  const std::string spaced = "(p\u00A0\u2227 p) -> q";
  const auto scan2 = scan_logic_formula(spaced);
  ASSERT_TRUE(scan2);
  EXPECT_EQ(substitute_formula(spaced, scan2->occurrences, bit_of, "1", "0"), "(1\u00A0\u2227 1) -> 0");
}

TEST(ReadAssignmentList, ReadsNamesAndValueSpans) {
  const std::string text = "p = 1, q:F; _r=true";
  const auto list = read_assignment_list(text);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 3u);
  EXPECT_EQ((*list)[0].name, "p");
  // The list holds offsets rather than copies of the values, so they have meaning only with the
  // text that was read; for p they are 4 and 5.
  EXPECT_EQ(text.substr((*list)[0].value_start, (*list)[0].value_end - (*list)[0].value_start), "1");
  EXPECT_EQ((*list)[1].name, "q");
  EXPECT_EQ(text.substr((*list)[1].value_start, (*list)[1].value_end - (*list)[1].value_start), "F");
  EXPECT_EQ((*list)[2].name, "_r");
  EXPECT_TRUE(assignment_is_true(text, (*list)[0]));
  EXPECT_FALSE(assignment_is_true(text, (*list)[1]));
  EXPECT_TRUE(assignment_is_true(text, (*list)[2]));
}

TEST(ReadAssignmentList, AcceptsAndRefuses) {
  for (const char* text : {"p = 1, q = 0", "p:true; q:F", "  x=0  ", "a=T,b=f,c=1,d=0,e=TRUE,f=False"})
    EXPECT_TRUE(read_assignment_list(text)) << text;
  // Two assignments need a comma or semicolon between them, a name needs a value, and seven
  // assignments are one more than the six accepted above.
  for (const char* text : {"p=yes", "p=1 p=0", "p = 1, q", "p=1q=0", "p = 1.", "1p = 1", "a=1,b=1,c=1,d=1,e=1,f=1,g=1",
                           "", ",;", "p =", "p = 1 q"})
    EXPECT_FALSE(read_assignment_list(text)) << text;
  EXPECT_FALSE(read_assignment_list(std::string(395, ' ') + "p = 1,"));  // 401 bytes
}

TEST(RewriteAssignmentList, KeepsTheFormOfEachOldValue) {
  struct Case {
    const char* text;
    std::vector<int> bits;
    const char* expected;
  };
  // A digit stays a digit, a single letter stays a single letter in its case, and a word stays a
  // word. Words written True or TRUE keep that pattern, while mixed case such as tRUE falls back
  // to lower case. Spaces and separators stay as they were.
  const Case cases[] = {
      {"p = 1, q = T", {0, 0}, "p = 0, q = F"}, {"p=True", {0}, "p=False"}, {"p=TRUE", {0}, "p=FALSE"},
      {"p=tRUE", {0}, "p=false"},               {"p=t", {0}, "p=f"},         {"p=f; q=0", {1, 1}, "p=t; q=1"},
      {"p : false", {1}, "p : true"},
  };
  for (const Case& c : cases) {
    const auto list = read_assignment_list(c.text);
    ASSERT_TRUE(list) << c.text;
    EXPECT_EQ(rewrite_assignment_list(c.text, *list, c.bits), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace ov

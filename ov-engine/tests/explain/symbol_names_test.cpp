#include <gtest/gtest.h>

#include "ov/symbol_names.hpp"

#include "test_support.hpp"

namespace ov {
namespace {

using Names = std::vector<std::pair<std::string, std::string>>;

// The symbols of a capability with the names a question gives them.
const Names kSwapAB = {{"A", "B"}, {"B", "A"}};
const Names kSwapUV = {{"u", "v"}, {"v", "u"}};
const Names kLongNames = {{"A", "M"}, {"x", "x0"}, {"b", "b"}};
const Names kWordSymbols = {{"basis", "S"}, {"v", "w"}, {"at", "t"}, {"x", "x"}};
const Names kNumbers = {{"A", "M"}, {"k", "r"}, {"n", "N"}};
const Names kInterval = {{"a", "lo"}, {"b", "hi"}, {"x", "x"}};
const Names kSystem = {{"A", "M"}, {"b", "c"}, {"solution", "solution"}, {"rank_A", "rank_A"}};
const Names kMatrixBesideVectorB = {{"A", "B"}, {"b", "b"}};
const Names kData = {{"x", "p"}, {"y", "q"}};
const Names kSwapAx = {{"A", "x"}, {"x", "A"}};
const Names kPoint = {{"x", "s"}};
const Names kMatrixI = {{"A", "I"}};

TEST(SymbolNames, TextsSpeakTheQuestionsNames) {
  struct Case {
    const Names* names;
    const char* text;
    const char* renamed;
  } cases[] = {
      // A swap is one rename, never a chain; a symbol inside a word stays.
      {&kSwapAB, "the matrix AB", "the matrix BA"},
      {&kSwapAB, "columns of A = rows of B", "columns of B = rows of A"},
      {&kSwapAB, "The matrix A − B, as computed", "The matrix B − A, as computed"},
      {&kSwapAB, "Apply (A + B) to BA^T", "Apply (B + A) to AB^T"},
      {&kSwapAB, "block (i, j) = a_ij B, A (x) B", "block (i, j) = b_ij A, B (x) A"},
      {&kSwapUV, "vector projection of u onto v", "vector projection of v onto u"},
      {&kSwapUV, "proj = (u.v / v.v) v", "proj = (v.u / u.u) u"},
      {&kSwapUV, "proj_v u, with u_1 and v_2", "proj_u v, with v_1 and u_2"},
      {&kSwapUV, "u (3, 4); v (1, 0)", "v (3, 4); u (1, 0)"},
      // Names longer than a letter: side by side set apart, entries in parentheses.
      {&kLongNames, "A x = b, |Ax - b|, the x values", "M x0 = b, |M·x0 - b|, the x0 values"},
      {&kLongNames, "rank_A of A^T A, x_(k+1)", "rank_M of M^T M, x0_(k+1)"},
      {&kLongNames, "at most 10 x 10, an m x n matrix", "at most 10 x 10, an m x n matrix"},
      {&kNumbers, "the best rank-k approximation A_k, sigma_(k+1)", "the best rank-r approximation M_r, sigma_(r+1)"},
      {&kNumbers, "kA with n subintervals, 2n - 1, a11 + a_22", "rM with N subintervals, 2N - 1, m11 + m_22"},
      // Articles and words stay words.
      {&kNumbers, "A determinant of zero. A is square; a matrix A", "A determinant of zero. M is square; a matrix M"},
      {&kInterval, "a polynomial over [a, b] with a < b, from a to b", "a polynomial over [lo, hi] with lo < hi, from lo to hi"},
      {&kWordSymbols, "the basis vectors; v in basis", "the basis vectors; w in basis"},
      {&kWordSymbols, "basis[2] and at = 1.5: the value at the point", "S[2] and t = 1.5: the value at the point"},
      {&kWordSymbols, "S(at) as at runs from 0 to 1; entry (1, 2) of basis, the rows of basis",
       "S(t) as t runs from 0 to 1; entry (1, 2) of S, the rows of basis"},
      // The unknowns beside a matrix, a kept symbol's parts, entries that would read as b's.
      {&kSystem, "|Ax - b| for rank_A, x_i <- (b_i - a_ij x_j) / a_ii", "|Mx - c| for rank_M, x_i <- (c_i - m_ij x_j) / m_ii"},
      {&kMatrixBesideVectorB, "x_i <- (b_i - a_ij x_j) / a_ii", "x_i <- (b_i - (B)_ij x_j) / (B)_ii"},
      {&kSwapAx, "(Ax)_i = sum a_ij x_j, the rows of A", "(xA)_i = sum x_ij A_j, the rows of x"},
      {&kSwapAB, "By subtracting B from A", "By subtracting A from B"},
      {&kLongNames, "(2h) with 2x0 and 2x", "(2h) with 2x0 and 2·x0"},
      {&kData, "f[x0], ..., f[x0..xn]; the x values; y = a + b x", "f[p0], ..., f[p0..pn]; the p values; q = a + b p"},
      {&kData, "natural end conditions S''(x0) = S''(xn) = 0", "natural end conditions S''(p0) = S''(pn) = 0"},
      // A word's ending after an apostrophe is no symbol; an index letter names no entries.
      {&kPoint, "Horner's rule at x, x's value", "Horner's rule at s, s's value"},
      {&kMatrixI, "(A^T)_ij = a_ji", "(I^T)_ij = (I)_ji"},
      // Placeholders and quoted values keep their text.
      {&kSwapUV, "of {in:u} onto {in:v} is u", "of {in:u} onto {in:v} is v"},
      {&kSwapAB, "B: 'A' is not a number; Newton's A", "A: 'A' is not a number; Newton's B"},
      // Everything else: unchanged, Unicode included.
      {&kSwapAB, "det(λI − A) = λⁿ", "det(λI − B) = λⁿ"},
  };
  for (const Case& c : cases) EXPECT_EQ(SymbolNames(*c.names).text(c.text), c.renamed) << c.text;
}

TEST(SymbolNames, NamesThatWouldMakeTwoValuesOneAreNotTaken) {
  struct Case {
    Names names;
    const char* text;
    const char* renamed;
    bool empty;
  } cases[] = {
      {{{"u", "v"}, {"v", "v"}}, "u onto v", "u onto v", true},        // v keeps its name
      {{{"u", "w"}, {"v", "w"}}, "u onto v", "u onto v", true},        // one name for two
      {{{"A", "L"}, {"L", "L"}}, "A = L L^T", "A = L L^T", true},      // an output's symbol
      {{{"u", "v"}, {"v", "w"}}, "u onto v", "v onto w", false},       // renamed at once
      {{{"A", "A"}, {"B", "B"}}, "the matrix AB", "the matrix AB", true},
  };
  for (const Case& c : cases) {
    const SymbolNames names(c.names);
    EXPECT_EQ(names.text(c.text), c.renamed) << c.text;
    EXPECT_EQ(names.empty(), c.empty) << c.text;
  }
}

TEST(SymbolNames, FormulaTrees) {
  struct Case {
    const Names* names;
    const char* tree;
    const char* renamed;
  } cases[] = {
      {&kSwapAB, R"j(["g", [["_", ["g", [["r", "("], ["i", "A"], ["i", "B"], ["r", ")"]]], ["i", "ij"]], ["o", "="],
                  ["_", ["i", "a"], ["i", "ik"]], ["_", ["i", "b"], ["i", "kj"]]]])j",
       R"j(["g",[["_",["g",[["r","("],["i","B"],["i","A"],["r",")"]]],["i","ij"]],["o","="],)j"
       R"j(["_",["i","b"],["i","ik"]],["_",["i","a"],["i","kj"]]]])j"},
      {&kSwapUV, R"j(["g", [["_", ["r", "proj"], ["k", "v"]], ["k", "u"], ["o", "="], ["f", ["k", "u"], ["k", "v"]]]])j",
       R"j(["g",[["_",["r","proj"],["k","u"]],["k","v"],["o","="],["f",["k","v"],["k","u"]]]])j"},
      // A name with digits is set with its subscript, in parentheses where it carries one.
      {&kLongNames, R"j(["g", [["i", "A"], ["k", "x"], ["_", ["i", "x"], ["i", "i"]], ["_", ["i", "a"], ["n", "11"]]]])j",
       R"j(["g",[["i","M"],["_",["k","x"],["n","0"]],["_",["g",[["r","("],["_",["i","x"],["n","0"]],["r",")"]]],["i","i"]],)j"
       R"j(["_",["i","m"],["n","11"]]]])j"},
      // The entries of a renamed matrix; a matrix of plain entries stays.
      {&kNumbers, R"j(["g", [["_", ["i", "a"], ["i", "ij"]], ["m", [[["i", "a"], ["i", "b"]]], "|", "|"], ["t", "of A"]]])j",
       R"j(["g",[["_",["i","m"],["i","ij"]],["m",[[["i","a"],["i","b"]]],"|","|"],["t","of M"]]])j"},
      {&kWordSymbols, R"j(["g", [["i", "at"], ["t", "the value at"], ["k", "v"]]])j",
       R"j(["g",[["i","t"],["t","the value at"],["k","w"]]])j"},
      // A column a_j in bold; entries that would read as the vector b's.
      {&kNumbers, R"j(["_", ["k", "a"], ["i", "j"]])j", R"j(["_",["k","m"],["i","j"]])j"},
      {&kMatrixBesideVectorB, R"j(["g", [["_", ["i", "b"], ["i", "i"]], ["_", ["i", "a"], ["i", "ij"]]]])j",
       R"j(["g",[["_",["i","b"],["i","i"]],["_",["g",[["r","("],["i","B"],["r",")"]]],["i","ij"]]]])j"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(write_json(SymbolNames(*c.names).math(json(c.tree))), c.renamed) << c.tree;
  // The entries of a matrix whose name is longer than a letter.
  const Names matrix_named_m1 = {{"A", "M1"}};
  EXPECT_EQ(write_json(SymbolNames(matrix_named_m1).math(json(R"j(["_", ["i", "a"], ["i", "ij"]])j"))),
            R"j(["_",["g",[["r","("],["_",["i","M"],["n","1"]],["r",")"]]],["i","ij"]])j");
}

// A formula written as runs of text, a subscript lowered, reads as its tree does: the
// symbol before a subscript is the subscript's base.
TEST(SymbolNames, FormulaRuns) {
  struct Run {
    const char* text;
    bool lowered;
  };
  struct Case {
    Names names;
    std::vector<Run> runs;
    const char* renamed;  // the runs joined, each lowered one in "_{}"
  } cases[] = {
      {kSwapAB, {{"(AB)", false}, {"ij", true}, {" = \u2211 a", false}, {"ik", true}, {" b", false}, {"kj", true}},
       "(BA)_{ij} = \u2211 b_{ik} a_{kj}"},
      {kLongNames, {{"(Ax)", false}, {"i", true}, {" = a", false}, {"ij", true}, {" x", false}, {"j", true}},
       "(M\u00B7x0)_{i} = m_{ij} (x0)_{j}"},
      {{{"u", "w"}, {"v", "v"}}, {{"u \u00D7 v = (u", false}, {"2", true}, {"v", false}, {"3", true}},
       "w \u00D7 v = (w_{2}v_{3}"},
      {kMatrixBesideVectorB, {{"x", false}, {"i", true}, {" = b", false}, {"i", true}, {" \u2212 a", false}, {"ij", true}},
       "x_{i} = b_{i} \u2212 (B)_{ij}"},
  };
  for (const Case& c : cases) {
    const SymbolNames names(c.names);
    std::string joined;
    for (std::size_t i = 0; i < c.runs.size(); ++i) {
      const bool before_subscript = i + 1 < c.runs.size() && c.runs[i + 1].lowered;
      const std::string run = names.run(c.runs[i].text, before_subscript);
      joined += c.runs[i].lowered ? "_{" + run + "}" : run;
    }
    EXPECT_EQ(joined, c.renamed) << c.runs.front().text;
  }
}

TEST(SymbolNames, DrawingsRenameTheirTextsOnly) {
  const SymbolNames names(kSwapUV);
  EXPECT_EQ(names.svg_texts(R"(<text class="u" x="1">u (3, 4) &amp; v</text><g id="v"/><text>proj_v u</text>)"),
            R"(<text class="u" x="1">v (3, 4) &amp; u</text><g id="v"/><text>proj_u v</text>)");
  EXPECT_EQ(names.svg_texts(R"(<svg><style>.u{fill:none}.v-u{stroke:red}</style><title>u</title></svg>)"),
            R"(<svg><style>.u{fill:none}.v-u{stroke:red}</style><title>v</title></svg>)");
}

TEST(SymbolNames, Json) {
  const JsonValue given = json(R"({"u": "v", "v": "u", "w": "w", "x": 3})");
  const SymbolNames names = SymbolNames::from_json(&given);
  EXPECT_EQ(write_json(names.to_json()), R"({"u":"v","v":"u","w":"w"})");
  EXPECT_EQ(names.name_of("u"), "v");
  EXPECT_EQ(names.name_of("w"), "w");
  EXPECT_EQ(names.name_of("z"), "z");
  const JsonValue list = json(R"(["u", "v"])");
  EXPECT_TRUE(SymbolNames::from_json(&list).empty());
  EXPECT_TRUE(SymbolNames::from_json(nullptr).empty());
  EXPECT_EQ(write_json(SymbolNames(Names{{"u", "u"}}).to_json()), "{}");
  // Entry symbols named as they are rename nothing, and still travel.
  const JsonValue listed = json(R"({"solution": {"name": "solution", "entries": ["x", "y"]}, "b": {"name": "c"}})");
  const SymbolNames entries = SymbolNames::from_json(&listed);
  EXPECT_TRUE(entries.empty());
  ASSERT_EQ(entries.entry_symbols().size(), 1u);
  EXPECT_EQ(entries.entry_symbols()[0].entries, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(write_json(entries.to_json()), R"({"solution":{"name":"solution","entries":["x","y"]}})");
}

}  // namespace
}  // namespace ov

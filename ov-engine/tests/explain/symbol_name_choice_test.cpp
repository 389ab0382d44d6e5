// The names of a page chosen from the question's names: a name is taken only where the
// page's texts stay true under it, and no name of the question is left to another value.
#include <gtest/gtest.h>

#include "ov/symbol_names.hpp"

#include "test_support.hpp"

namespace ov {
namespace {

// An expected "{}" means that the page keeps all its own names; otherwise the table lists the
// page's symbols, including those that keep their name. One doubtful name can therefore cancel the
// whole renaming, as when u and v would both be called u.
TEST(SymbolNameChoice, EveryTextStaysTrue) {
  struct Case {
    const char* what;
    // The fields are, in order: the page's symbols paired with the question's names for them
    // (empty if there is none), names already in use in the question, the texts, the formula
    // trees, the unknowns of a written system, the symbol of its solution, that symbol's meaning,
    // and the symbols that are numbers. With u in use, u moves to w because v belongs to another
    // symbol; likewise A passes B and becomes C.
    PageNaming page;
    // With the unknowns t, x, y, z the entries x_1 to x_4 take those letters in order, so the
    // vector x can no longer be called x and becomes w. With a, b, c the right-hand side b has to
    // move too, and the next free letter is d.
    const char* names;  // the chosen table, as the request carries it
  } cases[] = {
      {"a letter the texts use otherwise is no name: the page keeps A",
       {{{"A", "I"}, {"inverse", ""}}, {}, {"Gauss-Jordan elimination on [A | I]"}, {}},
       "{}"},
      {"beside a function of x, neither x nor y names an end of its interval",
       {{{"coefficients", ""}, {"a", "x"}, {"b", "y"}}, {}, {"polynomial coefficients (written out in x)"}, {}},
       "{}"},
      {"the same where the function's x is a formula tree's",
       {{{"a", "x"}, {"b", "y"}, {"n", ""}},
        {},
        {},
        {nullptr}},
       "{}"},
      {"x and y of the data are axes: the point \"at x = 1.5\" takes neither from them",
       {{{"x", ""}, {"y", ""}, {"at", "x"}}, {}, {"x values of the data"}, {}},
       "{}"},
      {"a symbol whose name the question gives another value takes the name a rename left free",
       {{{"u", "v"}, {"v", ""}, {"projection", ""}}, {}, {"the projection of u onto v"}, {}},
       R"({"projection":"projection","u":"v","v":"u"})"},
      {"a naming the question does not use lends its name to nothing: the next free letter",
       {{{"u", ""}, {"v", ""}, {"cross", ""}}, {"u"}, {"the vector u x v"}, {}},
       R"({"cross":"cross","u":"w","v":"v"})"},
      {"a matrix likewise, past the letters of other symbols",
       {{{"A", ""}, {"B", ""}, {"product", ""}}, {"A"}, {"the matrix AB"}, {}},
       R"({"product":"product","A":"C","B":"B"})"},
      {"a fresh name passes over the letters that stand for something (I)",
       {{{"H", ""}}, {"H"}, {}, {}},
       R"({"H":"J"})"},
      {"one name for two values: both keep their own",
       {{{"u", "u"}, {"v", "u"}, {"dot", ""}}, {}, {"u . v"}, {}},
       "{}"},
      {"an article, the x of a size and a possessive are no uses of a letter",
       {{{"k", "a"}, {"A", "x"}, {"p", "s"}},
        {},
        {"a number k times a matrix A", "at most 10 x 10", "Horner's rule on p"},
        {}},
       R"({"k":"a","A":"x","p":"s"})"},
      {"the letter of a matrix's entries a_ij may name a number, never a vector, whose entries it would read as",
       {{{"k", "a"}, {"A", ""}, {"product", ""}}, {}, {"the matrix k A", "(kA)_ij = k a_ij"}, {}, {}, {}, {}, {"k"}},
       R"({"product":"product","k":"a","A":"A"})"},
      {"the same letter for a vector keeps the vector's own name",
       {{{"x", "a"}, {"A", ""}, {"product", ""}}, {}, {"the vector Ax", "(Ax)_i = sum a_ij x_j"}, {}},
       "{}"},
      // A system the question writes out: its unknowns name the solution's entries, and no
      // value keeps a letter the question gives an unknown.
      {"the unknowns name the entries x_k of the vector x, which takes a letter the question leaves free",
       {{{"A", ""}, {"b", ""}, {"solution", ""}},
        {},
        {"the solution vector x", "Ax = b"},
        {},
        {"t", "x", "y", "z"},
        "solution",
        "the solution vector x"},
       R"({"solution":{"name":"solution","entries":["x_1","x_2","x_3","x_4"]},"x_1":"t","x_2":"x","x_3":"y",)"
       R"("x_4":"z","A":"A","b":"b","x":"w"})"},
      {"the entries a meaning lists take the unknowns; b takes a fresh letter, never one of those",
       {{{"A", ""}, {"b", ""}, {"solution", ""}, {"det", ""}},
        {},
        {"the solution (x, y, z)", "x_j = det A_j / det A"},
        {},
        {"a", "b", "c"},
        "solution",
        "the solution (x, y, z)"},
       R"({"solution":{"name":"solution","entries":["x","y","z"]},"det":"det","A":"A","b":"d","x":"a","y":"b",)"
       R"("z":"c"})"},
      {"an unknown names its entry whatever else the texts write with its letter",
       {{{"A", ""}, {"b", ""}, {"solution", ""}},
        {},
        {"the solution x", "x_(k+1) = x_k + alpha_k p_k"},
        {},
        {"p", "q"},
        "solution",
        "the solution x"},
       R"({"solution":{"name":"solution","entries":["x_1","x_2"]},"x_1":"p","x_2":"q","A":"A","b":"b","x":"x"})"},
      {"entries of x named out of their places leave x to them: the vector takes another letter",
       {{{"A", ""}, {"b", ""}, {"solution", ""}},
        {},
        {"the solution vector x", "Ax = b"},
        {},
        {"x2", "x\u2081"},
        "solution",
        "the solution vector x"},
       R"({"solution":{"name":"solution","entries":["x_1","x_2"]},"x_1":"x2","x_2":")"
       "x\u2081"
       R"(","A":"A","b":"b","x":"w"})"},
      {"without a solution vector, the x beside the matrix is renamed all the same",
       {{{"A", ""}, {"b", ""}, {"solutions", ""}},
        {},
        {"Whether a linear system Ax = b has a unique solution"},
        {},
        {"x", "y"},
        "solutions",
        "unique / infinitely many / none"},
       R"({"solutions":"solutions","A":"A","b":"b","x":"w"})"},
  };
  // A formula tree for g(x), in which x appears only as an identifier node, so the rule about
  // functions of x has to find it without help from the texts.
  const JsonValue function_of_x = json(R"j(["g", [["i", "p"], ["r", "("], ["i", "x"], ["r", ")"]]])j");
  // The cases are not const because the loop fills in their tree pointers. The null in the table
  // only marks the place of a tree, which must be set before chosen() reads the page.
  for (Case& c : cases) {
    for (const JsonValue*& tree : c.page.trees) tree = &function_of_x;
    // Comparing the written JSON fixes the order of the table as well: a solution and its entries
    // come ahead of A and b.
    EXPECT_EQ(write_json(SymbolNames::chosen(c.page).to_json()), c.names) << c.what;
  }
}

// The chosen table travels as JSON and is read back as chosen, not chosen again.
TEST(SymbolNameChoice, TheTableReadsBackAsChosen) {
  // The question calls the page's u by the name v, which leaves u as the free name for the page's
  // v: a plain swap.
  const PageNaming page{{{"u", "v"}, {"v", ""}}, {}, {}, {}};
  const JsonValue sent = SymbolNames::chosen(page).to_json();
  const SymbolNames read = SymbolNames::from_json(&sent);
  EXPECT_EQ(read.name_of("u"), "v");
  EXPECT_EQ(read.name_of("v"), "u");
  // Both names are replaced in one pass. Replacing v by u first and then u by v would turn "proj_v
  // u" into "proj_v v".
  EXPECT_EQ(read.text("proj_v u"), "proj_u v");

  // The symbols of a solution's entries travel with the names.
  PageNaming system{{{"A", ""}, {"b", ""}, {"solution", ""}}, {}, {}, {}, {"s", "x"}, "solution", "the solution x"};
  const JsonValue named = SymbolNames::chosen(system).to_json();
  const SymbolNames entries = SymbolNames::from_json(&named);
  // Writing the table again gives the same JSON, so nothing is lost on the way and no name is
  // chosen a second time.
  EXPECT_EQ(write_json(entries.to_json()), write_json(named));
  ASSERT_EQ(entries.entry_symbols().size(), 1u);
  EXPECT_EQ(entries.entry_symbols()[0].symbol, "solution");
  // The entries are kept under the page's own symbols x_1 and x_2, not under the question's s and
  // x; the renaming is applied when a text is written.
  EXPECT_EQ(entries.entry_symbols()[0].entries, (std::vector<std::string>{"x_1", "x_2"}));
  // The listed entries take the unknowns, x_1 as s and x_2 as x. The vector x has to give way and
  // becomes w, also inside the product Ax, and x_i follows the vector because i is no listed
  // entry.
  EXPECT_EQ(entries.text("x_2 as x_1 runs, Ax = b, x_i"), "x as s runs, Aw = b, w_i");
}

}  // namespace
}  // namespace ov

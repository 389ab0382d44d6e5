// The names of a page chosen from the question's names: a name is taken only where the
// page's texts stay true under it, and no name of the question is left to another value.
#include <gtest/gtest.h>

#include "ov/symbol_names.hpp"

#include "test_support.hpp"

namespace ov {
namespace {

TEST(SymbolNameChoice, EveryTextStaysTrue) {
  struct Case {
    const char* what;
    PageNaming page;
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
  };
  const JsonValue function_of_x = json(R"j(["g", [["i", "p"], ["r", "("], ["i", "x"], ["r", ")"]]])j");
  for (Case& c : cases) {
    for (const JsonValue*& tree : c.page.trees) tree = &function_of_x;
    EXPECT_EQ(write_json(SymbolNames::chosen(c.page).to_json()), c.names) << c.what;
  }
}

// The chosen table travels as JSON and is read back as chosen, not chosen again.
TEST(SymbolNameChoice, TheTableReadsBackAsChosen) {
  const PageNaming page{{{"u", "v"}, {"v", ""}}, {}, {}, {}};
  const JsonValue sent = SymbolNames::chosen(page).to_json();
  const SymbolNames read = SymbolNames::from_json(&sent);
  EXPECT_EQ(read.name_of("u"), "v");
  EXPECT_EQ(read.name_of("v"), "u");
  EXPECT_EQ(read.text("proj_v u"), "proj_u v");
}

}  // namespace
}  // namespace ov

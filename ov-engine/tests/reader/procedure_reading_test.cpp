// Procedure readings: explicit assignments, the order of ordered operands, the assembly of
// inputs and needs, the doubt about optional inputs, and the question's word pieces; on
// copies of the model's entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ov/reading.hpp"
#include "support/reading_fixture.hpp"

namespace ov {
namespace {

using test::has_doubt;
using test::inputs_text;
using test::read_as;
using test::words_text;

TEST(ExplicitAssignments, FillInputsInDeclaredOrder) {
  struct Case {
    const char* key;
    const char* question;
    const char* inputs;
  };
  const Case cases[] = {
      {"matrix_addition", "Compute A + B for B = [[2, 3], [4, 5]] and A = [[1, 0], [0, 1]].",
       "A=[[1,0],[0,1]] B=[[2,3],[4,5]]"},
      {"adjugate", "Find the adjugate of A: [[1, 2], [3, 4]].", "A=[[1,2],[3,4]]"},  // a colon works like "="
      {"newton_divided_differences", "Compute the divided differences of the data x = (0, 1, 3), y = (1, 2, 10).",
       "x=[0,1,3] y=[1,2,10]"},
      {"beam_load", "Load m = 5 kg with k = 20 % and rate = 3.", "m='5 kg' k=0.2 rate=3.0"},
      {"beam_load", "Load m = 5 kg with k = 20.", "m='5 kg' k=20.0"},
      {"beam_load", "Load m = 5 kg, k = 2, steps = 3.", "m='5 kg' k=2.0 steps=3.0"},  // named: Float even so
      {"beam_load", "Load m=2 kg, k=1, method = qr.", "m='2 kg' k=1.0 method='qr'"},
      {"beam_load", "Load m=2 kg, k=1, label = Left and more", "m='2 kg' k=1.0 label='Left'"},
      {"beam_load", "Load m=2 kg, k=1, label = Left", "m='2 kg' k=1.0 label='Left'"},
      {"beam_load", "Load m=2 kg, k=[1, 2]", "m='2 kg'"},  // a group never goes to a number input
      {"adjugate", "Find the adjugate of A = 5.", ""},      // nor a number to a matrix input
  };
  for (const Case& c : cases) {
    const Reading r = read_as(c.key, c.question);
    EXPECT_EQ(inputs_text(r), c.inputs) << c.question;
  }
}

TEST(ExplicitAssignments, AssignmentTokensAreUsed) {
  // Both groups were taken by their assignments, so nothing is left to place.
  const Reading r = read_as("matrix_addition", "Compute A + B for A = [[1, 0], [0, 1]] and B = [[2, 3], [4, 5]].");
  EXPECT_TRUE(r.needs.empty());
  EXPECT_EQ(r.unplaced, 0u);
  EXPECT_FALSE(has_doubt(r, "a list that is not a list of numbers"));
  EXPECT_FALSE(has_doubt(r, "which list is which is not clear from the words before them"));
  // The pairs were named, so they are no points written as pairs.
  const Reading d =
      read_as("newton_divided_differences", "Compute the divided differences of the data x = (0, 1, 3), y = (1, 2, 10).");
  EXPECT_FALSE(has_doubt(d, "points written as pairs are read only by a documented form"));
}

TEST(ExplicitAssignments, DoubtsAboutUnitsExpressionsAndRepeats) {
  struct Case {
    const char* key;
    const char* question;
    const char* doubt;
  };
  const Case cases[] = {
      {"beam_load", "Load m = 5 with k = 2.", "m needs a unit of its kind"},
      {"beam_load", "Load m = 5 s with k = 2.", "m needs a unit of its kind"},
      {"beam_load", "Load m = 5 kg with k = 2 kg.", "k is a pure number, but a unit is written after it"},
      {"beam_load", "Load m = 5 kg, label = left end.", "label is written as an expression this reader does not read"},
      {"adjugate", "Find the adjugate of A = [[1, 2], [3, 4]] where A = [[2, 0], [0, 2]].", "A is given twice, as [[1, 2], [3, 4]] and [[2, 0], [0, 2]]"},
  };
  for (const Case& c : cases) {
    const Reading r = read_as(c.key, c.question);
    EXPECT_TRUE(has_doubt(r, c.doubt)) << c.question << " -> " << test::doubts_text(r);
  }
  // The later value of a repeated symbol wins.
  EXPECT_EQ(inputs_text(read_as("adjugate", "Find the adjugate of A = [[1, 2], [3, 4]] where A = [[2, 0], [0, 2]].")),
            "A=[[2,0],[0,2]]");
}

TEST(ExplicitAssignments, ForeignSymbolsCountAsUnplaced) {
  // b is an input of solve_linear_system: its value belongs to no input of the adjugate.
  const Reading r = read_as("adjugate", "Find the adjugate of A = [[1, 2], [3, 4]] with b = [1, 2].");
  EXPECT_EQ(inputs_text(r), "A=[[1,2],[3,4]]");
  EXPECT_EQ(r.unplaced, 1u);
  // No assignment in questions of one or two tokens, or with "=" last.
  EXPECT_EQ(read_as("adjugate", "A =").unplaced, 0u);
  EXPECT_EQ(read_as("adjugate", "b =").unplaced, 0u);
  EXPECT_EQ(read_as("adjugate", "b = 1").unplaced, 1u);
}

TEST(ExplicitAssignments, AnUnknownThatEndsATermTakesNoValue) {
  struct Case {
    const char* key;
    const char* question;
    const char* inputs;
    std::uint64_t unplaced;
  };
  const Case cases[] = {
      // x is multiplied by the matrix before it: the vector after "=" is a stated list.
      {"solve_linear_system", "Solve [[4, 1], [2, 5]] x = (6, 12).", "A=[[4,1],[2,5]] b=[6,12]", 0},
      {"solve_linear_system", "Solve [[4, 1], [2, 5]]x = (6, 12).", "A=[[4,1],[2,5]] b=[6,12]", 0},
      // Named after a word, x is a symbol of another capability, whose value this one does not take.
      {"solve_linear_system", "Solve it with A = [[4, 1], [2, 5]] and x = (6, 12).", "A=[[4,1],[2,5]]", 1},
      // A value an assignment has just given is no factor of the next name.
      {"dot_product", "Find u \u00B7 v for u = (1, 2) v = (3, 4).", "u=[1,2] v=[3,4]", 0},
      {"polynomial_evaluation", "Evaluate [1, 2, 3] at x = 2.", "coefficients=[1,2,3] x=2.0", 0},
  };
  for (const Case& c : cases) {
    const Reading r = read_as(c.key, c.question);
    EXPECT_EQ(inputs_text(r), c.inputs) << c.question;
    EXPECT_EQ(r.unplaced, c.unplaced) << c.question;
  }
}

// The operands of a difference go where the question puts them: by a formula it writes,
// else by the order its request names them or their places, else by names the capability
// gives its own inputs. Where these disagree, or a formula of the values is not read, the
// values keep the order written and the reading is doubted. A sum, whose operands the fixture does not mark as ordered, places them by name.
TEST(OrderedOperands, GoWhereTheQuestionPutsThem) {
  struct Case {
    const char* key;
    const char* question;
    const char* inputs;
    bool unclear;
  };
  const Case cases[] = {
      {"vector_subtraction", "Let u = (1, 2) and v = (3, 4). Find v - u.", "u=[3,4] v=[1,2]", false},
      {"vector_subtraction", "Find v-u for u = (1, 2) and v = (3, 4).", "u=[3,4] v=[1,2]", false},
      {"vector_subtraction", "Find the difference of v = (1, 2) and u = (3, 4).", "u=[1,2] v=[3,4]", false},
      {"vector_subtraction", "Subtract u = (1, 2) from v = (3, 4).", "u=[3,4] v=[1,2]", false},
      {"vector_subtraction", "Subtract (1, 2) from the vector (3, 4).", "u=[3,4] v=[1,2]", false},
      {"vector_subtraction", "Let v = (1, 2) and u = (3, 4). Find the difference.", "u=[3,4] v=[1,2]", false},
      {"vector_subtraction", "Let a = (1, 2) and b = (3, 4). Find the difference.", "u=[1,2] v=[3,4]", false},
      {"vector_subtraction", "Let w = (1, 2) and v = (3, 4). Find the difference.", "u=[1,2] v=[3,4]", false},
      {"vector_subtraction", "Let v = (1, 2) and w = (3, 4). Find the difference.", "u=[1,2] v=[3,4]", true},
      {"vector_subtraction", "Find the difference of u and v, that is v - u, for u = (1, 2) and v = (3, 4).",
       "u=[1,2] v=[3,4]", true},
      // The formula in parentheses; values referred to by their places; a formula of the
      // values that is not the difference's, and a place no value has.
      {"vector_subtraction", "Find (v - u) for u = (1, 2) and v = (3, 4).", "u=[3,4] v=[1,2]", false},
      {"vector_subtraction", "Subtract the first from the second, where u = (1, 2) and v = (3, 4).",
       "u=[3,4] v=[1,2]", false},
      {"vector_subtraction", "Find the difference of the latter and the former for u = (1, 2) and v = (3, 4).",
       "u=[3,4] v=[1,2]", false},
      {"vector_subtraction", "Find v + u for u = (1, 2) and v = (3, 4).", "u=[1,2] v=[3,4]", true},
      {"vector_subtraction", "Subtract the third from the second, where u = (1, 2) and v = (3, 4).",
       "u=[1,2] v=[3,4]", true},
      {"matrix_subtraction", "Let B = [[1, 2], [3, 4]] and A = [[0, 1], [1, 0]]. Compute B - A.",
       "A=[[1,2],[3,4]] B=[[0,1],[1,0]]", false},
      {"matrix_subtraction", "Subtract B = [[1, 2], [3, 4]] from A = [[0, 1], [1, 0]] on the left.",
       "A=[[1,2],[3,4]] B=[[0,1],[1,0]]", true},
      {"matrix_addition", "Find the sum of B = [[1, 2], [3, 4]] and A = [[0, 1], [1, 0]].",
       "A=[[0,1],[1,0]] B=[[1,2],[3,4]]", false},
  };
  for (const Case& c : cases) {
    const Reading r = read_as(c.key, c.question);
    EXPECT_EQ(inputs_text(r), c.inputs) << c.question;
    EXPECT_EQ(has_doubt(r, "the order of the values is not clear from the question"), c.unclear)
        << c.question << " -> " << test::doubts_text(r);
    EXPECT_EQ(r.unplaced, 0u) << c.question;
  }
}

TEST(Assembly, NeedsInDeclaredOrderAndOptionalInputsMentioned) {
  const Reading r = read_as("midpoint_rule", "Use the midpoint rule.");
  EXPECT_EQ(words_text(r.needs), "coefficients a b n");
  EXPECT_TRUE(r.inputs.empty());
  EXPECT_FALSE(r.complete());

  // "growth" names only the optional rate, which got no value.
  const Reading growth = read_as("beam_load", "Load m = 5 kg with k = 2 and some growth.");
  EXPECT_TRUE(has_doubt(growth, "the question mentions 'growth' of the optional input rate, which is not read"))
      << test::doubts_text(growth);
  // A required input in the same position is a need instead.
  const Reading safety = read_as("beam_load", "Load m = 5 kg with the safety factor.");
  EXPECT_EQ(words_text(safety.needs), "k");
  // "stress" is a word of the choice input's meaning, but choices are never asked about.
  const Reading stress = read_as("beam_load", "Load m = 5 kg with k = 2: how is the stress found?");
  for (const std::string& d : stress.doubts) EXPECT_EQ(d.find("optional input method"), std::string::npos) << d;
  // "load" is in every meaning of the capability but the share's: still distinctive, and said.
  const Reading share = read_as("beam_load", "Load m = 5 kg with k = 2 and rate = 1.");
  EXPECT_TRUE(has_doubt(share, "the question mentions 'load' of the optional input share, which is not read"));
}

TEST(QuestionWordPieces, WordsSplitAtHyphensWithoutApostrophes) {
  EXPECT_EQ(words_text(question_word_pieces(tokenize_question("The x-axis isn't 5 [1, 2] (3, 4) +"))),
            "the x axis isnt");
  EXPECT_TRUE(question_word_pieces(tokenize_question("")).empty());
}

}  // namespace
}  // namespace ov

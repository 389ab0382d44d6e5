// Questions that name their values, on the whole model: a name given a value is no word of
// a capability; a named value reads as the value written in its place, in every way of
// naming it, documented questions included; the value asked about is the value used, the
// other named values context; two values for one input are asked back naming both; and the
// answer tells the question's name of each value.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "la/registration.hpp"
#include "la_ask_answers.hpp"
#include "ov/ask.hpp"
#include "ov/json.hpp"
#include "ov/reader_index.hpp"

namespace la::ask_named_values_test {
namespace {

using ask_test::text_of;
using ask_test::answer_values;
using ask_test::expected_values;
using ask_test::expect_output_near;

// A name the question assigns a value to stands for the user's value, wherever the
// question writes it: it is no word of a capability, neither for reading the question nor
// for the closest capabilities offered when none reads it (the "D" of "If D = [[...]]" is
// not the "D" of "2-D" or "3-D"). It still points, name for name and written the same, to a
// capability that takes an input of that name.
TEST(ModelAsk, ANameTheQuestionAssignsAValueToIsNoWordOfACapability) {
  const ov::Model& model = linear_algebra_model();
  struct Case {
    const char* question;
    const char* outcome;
    const char* capability;  // "null" when none reads it
  } cases[] = {
      {"Let D = (5, 6, 5)", "UNRECOGNIZED_FORMAT", "null"},
      // The d of a tridiagonal system's right-hand side, and the u and v of a dot product.
      {"Let d = (5, 6, 5)", "NEEDS_INPUT", "tridiagonal_solve"},
      {"Find u \u00B7 v. u = (-1, 2), v = (3, 1)", "SOLVED", "dot_product"},
      // Words no value is assigned to still count, the "2-D" of the name among them.
      {"Solve the 2-D Poisson equation with f = [[1, 1], [1, 1]] and h = 0.5", "SOLVED", "poisson_2d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const ov::JsonValue a = ov::ask(model, c.question);
    EXPECT_EQ(text_of(a, "outcome"), c.outcome) << text_of(a, "message");
    EXPECT_EQ(text_of(a, "capability"), c.capability);
    if (std::string_view(c.capability) != "null") continue;
    const std::string hits = ov::search_capabilities(model, c.question, 20);
    for (const char* d_word : {"\"poisson_2d\"", "\"poisson_1d\"", "\"cross_product\"", "\"tridiagonal_solve\""})
      EXPECT_EQ(hits.find(d_word), std::string::npos) << hits;
  }
}

// A value the question names reads as if it were written where its name stands, in every
// way of naming it, for a matrix, a vector or a number, under the capability's own symbol
// or another letter: the question gets the outcome, capability and inputs of the same
// question written without the name, refusals included. A value written in a formula keeps
// its name, and the formula places it ("u . (v x w)").
TEST(ModelAsk, AValueTheQuestionNamesReadsAsTheValueWrittenInItsPlace) {
  const ov::Model& model = linear_algebra_model();
  struct Case {
    const char* named;
    const char* plain;
    const char* output;  // an output whose numbers are checked, or nullptr
    std::vector<double> numbers;  // closed forms of that output, rows flattened
  } cases[] = {
      // P A = L U with the rows of [[1, 2], [3, 4]] swapped: U = [[3, 4], [0, 2/3]].
      {"Find the LU decomposition of A = [[1, 2], [3, 4]].", "Find the LU decomposition of [[1, 2], [3, 4]].", "U",
       {3, 4, 0, 2.0 / 3}},
      {"Let M = [[1, 2], [3, 4]]. Find the LU decomposition of M.", "Find the LU decomposition of [[1, 2], [3, 4]].",
       nullptr, {}},
      {"Find the LU decomposition of B, where B = [[1, 2], [3, 4]].",
       "Find the LU decomposition of [[1, 2], [3, 4]].", nullptr, {}},
      {"Given A = [[1, 2], [3, 4]], find the LU decomposition of A.",
       "Find the LU decomposition of [[1, 2], [3, 4]].", nullptr, {}},
      {"Let M be the matrix [[4, 2], [2, 3]]. Find the Cholesky decomposition of M.",
       "Find the Cholesky decomposition of [[4, 2], [2, 3]].", "L", {2, 0, 1, std::sqrt(2.0)}},
      {"Find the determinant of A for A = [[2, 1], [1, 3]].", "Find the determinant of [[2, 1], [1, 3]].", "det",
       {5}},
      {"If M = [[2, -1], [-1, 2]], is the matrix M positive definite?",
       "Is the matrix [[2, -1], [-1, 2]] positive definite?", "leading_minors", {2, 3}},
      {"Let A = [[1, 2], [2, 1]]. Find the Cholesky decomposition of A.",
       "Find the Cholesky decomposition of [[1, 2], [2, 1]].", nullptr, {}},
      {"Find the eigenvalues of A, where A = [[2, 0], [0, 3]].", "Find the eigenvalues of [[2, 0], [0, 3]].", nullptr,
       {}},
      {"Normalize the vector s = (1, 2, 2).", "Normalize the vector (1, 2, 2).", "unit", {1.0 / 3, 2.0 / 3, 2.0 / 3}},
      {"Given p = (3, 4), find the length of the vector p.", "Find the length of the vector (3, 4).", "norm", {5}},
      // Numbers, also where a formula or a hyphenated word writes the name.
      {"Rotate the vector (1, 0) by t degrees, where t = 90.", "Rotate the vector (1, 0) by 90 degrees.", "rotated",
       {0, 1}},
      {"Let c = 4. Multiply the vector (1, -2, 3) by c.", "Multiply the vector (1, -2, 3) by 4.", "product",
       {4, -8, 12}},
      {"Compute A^k for A = [[1, 1], [0, 1]] and k = 3.", "Compute A^3 for A = [[1, 1], [0, 1]].", "power",
       {1, 3, 0, 1}},
      {"Find the best rank-k approximation of A, where A = [[3, 0], [0, 1]] and k = 1.",
       "Find the best rank-1 approximation of [[3, 0], [0, 1]].", "approximation", {3, 0, 0, 0}},
      // A name that is also an article: p(3) = 54 - 54 + 6 - 1.
      {"Evaluate p(x) = 2x^3 - 6x^2 + 2x - 1 at x = a, where a = 3.",
       "Evaluate p(x) = 2x^3 - 6x^2 + 2x - 1 at x = 3.", "value", {5}},
      // u . (v x w) = det [u; v; w] = 2 (12 - 0) - 0 + 1 (1 - 0) = 25.
      {"Given u = (2, 0, 1), v = (1, 3, 0) and w = (0, 1, 4), find u . (v x w).",
       "Find the scalar triple product of (2, 0, 1), (1, 3, 0) and (0, 1, 4).", "triple", {25}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    const ov::JsonValue a = ov::ask(model, c.named);
    const ov::JsonValue plain = ov::ask(model, c.plain);
    EXPECT_EQ(text_of(a, "outcome"), text_of(plain, "outcome")) << text_of(a, "message");
    EXPECT_EQ(text_of(a, "capability"), text_of(plain, "capability"));
    EXPECT_EQ(answer_values(a), answer_values(plain));
    if (c.output == nullptr) continue;
    EXPECT_EQ(text_of(a, "outcome"), "SOLVED");
    expect_output_near(a, c.output, c.numbers, 1e-15);
  }
}

// A question that names several values and asks about some of them is the question with
// each value it uses written where it uses it: the other named values are context, which
// fill no input and are no values left unplaced, whether their names are the capability's
// symbols or not; a value the question writes (an exponent, a factor) is never replaced by
// a named one; where the question says nothing of which values, the named ones are its
// operands. Each question gets its plain twin's outcome, capability and inputs, and the
// closed form of its result.
TEST(ModelAsk, TheValueAskedAboutIsTheValueUsed) {
  const ov::Model& model = linear_algebra_model();
  struct Case {
    const char* named;
    const char* plain;
    const char* output;
    std::vector<double> numbers;  // closed forms of that output, rows flattened
  } cases[] = {
      // Matrices: diag(2, 4) has inverse diag(1/2, 1/4), determinant 8, trace 6, rank 2.
      {"Let A = [[1, 2], [3, 4]] and B = [[2, 0], [0, 4]]. Find the inverse of B.",
       "Find the inverse of [[2, 0], [0, 4]].", "inverse", {0.5, 0, 0, 0.25}},
      {"Let A = [[1, 2], [3, 4]] and B = [[2, 0], [0, 4]]. Find the determinant of B.",
       "Find the determinant of [[2, 0], [0, 4]].", "det", {8}},
      {"Let A = [[1, 2], [3, 4]] and B = [[2, 0], [0, 4]]. Find the trace of B.", "Find the trace of [[2, 0], [0, 4]].",
       "trace", {6}},
      {"Let A = [[1, 2], [3, 4]] and B = [[2, 0], [0, 4]]. Find the rank of B.", "Find the rank of [[2, 0], [0, 4]].",
       "rank", {2}},
      // The named value of the capability's own symbol is the one asked about, the other context.
      {"Let A = [[2, 0], [0, 4]] and B = [[1, 2], [3, 4]]. Find the inverse of A.",
       "Find the inverse of [[2, 0], [0, 4]].", "inverse", {0.5, 0, 0, 0.25}},
      // [[2, 0], [0, 4]] + [[1, 1], [1, 1]].
      {"Let A = [[1, 2], [3, 4]], B = [[2, 0], [0, 4]] and C = [[1, 1], [1, 1]]. Find the sum of B and C.",
       "Find the sum of [[2, 0], [0, 4]] and [[1, 1], [1, 1]].", "sum", {3, 1, 1, 5}},
      // Vectors: (3, 4) / 5; (4, 5, 6) . (7, 8, 10) = 28 + 40 + 60; |(0, 2)| = 2.
      {"Let a = (1, 2) and b = (3, 4). Find the unit vector in the direction of b.",
       "Find the unit vector in the direction of (3, 4).", "unit", {0.6, 0.8}},
      {"Let u = (1, 2, 3), v = (4, 5, 6) and w = (7, 8, 10). Find the dot product of v and w.",
       "Find the dot product of (4, 5, 6) and (7, 8, 10).", "dot", {128}},
      {"Let u = (3, 4) and v = (0, 2). Find the norm of v.", "Find the norm of the vector (0, 2).", "norm", {2}},
      // Unused named values, of the capability's symbols or not: (1, 2, 3) x (4, 5, 6) =
      // (-3, 6, -3); [[2, 1], [1, 1]] has determinant 1.
      {"Let u = (9, 9, 9). Find the cross product of (1, 2, 3) and (4, 5, 6).",
       "Find the cross product of (1, 2, 3) and (4, 5, 6).", "cross", {-3, 6, -3}},
      {"Let B = [[1, 1], [1, 1]]. Find the inverse of [[2, 1], [1, 1]].", "Find the inverse of [[2, 1], [1, 1]].",
       "inverse", {1, -1, -1, 2}},
      {"Let A = [[1, 1], [1, 1]]. Find the inverse of [[2, 1], [1, 1]].", "Find the inverse of [[2, 1], [1, 1]].",
       "inverse", {1, -1, -1, 2}},
      // A value named in passing, in a sentence that requests nothing before the request, is
      // context too, as is what that sentence says of it: det [[2, -1, 0], [1, 4, -2], [0, 5,
      // 1]] = 2 (4 + 10) + 1 (1 - 0) = 29, the trace 2 + 4 + 1 = 7.
      {"Lecture notes. We also recalled the matrix B = [[1, 2], [3, 4]], whose determinant is -2. "
       "Write A for [[2, -1, 0], [1, 4, -2], [0, 5, 1]]. Find the determinant of A.",
       "Find the determinant of [[2, -1, 0], [1, 4, -2], [0, 5, 1]].", "det", {29}},
      {"The matrix B = [[1, 2], [3, 4]] has rank 2. Let A = [[2, -1, 0], [1, 4, -2], [0, 5, 1]]. Find the trace of A.",
       "Find the trace of [[2, -1, 0], [1, 4, -2], [0, 5, 1]].", "trace", {7}},
      // No value said: the named values are the operands.
      {"Let u = (1, 2, 3) and v = (4, 5, 6). Find the cross product.",
       "Find the cross product of (1, 2, 3) and (4, 5, 6).", "cross", {-3, 6, -3}},
      // A number the question writes is never replaced by a named one of another symbol:
      // 3 [[1, 2], [3, 4]]. One of the same symbol is asked back (below).
      {"Let c = 7. Multiply the matrix [[1, 2], [3, 4]] by 3.", "Multiply the matrix [[1, 2], [3, 4]] by 3.", "product",
       {3, 6, 9, 12}},
      // A name stands as one only as a word of its own: not the x of "2 x 2".
      {"Let x = 5. Find the determinant of the 2 x 2 matrix [[1, 2], [3, 4]].",
       "Find the determinant of the 2 x 2 matrix [[1, 2], [3, 4]].", "det", {-2}},
      // Named values in the formula the question writes: w x u = (0, 1, 0) x (1, 0, 0).
      {"Suppose u = (1, 0, 0) and w = (0, 1, 0). Find the cross product w x u.",
       "Find the cross product of (0, 1, 0) and (1, 0, 0).", "cross", {0, 0, -1}},
      // A vector spoken of by its name alone, and numbers named where they are spoken of.
      {"Let v = (1, 2, 2). What is the length of v?", "What is the length of the vector (1, 2, 2)?", "norm", {3}},
      {"Let v = (1, 2, 2). Find the magnitude of v.", "Find the magnitude of the vector (1, 2, 2).", "norm", {3}},
      {"Scale the vector v = (3, 1) by k = -2.", "Scale the vector (3, 1) by k = -2.", "product", {-6, -2}},
      {"Given v = (3, 1), scale the vector v by k = -2.", "Scale the vector (3, 1) by k = -2.", "product", {-6, -2}},
      // The number a value is scaled by is the scalar, named or not: 5 [[1, -1], [2, 0]].
      {"Scale the matrix [[1, -1], [2, 0]] by 5", "Scale the matrix [[1, -1], [2, 0]] by k = 5.", "product",
       {5, -5, 10, 0}},
      // A named value is one operand where its name stands, after "that" too, and inside a
      // hyphenated difference, whose sign a negative value turns: 2*1 + 3y = 8 gives y = 2;
      // x - (-3) = 5, x + y = 1 gives (2, -1).
      {"Given that x = 1, solve 2x + 3y = 8 for y.", "Solve 2*1 + 3y = 8 for y.", "solution", {2}},
      {"Let z = -3. Solve x-z = 5, x + y = 1.", "Solve x + 3 = 5, x + y = 1.", "solution", {2, -1}},
      // Names of the capability's own symbols place the values the words leave open: 1 (1,
      // 0) + 2 (1, 1) = (3, 2); M has rank 2, so it is its own best rank-2 approximation;
      // the 4-point nodes are +-sqrt(3/7 -+ (2/7) sqrt(6/5)); the natural spline through
      // (k, k^3) has second derivatives 24/5 and 84/5 at 1 and 2, and is 63/20 at 1.5 ("at
      // at": the word, then the name).
      {"Let S = [[1, 0], [1, 1]] and v = (3, 2). Find the coordinates of v in the basis S.",
       "Find the coordinates of the vector (3, 2) in the basis [[1, 0], [1, 1]].", "coordinates", {1, 2}},
      {"Let k = 2 and M = [[3, 1], [1, 3]]. Find the best rank k approximation of M.",
       "Find the best rank-2 approximation of [[3, 1], [1, 3]].", "approximation", {3, 1, 1, 3}},
      {"Let n = 4. Find the Gauss-Legendre nodes and weights for n points.",
       "What are the Gauss-Legendre nodes and weights for n = 4?", "nodes",
       {-std::sqrt(3.0 / 7 + 2.0 / 7 * std::sqrt(1.2)), -std::sqrt(3.0 / 7 - 2.0 / 7 * std::sqrt(1.2)),
        std::sqrt(3.0 / 7 - 2.0 / 7 * std::sqrt(1.2)), std::sqrt(3.0 / 7 + 2.0 / 7 * std::sqrt(1.2))}},
      {"Let x = (0, 1, 2, 3) and y = (0, 1, 8, 27) and at = 1.5. Evaluate the natural cubic spline of the data x = x, "
       "y = y at at.",
       "Evaluate the natural cubic spline of the data x = (0, 1, 2, 3), y = (0, 1, 8, 27) at 1.5.", "value", {3.15}},
      // A naming by another name gives that name's value: u = (1, -1) and v = (2, 3), so u v^T
      // = [[2, 3], [-2, -3]]; A^T A = [[2, 1], [1, 2]] and A^T b = (1, 1) give (1/3, 1/3).
      {"Let v be [1, -1] and u be [2, 3]. Compute the outer product of u = v and v = u.",
       "Compute the outer product of u = [1, -1] and v = [2, 3].", "outer", {2, 3, -2, -3}},
      {"Let b be [[1, 0], [0, 1], [1, 1]] and A be (1, 1, 0). Find the least squares solution of Ax = b for A = b and "
       "b = A.",
       "Find the least squares solution of Ax = b for A = [[1, 0], [0, 1], [1, 1]] and b = (1, 1, 0).", "solution",
       {1.0 / 3, 1.0 / 3}},
      {"B = [[4, 3], [2, 1]] and A = [[1, 2], [3, 4]]. Compute A - B for A = B and B = A.",
       "Compute A - B for A = [[4, 3], [2, 1]] and B = [[1, 2], [3, 4]].", "difference", {3, 1, -1, -3}},
      {"Let M = [[1, 0], [0, 1]] and N = [[2, 3], [4, 5]]. Compute A + B for A = M and B = N.",
       "Compute A + B for A = [[1, 0], [0, 1]] and B = [[2, 3], [4, 5]].", "sum", {3, 3, 4, 6}},
      // A name given a formula of other names is no naming by another name.
      {"Let u = (1, 2, 3) and v = (4, 5, 6). Find w = u x v.", "Find the cross product of (1, 2, 3) and (4, 5, 6).",
       "cross", {-3, 6, -3}},
      // The x of a polynomial is its variable, never the name: 3^4 - 3 * 3 + 1 = 73.
      {"Let x = 3. Use Horner's method to evaluate x^4 - 3x + 1 at x.",
       "Use Horner's method to evaluate x^4 - 3x + 1 at x = 3.", "value", {73}},
      {"Let t = 3. Evaluate p(x) = x^4 - 3x + 1 at t.", "Evaluate p(x) = x^4 - 3x + 1 at x = 3.", "value", {73}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    const ov::JsonValue a = ov::ask(model, c.named);
    const ov::JsonValue plain = ov::ask(model, c.plain);
    EXPECT_EQ(text_of(a, "outcome"), "SOLVED") << text_of(a, "message");
    EXPECT_EQ(text_of(a, "outcome"), text_of(plain, "outcome"));
    EXPECT_EQ(text_of(a, "capability"), text_of(plain, "capability"));
    EXPECT_EQ(answer_values(a), answer_values(plain));
    expect_output_near(a, c.output, c.numbers);
  }
}

// A documented question with its values named reads as documented in every way of naming
// them: the value's name as the capability's symbol, as another letter, in a clause before
// or after the request, or where the value is spoken of.
TEST(ModelAsk, EveryNamingOfADocumentedQuestionReadsAsDocumented) {
  const ov::Model& model = linear_algebra_model();
  struct Case {
    const char* documented;
    const char* with_names;  // the documented question with "{0}", "{1}" for the named values
    std::vector<std::pair<const char*, const char*>> named;  // (name, value) in order
  } cases[] = {
      {"Find the cross product of (1, 2, 3) and (4, 5, 6).", "Find the cross product of {0} and {1}.",
       {{"u", "(1, 2, 3)"}, {"v", "(4, 5, 6)"}}},
      {"Find the cross product of (1, 2, 3) and (4, 5, 6).", "Find the cross product of {0} and {1}.",
       {{"p", "(1, 2, 3)"}, {"q", "(4, 5, 6)"}}},
      {"Find the inverse of [[2, 1], [1, 1]].", "Find the inverse of {0}.", {{"M", "[[2, 1], [1, 1]]"}}},
      {"Multiply the matrix [[1, 2], [3, 4]] by 3.", "Multiply the matrix {0} by {1}.",
       {{"A", "[[1, 2], [3, 4]]"}, {"c", "3"}}},
      // Names of the capability's own symbols, where the words with the values in place do
      // not say where each goes.
      {"Find the best rank-1 approximation of [[3, 0], [0, 1]].", "Find the best rank {1} approximation of {0}.",
       {{"M", "[[3, 0], [0, 1]]"}, {"k", "1"}}},
      {"What are the Gauss-Legendre nodes and weights for n = 2?",
       "What are the Gauss-Legendre nodes and weights for {0} points?", {{"n", "2"}}},
      {"Evaluate the natural cubic spline of the data x = (0, 1, 2, 3), y = (0, 1, 8, 27) at 1.5.",
       "Evaluate the natural cubic spline of the data x = {0}, y = {1} at {2}.",
       {{"x", "(0, 1, 2, 3)"}, {"y", "(0, 1, 8, 27)"}, {"at", "1.5"}}},
      // Inputs given the values of other names; the x of a polynomial, never a name.
      {"Find the least squares solution of Ax = b for A = [[1, 0], [0, 1], [1, 1]] and b = (1, 1, 0).",
       "Find the least squares solution of Ax = b for A = {0} and b = {1}.",
       {{"M", "[[1, 0], [0, 1], [1, 1]]"}, {"q", "(1, 1, 0)"}}},
      {"Evaluate p(x) = 2x^3 - 6x^2 + 2x - 1 at x = 3.", "Evaluate p(x) = 2x^3 - 6x^2 + 2x - 1 at {0}.", {{"x", "3"}}},
  };
  const auto fill = [](std::string text, const std::vector<std::string>& values) {
    for (std::size_t k = 0; k < values.size(); ++k) {
      const std::string slot = "{" + std::to_string(k) + "}";
      text.replace(text.find(slot), slot.size(), values[k]);
    }
    return text;
  };
  for (const Case& c : cases) {
    std::vector<std::string> names, values, eq, be, given_by;
    for (const auto& [name, value] : c.named) {
      names.emplace_back(name);
      values.emplace_back(value);
      eq.push_back(std::string(name) + " = " + value);
      be.push_back(std::string(name) + " be " + value);
      given_by.push_back(std::string(value).starts_with("[[") ? std::string("the matrix ") + name + " given by " + value
                                                               : std::string(name) + " = " + value);
    }
    const auto joined = [](const std::vector<std::string>& items) {
      std::string out = items[0];
      for (std::size_t k = 1; k < items.size(); ++k) out += (k + 1 == items.size() ? " and " : ", ") + items[k];
      return out;
    };
    std::string request = fill(c.with_names, names);
    std::string lowered = request;
    lowered[0] = static_cast<char>(lowered[0] - 'A' + 'a');
    const std::string body = request.substr(0, request.size() - 1);
    const std::vector<std::string> askings = {
        fill(c.with_names, eq),
        "Let " + joined(eq) + ". " + request,
        "Let " + joined(be) + ". " + request,
        "Given " + joined(eq) + ", " + lowered,
        "Suppose " + joined(eq) + ". " + request,
        "Consider " + joined(eq) + ". " + request,
        body + ", where " + joined(eq) + ".",
        body + " for " + joined(eq) + ".",
        "If " + joined(eq) + ", " + lowered,
        "For " + joined(given_by) + ", " + lowered,
    };
    const ov::JsonValue documented = ov::ask(model, c.documented);
    for (const std::string& q : askings) {
      SCOPED_TRACE(q);
      const ov::JsonValue a = ov::ask(model, q);
      EXPECT_EQ(text_of(a, "outcome"), "SOLVED") << text_of(a, "message");
      EXPECT_EQ(text_of(a, "capability"), text_of(documented, "capability"));
      EXPECT_EQ(answer_values(a), answer_values(documented));
    }
  }
}

// Two values for one input, one named and one written, or one name given two values: the
// question is asked back, naming both.
TEST(ModelAsk, TwoValuesForOneInputAreAskedBackNamingBoth) {
  const ov::Model& model = linear_algebra_model();
  struct Case {
    const char* question;
    const char* said;  // what the message says of the two values
  } cases[] = {
      {"Let n = 4. Use the midpoint rule with n = 6 subintervals to integrate x^2 from 0 to 2.",
       "n is given twice, as 4 and 6"},
      {"Let A = [[1, 2], [3, 4]]. Find the determinant of A = [[5, 6], [7, 8]].",
       "A is given twice, as [[1, 2], [3, 4]] and [[5, 6], [7, 8]]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const ov::JsonValue a = ov::ask(model, c.question);
    EXPECT_EQ(text_of(a, "outcome"), "NEEDS_INPUT");
    EXPECT_NE(text_of(a, "message").find(c.said), std::string::npos) << text_of(a, "message");
  }
}

// A number named by an input's symbol, never spoken of again or named beside a formula that
// writes that input, where the question writes another number for the input (an exponent, a
// start, a count, an end of an interval): the question is asked back naming both, the form
// holding the written number. Where the two
// agree, where the name is no symbol of the capability, and where the question uses the
// name, it is solved with the written number.
TEST(ModelAsk, ANamedNumberAndAWrittenOneThatDisagreeAreAskedBack) {
  const ov::Model& model = linear_algebra_model();
  struct Case {
    const char* question;
    const char* outcome;
    const char* capability;
    const char* inputs;  // the form's values, as JSON
    const char* said;    // what the message says
  } cases[] = {
      {"Let k = 5 and A = [[1, 2], [3, 4]]. Find A^2.", "NEEDS_INPUT", "matrix_power",
       R"({"A": [[1, 2], [3, 4]], "k": 2})", "(k is given twice, as 5 and 2)"},
      {"Let k = 5. Compute A^3 for A = [[1, 1], [0, 1]].", "NEEDS_INPUT", "matrix_power",
       R"({"A": [[1, 1], [0, 1]], "k": 3})", "(k is given twice, as 5 and 3)"},
      {"Compute A^2 for A = [[1, 2], [3, 4]] with k = 5.", "NEEDS_INPUT", "matrix_power",
       R"({"A": [[1, 2], [3, 4]], "k": 2})", "(k is given twice, as 5 and 2)"},
      {"Let k = 2. Compute 0.5 times the matrix [2 4; 6 8].", "NEEDS_INPUT", "scalar_matrix_multiplication",
       R"({"k": 0.5, "A": "2 4; 6 8"})", "(k is given twice, as 2 and 0.5)"},
      {"Let x0 = 1. Use Newton's method to find a root of x^2 - 2 starting from 3.", "NEEDS_INPUT", "newton_root",
       R"({"coefficients": [1, 0, -2], "x0": 3})", "(x0 is given twice, as 1 and 3)"},
      {"Let n = 6. Use the midpoint rule with 4 subintervals to integrate x^2 from 0 to 2.", "NEEDS_INPUT",
       "midpoint_rule", R"({"coefficients": [1, 0, 0], "a": 0, "b": 2, "n": 4})", "(n is given twice, as 6 and 4)"},
      {"Let n = 6. Use the midpoint rule with 4 subintervals to integrate x^2 over [0, 2].", "NEEDS_INPUT",
       "midpoint_rule", R"({"coefficients": [1, 0, 0], "a": 0, "b": 2, "n": 4})", "n is given twice, as 6 and 4"},
      {"Let a = 1. Use the midpoint rule with 4 subintervals to integrate x^2 from 0 to 2.", "NEEDS_INPUT",
       "midpoint_rule", R"({"coefficients": [1, 0, 0], "a": 0, "b": 2, "n": 4})", "(a is given twice, as 1 and 0)"},
      {"Let b = 3. Use bisection to find the root of x^3 - x - 2 on [1, 2].", "NEEDS_INPUT", "bisection_root",
       R"({"coefficients": [1, 0, -1, -2], "a": 1, "b": 2})", "(b is given twice, as 3 and 2)"},
      {"Let a = 5. Use the midpoint rule with n = 2 to integrate x^2 from 0 to 4.", "NEEDS_INPUT", "midpoint_rule",
       R"({"coefficients": [1, 0, 0], "a": 0, "b": 4, "n": 2})", "(a is given twice, as 5 and 0)"},
      {"Let n = 3. Use 2-point Gauss-Legendre quadrature to integrate x^2 from 0 to 1.", "NEEDS_INPUT",
       "gauss_legendre_integral", R"({"coefficients": [1, 0, 0], "a": 0, "b": 1, "n": 2})",
       "(n is given twice, as 3 and 2)"},
      {"Let k = 3. Find 2 times (1, 2, 3).", "NEEDS_INPUT", "scalar_vector_multiplication",
       R"({"k": 2, "v": [1, 2, 3]})", "(k is given twice, as 3 and 2)"},
      // The named number also written in place of its name, beside the formula's own.
      {"Let k = 5 and A = [[1, 2], [3, 4]]. Find A^2 and A^k.", "NEEDS_INPUT", "matrix_power",
       R"({"A": [[1, 2], [3, 4]], "k": 2})", "(k is given twice, as 5 and 2)"},
      // A number named x is no value of the polynomial's x.
      {"Let x = 2. Use Horner's method to evaluate x^4 - 3x + 1 at 3.", "NEEDS_INPUT", "polynomial_evaluation",
       R"({"coefficients": [1, 0, 0, -3, 1], "x": 3})", "(x is given twice, as 2 and 3)"},
      // Named where the request is, the written number placed by its own words.
      {"Use Newton's method to find a root of x^2 - 2 starting from 3 with x0 = 1.", "NEEDS_INPUT", "newton_root",
       R"({"coefficients": [1, 0, -2], "x0": 3})", "(x0 is given twice, as 1 and 3)"},
      {"Use Newton's method with x0 = 1 to find a root of x^2 - 2 starting from 3.", "NEEDS_INPUT", "newton_root",
       R"({"coefficients": [1, 0, -2], "x0": 3})", "(x0 is given twice, as 1 and 3)"},
      {"Use the midpoint rule with n = 6 to integrate x^2 from 0 to 2 with 4 subintervals.", "NEEDS_INPUT",
       "midpoint_rule", R"({"coefficients": [1, 0, 0], "a": 0, "b": 2, "n": 4})", "(n is given twice, as 6 and 4)"},
      {"Use Horner's method with x = 2 to evaluate x^4 - 3x + 1 at 3.", "NEEDS_INPUT", "polynomial_evaluation",
       R"({"coefficients": [1, 0, 0, -3, 1], "x": 3})", "(x is given twice, as 2 and 3)"},
      // The argument of a function is no value for the input: its words are the function's.
      {"Use Newton's method with x0 = 1 to find sqrt(2) as a root of x^2 - 2.", "NEEDS_INPUT", "newton_root",
       R"({"coefficients": [1, 0, -2], "x0": 1})", "(1 stated value(s) could not be placed"},
      // The two agree.
      {"Let k = 2 and A = [[1, 2], [3, 4]]. Find A^2.", "SOLVED", "matrix_power", R"({"A": [[1, 2], [3, 4]], "k": 2})",
       "Power of a square matrix."},
      {"Compute A^2 for A = [[1, 2], [3, 4]] with k = 2.", "SOLVED", "matrix_power",
       R"({"A": [[1, 2], [3, 4]], "k": 2})", "Power of a square matrix."},
      {"Let x0 = 3. Use Newton's method to find a root of x^2 - 2 starting from 3.", "SOLVED", "newton_root",
       R"({"coefficients": [1, 0, -2], "x0": 3})", "Root of a polynomial by Newton's method."},
      {"Use Newton's method with x0 = 3 to find a root of x^2 - 2 starting from 3.", "SOLVED", "newton_root",
       R"({"coefficients": [1, 0, -2], "x0": 3})", "Root of a polynomial by Newton's method."},
      {"Let n = 4. Use the midpoint rule with 4 subintervals to integrate x^2 from 0 to 2.", "SOLVED", "midpoint_rule",
       R"({"coefficients": [1, 0, 0], "a": 0, "b": 2, "n": 4})", "Composite midpoint rule for a polynomial."},
      {"Let a = 1 and b = 2. Use bisection to find the root of x^3 - x - 2 on [1, 2].", "SOLVED", "bisection_root",
       R"({"coefficients": [1, 0, -1, -2], "a": 1, "b": 2})", "Root of a polynomial by bisection."},
      // No symbol of the capability; the value the question uses, by its name or another's.
      {"Let m = 5. Find A^2 for A = [[1, 2], [3, 4]].", "SOLVED", "matrix_power", R"({"A": [[1, 2], [3, 4]], "k": 2})",
       "Power of a square matrix."},
      {"Let k = 3. Find A^k for A = [[1, 2], [3, 4]].", "SOLVED", "matrix_power", R"({"A": [[1, 2], [3, 4]], "k": 3})",
       "Power of a square matrix."},
      {"Let k = 5 and p = 2. Find A^p for A = [[1, 2], [3, 4]].", "SOLVED", "matrix_power",
       R"({"A": [[1, 2], [3, 4]], "k": 2})", "Power of a square matrix."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const ov::JsonValue a = ov::ask(model, c.question);
    EXPECT_EQ(text_of(a, "outcome"), c.outcome);
    EXPECT_EQ(text_of(a, "capability"), c.capability);
    EXPECT_EQ(answer_values(a), expected_values(c.inputs));
    EXPECT_NE(text_of(a, "message").find(c.said), std::string::npos) << text_of(a, "message");
  }
}

// The answer tells, for each input whose value the question names, the name it gave it, so
// that a value placed into an input of another name reads as the user's own.
TEST(ModelAsk, TheAnswerTellsTheQuestionsNameOfEachValue) {
  const ov::Model& model = linear_algebra_model();
  struct Case {
    const char* question;
    const char* names;  // "question_names" as JSON, "<absent>" for none
  } cases[] = {
      {"Given u = (1, 2, 3) and v = (4, 5, 6), find v - u.", R"({"u":"v","v":"u"})"},
      {"Let B = [[5, 6], [7, 8]] and A = [[1, 1], [1, 1]]. Compute B - A.", R"({"A":"B","B":"A"})"},
      {"Let M = [[1, 2], [3, 4]]. Find the LU decomposition of M.", R"({"A":"M"})"},
      {"Let c = 4. Multiply the vector (1, -2, 3) by c.", R"({"k":"c"})"},
      // Two names of one value: the input's own name tells it.
      {"Let u = (1, 2) and v = (1, 2). Find the dot product of u and v.", R"({"u":"u","v":"v"})"},
      // A value equal to a named one came from where the question writes it: b from [0, 2].
      {"Use the midpoint rule with n = 2 to integrate x^2 over [0, 2].", R"({"n":"n"})"},
      {"Let A = [[1, 2], [3, 4]] and B = [[2, 0], [0, 4]]. Find the inverse of B.", R"({"A":"B"})"},
      // A context value names no input, even of its own name and value.
      {"Let u = (9, 9, 9). Find the cross product of (1, 2, 3) and (4, 5, 6).", "<absent>"},
      {"Let u = (1, 2, 3). Find the cross product of (1, 2, 3) and (4, 5, 6).", "<absent>"},
      // Numbers of a formula are no values written for an input: x0 and x1 come from the names.
      {"Let x0 = 2 and x1 = 3. Use the secant method to find a root of x^3 - 2x - 5.", R"({"x0":"x0","x1":"x1"})"},
      {"Find the LU decomposition of [[1, 2], [3, 4]].", "<absent>"},
      // The x of "at x = 0.5" is the variable the point is written in, no name of the point.
      {"Use Lagrange interpolation through the points (0, 1), (1, 3), (2, 2) to estimate the value at x = 0.5.",
       "<absent>"},
      {"Let xs = (0, 1, 2) and ys = (1, 3, 2). Use Lagrange interpolation through xs and ys to estimate the value "
       "at x = 1.5.",
       R"({"x":"xs","y":"ys"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    EXPECT_EQ(text_of(ov::ask(model, c.question), "question_names"), c.names);
  }
}

}  // namespace
}  // namespace la::ask_named_values_test

// Roots of polynomials and polynomial evaluation, asked through the engine's solve with
// the built-in model; and the root check, handed wrong roots directly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "la/result_builder.hpp"
#include "la_test_solve.hpp"
#include "la_test_values.hpp"
#include "procedures/numerical/numerical_procedures.hpp"

namespace la {
namespace {

using namespace la::test;

void expect_solved_naming_input(const SolvedCase& c) {
  const ov::Answer a = solve_text(c.key, c.inputs);
  EXPECT_EQ(a.outcome, "SOLVED") << c.key << " " << c.inputs[0].second << ": " << a.message;
  EXPECT_EQ(answer_outputs(a), c.outputs) << c.key << " " << c.inputs[0].second;
}

// Exact decimal Horner: 0.1 is one tenth, so [0.1, 0.1, 0.1] at 0.1 is 0.111 (double
// precision would give 0.11100000000000002).
TEST(PolynomialEvaluation, ValueAndDerivative) {
  const SolvedCase cases[] = {
      {"polynomial_evaluation", {{"coefficients", "2, -6, 2, -1"}, {"x", "3"}}, "value=5.0; derivative=20.0"},
      {"polynomial_evaluation", {{"coefficients", "1, 0, 0, -3, 1"}, {"x", "2"}}, "value=11.0; derivative=29.0"},
      {"polynomial_evaluation", {{"coefficients", "0.1, 0.1, 0.1"}, {"x", "0.1"}}, "value=0.111; derivative=0.12"},
      {"polynomial_evaluation", {{"coefficients", "0, 0, 3, 1"}, {"x", "2"}}, "value=7.0; derivative=3.0"},
      {"polynomial_evaluation", {{"coefficients", "5"}, {"x", "-4"}}, "value=5.0; derivative=0.0"},
      {"polynomial_evaluation", {{"coefficients", "0"}, {"x", "4"}}, "value=0.0; derivative=0.0"},
      {"polynomial_evaluation", {{"coefficients", "1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1"}, {"x", "2"}},
       "value=8191.0; derivative=45057.0"},
      // Exact cancellation: (x - 0.1)^2 at 0.1 is exactly 0.
      {"polynomial_evaluation", {{"coefficients", "1, -0.2, 0.01"}, {"x", "0.1"}}, "value=0.0; derivative=0.0"},
  };
  for (const SolvedCase& c : cases) expect_solved_naming_input(c);
}

TEST(PolynomialRoots, NewtonSecantAndBisection) {
  const SolvedCase cases[] = {
      {"newton_root", {{"coefficients", "1, 0, -2, -5"}, {"x0", "2"}}, "root=2.0945514815423265"},
      {"newton_root", {{"coefficients", "1, 0, -2"}, {"x0", "1"}}, "root=1.4142135623730951"},
      {"newton_root", {{"coefficients", "0, 0, 1, -2"}, {"x0", "0"}}, "root=2.0"},
      // A double root: linear convergence until p is exactly 0 (at 0.9999999925494194),
      // which skips the conditioning test; the one root beside it is shown, rounded.
      {"newton_root", {{"coefficients", "1, -2, 1"}, {"x0", "0"}}, "root=1.0"},
      {"newton_root", {{"coefficients", "1, -1"}, {"x0", "1"}}, "root=1.0"},
      // Starts at a root where p' is 0 too: the start is the answer, no step is taken.
      {"newton_root", {{"coefficients", "1, -2, 1"}, {"x0", "1"}}, "root=1.0"},
      {"newton_root", {{"coefficients", "1, -3, 3, -1"}, {"x0", "1"}}, "root=1.0"},
      {"newton_root", {{"coefficients", "1, 0, 0"}, {"x0", "0"}}, "root=0.0"},
      // Started beside the root 0, which a double holds, below the normal range: Newton's
      // steps on x^3 from 5e-324 move by less than a spacing, and the secant's land there.
      {"newton_root", {{"coefficients", "1, 0, 0, 0"}, {"x0", "5e-324"}}, "root=0.0"},
      {"secant_root", {{"coefficients", "1, -2.6, -8.55, 0, 0, 0"}, {"x0", "4.5"}, {"x1", "5e-324"}}, "root=0.0"},
      {"secant_root", {{"coefficients", "1, 0, -2, -5"}, {"x0", "2"}, {"x1", "3"}}, "root=2.0945514815423265"},
      // The polishing alternates between the two doubles around the root.
      {"secant_root", {{"coefficients", "1, 0, -2"}, {"x0", "1"}, {"x1", "2"}}, "root=1.414213562373095"},
      // Both starting points are roots: the iteration stops at x1.
      {"secant_root", {{"coefficients", "1, 0, -1"}, {"x0", "-1"}, {"x1", "1"}}, "root=1.0"},
      {"bisection_root", {{"coefficients", "1, 0, -2"}, {"a", "1"}, {"b", "2"}}, "root=1.414213562373095"},
      {"bisection_root", {{"coefficients", "1, 0, -1, -2"}, {"a", "1"}, {"b", "2"}}, "root=1.5213797068045676"},
      {"bisection_root", {{"coefficients", "2, -1"}, {"a", "0"}, {"b", "1"}}, "root=0.5"},
      // About 2,050 halvings reach the tiny root exactly.
      {"bisection_root", {{"coefficients", "1, -1e-300"}, {"a", "-1e300"}, {"b", "1e300"}}, "root=1e-300"},
  };
  for (const SolvedCase& c : cases) expect_solved_naming_input(c);
}

// Simple roots whose p' is small against the size of the terms, which the doubles alone
// cannot tell from nearly multiple ones, answered as their nearest doubles; a multiple
// root, and a simple one with a complex pair 1e-6 from it, refused; an iteration stopped
// where p evaluates to exactly 0 but no single root lies near, or its nearest double is
// no root to the doubles, refused.
TEST(PolynomialRoots, SimpleRootsOfTheTypedPolynomial) {
  const char* ill_conditioned =
      "Root of a polynomial by bisection: the root is too ill-conditioned (a multiple or nearly multiple root).";
  auto not_reached = [](const std::string& method) {
    return "Root of a polynomial by " + method + ": the iteration did not reach a simple, well-conditioned root.";
  };
  struct Case {
    const char* key;
    SolveInputs inputs;
    std::string expected;  // the outputs, or the refusal
  } cases[] = {
      {"bisection_root", {{"coefficients", "1, -5, 6"}, {"a", "2.5"}, {"b", "4"}}, "root=3.0"},
      {"bisection_root", {{"coefficients", "1, -3, 2"}, {"a", "1.5"}, {"b", "3"}}, "root=2.0"},
      {"bisection_root", {{"coefficients", "1, -6, 11, -6"}, {"a", "1.5"}, {"b", "2.5"}}, "root=2.0"},
      {"bisection_root", {{"coefficients", "1, -6, 11, -6"}, {"a", "2.5"}, {"b", "3.5"}}, "root=3.0"},
      // Roots 1 and 2.000000001: the root 1 is simple, p'(1) about -1.
      {"bisection_root", {{"coefficients", "1, -3.000000001, 2.000000001"}, {"a", "0.5"}, {"b", "1.5"}}, "root=1.0"},
      {"bisection_root", {{"coefficients", "1, -3, 3, -1"}, {"a", "0"}, {"b", "2"}}, ill_conditioned},
      // A simple root 1.1 with a complex pair 1e-6 from it is refused; the same beside 1,
      // which a double holds, is that double.
      {"bisection_root", {{"coefficients", "1, -3.3, 3.630000000001, -1.3310000000011"}, {"a", "0"}, {"b", "2"}},
       ill_conditioned},
      {"bisection_root", {{"coefficients", "1, -3, 3.000000000001, -1.000000000001"}, {"a", "0"}, {"b", "2"}},
       "root=1.0"},
      // The roots 6 and 11 of (x - 1)(x - 2)...(x - 12): their error bounds are 1e-9 and 4e-9
      // of them, and the doubles are the roots.
      {"bisection_root",
       {{"coefficients", "1, -78, 2717, -55770, 749463, -6926634, 44990231, -206070150, 657206836, -1414014888, "
                         "1931559552, -1486442880, 479001600"},
        {"a", "5.5"},
        {"b", "6.4"}},
       "root=6.0"},
      {"newton_root",
       {{"coefficients", "1, -78, 2717, -55770, 749463, -6926634, 44990231, -206070150, 657206836, -1414014888, "
                         "1931559552, -1486442880, 479001600"},
        {"x0", "11.19"}},
       "root=11.0"},
      // The tests on doubles doubted the root the iteration stopped at.
      {"newton_root", {{"coefficients", "1, -3.5, 2.5"}, {"x0", "1.1"}}, "root=1.0"},
      {"secant_root", {{"coefficients", "1, -3.5, 2.5"}, {"x0", "1.35"}, {"x1", "1.55"}}, "root=1.0"},
      // The iterates wander about the root 1.5 for 200 steps.
      {"newton_root", {{"coefficients", "1, -3.5, 3"}, {"x0", "1.2"}}, "root=1.5"},
      // Two iterates beside the root 2 where p evaluates alike.
      {"secant_root", {{"coefficients", "1, -4.5, 6.5, -3"}, {"x0", "2.1"}, {"x1", "2.3"}}, "root=2.0"},
      // Stopped a double from the root 3: the root itself.
      {"newton_root", {{"coefficients", "1, -5, 6"}, {"x0", "3.4"}}, "root=3.0"},
      // A triple root, stopped where p evaluates to exactly 0 about 5e-6 from it.
      {"newton_root", {{"coefficients", "1, -3, 3, -1"}, {"x0", "2"}}, "root=1.0"},
      // Roots 1 and 1.000000001: p evaluates to exactly 0 about 1e-8 from both, where
      // the iterations stop (at 1.0000000103841553 and 1.0000000079922617).
      {"newton_root", {{"coefficients", "1, -2.000000001, 1.000000001"}, {"x0", "1.1"}}, not_reached("Newton's method")},
      {"secant_root", {{"coefficients", "1, -2.000000001, 1.000000001"}, {"x0", "1.1"}, {"x1", "1.3"}},
       not_reached("the secant method")},
      // (x - 2)^2 (x + 1) times 1e-300: p evaluates to exactly 0 at 2.000000018843691,
      // but not at 2, where it keeps its sign.
      {"newton_root", {{"coefficients", "1e-300, -3e-300, 0, 4e-300"}, {"x0", "2.1"}}, not_reached("Newton's method")},
  };
  for (const Case& c : cases) {
    const ov::Answer a = solve_text(c.key, c.inputs);
    const std::string got = a.outcome == "SOLVED" ? answer_outputs(a) : a.message;
    EXPECT_EQ(got, c.expected) << c.key << " " << c.inputs[0].second << " " << c.inputs[1].second;
  }
}

// The tests of the ends and of the secant's equal values decided on the polynomial as
// typed, where the doubles round its values to 0, past 0 or alike; each root against its
// exact value (its nearest double parsed from 30 digits), each refusal the true cause.
TEST(PolynomialRoots, CausesDecidedOnTheTypedPolynomial) {
  struct Case {
    const char* key;
    SolveInputs inputs;
    const char* root;     // the exact root to 30 digits, or nothing for a refusal
    const char* message;  // the refusal
  } cases[] = {
      // p(7.00000005) = -3.0000000125e-7, 0 in doubles: the one root inside, 7.0000001,
      // lies 1e-7 from the root 7.
      {"bisection_root",
       {{"coefficients", "10000000, -90000001, -209999998, 2450000035"}, {"a", "7.00000005"}, {"b", "9"}},
       nullptr,
       "Root of a polynomial by bisection: the root is too ill-conditioned (a multiple or nearly multiple root)."},
      // p(a) = -15.000000015 and p(b) = +2.24e-18, negative in doubles: the root -1.
      {"bisection_root",
       {{"coefficients", "1, -11.000000001, -24.999999988, -12.999999987"}, {"a", "-2"}, {"b", "-0.9999999998"}},
       "-1", nullptr},
      // b = 3 is a root of (x - 3)(x^2 - 15.0000000001 x + 36.0000000012), which the doubles
      // do not evaluate to 0.
      {"bisection_root",
       {{"coefficients", "1, -18.0000000001, 81.0000000015, -108.0000000036"}, {"a", "2.955"}, {"b", "3"}},
       nullptr,
       "Root of a polynomial by bisection: an end of the interval is itself a root: give an interval with the root "
       "strictly inside."},
      // (x + 2)^2 (x - 3): the iterates close in on the double root -2 until the doubles see
      // p alike at them, though it differs there.
      {"secant_root", {{"coefficients", "1, 1, -8, -12"}, {"x0", "-1.75"}, {"x1", "-1.875"}}, nullptr,
       "Root of a polynomial by the secant method: the iteration did not reach a simple, well-conditioned root."},
      // 1e-20 (x - 1.5)(x - 4): p at the starting values differs by 1.375e-40, far below
      // the rounding of 6e-20.
      {"secant_root", {{"coefficients", "1e-20, -5.5e-20, 6e-20"}, {"x0", "-4e-20"}, {"x1", "-3.75e-20"}}, "1.5",
       nullptr},
      // x^2 - 0.3 x is -0.02 at 0.1 and at 0.2 as typed, not quite alike in doubles.
      {"secant_root", {{"coefficients", "1, -0.3, 0"}, {"x0", "0.1"}, {"x1", "0.2"}}, nullptr,
       "Root of a polynomial by the secant method: p(x0) = p(x1): the secant line is horizontal."},
      // Both starts are roots of (x - 0.1)(x - 0.2)...(x - 1.2) as typed, though the doubles
      // see neither as one: the iteration stops at x1.
      {"secant_root",
       {{"coefficients", "1, -7.8, 27.17, -55.77, 74.9463, -69.26634, 44.990231, -20.607015, 6.57206836, "
                         "-1.414014888, 0.1931559552, -0.0148644288, 0.0004790016"},
        {"x0", "0.2"},
        {"x1", "0.6"}},
       "0.6", nullptr},
      // x0 = 0.1 is a simple root of (x + 1)^2 (x - 0.1) and x1 = -1 the double one, where
      // p keeps its sign: the iteration stops at x1 all the same.
      {"secant_root", {{"coefficients", "1, 1.9, 0.8, -0.1"}, {"x0", "0.1"}, {"x1", "-1"}}, "-1", nullptr},
      // A simple root 6e-6 from a complex pair, where p evaluates to 0 in doubles.
      {"secant_root",
       {{"coefficients", "1, -2.00000003, -11.99999991, -13.99999973, -4.999999850000001"}, {"x0", "-2"}, {"x1", "-1"}},
       "-1.00000549322855122399136618899", nullptr},
  };
  for (const Case& c : cases) {
    const ov::Answer a = solve_text(c.key, c.inputs);
    const std::string what = std::string(c.key) + " " + c.inputs[0].second;
    if (c.root) {
      EXPECT_EQ(a.outcome, "SOLVED") << what << ": " << a.message;
      if (a.outcome == "SOLVED") {
        EXPECT_EQ(output_numbers(a, "root").at(0), std::strtod(c.root, nullptr)) << what;
      }
    } else {
      EXPECT_EQ(a.message, c.message) << what;
    }
  }
}

// Ends beyond half the double range: their sum overflows, so the midpoint is taken of
// the halves instead of giving up at an infinite midpoint.
TEST(PolynomialRoots, BisectionNearTheTopOfTheDoubleRange) {
  const ov::Answer a = solve_text("bisection_root", {{"coefficients", "1e-300, -1.2e8"}, {"a", "1e308"}, {"b", "1.3e308"}});
  ASSERT_EQ(a.outcome, "SOLVED") << a.message;
  const double root = std::stod(a.values.at(0).value.number_text());
  EXPECT_NEAR(root / 1.2e308, 1.0, 1e-15);
}

// Roots whose polynomials pass the double range on the way (|x|^2 at 1e160), whose
// coefficients are subnormal or spread over hundreds of orders of magnitude, against
// the exact roots (Newton's method in 80-digit decimals): within one double of them.
TEST(PolynomialRoots, RootsAcrossTheDoubleRange) {
  const std::string worked_tiny = "1e-315, 0, -2e-315, -5e-315";  // x^3 - 2x - 5 times 1e-315
  const std::string two_tiny = "1e276, 4.3639226256581125e109, 4.173476684508948e-83";  // roots -4.36e-167, -9.6e-193
  struct Case {
    const char* key;
    SolveInputs inputs;
    double root;
  } cases[] = {
      {"newton_root", {{"coefficients", "1e-300, 0, -2e20"}, {"x0", "1e160"}}, 1.41421356237309504880e160},
      {"secant_root", {{"coefficients", "1e-300, 0, -2e20"}, {"x0", "1e160"}, {"x1", "2e160"}}, 1.41421356237309504880e160},
      {"bisection_root", {{"coefficients", "1e-300, 0, -2e20"}, {"a", "1e159"}, {"b", "1e161"}}, 1.41421356237309504880e160},
      {"bisection_root", {{"coefficients", "1e-200, 0, 1, 1e200"}, {"a", "-1e300"}, {"b", "1e300"}},
       -2.15443469003188372176e133},
      {"newton_root", {{"coefficients", "1e160, 0, -2e-160"}, {"x0", "1e-160"}}, 1.41421356237309504880e-160},
      // Both tiny roots lie within 1e-12 of each other.
      {"newton_root", {{"coefficients", two_tiny}, {"x0", "-4.19e-167"}}, -4.36392262565811249999e-167},
      {"bisection_root", {{"coefficients", two_tiny}, {"a", "-4.8e-167"}, {"b", "-3.9e-167"}}, -4.36392262565811249999e-167},
      // A root near 4e-161 of coefficients up to 7e194: every term there lies far below
      // 1e-300 of the largest coefficient.
      {"bisection_root", {{"coefficients", "-7e-150, 4.8e67, 7.2507e194, 8.155e-218, -5.8e-282, 6e-287"}, {"a", "-8.773e-51"},
        {"b", "4.6031e-62"}}, -4.35769775371993938647e-161},
      {"newton_root", {{"coefficients", worked_tiny}, {"x0", "2"}}, 2.09455148154232659148},
      {"secant_root", {{"coefficients", worked_tiny}, {"x0", "2"}, {"x1", "3"}}, 2.09455148154232659148},
      {"bisection_root", {{"coefficients", worked_tiny}, {"a", "2"}, {"b", "3"}}, 2.09455148154232659148},
      {"newton_root", {{"coefficients", "1e-305, 0, -2e-305, -5e-305"}, {"x0", "2"}}, 2.09455148154232659148},
      // Roots at the range's top, whose neighbours past it the exact settling takes as the
      // range's end.
      {"newton_root", {{"coefficients", "1, 1.7976931348623157e+308"}, {"x0", "0"}}, -1.7976931348623157e308},
      {"newton_root", {{"coefficients", "1, 1.7976931348623157e+308"}, {"x0", "5e-324"}}, -1.7976931348623157e308},
      {"newton_root", {{"coefficients", "-1, 1.7976931348623157e+308"}, {"x0", "1"}}, 1.7976931348623157e308},
      {"secant_root", {{"coefficients", "1, -1.7976931348623157e+308"}, {"x0", "1"}, {"x1", "2"}}, 1.7976931348623157e308},
  };
  for (const Case& c : cases) {
    const ov::Answer a = solve_text(c.key, c.inputs);
    ASSERT_EQ(a.outcome, "SOLVED") << c.key << " " << c.inputs[0].second << ": " << a.message;
    const double root = output_numbers(a, "root").at(0);
    EXPECT_LE(std::fabs(root - c.root), std::fabs(std::nextafter(c.root, 0.0) - c.root)) << c.key << " " << root;
  }
}

TEST(PolynomialRoots, Refusals) {
  const std::string fourteen = "0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13";
  struct Case {
    const char* key;
    SolveInputs inputs;
    const char* message;
  } cases[] = {
      {"polynomial_evaluation", {{"coefficients", fourteen}, {"x", "1"}},
       "Evaluate a polynomial and its derivative (Horner's method): coefficients allows at most 13 entries."},
      // p just past the midpoint between the largest double and 2^1024, and p' alone past
      // the range: each rounds to infinity.
      {"polynomial_evaluation", {{"coefficients", "1, 1.07938e292"}, {"x", "1.7976931348623157e308"}},
       "Evaluate a polynomial and its derivative (Horner's method): the result is too large for double precision "
       "(beyond about 1.8e308)."},
      {"polynomial_evaluation", {{"coefficients", "7e307, 0, 0"}, {"x", "1.5"}},
       "Evaluate a polynomial and its derivative (Horner's method): the result is too large for double precision "
       "(beyond about 1.8e308)."},
      {"newton_root", {{"coefficients", "1, 0, 1"}, {"x0", "1"}},
       "Root of a polynomial by Newton's method: p'(x) = 0 at an iterate: Newton's method breaks down."},
      {"newton_root", {{"coefficients", "1, 0, -2"}, {"x0", "0"}},
       "Root of a polynomial by Newton's method: p'(x) = 0 at an iterate: Newton's method breaks down."},
      {"newton_root", {{"coefficients", "0, 0, 5"}, {"x0", "1"}},
       "Root of a polynomial by Newton's method: a constant polynomial has no isolated root."},
      {"newton_root", {{"coefficients", fourteen}, {"x0", "1"}},
       "Root of a polynomial by Newton's method: coefficients allows at most 13 entries."},
      // x^12 + 1 has no real root: the iterates wander until the step limit.
      {"newton_root", {{"coefficients", "1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1"}, {"x0", "1"}},
       "Root of a polynomial by Newton's method: the iteration did not converge in 200 steps."},
      {"secant_root", {{"coefficients", "1, 0, 1"}, {"x0", "1"}, {"x1", "2"}},
       "Root of a polynomial by the secant method: the iteration did not converge in 200 steps."},
      {"secant_root", {{"coefficients", "1, 0, -1"}, {"x0", "-2"}, {"x1", "2"}},
       "Root of a polynomial by the secant method: p(x0) = p(x1): the secant line is horizontal."},
      // Values of p or p' past the largest double at a finite iterate: no step can be
      // taken from them, and the overflow is what is said.
      {"newton_root", {{"coefficients", "1e300, 0, 0, 0, -1"}, {"x0", "1e4"}},
       "Root of a polynomial by Newton's method: p(x) at an iterate is too large for double precision (beyond about "
       "1.8e308)."},
      {"newton_root", {{"coefficients", "1e308, 0, -1.5e308"}, {"x0", "1.1"}},
       "Root of a polynomial by Newton's method: p'(x) at an iterate is too large for double precision (beyond about "
       "1.8e308)."},
      {"secant_root", {{"coefficients", "1e300, 0, 0, 0, -1"}, {"x0", "5000"}, {"x1", "1e4"}},
       "Root of a polynomial by the secant method: p(x) at an iterate is too large for double precision (beyond "
       "about 1.8e308)."},
      {"secant_root", {{"coefficients", "1e300, 0, 0, 0, -1"}, {"x0", "1"}, {"x1", "1e4"}},
       "Root of a polynomial by the secant method: p(x) at an iterate is too large for double precision (beyond "
       "about 1.8e308)."},
      {"secant_root", {{"coefficients", "1, 0, -2"}, {"x0", "2"}, {"x1", "2"}},
       "Root of a polynomial by the secant method: the two starting points must differ."},
      {"secant_root", {{"coefficients", "5"}, {"x0", "2"}, {"x1", "2"}},
       "Root of a polynomial by the secant method: a constant polynomial has no isolated root."},
      {"bisection_root", {{"coefficients", "1, 0, -2"}, {"a", "2"}, {"b", "3"}},
       "Root of a polynomial by bisection: p(a) and p(b) must have opposite signs."},
      {"bisection_root", {{"coefficients", "1, 0, -1, 0"}, {"a", "-2"}, {"b", "2"}},
       "Root of a polynomial by bisection: the interval must contain exactly one root."},
      {"bisection_root", {{"coefficients", "1, 0, -2"}, {"a", "2"}, {"b", "2"}},
       "Root of a polynomial by bisection: the interval must have a < b."},
      {"bisection_root", {{"coefficients", "1, 0, -2"}, {"a", "3"}, {"b", "1"}},
       "Root of a polynomial by bisection: the interval must have a < b."},
      {"bisection_root", {{"coefficients", "1, 0, -1"}, {"a", "1"}, {"b", "2"}},
       "Root of a polynomial by bisection: an end of the interval is itself a root: give an interval with the root "
       "strictly inside."},
      {"bisection_root", {{"coefficients", "1, -2, 1"}, {"a", "0"}, {"b", "2"}},
       "Root of a polynomial by bisection: p(a) and p(b) must have opposite signs."},
      {"bisection_root", {{"coefficients", "1, -3, 3, -1"}, {"a", "0"}, {"b", "2"}},
       "Root of a polynomial by bisection: the root is too ill-conditioned (a multiple or nearly multiple root)."},
      {"bisection_root", {{"coefficients", "1, 0, 1"}, {"a", "-3"}, {"b", "5"}},
       "Root of a polynomial by bisection: p(a) and p(b) must have opposite signs."},
      {"bisection_root", {{"coefficients", "0, 0, 0"}, {"a", "0"}, {"b", "1"}},
       "Root of a polynomial by bisection: a constant polynomial has no isolated root."},
      {"bisection_root", {{"coefficients", "5"}, {"a", "2"}, {"b", "1"}},
       "Root of a polynomial by bisection: the interval must have a < b."},
      // Roots at 1, 1 + 1e-9 and 1.2: the signs at the ends differ, and only the exact
      // count tells that the interval holds three roots.
      {"bisection_root", {{"coefficients", "1, -3.200000001, 3.4000000022, -1.2000000012"}, {"a", "0.5"}, {"b", "1.5"}},
       "Root of a polynomial by bisection: the interval must contain exactly one root."},
      // Roots below the normal range, where a double keeps too few digits to give them
      // (-1e-320, about -4.9e-522, 5e-324, and about -6.7e-309 beside a largest double
      // that none of the numbers typed is near): the root is what is too small.
      {"newton_root", {{"coefficients", "1, 1e-320"}, {"x0", "1"}},
       "Root of a polynomial by Newton's method: the root lies below the normal range of double precision (about "
       "2.2e-308), where a double no longer keeps all of its digits."},
      {"secant_root", {{"coefficients", "3.0155e-107, 1e253, 4.86e-269"}, {"x0", "6.5e-181"}, {"x1", "1e-180"}},
       "Root of a polynomial by the secant method: the root lies below the normal range of double precision (about "
       "2.2e-308), where a double no longer keeps all of its digits."},
      {"bisection_root", {{"coefficients", "1, 1e-320"}, {"a", "-1"}, {"b", "1"}},
       "Root of a polynomial by bisection: the root lies below the normal range of double precision (about "
       "2.2e-308), where a double no longer keeps all of its digits."},
      {"bisection_root", {{"coefficients", "1, -5e-324"}, {"a", "0"}, {"b", "1"}},
       "Root of a polynomial by bisection: the root lies below the normal range of double precision (about "
       "2.2e-308), where a double no longer keeps all of its digits."},
      {"bisection_root", {{"coefficients", "-1, 1.5e308, 1"}, {"a", "-1e308"}, {"b", "1e-320"}},
       "Root of a polynomial by bisection: the root lies below the normal range of double precision (about "
       "2.2e-308), where a double no longer keeps all of its digits."},
      // The iterates -0.5, -1, 1, -2 of x^2 + x + 1 from 0 and 1: p(1) = p(-2) = 3, while
      // p(x0) = 1 and p(x1) = 3 differ.
      {"secant_root", {{"coefficients", "1, 1, 1"}, {"x0", "0"}, {"x1", "1"}},
       "Root of a polynomial by the secant method: p takes equal values at two successive iterates: the secant line "
       "through them is horizontal."},
      // The secant through a point near 1e36 stalls at the start 3.2e-36, 1e-12 from the
      // root 2.2e-27 of 4.16e96 x^3 - 4.5941e16 but nowhere near it.
      {"secant_root", {{"coefficients", "4.16e96, 0, 0, -4.5941e16"}, {"x0", "8.942e35"}, {"x1", "3.206e-36"}},
       "Root of a polynomial by the secant method: the iteration did not converge to a root."},
      // A simple root at 1.1, a complex pair 1e-6 from it: p'(1.1) = 1e-12, and the rounding
      // of the evaluation would shift the root by far more than half its digits.
      {"bisection_root", {{"coefficients", "1, -3.3, 3.630000000001, -1.3310000000011"}, {"a", "0.5"}, {"b", "1.5"}},
       "Root of a polynomial by bisection: the root is too ill-conditioned (a multiple or nearly multiple root)."},
  };
  for (const Case& c : cases) {
    const ov::Answer a = solve_text(c.key, c.inputs);
    EXPECT_EQ(a.outcome, "INVALID_INPUT") << c.key << " " << c.inputs[0].second;
    EXPECT_EQ(a.message, c.message) << c.key << " " << c.inputs[0].second;
  }
}

// SolveInputs the engine lets through only as script values reach the bodies' own tests.
TEST(PolynomialRoots, BodyRefusalsOfOddValues) {
  struct Case {
    const char* what;
    ScriptResult result;
    const char* message;
  } cases[] = {
      {"empty coefficients", polynomial_evaluation_body(L({}), D(1.0)), "coefficients needs at least 1 entries"},
      {"text coefficients", newton_root_body(S("1, 2"), D(1.0)), "coefficients must be a list of numbers"},
      {"infinite point", polynomial_evaluation_body(L({D(1.0)}), D(kInf)), "x must contain finite real numbers"},
      {"NaN start", newton_root_body(L({D(1.0), D(-1.0)}), D(kNaN)), "x0 must contain finite real numbers"},
      {"Bool start", secant_root_body(L({D(1.0), D(-1.0)}), D(0.0), ScriptValue::from_bool(true)),
       "x1 must contain finite real numbers"},
      {"infinite end", bisection_root_body(L({D(1.0), D(-1.0)}), D(0.0), D(kInf)), "b must contain finite real numbers"},
      {"NaN end first", bisection_root_body(L({D(1.0), D(-1.0)}), D(kNaN), D(kInf)), "a must contain finite real numbers"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_text(c.result), c.message) << c.what;
  }
}

TEST(PolynomialRootCheck, AcceptsOnlyRootsToDoublePrecision) {
  struct Case {
    ScriptValue coefficients;
    double root;
    ScriptValue interval;
    double residual;
  } cases[] = {
      {floats({0.0, 1.0, -2.0}), 2.0, ScriptValue::none(), 0.0},          // leading zero dropped
      {floats({1.0, 0.0, -2.0}), 1.4142135623730951, ScriptValue::none(), 0.0},  // sign change within h
      {floats({1.0, 0.0, -2.0}), 1.4142135623, ScriptValue::none(), 1.0},  // ten digits are not enough
      {floats({1.0, 0.0, 1.0}), 0.0, ScriptValue::none(), 1.0},
      {floats({1.0, -2.0, 1.0}), 1.0, ScriptValue::none(), 0.0},            // exactly 0 at a double root
      {floats({3.0}), 0.0, ScriptValue::none(), 1.0},
      {floats({0.0}), 7.0, ScriptValue::none(), 0.0},
      {L({}), 7.0, ScriptValue::none(), 0.0},
      {floats({1.0, -2.5}), 2.5, T({D(1.0), D(2.0)}), 1.0},                 // a root outside the interval
      {floats({1.0, -1.5}), 1.5, T({D(2.0), D(1.0)}), 1.0},                 // an empty interval holds nothing
      {floats({1.0, -1.5}), 1.5, T({D(1.0), D(2.0)}), 0.0},
      // 3.2e-36 is within 1e-12 of the root 2.2e-27, but p there is its constant term.
      {floats({4.16e96, 0.0, 0.0, -4.5941e16}), 3.206e-36, ScriptValue::none(), 1.0},
      {floats({4.16e96, 0.0, 0.0, -4.5941e16}), 2.2269084910710582e-27, ScriptValue::none(), 0.0},
      // Roots at -4.36e-167 and -9.6e-193 share the window of 1e-12: each is told by
      // its own size, and a point 1e-11 off is not taken for it.
      {floats({1e276, 4.3639226256581125e109, 4.173476684508948e-83}), -4.3639226256581125e-167, ScriptValue::none(), 0.0},
      {floats({1e276, 4.3639226256581125e109, 4.173476684508948e-83}), -4.36392262561e-167, ScriptValue::none(), 1.0},
      // Values near 1e-171 on both sides of 1.5: their product underflows to 0, yet p
      // keeps its sign.
      {floats({1e-170, 0.0, -2e-170}), 1.5, ScriptValue::none(), 1.0},
      {floats({1e-170, 0.0, -2e-170}), 1.4142135623730951, ScriptValue::none(), 0.0},
      // Subnormal coefficients are taken with the digits of their decimals.
      {floats({1e-315, 0.0, -2e-315}), 1.4142135623730951, ScriptValue::none(), 0.0},
      {floats({1e-315, 0.0, -2e-315}), 1.41421356, ScriptValue::none(), 1.0},
      // Roots 1 and 1.0001: within 1e-12 of 1.0001, p evaluates to -2.2e-16 in doubles
      // on both sides, and the typed polynomial changes sign there.
      {floats({1.0, -2.0001, 1.0001}), 1.0001, ScriptValue::none(), 0.0},
      {floats({1.0, -2.0001, 1.0001}), 1.000100001, ScriptValue::none(), 1.0},
      // The double root -0.3 of (x + 0.3)^2 (x + 1): p keeps its sign about it, nor is it 0
      // at its double, but it is 0 at its decimal as typed; not so at the next double.
      {floats({1.0, 1.6, 0.69, 0.09}), -0.3, ScriptValue::none(), 0.0},
      {floats({1.0, 1.6, 0.69, 0.09}), std::nextafter(-0.3, 0.0), ScriptValue::none(), 1.0},
  };
  for (const Case& c : cases) {
    auto r = check_polynomial_root(dict({{"coefficients", c.coefficients}}), dict({{"root", D(c.root)}}), c.interval);
    ASSERT_TRUE(r.ok()) << error_text(r);
    EXPECT_EQ(r.value().as_float(), c.residual) << repr(c.coefficients) << " " << c.root;
  }
  // A missing entry is an error of the check, which the builder turns into a failure.
  EXPECT_FALSE(check_polynomial_root(dict({}), dict({{"root", D(1.0)}}), ScriptValue::none()).ok());
  EXPECT_EQ(residual_of_check(check_polynomial_root(dict({{"coefficients", floats({1.0})}}), dict({}),
                                                    ScriptValue::none())),
            1.0);
}

// The shared root builder rejects a root that the body did not find.
TEST(PolynomialRootCheck, BuildersCheckTheReportedRoot) {
  const ov::CoercedInputs inputs = coerced_inputs("bisection_root", {{"coefficients", "1, 0, -2"}, {"a", "1"}, {"b", "2"}});
  struct Case {
    double root;
    double residual;
  } cases[] = {{1.414213562373095, 0.0}, {1.5, 1.0}, {-1.4142135623730951, 1.0}};
  for (const Case& c : cases) {
    ScriptResult body = dict({{"root", D(c.root)}});
    const ov::NativeOutcome out = bisection_root_build_result(std::move(body), inputs);
    const auto* solved = std::get_if<ov::NativeOutcome::Solved>(&out.result);
    ASSERT_NE(solved, nullptr);
    EXPECT_EQ(solved->residual, c.residual) << c.root;
    ScriptResult again = dict({{"root", D(c.root)}});
    // Without the interval, -sqrt(2) is a root as good as +sqrt(2).
    const ov::NativeOutcome free = build_root_result(std::move(again), inputs);
    EXPECT_EQ(std::get<ov::NativeOutcome::Solved>(free.result).residual, c.root == 1.5 ? 1.0 : 0.0) << c.root;
  }
}

}  // namespace
}  // namespace la

// The numerical-method capabilities through solve, checks included: every worked
// example, roots of textbook polynomials and of polynomials with 17-digit coefficients,
// degree-12 roots by bisection (with its exact Sturm count) and by Newton's method, and
// the largest tables the interpolations and splines accept (60 knots, 15 points for the
// coefficients of the interpolating polynomial).
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "la/registration.hpp"
#include "ov/engine.hpp"
#include "ov/model.hpp"
#include "solve_in_turn.hpp"

namespace {

using Inputs = std::vector<std::pair<std::string, std::string>>;

// Each value is handed over as the text written in the tables, so a 17-digit coefficient is not
// rounded to a double on its way to solve. The inputs keep the order of the list.
std::vector<ov::NamedInput> named_inputs(const Inputs& inputs) {
  std::vector<ov::NamedInput> named;
  for (const auto& [symbol, text] : inputs) named.push_back({symbol, ov::InputValue::text(text)});
  return named;
}

// Times one problem solved over and over. The inputs are built once, outside the loop, and shared
// by all iterations.
void solve_repeatedly(benchmark::State& state, const std::string& key, const Inputs& inputs) {
  const ov::Model& model = la::linear_algebra_model();
  const std::vector<ov::NamedInput> named = named_inputs(inputs);
  // A trial solve checks the outcome before timing starts. A problem that does not solve is
  // reported as an error and never enters the loop, which is why the loop itself does not test the
  // outcome.
  if (ov::solve(model, key, named, std::nullopt).outcome != "SOLVED") {
    state.SkipWithError("not solved");
    return;
  }
  for (auto _ : state) {
    ov::Answer a = ov::solve(model, key, named, std::nullopt);
    benchmark::DoNotOptimize(a);
  }
}

// Writes the n multiples of scale from 0 up, so ramp(4, 3) is "0, 3, 6, 9". A positive scale gives
// strictly increasing and therefore distinct values, as knots and interpolation points need. With
// n = 0 the text is empty.
std::string ramp(int n, int scale = 1) {
  std::string text;
  for (int i = 0; i < n; ++i) text += (i ? ", " : "") + std::to_string(i * scale);
  return text;
}

// The product is taken before the remainder: i = 5 gives 25 % 17 = 8 and the text "8.5". The
// values stay between 0.5 and 16.5 and go up and down, so the tables built from them are neither
// straight nor monotone.
std::string squares(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += (i ? ", " : "") + std::to_string(i * i % 17) + ".5";
  return text;
}

// Coefficients run from the highest power down, so the first entry is 2x^3 - 6x^2 + 2x - 1, which
// is 54 - 54 + 6 - 1 = 5 at x = 3. The divided-difference points lie on x^2, and the last entry's
// points on x^2 + x + 1.
const std::pair<const char*, Inputs> kWorkedExamples[] = {
    {"polynomial_evaluation", {{"coefficients", "2, -6, 2, -1"}, {"x", "3"}}},
    {"newton_root", {{"coefficients", "1, 0, -2, -5"}, {"x0", "2"}}},
    {"secant_root", {{"coefficients", "1, 0, -2, -5"}, {"x0", "2"}, {"x1", "3"}}},
    {"bisection_root", {{"coefficients", "1, 0, -2"}, {"a", "1"}, {"b", "2"}}},
    {"linear_interpolation", {{"x", "0, 1, 3"}, {"y", "0, 2, 3"}, {"at", "2"}}},
    {"lagrange_interpolation", {{"x", "0, 1, 2"}, {"y", "1, 3, 2"}, {"at", "1.5"}}},
    {"newton_divided_differences", {{"x", "1, 2, 4"}, {"y", "1, 4, 16"}}},
    {"natural_cubic_spline", {{"x", "0, 1, 2"}, {"y", "0, 1, 0"}, {"at", "0.5"}}},
    {"clamped_cubic_spline", {{"x", "0, 1, 2"}, {"y", "0, 1, 0"}, {"slope_start", "1"}, {"slope_end", "-1"}, {"at", "0.5"}}},
    {"interpolating_polynomial", {{"x", "0, 1, 2"}, {"y", "1, 3, 7"}}},
};

// Thirteen coefficients make degree 12. The value is -13 at 0 and 78 - 13 = 65 at 1, so the
// interval from 0 to 1 used below brackets a root; as the signs change only once, it is the only
// positive one.
const char* kDegree12 = "1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, -13";

// Roots of textbook polynomials (products of linear factors with whole and half roots,
// Wilkinson's to degree 8), each problem of a list solved in turn and counted alone:
// first problems the doubles' tests alone already answered, then simple roots they
// refused, which the typed polynomial settles.
using Problems = std::vector<Inputs>;
// The first bisection problem is x(x - 3)(x + 2), with only the root 0 between -0.7 and 0.2; the
// last is x^2 - 2, whose root is irrational. Some starts finish at once: Newton on x^3 + x^2 - 2x
// from -1 has value 2 and slope -1 and steps straight to the root 1, and the second secant problem
// has its x1 = 3 on a root.
const std::pair<const char*, Problems> kTextbookRoots[] = {
    {"bisection_root",
     {{{"coefficients", "1, -1, -6, 0"}, {"a", "-0.7"}, {"b", "0.2"}},
      {{"coefficients", "1, -2.5, -4, 10, 0"}, {"a", "-0.7"}, {"b", "0.2"}},
      {{"coefficients", "1, -5.5, -1.5, 22, -10"}, {"a", "3.9"}, {"b", "6.3"}},
      {{"coefficients", "1, -3, 1.25"}, {"a", "-0.5"}, {"b", "1"}},
      {{"coefficients", "1, -2, -1.75, 1.25"}, {"a", "2.375"}, {"b", "2.625"}},
      {{"coefficients", "1, -4.5, -2, 18, -8"}, {"a", "0.2"}, {"b", "1.2"}},
      {{"coefficients", "1, -3.5, 1.75, 1.875"}, {"a", "-1"}, {"b", "0.5"}},
      {{"coefficients", "1, 0, -2"}, {"a", "1"}, {"b", "2"}}}},
    {"newton_root",
     {{{"coefficients", "1, -4, 2.75, 2.5"}, {"x0", "-0.15"}},
      {{"coefficients", "1, 1, -2, 0"}, {"x0", "-1"}},
      {{"coefficients", "1, 2.5, 1, 0"}, {"x0", "-3"}},
      {{"coefficients", "1, 1.5, -9, -8.5, 15"}, {"x0", "-2.65"}},
      {{"coefficients", "1, -1, -0.75, 0"}, {"x0", "-0.8"}},
      {{"coefficients", "1, -3.5, 1.75, 1.875"}, {"x0", "-0.8"}},
      {{"coefficients", "1, -3.5, -9.5, 30, 0"}, {"x0", "-2.65"}},
      {{"coefficients", "1, -4, 2.25, 2.25"}, {"x0", "3.5"}}}},
    {"secant_root",
     {{{"coefficients", "1, 3, 2, 0"}, {"x0", "-1.1"}, {"x1", "-0.9"}},
      {{"coefficients", "1, -2, -7, 8, 12"}, {"x0", "2.75"}, {"x1", "3"}},
      {{"coefficients", "1, -2.5, 1.5, 0"}, {"x0", "1.35"}, {"x1", "1.55"}},
      {{"coefficients", "1, -0.5, -5"}, {"x0", "3.5"}, {"x1", "3.7"}},
      {{"coefficients", "1, -2, -5, 6"}, {"x0", "3.1"}, {"x1", "3.35"}},
      {{"coefficients", "1, -7.5, 20, -22.5, 9"}, {"x0", "2.5"}, {"x1", "2.7"}},
      {{"coefficients", "1, 1, -2"}, {"x0", "-3"}, {"x1", "-2.8"}},
      {{"coefficients", "1, -10, 32.25, -38.75, 12.5"}, {"x0", "2.75"}, {"x1", "3"}}}},
};
// The longer polynomials are (x - 1)(x - 2)... up to 6, 7 or 8, recognisable by the constant term:
// 720, -5040 or 40320. Their large coefficients of alternating sign cancel heavily near a root. In
// the third bisection problem the interval from 1.5 to 2.5 has the root 2 as its first midpoint,
// while the first problem, from 2.5 to 4, starts at 3.25 and has to close in on 3.
const std::pair<const char*, Problems> kSimpleRootsOnceRefused[] = {
    {"bisection_root",
     {{{"coefficients", "1, -5, 6"}, {"a", "2.5"}, {"b", "4"}},
      {{"coefficients", "1, -3, 2"}, {"a", "1.5"}, {"b", "3"}},
      {{"coefficients", "1, -6, 11, -6"}, {"a", "1.5"}, {"b", "2.5"}},
      {{"coefficients", "1, -6, 11, -6"}, {"a", "2.5"}, {"b", "3.5"}},
      {{"coefficients", "1, -4, 3.75"}, {"a", "2.15"}, {"b", "3"}},
      {{"coefficients", "1, -10, 35, -50, 24"}, {"a", "2.7"}, {"b", "3.7"}},
      {{"coefficients", "1, -5.5, 9, -4.5"}, {"a", "2.75"}, {"b", "3.75"}},
      {{"coefficients", "1, -28, 322, -1960, 6769, -13132, 13068, -5040"}, {"a", "0"}, {"b", "1.5"}}}},
    {"newton_root",
     {{{"coefficients", "1, -15, 85, -225, 274, -120"}, {"x0", "6"}},
      {{"coefficients", "1, -10.5, 34, -34.5, 10"}, {"x0", "4.35"}},
      {{"coefficients", "1, -5, 6.75, -2.25"}, {"x0", "2"}},
      {{"coefficients", "1, -9, 24.75, -15.25, -15"}, {"x0", "2.4"}},
      {{"coefficients", "1, -28, 322, -1960, 6769, -13132, 13068, -5040"}, {"x0", "4.35"}},
      {{"coefficients", "1, -10.5, 34, -34.5, 10"}, {"x0", "1.1"}},
      {{"coefficients", "1, -4, 3.75"}, {"x0", "1.85"}},
      {{"coefficients", "1, -4.5, 2, 7.5"}, {"x0", "3.35"}}}},
    {"secant_root",
     {{{"coefficients", "1, -36, 546, -4536, 22449, -67284, 118124, -109584, 40320"}, {"x0", "5.1"}, {"x1", "5.35"}},
      {{"coefficients", "1, -7, 15.75, -11.25"}, {"x0", "3.35"}, {"x1", "3.55"}},
      {{"coefficients", "1, -12, 48.25, -71.25, 25"}, {"x0", "4.7"}, {"x1", "4.9"}},
      {{"coefficients", "1, -10, 35, -50, 24"}, {"x0", "1.7"}, {"x1", "1.9"}},
      {{"coefficients", "1, -21, 175, -735, 1624, -1764, 720"}, {"x0", "6.75"}, {"x1", "7"}},
      {{"coefficients", "1, -36, 546, -4536, 22449, -67284, 118124, -109584, 40320"}, {"x0", "7.65"}, {"x1", "7.9"}},
      {{"coefficients", "1, -36, 546, -4536, 22449, -67284, 118124, -109584, 40320"}, {"x0", "5.85"}, {"x1", "6.1"}},
      {{"coefficients", "1, -9.5, 28.25, -30.625, 9.375"}, {"x0", "3.5"}, {"x1", "3.7"}}}},
};

// The secant iteration on roots a hundredth or a thousandth apart, (x - 1)(x - 1.01)(x - 1.02)
// and the like up to (x - 0.1)(x - 0.2)...(x - 1.2), from starts a few thousandths about one.
const char* kDegree11Tenths = "1, -6.6, 19.25, -32.67, 35.7423, -26.37558, 13.339535, -4.599573, 1.05258076, "
                              "-0.150917976, 0.012054384, -0.000399168";
const char* kDegree12Tenths = "1, -7.8, 27.17, -55.77, 74.9463, -69.26634, 44.990231, -20.607015, 6.57206836, "
                              "-1.414014888, 0.1931559552, -0.0148644288, 0.0004790016";
const Problems kClusteredSecantRoots = {
    {{"coefficients", "1, -3.03, 3.0602, -1.0302"}, {"x0", "0.996"}, {"x1", "1.003"}},
    {{"coefficients", "1, -3.03, 3.0602, -1.0302"}, {"x0", "1.012"}, {"x1", "1.007"}},
    {{"coefficients", "1, -3.003, 3.006002, -1.003002"}, {"x0", "1.002"}, {"x1", "0.997"}},
    {{"coefficients", "1, -3.003, 3.006002, -1.003002"}, {"x0", "1.004"}, {"x1", "0.999"}},
    {{"coefficients", "1, -8.6, 27.71, -39.646, 21.252"}, {"x0", "1.996"}, {"x1", "2.003"}},
    {{"coefficients", "1, -8.6, 27.71, -39.646, 21.252"}, {"x0", "2.096"}, {"x1", "2.103"}},
    {{"coefficients", kDegree12Tenths}, {"x0", "0.102"}, {"x1", "0.097"}},
    {{"coefficients", kDegree12Tenths}, {"x0", "0.1985"}, {"x1", "0.2035"}},
    {{"coefficients", kDegree11Tenths}, {"x0", "0.096"}, {"x1", "0.103"}},
    {{"coefficients", kDegree11Tenths}, {"x0", "0.196"}, {"x1", "0.203"}},
    {{"coefficients", "1, -14.3, 75.32, -173.86, 148.8"}, {"x0", "2.996"}, {"x1", "3.003"}},
    {{"coefficients", "1, -2.06, 1.5911, -0.546106, 0.070278"}, {"x0", "0.496"}, {"x1", "0.503"}},
};

// Roots of polynomials of degree 4 to 12 whose coefficients are written with 17 digits,
// products of linear factors with roots of a few decimals rounded so: no coefficient is
// its double, and the polynomial as typed is not the one the doubles hold.
const char* kSeventeenDigits[] = {
    "1, 11.976848749373119, 39.773078429012624, 25.381154700903859, 2.0751851483405294",
    "1, -5.0604609375, -1.1572529722290039, 24.420084802171648, -3.1091956509982198, -30.613247414462037",
    "1, -20.802893012370445, 9.4067738548758948, 1166.7565340830832, -655.63947024937116, -18370.702793820533, "
    "-20228.540137698748",
    "1, -16.965850013582414, -645.2501120500556, 14169.432706799199, -5294.5273037419301, -1006682.270221511, "
    "1374874.8233708009, 17813274.720770337, 20641988.509554418",
    "1, -2.0585681549857907, -57.283069788861225, 196.81963127190384, 542.85562614025326, -2363.6495316036352, "
    "-837.45368442304135, 7514.9675229061627, -3579.7615782175857, 403.48691683684295",
    "1, -41.909547055228185, 414.78802979770992, 498.65256477172279, -21638.264743215893, 52873.076088500227, "
    "189741.57632240384, -544709.66336998339, -180903.068368599, 704352.10279814536, -215196.44897698713",
    "1, 24.145175860916082, -354.83228577075951, -10112.242868653175, -26242.466829856026, 405168.41836570255, "
    "1240666.9775523781, -5673661.2275358408, -7720054.0312933066, 33083688.548368841, -20527271.787284307, "
    "1080857.8868473586",
    "1, 61.462915924857907, 1170.0963797996441, 4791.492959229399, -75377.181970275902, -767593.47623794831, "
    "-1071000.7488681499, 12337212.786213711, 51182383.117413135, 36400925.949826455, -108870167.62599832, "
    "-151927436.44208526, -8463271.0097581861",
};
// The starting values of each, beside one of its roots.
const std::pair<const char*, const char*> kSeventeenDigitStarts[] = {
    {"-0.18709765625", "-0.12616796875"}, {"1.46337890625", "1.4970703125"}, {"-5.584", "-5.484"},
    {"-6.37666015625", "-5.94677734375"}, {"0.3384654", "0.34704112"},    {"1.1648916", "1.2231798"},
    {"5.3976429", "5.5271815"},           {"4.1768156", "4.331518"},
};

// Polynomial i is paired with starts i by position alone. The loop runs over the polynomials, so
// the table of starts must have at least as many entries, and adding or reordering one table means
// changing the other alike.
Problems seventeen_digit_problems(bool secant) {
  Problems problems;
  for (std::size_t i = 0; i < std::size(kSeventeenDigits); ++i) {
    Inputs inputs{{"coefficients", kSeventeenDigits[i]}, {"x0", kSeventeenDigitStarts[i].first}};
    // Newton's method is given only x0; the second start of the pair is an input of the secant
    // method alone.
    if (secant) inputs.push_back({"x1", kSeventeenDigitStarts[i].second});
    problems.push_back(inputs);
  }
  return problems;
}

// All problems are converted up front, in list order, before the benchmark state is passed on, so
// building the inputs is no part of the loop.
void solve_each_in_turn(benchmark::State& state, const std::string& key, const Problems& problems) {
  std::vector<std::vector<ov::NamedInput>> named;
  for (const Inputs& inputs : problems) named.push_back(named_inputs(inputs));
  bench::solve_problems_in_turn(state, key, named);
}

// Only registers; the lambdas run later, when the benchmark library starts them. Whatever a lambda
// uses must therefore be owned by it or live at namespace scope.
void register_all() {
  for (const auto& [key, inputs] : kWorkedExamples) {
    // The init-captures copy the key and inputs into the lambda, giving it values of its own in
    // place of the loop's structured bindings. The name is built in a temporary string that lasts
    // until the registration call has returned.
    benchmark::RegisterBenchmark((std::string("WorkedExample/") + key).c_str(),
                                 [key = std::string(key), inputs = inputs](benchmark::State& s) {
                                   solve_repeatedly(s, key, inputs);
                                 })
        ->Unit(benchmark::kMicrosecond);
  }
  // The evaluation points fall between knots: 30.25 in the middle of the spline, 58.75 in its last
  // interval. With ramp(60, 3), 100.5 lies midway between 99 and 102, where the values are 1.5 and
  // 0.5, so linear interpolation gives 1. The cluster polynomial is (x + 1)^3 (x - 5) with
  // coefficients shifted by less than 3e-7, which splits the triple root at -1.
  const std::pair<const char*, std::pair<const char*, Inputs>> large[] = {
      {"Degree12/bisection_root", {"bisection_root", {{"coefficients", kDegree12}, {"a", "0"}, {"b", "1"}}}},
      {"Degree12/newton_root", {"newton_root", {{"coefficients", kDegree12}, {"x0", "1"}}}},
      {"Degree12/secant_root", {"secant_root", {{"coefficients", kDegree12}, {"x0", "0"}, {"x1", "1"}}}},
      // A simple root 6e-6 from a complex pair, where p evaluates to 0 in doubles.
      {"Cluster/secant_root",
       {"secant_root",
        {{"coefficients", "1, -2.00000003, -11.99999991, -13.99999973, -4.999999850000001"}, {"x0", "-2"}, {"x1", "-1"}}}},
      {"Knots60/natural_cubic_spline", {"natural_cubic_spline", {{"x", ramp(60)}, {"y", squares(60)}, {"at", "30.25"}}}},
      {"Knots60/clamped_cubic_spline",
       {"clamped_cubic_spline",
        {{"x", ramp(60)}, {"y", squares(60)}, {"slope_start", "0.5"}, {"slope_end", "-2"}, {"at", "58.75"}}}},
      {"Points60/lagrange_interpolation", {"lagrange_interpolation", {{"x", ramp(60, 3)}, {"y", squares(60)}, {"at", "7.5"}}}},
      {"Points60/newton_divided_differences", {"newton_divided_differences", {{"x", ramp(60, 3)}, {"y", squares(60)}}}},
      {"Points60/linear_interpolation", {"linear_interpolation", {{"x", ramp(60, 3)}, {"y", squares(60)}, {"at", "100.5"}}}},
      {"Points15/interpolating_polynomial", {"interpolating_polynomial", {{"x", ramp(15)}, {"y", squares(15)}}}},
  };
  // The two tables are passed by pointer to avoid copying them. The length of an array is part of
  // its type, so both must list the same number of methods for this braced list to compile.
  for (const auto& [group, lists] : {std::pair{"Textbook/", &kTextbookRoots}, std::pair{"OnceRefused/", &kSimpleRootsOnceRefused}}) {
    for (const auto& [key, problems] : *lists) {
      // The problems are captured by reference, which holds because the binding refers to an
      // element of a namespace-scope table and not to the loop's temporary list. The key is copied
      // into a string.
      benchmark::RegisterBenchmark((std::string(group) + key).c_str(),
                                   [key = std::string(key), &problems = problems](benchmark::State& s) {
                                     solve_each_in_turn(s, key, problems);
                                   })
          ->Unit(benchmark::kMicrosecond);
    }
  }
  // No capture is needed here, as the list is at namespace scope.
  benchmark::RegisterBenchmark("Clusters/secant_root", [](benchmark::State& s) {
    solve_each_in_turn(s, "secant_root", kClusteredSecantRoots);
  })->Unit(benchmark::kMicrosecond);
  for (const bool secant : {false, true}) {
    const std::string key = secant ? "secant_root" : "newton_root";
    // The problem list is built once, at registration, and the lambda owns it, since the function
    // returns a temporary.
    benchmark::RegisterBenchmark(("SeventeenDigits/" + key).c_str(), [key, problems = seventeen_digit_problems(secant)](
                                                                          benchmark::State& s) {
      solve_each_in_turn(s, key, problems);
    })->Unit(benchmark::kMicrosecond);
  }
  for (const auto& [name, example] : large) {
    // These inputs must be copied: the table is local to this function and is gone by the time the
    // benchmark runs, so a reference as in the textbook loop would dangle.
    benchmark::RegisterBenchmark(name, [key = std::string(example.first), inputs = example.second](benchmark::State& s) {
      solve_repeatedly(s, key, inputs);
    })->Unit(benchmark::kMicrosecond);
  }
}

// Initialising this constant runs the registration before main, and the comma expression supplies
// its value. Objects of one source file are initialised in order of definition, so this line must
// stay below every table that register_all reads; placed above them, it would read tables not yet
// constructed.
const int kRegistered = (register_all(), 0);

}  // namespace

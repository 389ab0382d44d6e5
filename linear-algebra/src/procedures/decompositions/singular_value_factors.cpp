// The capabilities built on one singular value decomposition: the singular values
// themselves, the polar decomposition and the best low-rank approximation. The
// decomposition is the one-sided Jacobi kernel, always handed a matrix with at least as
// many rows as columns (a wide input goes through its transpose).
//
// Data that one power of two brings into range is decomposed in doubles. Other data
// (subnormal entries, or magnitudes further apart than the double range holds) is
// decomposed with doubles whose exponent has no bound, from the entries' decimals, and
// the factors are formed the same way before each is rounded once; there a pivoted QR
// decomposition comes first, so that a small singular value keeps its digits whether the
// rows, the columns or both are scaled apart.
#include <algorithm>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "kernels/exact_support.hpp"
#include "la/conventions.hpp"
#include "la/exact_kernels.hpp"
#include "la/exact_roots.hpp"
#include "la/exact_traces.hpp"
#include "la/float_kernels.hpp"
#include "la/householder_qr.hpp"
#include "la/input_parsing.hpp"
#include "la/jacobi_eigen.hpp"
#include "la/jacobi_svd.hpp"
#include "la/kept_on_thread.hpp"
#include "la/mp_matrix.hpp"
#include "la/nearest_root.hpp"
#include "la/nearest_roots.hpp"
#include "la/own_scale.hpp"
#include "la/polynomial_kernels.hpp"
#include "la/reconstruction_residual.hpp"
#include "la/result_comparison.hpp"
#include "la/result_builder.hpp"
#include "la/scaled_integers.hpp"
#include "la/symmetric_root.hpp"
#include "la/wide_double.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "ov/exact.hpp"
#include "procedures/decompositions/decomposition_procedures.hpp"
#include "procedures/decompositions/decomposition_steps.hpp"
#include "procedures/steps/exact_numbers.hpp"

namespace la {

using namespace decomp;
using ov::Rational;

namespace {

double rounded_value(double x) { return x; }
double rounded_value(WideDouble x) { return x.to_double(); }
// a <= b for numbers that are not negative.
bool at_most(double a, double b) { return a <= b; }
bool at_most(WideDouble a, WideDouble b) { return !smaller_magnitude(b, a); }

// The Jacobi decomposition of A, or of A^T when A is wide.
template <class Svd>
struct Oriented {
  bool transposed = false;
  Svd svd;
};

// Nothing when the data is not within the range of one scaling, when its largest
// singular value passes the largest double (the factors may still fit), or when its
// entries and its singular values both lie further apart than kOrdinarySingularSpread
// (own_scale.hpp): the decomposition with an unbounded exponent, preconditioned, then
// forms the factors.
ov::ScriptResultOf<std::optional<Oriented<SvdColumns>>> decompose(const DoubleMatrix& A) {
  if (!within_unit_scaling_range(A.entries)) return std::optional<Oriented<SvdColumns>>();
  Oriented<SvdColumns> o;
  o.transposed = A.cols > A.rows;
  const DoubleMatrix M = o.transposed ? transpose(A) : A;
  o.svd = OV_TRY(jacobi_svd_floats(M));
  for (double s : o.svd.sigma) {
    if (!std::isfinite(s)) return std::optional<Oriented<SvdColumns>>();
  }
  const std::vector<double>& S = o.svd.sigma;
  if (S.back() < std::ldexp(S.front(), -kOrdinarySingularSpread) && exponent_spread(A.entries) > kOrdinarySingularSpread) {
    return std::optional<Oriented<SvdColumns>>();
  }
  return std::optional<Oriented<SvdColumns>>(std::move(o));
}

// The decomposition with an unbounded exponent, of A or (when A is wide) of A^T, taken as
// M P = Q R by Householder reflections with complete pivoting and then R = Y S X^T by
// rotations of the columns of R^T, so that M = (Q Y) S (P X)^T. The pivoting leaves R's
// rows falling in size, which R^T has across its columns, where the rotations keep every
// singular value to its own digits when M's rows and columns are both scaled apart; on A
// itself they would keep only those of a matrix whose columns alone are.
ov::ScriptResultOf<Oriented<WideSvdColumns>> decompose_wide(const WideMatrix& A) {
  Oriented<WideSvdColumns> o;
  o.transposed = A.cols > A.rows;
  const PivotedWideQr qr = OV_TRY(householder_qr_pivoted_wide(o.transposed ? transpose(A) : A));
  const WideSvdColumns r = OV_TRY(jacobi_svd_wide(transpose(qr.R)));
  const std::size_t m = qr.Q.rows, n = qr.Q.cols;
  WideSvdColumns& svd = o.svd;
  svd.m = m;
  svd.n = n;
  svd.sigma = r.sigma;
  svd.left.assign(n * m, WideDouble());
  svd.right.assign(n * n, WideDouble());
  std::vector<WideDouble> terms;
  std::vector<double> scratch;
  OV_TRY(charge_steps(2 * n * m * n + n * n));
  for (std::size_t t = 0; t < n; ++t) {
    // Left vector t: Q times the t-th right vector of R^T; right vector t: the t-th left
    // vector of R^T with its entries put back in A's column order.
    const std::span<const WideDouble> right(&r.right[t * n], n);
    for (std::size_t i = 0; i < m; ++i) svd.left[t * m + i] = rounded_dot(qr.Q.row(i), right, terms, scratch);
    for (std::size_t k = 0; k < n; ++k) svd.right[t * n + qr.columns[k]] = r.left[t * n + k];
  }
  return o;
}

// Whether a number the wide decomposition found lies past the largest double by far more
// than the rotations' error (a few units of sigma_1's rounding, kept with no bound on the
// exponent): its nearest double is an infinity, whatever digits an exact stage would add,
// and the answer is refused as too large at once.
bool clearly_past_the_doubles(const WideDouble& x) {
  return smaller_magnitude(WideDouble(DBL_MAX) * WideDouble(1.0 + 0x1p-20), x);
}

// ---- Exact traces of powers of the Gram matrix ----------------------------------------

// A's decimals over one common denominator D, A = N / D, and its smaller Gram matrix
// G = N^T N (or N N^T for a wide A), whose eigenvalues are D^2 times the squares of A's
// singular values: a product of integer matrices, formed in integers.
struct ExactGram {
  ScaledMatrix N;
  ScaledMatrix G;
};
ov::ScriptResultOf<ExactGram> exact_gram(const ScriptValue& A) {
  const std::size_t m = sequence_items(A)->size(), n = sequence_items(sequence_items(A)->front())->size();
  // A square A's doubles as their shortest decimals, read without a rational each.
  ScaledMatrix S = m == n ? OV_TRY(scale_decimal_rows(A, n)) : OV_TRY(scale_number_rows(A, n, "A", true));
  const bool tall = S.cols <= S.rows;
  const std::size_t g = tall ? S.cols : S.rows, inner = tall ? S.rows : S.cols;
  OV_TRY(charge_steps(2 * g * g * inner));
  if (answer_work_open()) charge_work(work_of_steps(2 * g * g * inner, longest_bits(S.nums)), 2 * g * g * inner);
  const ScaledMatrix St = scaled_transpose(S);
  ScaledMatrix G = tall ? multiply_scaled(St, S) : multiply_scaled(S, St);
  return ExactGram{std::move(S), std::move(G)};
}

// The bits of the longest integer of A's decimals over one common denominator, the size
// of the numbers exact elimination on them works with, as the account counts it: from the
// binary exponents of A's entries, each decimal holding 17 digits (57 bits) at most.
double decimal_bits(const ScriptValue& A) {
  int lowest = INT_MAX, highest = INT_MIN;
  for (const ScriptValue& row : *sequence_items(A)) {
    for (const ScriptValue& x : *sequence_items(row)) {
      const auto value = ov::value_to_float(x);
      if (!value.ok() || value.value() == 0.0 || !std::isfinite(value.value())) continue;
      const int e = std::ilogb(value.value());
      lowest = std::min(lowest, e);
      highest = std::max(highest, e);
    }
  }
  return lowest > highest ? 64.0 : static_cast<double>(highest - lowest) + 57.0;
}

// A's doubles with its columns in one order, and its number of rows: what A's singular
// values depend on. The checks run the bodies again on A with its columns reversed,
// which this key finds kept.
std::vector<double> columns_key(const DoubleMatrix& M) {
  std::vector<std::vector<double>> columns(M.cols, std::vector<double>(M.rows));
  for (std::size_t i = 0; i < M.rows; ++i) {
    for (std::size_t j = 0; j < M.cols; ++j) columns[j][i] = M(i, j);
  }
  std::sort(columns.begin(), columns.end());
  std::vector<double> key;
  key.reserve(1 + M.rows * M.cols);
  key.push_back(static_cast<double>(M.rows));
  for (const std::vector<double>& c : columns) key.insert(key.end(), c.begin(), c.end());
  return key;
}

// The exact traces of the powers of the smaller Gram matrix G and its characteristic
// polynomial, both formed in integers.
ov::ScriptResultOf<const ExactSpectralData*> exact_gram_data(const ScriptValue& A) {
  // Kept for the last matrix on the thread, by its doubles (the decimals are theirs) in
  // one column order, which changes neither: the body of the singular values and its
  // check ask for the same.
  thread_local KeptOnThread<std::vector<double>, ExactSpectralData> kept;
  std::vector<double> key = columns_key(OV_TRY(read_double_matrix(A)));
  if (const ExactSpectralData* data = kept.find(key)) return data;
  const ExactGram gram = OV_TRY(exact_gram(A));
  // The traces of the powers grow to some twice the bits of G's entries.
  ExactSpectralData data = OV_TRY(counted_stage([&] { return 2 * longest_bits(gram.G.nums); },
                                                [&] { return exact_traces_and_polynomial(gram.G); }));
  return &kept.keep(std::move(key), std::move(data));
}

// How many of A's singular values are 0 exactly: the multiplicity of the Gram
// polynomial's root 0.
ov::ScriptResultOf<std::size_t> zero_singular_values(const ScriptValue& A) {
  const std::vector<Rational>& p = OV_TRY(exact_gram_data(A))->polynomial;
  std::size_t zero_roots = 0;
  while (zero_roots < p.size() && sgn(p[p.size() - 1 - zero_roots]) == 0) ++zero_roots;
  return zero_roots;
}

// The exponent e of the binade (2^(e-1), 2^e] of the j-th largest square of A's singular
// values, counted exactly on the Gram polynomial; nothing where that value is 0. Kept on
// the thread as the exact data are: the body asks for some of A, and its check for the
// same of A with its columns reversed.
ov::ScriptResultOf<std::optional<long>> gram_root_binade(const ScriptValue& A, std::size_t j) {
  using Binades = std::map<std::size_t, std::optional<long>>;
  thread_local KeptOnThread<std::vector<double>, Binades> kept;
  std::vector<double> key = columns_key(OV_TRY(read_double_matrix(A)));
  Binades* binades = kept.find(key);
  if (binades == nullptr) binades = &kept.keep(std::move(key), Binades());
  if (const auto found = binades->find(j); found != binades->end()) return found->second;
  const std::vector<Rational>& polynomial = OV_TRY(exact_gram_data(A))->polynomial;
  const std::optional<long> e = OV_TRY(counted_stage(
      [&] { return longest_bits(polynomial); }, [&] { return root_binade(polynomial, j); }, StepCost::kLongByShort));
  return (*binades)[j] = e;
}

}  // namespace

// ---- Singular values --------------------------------------------------------------------

namespace {

// The singular values as the rotations found them (`found`, any order), each replaced by
// the double nearest to it: the square roots of the roots of the exact characteristic
// polynomial of the Gram matrix, placed by that polynomial (an exact 0 as 0), descending.
// The rotations' values keep only the digits of the largest, and carry rounding noise in
// their last digits besides (2.8e-16 for an exact 0). `nearest` says whether the values
// are those: where the polynomial places none, they are the rotations' own.
struct ShownSingularValues {
  std::vector<double> values;
  bool nearest = false;
};
ov::ScriptResultOf<ShownSingularValues> nearest_singular_values(const ScriptValue& A, std::vector<double> found) {
  // Kept as the exact data are: a body and its check place the same values.
  thread_local KeptOnThread<std::vector<double>, std::vector<double>> kept;
  std::vector<double> key = columns_key(OV_TRY(read_double_matrix(A)));
  if (const std::vector<double>* placed = kept.find(key); placed != nullptr && placed->size() == found.size())
    return ShownSingularValues{*placed, true};
  const std::vector<Rational>& polynomial = OV_TRY(exact_gram_data(A))->polynomial;
  const auto nearest = OV_TRY(counted_stage([&] { return longest_bits(polynomial); },
                                            [&] { return nearest_square_roots_of_roots(polynomial, found); }, StepCost::kLongByShort));
  if (!nearest || nearest->size() != found.size()) {
    std::sort(found.begin(), found.end(), std::greater<>());
    return ShownSingularValues{std::move(found), false};
  }
  found = *nearest;
  std::sort(found.begin(), found.end(), std::greater<>());
  return ShownSingularValues{kept.keep(std::move(key), std::move(found)), true};
}

// How many of the nearest singular values (descending) are shown as 0 though they are
// not: those past the exact rank, the Gram polynomial's zero roots, are 0 exactly.
ov::ScriptResultOf<std::size_t> rounded_to_zero(const ScriptValue& A, std::span<const double> sigma) {
  const std::size_t zero_roots = OV_TRY(zero_singular_values(A));
  const auto shown_zero = static_cast<std::size_t>(std::count(sigma.begin(), sigma.end(), 0.0));
  return shown_zero > zero_roots ? shown_zero - zero_roots : 0;
}

}  // namespace

ScriptResult singular_values_body(ScriptValue A) {
  A = OV_TRY(validated_matrix(A, /*square=*/false));
  const DoubleMatrix M = OV_TRY(input_doubles(A));
  std::vector<double> sigma;
  if (const auto o = OV_TRY(decompose(M))) {
    sigma = o->svd.sigma;
  } else {
    const Oriented<WideSvdColumns> wide = OV_TRY(decompose_wide(OV_TRY(exact_wide_matrix(A))));
    // Placing the others exactly would cost seconds on entries near 1e308 beside 1e-310,
    // for an answer no one is shown.
    for (const WideDouble& s : wide.svd.sigma) {
      if (clearly_past_the_doubles(s)) return refuse(std::string(kResultTooLarge));
      sigma.push_back(s.to_double());
    }
  }
  const ShownSingularValues shown = OV_TRY(nearest_singular_values(A, std::move(sigma)));
  const ScriptValue values = ov::value_new_float_list(shown.values);
  // Only values that are their exact ones' nearest doubles are said to be.
  const bool rounded = shown.nearest && OV_TRY(rounded_to_zero(A, shown.values)) > 0;
  return result_with_lines({{"singular_values", values}},
                           {below_range_line({{"singular values", shown.values, rounded, false, shown.nearest}})});
}

// The p-th power sums of the squared values against the exact traces of the powers of
// the Gram matrix, p = 1..k, which together pin down the k values. Each is measured
// relative to ||A||_F^(2p), which bounds the power sum, whatever the size of A: values
// of 0 for a tiny nonzero matrix fail. ||A||_F is the root of the exact trace of the
// Gram matrix, with no bound on its exponent, and the values are divided by it before
// the powers are taken, on both sides (the traces exactly), so that nothing overflows
// or underflows. A value reported below the normal range may lie half the subnormal
// spacing from the value it rounds; the change that this can make in each power sum is
// granted.
ScriptResult check_singular_values(const ScriptValue& inputs, const ScriptValue& outputs) {
  const ScriptValue A = OV_TRY(dict_get(inputs, "A"));
  const ScriptValue sv_value = OV_TRY(dict_get(outputs, "singular_values"));
  const auto [m, n] = shape_of(A);
  const std::size_t k = m < n ? m : n;
  const ValueVec* sv_items = sequence_items(sv_value);
  if (!sv_items) return ScriptError::type("singular_values must be a list");
  if (sv_items->size() != k) return read_failure_residual();
  std::vector<double> sv(k);
  for (std::size_t i = 0; i < k; ++i) sv[i] = OV_TRY(ov::value_to_float((*sv_items)[i]));
  for (double s : sv) {
    if (s < 0) return read_failure_residual();
  }
  for (std::size_t i = 0; i + 1 < k; ++i) {
    if (sv[i] < sv[i + 1]) return read_failure_residual();
  }
  const std::vector<Rational>& traces = OV_TRY(exact_gram_data(A))->traces;
  if (sgn(traces[0]) == 0) {
    for (double s : sv) {
      if (s != 0.0) return read_failure_residual();
    }
    return ScriptValue::from_float(0.0);
  }
  for (double s : sv) {
    if (!std::isfinite(s)) return ScriptValue::from_float(std::nan(""));
  }
  const WideDouble norm = sqrt(wide_of_rational(traces[0]));
  const Rational exact_norm = rational_of_wide(norm);
  const Rational exact_scale2 = exact_norm * exact_norm;
  // r_i = sv_i / ||A||, and g_i how far r_i may lie from the value that sv_i rounds.
  const double granted = (subnormal_grant() / norm).to_double();
  std::vector<double> ratios(k), slack(k), terms(k), loose(k);
  for (std::size_t i = 0; i < k; ++i) {
    const double r = (WideDouble(sv[i]) / norm).to_double();
    ratios[i] = r * r;
    slack[i] = below_normal_range(sv[i]) ? granted : 0.0;
  }
  Rational scale_power = 1;
  double largest = 0.0;
  OV_TRY(charge_steps(k * (3 * k + 4)));
  for (std::size_t p = 1; p <= k; ++p) {
    double allowance = 0.0;
    for (std::size_t i = 0; i < k; ++i) {
      terms[i] = std::pow(ratios[i], static_cast<double>(p));
      if (slack[i] > 0.0) {
        const double r = std::sqrt(ratios[i]) + slack[i];
        allowance += std::pow(r * r, static_cast<double>(p)) - terms[i];
      }
    }
    scale_power *= exact_scale2;
    const double exact = ov::rational_to_float(traces[p - 1] / scale_power);
    const double error = std::fabs(ov::fsum_doubles(terms) - exact);
    largest = worse(largest, excess(error, allowance));
  }
  return ScriptValue::from_float(largest);
}

ov::NativeOutcome singular_values_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, &check_singular_values);
}

// ---- Polar decomposition ----------------------------------------------------------------

namespace {

// The polar factors from a decomposition of A (or of A^T): with A = W S V^T, U = W V^T
// and P = V S V^T, each entry one correctly rounded sum, the product in P taken in the
// order (V[k][i] S[k]) V[k][j], and P symmetrised exactly. S is divided by 2^scale first
// (a power of two that brings it near 1), so that no sum in P passes the double range on
// the way to an entry that fits, and P is scaled back at the end.
template <class T>
struct PolarFactors {
  MatrixOf<T> U, P;
};

template <class Svd>
auto polar_factors(const Oriented<Svd>& o, int scale) {
  using T = typename decltype(o.svd.sigma)::value_type;
  const std::size_t n = o.svd.n;
  const std::vector<T>& W = o.transposed ? o.svd.right : o.svd.left;
  const std::vector<T>& V = o.transposed ? o.svd.left : o.svd.right;
  std::vector<T> S(o.svd.sigma);
  for (T& s : S) s = s * T(std::ldexp(1.0, -scale));
  PolarFactors<T> f{MatrixOf<T>(n, n), MatrixOf<T>(n, n)};
  MatrixOf<T> P0(n, n);
  std::vector<T> terms(n);
  std::vector<double> scratch;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      for (std::size_t k = 0; k < n; ++k) terms[k] = W[k * n + i] * V[k * n + j];
      f.U(i, j) = rounded_sum(terms, scratch);
      for (std::size_t k = 0; k < n; ++k) terms[k] = (V[k * n + i] * S[k]) * V[k * n + j];
      P0(i, j) = rounded_sum(terms, scratch);
    }
  }
  // Symmetrised exactly: P[i][j] and P[j][i] are the same rounded number.
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) f.P(i, j) = (P0(i, j) + P0(j, i)) / T(2.0);
  }
  return f;
}

}  // namespace

namespace {

// log2 of a positive number.
double log2_of(double x) { return std::log2(x); }
double log2_of(const WideDouble& x) { return static_cast<double>(x.exponent()) + std::log2(x.significand()); }

// The seed of the polar factors' nearest doubles, from the decomposition in doubles
// (polar_factors): U, and P as the root of A^T A, at unit size with its eigenvectors (the
// right singular vectors) where the doubles found it so, and the precision that the
// condition number the decomposition shows calls for. `past_the_doubles`, where given, is
// set where an entry of P lies clearly past the largest double.
ov::ScriptResultOf<PolarSeed> polar_seed(const ScriptValue& A, const DoubleMatrix& M,
                                         bool* past_the_doubles = nullptr) {
  const std::size_t n = M.rows;
  OV_TRY(charge_steps(3 * n * n * n + 2 * n * n));
  PolarSeed seed{DoubleMatrix(n, n), {}};
  seed.P.S = DoubleMatrix(n, n);
  double log2_condition = std::nan("");
  if (const auto o = OV_TRY(decompose(M))) {
    const int scale = unit_scale_exponent(o->svd.sigma);
    const PolarFactors<double> f = polar_factors(*o, scale);
    seed.U = f.U;
    for (std::size_t k = 0; k < n * n; ++k) {
      seed.P.S.entries[k] = std::ldexp(f.P.entries[k], scale);
      if (past_the_doubles && clearly_past_the_doubles(WideDouble(f.P.entries[k], scale))) *past_the_doubles = true;
    }
    // P / 2^scale is the root of A^T A / 4^scale, its eigenvectors the right singular
    // vectors.
    const std::vector<double>& V = o->transposed ? o->svd.left : o->svd.right;
    DoubleMatrix Q(n, n);
    for (std::size_t k = 0; k < n; ++k)
      for (std::size_t j = 0; j < n; ++j) Q(j, k) = V[k * n + j];
    seed.P.start = RootStart{f.P, std::move(Q), scale};
    if (o->svd.sigma.back() > 0) log2_condition = 2 * (log2_of(o->svd.sigma.front()) - log2_of(o->svd.sigma.back()));
  } else {
    const Oriented<WideSvdColumns> w = OV_TRY(decompose_wide(OV_TRY(exact_wide_matrix(A))));
    const PolarFactors<WideDouble> f = polar_factors(w, 0);
    for (std::size_t k = 0; k < n * n; ++k) {
      seed.U.entries[k] = f.U.entries[k].to_double();
      seed.P.S.entries[k] = f.P.entries[k].to_double();
      if (past_the_doubles && clearly_past_the_doubles(f.P.entries[k])) *past_the_doubles = true;
    }
    const std::vector<WideDouble>& sigma = w.svd.sigma;
    if (sigma.back().significand() > 0) log2_condition = 2 * (log2_of(sigma.front()) - log2_of(sigma.back()));
  }
  seed.P.estimated = precision_for_condition(log2_condition);
  seed.log2_gram_condition = log2_condition;
  return seed;
}

// The polar factors of A's decimals, each entry its nearest double (nearest_polar_factors),
// from the seed of the factors in doubles; nothing where no precision settles every entry
// (with the last one tried), where A is singular (asked exactly unless the caller knows
// it is not), or where the decomposition shows an entry of P clearly past the largest
// double (`past_the_doubles`: no digits are settled for an answer that is refused). The
// body and then its check ask for the factors of one A: the last are kept on the thread
// under A's doubles `M` where those name its entries.
struct PolarOfA {
  SettledOrLast<NearestPolar> factors;
  bool past_the_doubles = false;
};
ov::ScriptResultOf<PolarOfA> nearest_polar_of(const ScriptValue& A, const DoubleMatrix& M, bool known_nonsingular) {
  thread_local KeptOnThread<DoubleMatrix, PolarOfA> kept;
  const bool keyed = steps::doubles_name_entries(A);
  if (keyed) {
    if (const PolarOfA* factors = kept.find(M)) return *factors;
  }
  PolarOfA polar;
  if (known_nonsingular || !OV_TRY(exactly_singular(A))) {
    const PolarSeed seed = OV_TRY(polar_seed(A, M, &polar.past_the_doubles));
    if (!polar.past_the_doubles)
      polar.factors = OV_TRY(nearest_polar_factors(OV_TRY(scale_decimal_rows(A, M.rows)), seed));
  }
  if (keyed) kept.keep(M, polar);
  return polar;
}

// The loss of orthogonality of U: the largest |(U^T U - I)[i][j]|.
ov::ScriptResultOf<double> orthogonality_error(const DoubleMatrix& U) {
  const DoubleMatrix G = OV_TRY(multiply_transposed(U, U));
  return OV_TRY(compute_identity_deviation(double_matrix_value(G))).as_float();
}

// How far a reported entry lies from the exact factor's nearest double, in units of
// kFewUnits spacings of the doubles at the reference (the subnormal spacing at 0), the
// rounding of a reported entry below the normal range granted: at most 1 within that
// many units. An entry the doubles hold only to a few units (a product or sum rounded
// once or twice) passes; one that moved along a direction the residual cannot see fails.
constexpr double kFewUnits = 4.0;
double units_off(double reported, double reference) {
  if (!std::isfinite(reported)) return INFINITY;
  const double spacing =
      std::fmax(std::nextafter(std::fabs(reference), INFINITY) - std::fabs(reference), kSubnormalSpacing);
  return excess(std::fabs(reported - reference), kTwoRoundingsGrant) / (kFewUnits * spacing);
}

// The refusal of factors that no precision tried settles, naming the last, or, where the
// work bound stopped the tries first, saying so.
constexpr std::string_view kPolarOutOfWork = "the polar factors of A take more work to settle than one answer is given";
std::string polar_unsettled(const SettledOrLast<NearestPolar>& tries) {
  if (tries.out_of_work)
    return std::string(kPolarOutOfWork) + ": precisions up to " + std::to_string(tries.last_precision) +
           " bits were tried";
  return "the polar factors of A are so sensitive to its digits that no precision up to " +
         std::to_string(tries.last_precision) + " bits settles them";
}
constexpr std::string_view kStretchNotDefinite =
    "the doubles nearest P are not positive definite, though P is: A is close to singular";
constexpr std::string_view kStretchTooFewDigits =
    "the doubles nearest P are not positive definite, though P is: its entries below the double range hold too few "
    "of their digits";

// Whether the doubles nearest P fail to be positive definite for the numbers' size rather
// than for A's nearness to singular. Below the normal range the doubles lie evenly
// spaced, and may hold a tiny P's entries to fewer digits than its smallest eigenvalue
// needs however far A lies from singular: where P has an entry there (or a 0 on its
// diagonal), the doubles nearest 2^k P are found too, k bringing P's largest entry near
// 2^1000 (2^k P is the factor of 2^k A), from what settled P or from the same tries at
// higher precisions. The numbers are too small where those doubles are positive
// definite, or where even that scale leaves an entry of P below the normal range. Where
// P's largest entry lies there already, its entries below the normal range lie below the
// rounding of its largest by far, and cannot be what fails: A is close to singular.
ov::ScriptResultOf<bool> stretch_too_small(const NearestPolar& factors) {
  const DoubleMatrix& P = factors.P;
  const std::size_t n = P.rows;
  double largest = 0.0;
  bool below_normal_range = false;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      const double x = std::fabs(P(i, j));
      largest = std::fmax(largest, x);
      below_normal_range = below_normal_range || (x == 0.0 ? i == j : is_subnormal(x));
    }
  }
  if (!below_normal_range) return false;
  if (largest == 0.0) return true;
  const int k = 1000 - std::ilogb(largest);
  if (k <= 0) return false;
  const std::optional<DoubleMatrix> at_scale = OV_TRY(nearest_scaled_stretch(factors, k));
  if (!at_scale) return false;
  if (has_subnormal(at_scale->entries)) return true;
  return OV_TRY(steps::shown_positive_definite(*at_scale));
}

// The factors shown are the exact ones' nearest doubles, or the cause that keeps them
// from being shown: an entry past the largest double (refused as too large, at once where
// the decomposition shows it clearly past), or no precision that settles them. Where A lies so near singular that
// P's small eigenvalues sink below the rounding of its large entries, or where P's entries
// below the double range hold too few digits for its small eigenvalues, P's nearest
// doubles are not positive definite though P is: they are shown all the same, the
// closest the doubles come to P, with a line that says so and why.
ScriptResult polar_answer(ScriptValue A) {
  A = OV_TRY(validated_matrix(A, /*square=*/true));
  const bool singular = OV_TRY(counted_stage([&] { return decimal_bits(A); }, [&] { return exactly_singular(A); }));
  if (singular) return refuse("A is singular: its polar factor is not unique");
  const DoubleMatrix M = OV_TRY(input_doubles(A));
  const PolarOfA polar = OV_TRY(nearest_polar_of(A, M, /*known_nonsingular=*/true));
  if (polar.past_the_doubles) return refuse(std::string(kResultTooLarge));
  const SettledOrLast<NearestPolar>& settled = polar.factors;
  if (!settled.answer) return refuse(polar_unsettled(settled));
  const std::optional<NearestPolar>& nearest = settled.answer;
  const ScriptValue U = double_matrix_value(nearest->U), P = double_matrix_value(nearest->P);
  // P's diagonal is positive: a 0 there is an entry below the double range rounded to
  // its nearest double, which the answer shows, saying so, and which leaves the doubles
  // shown for P semidefinite at most.
  bool zero_on_diagonal = false;
  for (std::size_t i = 0; i < nearest->P.rows; ++i) zero_on_diagonal = zero_on_diagonal || nearest->P(i, i) == 0.0;
  const std::optional<std::string> below_range =
      below_range_line({{"entries of U", nearest->U.entries, nearest->U_rounded_to_zero},
                        {"entries of P", nearest->P.entries, zero_on_diagonal || nearest->P_rounded_to_zero}});
  const ScriptValue result = result_with_lines({{"U", U}, {"P", P}}, {below_range});
  if (holds_non_finite_number(result) || OV_TRY(steps::shown_positive_definite(nearest->P))) return result;
  const bool too_small = OV_TRY(stretch_too_small(*nearest));
  return result_with_lines({{"U", U}, {"P", P}},
                           {below_range, std::string(too_small ? kStretchTooFewDigits : kStretchNotDefinite)});
}

}  // namespace

namespace {
// The share of the request's work the body may spend: all of it where its check finds
// the body's numbers kept under A's doubles, half where it must find them again.
double body_share(const ScriptValue& A) {
  return sequence_items(A) != nullptr && steps::doubles_name_entries(A) ? 1.0 : 0.5;
}
}  // namespace

ScriptResult polar_decomposition_body(ScriptValue A) {
  const AnswerWork account(AnswerWork::Part::kBody, body_share(A));
  ScriptResult result = polar_answer(std::move(A));
  if (!result.ok() && is_out_of_answer_work(result.error())) return refuse(std::string(kPolarOutOfWork));
  return result;
}

// Form first (shapes, P exactly symmetric), then the larger of the loss of orthogonality
// of U (absolute) and the reconstruction error of U P, column by column against each
// column of A at its own size (a column of U P is U times that column of P, whose length
// is that of the column of A). A residual below the rounding does not make U right:
// where A is near singular, a U turned along the direction of its smallest singular
// value reproduces A as closely. So each entry of U and P is held to within a few units
// in the last place of the exact factors' nearest doubles (units_off), which the factors
// shown are; and a P whose doubles are not positive definite (decided exactly) passes
// only as those nearest doubles themselves, the exact P being positive definite. Factors
// no precision settles, and those of a singular A, are not vouched for.
ScriptResult check_polar_decomposition(const ScriptValue& inputs, const ScriptValue& outputs) {
  const AnswerWork account(AnswerWork::Part::kCheck);
  const ScriptValue A_value = OV_TRY(dict_get(inputs, "A"));
  const ScriptValue U_value = OV_TRY(dict_get(outputs, "U"));
  const ScriptValue P_value = OV_TRY(dict_get(outputs, "P"));
  const std::size_t n = shape_of(A_value).first;
  const DoubleMatrix U = OV_TRY(read_double_matrix(U_value));
  const DoubleMatrix P = OV_TRY(read_double_matrix(P_value));
  if (!has_shape(U, n, n) || !has_shape(P, n, n)) return read_failure_residual();
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (!(P(i, j) == P(j, i))) return read_failure_residual();
    }
  }
  const DoubleMatrix A = OV_TRY(read_double_matrix(A_value));
  if (!has_shape(A, n, n)) return ScriptError::type("A must be a matrix");
  const double orth = OV_TRY(orthogonality_error(U));
  const double rec = OV_TRY(columnwise_product_error(U, P, A));
  double worst = worse(orth, rec);
  if (!(worst <= kAcceptedResidual)) return ScriptValue::from_float(worst);
  const std::optional<NearestPolar> nearest =
      OV_TRY(nearest_polar_of(A_value, A, /*known_nonsingular=*/false)).factors.answer;
  if (!nearest) return read_failure_residual();
  if (!(P.entries == nearest->P.entries) && !OV_TRY(steps::shown_positive_definite(P))) return read_failure_residual();
  double units = 0.0;
  for (const auto& [reported, reference] : {std::pair(&U, &nearest->U), std::pair(&P, &nearest->P)}) {
    for (std::size_t k = 0; k < n * n; ++k) units = worse(units, units_off(reported->entries[k], reference->entries[k]));
  }
  // Scaled so that an entry more than kFewUnits off fails as surely as a residual past
  // the accepted one.
  return ScriptValue::from_float(worse(worst, units * kAcceptedResidual));
}

ov::NativeOutcome polar_decomposition_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, &check_polar_decomposition);
}

// ---- Best low-rank approximation ----------------------------------------------------------

namespace {

// k as a whole number from 1 to r, or nothing. A Bool is no count, though it equals
// 0 or 1; a Float counts when it is whole.
std::optional<std::size_t> rank_target(const ScriptValue& k, std::size_t r) {
  if (k.is(ov::Tag::Int)) {
    if (k.as_int() < 1 || static_cast<std::uint64_t>(k.as_int()) > r) return std::nullopt;
    return static_cast<std::size_t>(k.as_int());
  }
  if (!k.is(ov::Tag::Float)) return std::nullopt;
  const double x = k.as_float();
  if (!(x >= 1.0 && x <= static_cast<double>(r)) || x != std::trunc(x)) return std::nullopt;
  return static_cast<std::size_t>(x);
}

// The exact value of a computed number (not its decimal, as the inputs are read).
Rational binary_value(double x) { return Rational(x); }
Rational binary_value(WideDouble x) { return rational_of_wide(x); }

// The approximation sum over t < k of S[t] W[t] V[t]^T, in A's orientation, each entry
// one correctly rounded sum, rounded once.
template <class Svd>
DoubleMatrix approximation_from(const Oriented<Svd>& o, std::size_t k) {
  using T = typename decltype(o.svd.sigma)::value_type;
  const auto& svd = o.svd;
  const std::size_t p = svd.m, q = svd.n;
  DoubleMatrix B(p, q);
  std::vector<T> terms(k);
  std::vector<double> scratch;
  for (std::size_t i = 0; i < p; ++i) {
    for (std::size_t j = 0; j < q; ++j) {
      for (std::size_t t = 0; t < k; ++t) terms[t] = (svd.sigma[t] * svd.left[t * p + i]) * svd.right[t * q + j];
      B(i, j) = rounded_value(rounded_sum(terms, scratch));
    }
  }
  return o.transposed ? transpose(B) : B;
}

// Whether an output of the wide decomposition lies past the largest double: sigma_(k+1)
// (error2), the length of the tail (errorF), or an entry of A_k. Such a result is refused
// at once, whatever the exact stages would make of the rest.
ov::ScriptResultOf<bool> low_rank_past_the_doubles(const Oriented<WideSvdColumns>& o, std::size_t k) {
  const auto& svd = o.svd;
  const std::size_t r = svd.sigma.size(), p = svd.m, q = svd.n;
  std::vector<double> scratch;
  if (k < r) {
    if (clearly_past_the_doubles(svd.sigma[k])) return true;
    if (clearly_past_the_doubles(wide_length(std::span<const WideDouble>(svd.sigma.data() + k, r - k), scratch)))
      return true;
  }
  OV_TRY(charge_steps(2 * p * q * k));
  std::vector<WideDouble> terms(k);
  for (std::size_t i = 0; i < p; ++i) {
    for (std::size_t j = 0; j < q; ++j) {
      for (std::size_t t = 0; t < k; ++t) terms[t] = (svd.sigma[t] * svd.left[t * p + i]) * svd.right[t * q + j];
      if (clearly_past_the_doubles(rounded_sum(terms, scratch))) return true;
    }
  }
  return false;
}
ov::ScriptResultOf<bool> low_rank_past_the_doubles(const Oriented<SvdColumns>&, std::size_t) { return false; }

// The two errors of A_k, whether each is its exact value's nearest double (as two exact
// zeros are), and `rounded_to_zero`: sigma_(k+1) is not 0, though its nearest double is.
struct LowRankErrors {
  double two = 0.0;
  double frobenius = 0.0;
  bool two_nearest = true, frobenius_nearest = true;
  bool rounded_to_zero = false;
};
// A_k (`nearest`: each entry its exact value's nearest double, a nonzero one shown as 0
// where Ak says so) and its two errors; the line on numbers below the double range says so
// of those shown as their nearest doubles, and of the others only that a subnormal among
// them keeps fewer digits.
ScriptValue low_rank_dict(const NearestLeadingPart& Ak, bool nearest, LowRankErrors e) {
  std::vector<double> errors;
  if (e.two_nearest) errors.push_back(e.two);
  if (e.frobenius_nearest) errors.push_back(e.frobenius);
  const std::span<const double> two_formed(&e.two, e.two_nearest ? 0 : 1);
  const std::span<const double> frobenius_formed(&e.frobenius, e.frobenius_nearest ? 0 : 1);
  return result_with_lines(
      {{"approximation", double_matrix_value(Ak.Ak)},
       {"error2", ScriptValue::from_float(e.two)},
       {"errorF", ScriptValue::from_float(e.frobenius)}},
      {below_range_line({{"entries of the approximation", Ak.Ak.entries, nearest && Ak.rounded_to_zero, false, nearest},
                         {"errors", errors, e.two_nearest && e.rounded_to_zero},
                         {"the 2-norm error", two_formed, false, true, false},
                         {"the Frobenius-norm error", frobenius_formed, false, true, false}})});
}

// The errors from the rotations' values, each rounded once.
template <class Svd>
LowRankErrors rotations_errors(const Oriented<Svd>& o, std::size_t k) {
  using T = typename decltype(o.svd.sigma)::value_type;
  const auto& svd = o.svd;
  const std::size_t r = svd.sigma.size();
  LowRankErrors e;
  e.two_nearest = e.frobenius_nearest = false;
  e.two = k < r ? rounded_value(svd.sigma[k]) : 0.0;
  if constexpr (std::is_same_v<T, double>) {
    std::vector<double> terms_F;
    e.frobenius = euclidean_length(std::span<const double>(svd.sigma.data() + k, r - k), terms_F);
  } else {
    std::vector<double> scratch;
    e.frobenius = wide_length(std::span<const WideDouble>(svd.sigma.data() + k, r - k), scratch).to_double();
  }
  return e;
}

// Where a decomposition in doubles cannot settle A_k to 1e-9 of |A|, so that two runs of
// it need not agree, A_k is settled from A's decimals instead:
// - below this gap between sigma_k and sigma_(k+1), relative to sigma_k: the singular
//   vectors of k and k + 1 turn into each other by 2^-52 sigma_1 / gap, carrying sigma_k
//   with them, and leave A_k off by up to about 2^-52 sigma_k / gap of |A|;
constexpr double kCloseGapRatio = 0x1p-14;
// - and where an entry overflows, though it may lie just below the largest double, which
//   the decomposition's rounding passed (a run that does not overflow lies within that
//   rounding of it, far closer than 1e-9 of |A|).

// Whether an entry of the approximation left the double range.
bool overflowed(const DoubleMatrix& Ak) {
  return std::any_of(Ak.entries.begin(), Ak.entries.end(), [](double x) { return !std::isfinite(x); });
}

// - and where an entry lies so far below sigma_1 that the rotations, whose error in every
//   entry is a few units of sigma_1's rounding, hold fewer than about 30 of its digits:
//   within 1e-9 of |A| such an entry may be off by orders of magnitude of its own size (2
//   shown as 1e-200 beside a sigma_1 past the double range). An entry the rotations leave
//   exactly 0 is one that no rotation reached with anything but zeros.
constexpr double kRotationsEntryRatio = 0x1p-20;
template <class T>
bool entries_held_by_rotations(const DoubleMatrix& Ak, const T& largest) {
  const T floor = T(kRotationsEntryRatio) * largest;
  return std::all_of(Ak.entries.begin(), Ak.entries.end(),
                     [&](double x) { return x == 0.0 || at_most(floor, T(std::fabs(x))); });
}

constexpr std::string_view kNotUnique = "sigma_k = sigma_(k+1): the best rank-k approximation is not unique";
// The refusal of an approximation that no precision tried settles, naming the last, or,
// where the work bound stopped the tries first, saying so.
constexpr std::string_view kLowRankOutOfWork =
    "the best rank-k approximation of A takes more work to settle than one answer is given";
std::string approximation_unsettled(const SettledOrLast<NearestLeadingPart>& tries) {
  if (tries.out_of_work)
    return std::string(kLowRankOutOfWork) + ": precisions up to " + std::to_string(tries.last_precision) +
           " bits were tried";
  return "the best rank-k approximation of A is so sensitive to its digits that no precision up to " +
         std::to_string(tries.last_precision) + " bits settles it";
}

// The rotations' values can be off by a few units of sigma_1's rounding: the squares of
// sigma_(k+1) less this part of sigma_1 and of sigma_k plus it hold the two exact squares
// between them, where the search for a point that parts them starts.
constexpr double kRotationsSpread = 0x1p-44;

// The columns of B taken in the order that puts those of `original` in the order of M's:
// column j of the result is the column of B whose column of `original` equals M's j-th.
// Nothing where M's columns are not those of `original`.
std::optional<DoubleMatrix> columns_in_order_of(const DoubleMatrix& M, const DoubleMatrix& original,
                                                const DoubleMatrix& B) {
  if (!has_shape(original, M.rows, M.cols) || !has_shape(B, M.rows, M.cols)) return std::nullopt;
  auto column = [](const DoubleMatrix& X, std::size_t j) {
    std::vector<double> c(X.rows);
    for (std::size_t i = 0; i < X.rows; ++i) c[i] = X(i, j);
    return c;
  };
  std::vector<bool> taken(M.cols, false);
  DoubleMatrix out(M.rows, M.cols);
  for (std::size_t j = 0; j < M.cols; ++j) {
    const std::vector<double> wanted = column(M, j);
    std::size_t from = M.cols;
    for (std::size_t l = 0; l < M.cols && from == M.cols; ++l) {
      if (!taken[l] && column(original, l) == wanted) from = l;
    }
    if (from == M.cols) return std::nullopt;
    taken[from] = true;
    for (std::size_t i = 0; i < M.rows; ++i) out(i, j) = B(i, from);
  }
  return out;
}

ov::ScriptResultOf<std::int64_t> exact_rank_of(const ScriptValue& A);

// A_k of A's decimals, each entry its nearest double: A P_k (P_k A for a wide A), P_k the
// projector onto the k largest eigenvalues of the smaller Gram matrix G, those above a
// point c that parts the k-th from the next, placed exactly on G's characteristic
// polynomial; a refusal where those two are one eigenvalue, so that A_k is not unique.
// The rotations' values S steer the search for c and the first precision, from the
// condition number of G - c I.
template <class T>
ov::ScriptResultOf<NearestLeadingPart> settled_approximation_of(const ScriptValue& A, const std::vector<T>& S,
                                                                std::size_t k) {
  const std::size_t r = S.size();
  Rational c(-1);
  std::optional<EigenvaluesApart> apart;
  double log2_condition = std::nan("");
  if (k < r) {
    const Rational largest = binary_value(S[0]), spread = largest * Rational(kRotationsSpread);
    const Rational low = binary_value(S[k]) - spread, high = binary_value(S[k - 1]) + spread;
    const std::vector<Rational>& polynomial = OV_TRY(exact_gram_data(A))->polynomial;
    const auto point = OV_TRY(counted_stage([&] { return longest_bits(polynomial); }, [&] {
      return separating_point(polynomial, k, sgn(low) > 0 ? low * low : Rational(-1), high * high);
    }, StepCost::kLongByShort));
    // No point parts them where sigma_k = sigma_(k+1): not unique where that value is
    // positive, A itself where it is 0 (A's exact rank at most k).
    if (!point) {
      if (OV_TRY(exact_rank_of(A)) <= static_cast<std::int64_t>(k)) return NearestLeadingPart{OV_TRY(input_doubles(A))};
      return refuse(kNotUnique);
    }
    c = *point;
    // The binades of sigma_k^2 and sigma_(k+1)^2: where they lie far apart, the kernel
    // settles A_k from an exact approximation whose bound their gap sets.
    if (const std::optional<long> top = OV_TRY(gram_root_binade(A, k)))
      apart = EigenvaluesApart{OV_TRY(gram_root_binade(A, k + 1)), *top - 1};
    const double upper = ov::rational_to_float(binary_value(S[k - 1]) * binary_value(S[k - 1]) - c);
    const double lower = ov::rational_to_float(c - binary_value(S[k]) * binary_value(S[k]));
    const double nearest = std::fmin(upper, lower), farthest = std::fmax(ov::rational_to_float(largest * largest - c),
                                                                         ov::rational_to_float(c));
    if (nearest > 0 && std::isfinite(farthest)) log2_condition = 2 * (std::log2(farthest) - std::log2(nearest));
    // Where the rotations' values say nothing of it (those of a graded matrix's small
    // values are noise), the condition is about that of c against the largest eigenvalue,
    // at most the trace |A|_F^2: c lies within a factor of 8 of the nearer of the two.
    if (!(log2_condition >= 0) && sgn(c) > 0) {
      const Rational& trace = OV_TRY(exact_gram_data(A))->traces[0];
      log2_condition = 2 * (log2_magnitude(trace) - log2_magnitude(c) + 3);
    }
    // Each entry is settled at its own size: one as far below |A| as A's entries spread
    // asks that many bits more. Both are estimates; a try a little short costs a second
    // one at a quarter more, so an eighth is added.
    if (log2_condition >= 0)
      log2_condition = 1.125 * (log2_condition + exponent_spread(OV_TRY(read_double_matrix(A)).entries));
  }
  const ExactGram exact = OV_TRY(exact_gram(A));
  const bool tall = exact.N.cols <= exact.N.rows;
  SettledOrLast<NearestLeadingPart> Ak =
      OV_TRY(nearest_leading_part(tall ? exact.N : scaled_transpose(exact.N), c, k, log2_condition, apart));
  if (!Ak.answer) return refuse(approximation_unsettled(Ak));
  if (!tall) Ak.answer->Ak = transpose(Ak.answer->Ak);
  return std::move(*Ak.answer);
}

// The same, kept on the thread.
template <class T>
ov::ScriptResultOf<NearestLeadingPart> settled_approximation(const ScriptValue& A, const std::vector<T>& S,
                                                             std::size_t k) {
  // The exact A_k of A with its columns in another order has its columns in that order
  // (A_k = U_k U_k^T A, U_k the leading left singular vectors, which the order leaves
  // alone): the body settles A_k and then its check that of A with its columns reversed,
  // which is found kept, under A's doubles with its columns in one order and k.
  struct Settled {
    DoubleMatrix A;
    NearestLeadingPart Ak;
  };
  thread_local KeptOnThread<std::vector<double>, Settled> kept;
  const DoubleMatrix M = OV_TRY(read_double_matrix(A));
  std::vector<double> key;
  if (steps::doubles_name_entries(A)) {
    key = columns_key(M);
    key.push_back(static_cast<double>(k));
    if (const Settled* settled = kept.find(key)) {
      if (std::optional<DoubleMatrix> Ak = columns_in_order_of(M, settled->A, settled->Ak.Ak))
        return NearestLeadingPart{std::move(*Ak), settled->Ak.rounded_to_zero};
    }
  }
  const NearestLeadingPart Ak = OV_TRY(settled_approximation_of(A, S, k));
  if (!key.empty()) kept.keep(std::move(key), Settled{M, Ak});
  return Ak;
}

// Below this size of sigma_(k+1) against sigma_1 the rotations' value of it holds fewer
// than about 30 of its digits (their error is a few units of sigma_1's rounding), and
// below about 2^-52 none: the errors are then those of the exact singular values.
constexpr double kRotationsTailRatio = 0x1p-20;
// A check that finds the recomputed sigma_(k+1) below this part of |A|_F knows that both
// runs took the exact singular values (|A|_F <= sqrt(10) sigma_1 < 2^4 sigma_1), and
// holds the errors reported to them digit for digit.
constexpr double kExactTailCheckRatio = 0x1p-24;

// The exact rank of A's decimals. The last is kept on the thread under A's doubles with
// its columns in one order (the rank does not depend on it), where those doubles name
// its entries: the body asks for it of A, and then its check of A with its columns
// reversed.
ov::ScriptResultOf<std::int64_t> exact_rank_of(const ScriptValue& A) {
  thread_local KeptOnThread<std::vector<double>, std::int64_t> kept;
  std::vector<double> key;
  if (steps::doubles_name_entries(A)) {
    if (auto doubles = read_double_matrix(A); doubles.ok()) {
      key = columns_key(doubles.value());
      if (const std::int64_t* rank = kept.find(key)) return *rank;
    }
  }
  const ScriptValue exact = OV_TRY(to_exact_matrix(A));
  const std::int64_t rank =
      OV_TRY(counted_stage([&] { return decimal_bits(A); }, [&] { return compute_exact_rank(exact); })).as_int();
  if (!key.empty()) kept.keep(std::move(key), rank);
  return rank;
}

// An answer, and whether its A_k is the exact one's nearest doubles.
struct LowRank {
  ScriptValue result;
  bool settled = false;
};

// The errors from the exact singular values of A's decimals as singular_values shows them
// (each the double nearest its exact value, an exact 0 as 0), and A_k from A's decimals,
// where the rotations hold few or none of sigma_(k+1)'s digits: A itself where A's exact
// rank is at most k (both errors 0; sigma_k = sigma_(k+1) = 0 leaves A_k unique), else
// A_k settled.
template <class Svd>
ov::ScriptResultOf<LowRank> exact_tail_outputs(const ScriptValue& A, const Oriented<Svd>& o, std::size_t k) {
  // The rank first: where it is at most k, no singular value is needed, and no point
  // between sigma_k and sigma_(k+1) is sought where the two may both be 0.
  const std::int64_t rank = OV_TRY(exact_rank_of(A));
  if (rank <= static_cast<std::int64_t>(k))
    return LowRank{low_rank_dict(NearestLeadingPart{OV_TRY(input_doubles(A))}, true, LowRankErrors{}), true};
  // Settled whatever the rotations' sigma_(k+1): how far it lies from the exact one
  // differs between two runs of them, and an answer must not be settled in one and not
  // in the run that checks it. Settled before the errors are placed: a refusal as not
  // unique places nothing, and the counts it makes on the Gram polynomial serve the
  // errors too.
  const NearestLeadingPart Ak = OV_TRY(settled_approximation(A, o.svd.sigma, k));
  LowRankErrors errors;
  // A tail whose every square is at most 2^-2150 / (r - k) has a length of at most
  // 2^-1075, half the least subnormal: both errors' nearest doubles are 0 (sigma_(k+1)
  // not itself 0, A's rank being above k), and no value need be placed.
  const std::size_t r = o.svd.sigma.size();
  const std::optional<long> tail = OV_TRY(gram_root_binade(A, k + 1));
  if (tail && *tail + static_cast<long>(std::bit_width(r - k - 1)) <= 2 * ov::kHalfSubnormalExponent) {
    errors.rounded_to_zero = true;
  } else {
    errors = *OV_TRY(shown_errors(A, o, k, false));
  }
  return LowRank{low_rank_dict(Ak, true, errors), true};
}

// The errors as singular_values shows sigma_(k+1), ..., sigma_r: each the double nearest
// its exact value, errorF the double nearest to their exact length (the square root of
// the sum of the Gram polynomial's smallest roots, bounded by the cells of those doubles).
// The rotations' values differ from those in their last digits, by more the further
// sigma_(k+1) lies below sigma_1; where the polynomial places no values, the errors are
// formed from the rotations' own. With `finite_only`, nothing where one of the rotations'
// values of the tail left the double range: a leading value past it (sigma_1 a hair
// above the largest double) is no error shown, and the tail is placed all the same.
template <class Svd>
ov::ScriptResultOf<std::optional<LowRankErrors>> shown_errors(const ScriptValue& A, const Oriented<Svd>& o,
                                                              std::size_t k, bool finite_only) {
  std::vector<double> found;
  found.reserve(o.svd.sigma.size());
  for (const auto& s : o.svd.sigma) found.push_back(rounded_value(s));
  if (finite_only && std::any_of(found.begin() + static_cast<std::ptrdiff_t>(k), found.end(),
                                 [](double x) { return !std::isfinite(x); }))
    return std::nullopt;
  const ShownSingularValues shown = OV_TRY(nearest_singular_values(A, std::move(found)));
  const std::vector<double>& sigma = shown.values;
  const std::span<const double> tail(sigma.data() + k, sigma.size() - k);
  std::vector<double> terms;
  LowRankErrors e{sigma[k], euclidean_length(tail, terms)};
  e.two_nearest = shown.nearest;
  e.frobenius_nearest = false;
  if (!shown.nearest) return e;
  // The length is kept on the thread under A's doubles with its columns in one order and
  // k, as the singular values are: the body and then its check ask for the same.
  thread_local KeptOnThread<std::vector<double>, std::optional<double>> kept;
  std::vector<double> key = columns_key(OV_TRY(read_double_matrix(A)));
  key.push_back(static_cast<double>(k));
  const std::optional<double>* length = kept.find(key);
  // The exact zeros among the tail (the Gram polynomial's zero roots, the smallest values)
  // add nothing to its length: beside one value or none, the length is that value or 0.
  const std::size_t zero_roots = OV_TRY(zero_singular_values(A));
  const std::size_t nonzero = tail.size() - std::min(zero_roots, tail.size());
  if (length == nullptr && nonzero <= 1) length = &kept.keep(std::move(key), nonzero == 1 ? tail[0] : 0.0);
  if (length == nullptr) {
    const std::vector<double> ascending(sigma.rbegin(), sigma.rend());
    const std::vector<Rational>& polynomial = OV_TRY(exact_gram_data(A))->polynomial;
    std::optional<double> exact_length = OV_TRY(counted_stage([&] { return longest_bits(polynomial); }, [&] {
      return nearest_length_of_smallest(polynomial, ascending, tail.size());
    }, StepCost::kLongByShort));
    length = &kept.keep(std::move(key), exact_length);
  }
  if (*length) {
    e.frobenius = **length;
    e.frobenius_nearest = true;
  }
  e.rounded_to_zero = e.two == 0.0 && OV_TRY(rounded_to_zero(A, sigma)) > 0;
  return e;
}

// The answer from a decomposition: A_k from its singular triplets where they hold it to
// far better than 1e-9 of |A|, else settled from A's decimals (or refused, where sigma_k
// and sigma_(k+1) are one value exactly).
template <class Svd>
ov::ScriptResultOf<LowRank> low_rank_from(const ScriptValue& A, const Oriented<Svd>& o, std::size_t k) {
  using T = typename decltype(o.svd.sigma)::value_type;
  const std::vector<T>& S = o.svd.sigma;
  const std::size_t r = S.size();
  // Of rank at most k whatever its values: A is its own best rank-k approximation, which
  // the singular triplets would sum back with their rounding (1e-16 for an exact 0).
  if (k >= r) {
    return LowRank{low_rank_dict(NearestLeadingPart{OV_TRY(input_doubles(A))}, true, LowRankErrors{}), true};
  }
  if (OV_TRY(low_rank_past_the_doubles(o, k))) return refuse(std::string(kResultTooLarge));
  OV_TRY(charge_steps(3));
  // Where the rotations hold few digits of sigma_(k+1), A_k is A itself or settled there.
  if (at_most(S[k], T(kRotationsTailRatio) * S[0])) return exact_tail_outputs(A, o, k);
  // Equal to 1e-9 of the largest value: the tolerance has no floor, so a matrix of tiny
  // entries is judged as the same matrix of ordinary size would be.
  const T gap = S[k - 1] + -S[k];
  bool settled = at_most(gap, T(1e-09) * S[0]) || at_most(gap, T(kCloseGapRatio) * S[k - 1]);
  OV_TRY(charge_steps(2 * o.svd.m * o.svd.n * k + (r - k)));
  NearestLeadingPart Ak =
      settled ? OV_TRY(settled_approximation(A, S, k)) : NearestLeadingPart{approximation_from(o, k)};
  // An entry below the double range is shown as its exact value's nearest double, as the
  // line on such numbers says; so is one that the rotations hold to too few digits.
  if (!settled && (overflowed(Ak.Ak) || has_subnormal(Ak.Ak.entries) ||
                   !entries_held_by_rotations(Ak.Ak, S[0]))) {
    Ak = OV_TRY(settled_approximation(A, S, k));
    settled = true;
  }
  const std::optional<LowRankErrors> shown = OV_TRY(shown_errors(A, o, k, true));
  return LowRank{low_rank_dict(Ak, settled, shown ? *shown : rotations_errors(o, k)), settled};
}

// The answer for A and k, validated.
ov::ScriptResultOf<LowRank> low_rank_answer(ScriptValue A, const ScriptValue& k_value) {
  A = OV_TRY(validated_matrix(A, /*square=*/false));
  const auto [m, n] = shape_of(A);
  const std::size_t r = m < n ? m : n;
  const std::optional<std::size_t> target = rank_target(k_value, r);
  if (!target) return refuse("k must be a whole number from 1 to " + std::to_string(r));
  const DoubleMatrix M = OV_TRY(input_doubles(A));
  if (const auto o = OV_TRY(decompose(M))) return low_rank_from(A, *o, *target);
  return low_rank_from(A, OV_TRY(decompose_wide(OV_TRY(exact_wide_matrix(A)))), *target);
}

}  // namespace

ScriptResult low_rank_approximation_body(ScriptValue A, ScriptValue k_value) {
  const AnswerWork account(AnswerWork::Part::kBody, body_share(A));
  auto answer = low_rank_answer(std::move(A), k_value);
  if (!answer.ok() && is_out_of_answer_work(answer.error())) return refuse(std::string(kLowRankOutOfWork));
  return OV_TRY(std::move(answer)).result;
}

// A second run of the body on A with its columns reversed (the same singular values,
// a different path through the rotations), compared entry by entry and error by error,
// all relative to ||A||_F (formed with no bound on its exponent). Values reported below
// the normal range are each within half the subnormal spacing of what they round, so two
// runs may differ by that spacing there. A refusal of the second run fails the check.
ScriptResult check_low_rank_approximation(const ScriptValue& inputs, const ScriptValue& outputs) {
  const AnswerWork account(AnswerWork::Part::kCheck);
  const ScriptValue A = OV_TRY(dict_get(inputs, "A"));
  const ScriptValue k = OV_TRY(dict_get(inputs, "k"));
  const auto [m, n] = shape_of(A);
  const DoubleMatrix original = OV_TRY(read_double_matrix(A));
  if (!has_shape(original, m, n)) return ScriptError::type("A must be a matrix");
  DoubleMatrix reversed(m, n);
  for (std::size_t i = 0; i < m; ++i) {
    for (std::size_t j = 0; j < n; ++j) reversed(i, j) = original(i, n - 1 - j);
  }
  const LowRank recomputation = OV_TRY(low_rank_answer(double_matrix_value(reversed), k));
  const ScriptValue& again = recomputation.result;
  const DoubleMatrix recomputed = OV_TRY(read_double_matrix(OV_TRY(dict_get(again, "approximation"))));
  if (!has_shape(recomputed, m, n)) return read_failure_residual();
  const DoubleMatrix reported = OV_TRY(read_double_matrix(OV_TRY(dict_get(outputs, "approximation"))));
  if (!has_shape(reported, m, n)) return read_failure_residual();
  const WideDouble norm = frobenius_norm(WideMatrix(m, n, original.entries));
  // The reported and the recomputed entry are each rounded once: below the normal range
  // they may lie two grants apart.
  auto difference = [](double x, double y) {
    const double d = std::fabs(x - y);
    if (!(below_normal_range(x) || below_normal_range(y))) return d;
    return d <= kTwoRoundingsGrant ? 0.0 : d;
  };
  double d1 = 0.0;
  OV_TRY(charge_steps(m * n + 8));
  for (std::size_t i = 0; i < m; ++i) {
    for (std::size_t j = 0; j < n; ++j) d1 = worse(d1, difference(reported(i, j), recomputed(i, n - 1 - j)));
  }
  auto error_term = [&](std::string_view key) -> ov::ScriptResultOf<double> {
    const double x = OV_TRY(ov::value_to_float(OV_TRY(dict_get(outputs, key))));
    const double y = OV_TRY(ov::value_to_float(OV_TRY(dict_get(again, key))));
    return error_relative_to(WideDouble(difference(x, y)), norm);
  };
  double d2 = OV_TRY(error_term("error2"));
  double d3 = OV_TRY(error_term("errorF"));
  // Errors far below |A|_F measured against it alone would let a contradicting one pass
  // (0 for a sigma_(k+1) of 1e-9 beside a |A| of 1e8): where the recomputation took them
  // from the exact singular values, each reported error is held to its own size.
  auto own_size_term = [&](std::string_view key) -> ov::ScriptResultOf<double> {
    const double x = OV_TRY(ov::value_to_float(OV_TRY(dict_get(outputs, key))));
    const double y = OV_TRY(ov::value_to_float(OV_TRY(dict_get(again, key))));
    if (x == y) return 0.0;
    return y == 0.0 ? INFINITY : std::fabs(x - y) / y;
  };
  const double recomputed_e2 = OV_TRY(ov::value_to_float(OV_TRY(dict_get(again, "error2"))));
  if (!smaller_magnitude(WideDouble(kExactTailCheckRatio) * norm, WideDouble(recomputed_e2))) {
    d2 = worse(d2, OV_TRY(own_size_term("error2")));
    d3 = worse(d3, OV_TRY(own_size_term("errorF")));
  }
  const double worst = worse(error_relative_to(WideDouble(d1), norm), worse(d2, d3));
  if (!recomputation.settled) return ScriptValue::from_float(worst);
  // Where the recomputation settled A_k from A's decimals, within 1e-9 of |A| is not
  // enough: a nearly singular A has an A_k off along the direction of a tiny singular
  // value that passes that test. Each entry is held to within a few units in the last
  // place of the settled one, scaled so that one further off fails as surely as a
  // residual past the accepted one.
  double units = 0.0;
  for (std::size_t i = 0; i < m; ++i) {
    for (std::size_t j = 0; j < n; ++j) units = worse(units, units_off(reported(i, j), recomputed(i, n - 1 - j)));
  }
  return ScriptValue::from_float(worse(worst, units * kAcceptedResidual));
}

ov::NativeOutcome low_rank_approximation_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, &check_low_rank_approximation);
}

}  // namespace la

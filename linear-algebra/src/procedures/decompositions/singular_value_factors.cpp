// The capabilities built on one singular value decomposition: the singular values
// themselves, the polar decomposition and the best low-rank approximation. The
// decomposition is the one-sided Jacobi kernel, always handed a matrix with at least as
// many rows as columns (a wide input goes through its transpose).
#include <cmath>
#include <string>
#include <vector>

#include "la/exact_kernels.hpp"
#include "la/float_kernels.hpp"
#include "la/input_parsing.hpp"
#include "la/jacobi_svd.hpp"
#include "la/reconstruction_residual.hpp"
#include "la/result_comparison.hpp"
#include "la/result_builder.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "ov/exact.hpp"
#include "procedures/decompositions/decomposition_procedures.hpp"
#include "procedures/decompositions/decomposition_steps.hpp"

namespace la {

using namespace decomp;
using ov::Rational;

namespace {

// The Jacobi decomposition of A, or of A^T when A is wide.
struct Oriented {
  bool tall = true;
  SvdColumns svd;
};

ov::ScriptResultOf<Oriented> decompose(const Dense& A) {
  Oriented o;
  o.tall = A.cols <= A.rows;
  const Dense M = o.tall ? A : transpose(A);
  o.svd = OV_TRY(jacobi_svd_floats(M.a, M.rows, M.cols));
  return o;
}

// ---- Exact traces of powers of the Gram matrix ----------------------------------------

// The entries of A as integers over one common denominator D: A = N / D.
struct ScaledIntegers {
  std::size_t m = 0, n = 0;
  std::vector<mpz_class> N;
  mpz_class D = 1;
};

ov::ScriptResultOf<ScaledIntegers> scaled_integers(const ScriptValue& A) {
  const ValueVec& rows = *sequence_items(A);
  ScaledIntegers s;
  s.m = rows.size();
  s.n = sequence_items(rows[0])->size();
  std::vector<Rational> exact;
  exact.reserve(s.m * s.n);
  for (const ScriptValue& row : rows) {
    const ValueVec& entries = *sequence_items(row);
    if (entries.size() != s.n) return ScriptError::index();
    for (const ScriptValue& x : entries) {
      const ScriptValue q = OV_TRY(to_exact_number(x, "A"));
      exact.push_back(*ov::value_to_rational(q));
      mpz_lcm(s.D.get_mpz_t(), s.D.get_mpz_t(), exact.back().get_den_mpz_t());
    }
  }
  s.N.reserve(exact.size());
  for (const Rational& q : exact) s.N.push_back(q.get_num() * (s.D / q.get_den()));
  return s;
}

// trace(G^p) for p = 1..k, exactly: G = N^T N (or N N^T) / D^2 is a product of
// integer matrices, so the powers stay integer and only the traces are divided.
ov::ScriptResultOf<std::vector<Rational>> exact_gram_traces(const ScriptValue& A, std::size_t k) {
  const ScaledIntegers s = OV_TRY(scaled_integers(A));
  const bool tall = s.n <= s.m;
  const std::size_t g = tall ? s.n : s.m, inner = tall ? s.m : s.n;
  auto entry = [&](std::size_t outer, std::size_t along) -> const mpz_class& {
    return tall ? s.N[along * s.n + outer] : s.N[outer * s.n + along];
  };
  std::vector<mpz_class> G(g * g), P, next(g * g);
  OV_TRY(charge_steps(2 * g * g * inner));
  for (std::size_t i = 0; i < g; ++i) {
    for (std::size_t j = 0; j < g; ++j) {
      mpz_class sum = 0;
      for (std::size_t t = 0; t < inner; ++t) sum += entry(i, t) * entry(j, t);
      G[i * g + j] = sum;
    }
  }
  P = G;
  const mpz_class D2 = s.D * s.D;
  mpz_class scale = 1;
  std::vector<Rational> traces;
  traces.reserve(k);
  for (std::size_t p = 1; p <= k; ++p) {
    mpz_class trace = 0;
    for (std::size_t i = 0; i < g; ++i) trace += P[i * g + i];
    scale *= D2;
    Rational t(trace, scale);
    t.canonicalize();
    traces.push_back(std::move(t));
    if (p == k) break;
    OV_TRY(charge_steps(2 * g * g * g));
    for (std::size_t i = 0; i < g; ++i) {
      for (std::size_t j = 0; j < g; ++j) {
        mpz_class sum = 0;
        for (std::size_t t = 0; t < g; ++t) sum += P[i * g + t] * G[t * g + j];
        next[i * g + j] = std::move(sum);
      }
    }
    std::swap(P, next);
  }
  return traces;
}

}  // namespace

ScriptResult gram_power_traces(const ScriptValue& A, std::int64_t k) {
  if (k < 0) return ScriptError::value("k must not be negative");
  const std::vector<Rational> traces = OV_TRY(exact_gram_traces(A, static_cast<std::size_t>(k)));
  std::vector<double> out;
  out.reserve(traces.size());
  for (const Rational& t : traces) out.push_back(ov::rational_to_float(t));
  return ov::value_new_float_list(out);
}

// ---- Singular values --------------------------------------------------------------------

ScriptResult singular_values_body(ScriptValue A) {
  A = OV_TRY(validated_matrix(A, /*square=*/false));
  const Oriented o = OV_TRY(decompose(OV_TRY(dense_of(A, "A"))));
  return result_dict({{"singular_values", ov::value_new_float_list(o.svd.sigma)}});
}

// The p-th power sums of the squared values against the exact traces of the powers of
// the Gram matrix, p = 1..k, which together pin down the k values. Each is measured
// relative to ||A||_F^(2p), which bounds the power sum, whatever the size of A: values
// of 0 for a tiny nonzero matrix fail. The division is done before the powers are
// taken, on both sides (the traces exactly), so that no power of a large value
// overflows and none of a small one underflows.
ScriptResult check_singular_values(const ScriptValue& inputs, const ScriptValue& outputs) {
  const ScriptValue A = OV_TRY(lookup(inputs, "A"));
  const ScriptValue sv_value = OV_TRY(lookup(outputs, "singular_values"));
  const auto [m, n] = shape_of(A);
  const std::size_t k = m < n ? m : n;
  const ValueVec* sv_items = sequence_items(sv_value);
  if (!sv_items) return ScriptError::type("singular_values must be a list");
  if (sv_items->size() != k) return failure();
  std::vector<double> sv(k);
  for (std::size_t i = 0; i < k; ++i) sv[i] = OV_TRY(ov::value_to_float((*sv_items)[i]));
  for (double s : sv) {
    if (s < 0) return failure();
  }
  for (std::size_t i = 0; i + 1 < k; ++i) {
    if (sv[i] < sv[i + 1]) return failure();
  }
  const std::vector<Rational> traces = OV_TRY(exact_gram_traces(A, k));
  const double norm = OV_TRY(compute_frobenius_norm(A)).as_float();
  if (!std::isfinite(norm)) return ScriptValue::from_float(std::nan(""));
  if (norm == 0.0) {
    for (double s : sv) {
      if (s != 0.0) return failure();
    }
    return ScriptValue::from_float(0.0);
  }
  const Rational exact_norm(norm);
  const Rational exact_scale2 = exact_norm * exact_norm;

  std::vector<double> ratios(k), terms(k);
  for (std::size_t i = 0; i < k; ++i) {
    const double r = sv[i] / norm;
    ratios[i] = r * r;
  }
  Rational scale_power = 1;
  double largest = 0.0;
  OV_TRY(charge_steps(k * (3 * k + 4)));
  for (std::size_t p = 1; p <= k; ++p) {
    for (std::size_t i = 0; i < k; ++i) terms[i] = std::pow(ratios[i], static_cast<double>(p));
    scale_power *= exact_scale2;
    const double exact = ov::rational_to_float(traces[p - 1] / scale_power);
    largest = max_term(largest, std::fabs(ov::fsum_doubles(terms) - exact));
  }
  return ScriptValue::from_float(largest);
}

ov::NativeOutcome singular_values_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, &check_singular_values);
}

// ---- Polar decomposition ----------------------------------------------------------------

namespace {

// The loss of orthogonality of U that a check accepts, as it accepts a residual.
constexpr double kOrthogonalToWorkingPrecision = 1e-9;

// Whether every pivot of a Cholesky factorization of the symmetric P in doubles, with
// no tolerance, is positive: P is positive definite to working precision.
ov::ScriptResultOf<bool> cholesky_pivots_positive(const Dense& P) {
  return !OV_TRY(cholesky_factor(P)).failed_pivot.has_value();
}

// The loss of orthogonality of U: the largest |(U^T U - I)[i][j]|.
ov::ScriptResultOf<double> orthogonality_error(const Dense& U) {
  const Dense G = OV_TRY(multiply_transposed(U, U));
  return OV_TRY(compute_identity_deviation(matrix_value(G))).as_float();
}

}  // namespace

ScriptResult polar_decomposition_body(ScriptValue A) {
  A = OV_TRY(validated_matrix(A, /*square=*/true));
  if (OV_TRY(exactly_singular(A))) return refuse("A is singular: its polar factor is not unique");
  const Dense M = OV_TRY(dense_of(A, "A"));
  const std::size_t n = M.rows;
  const SvdColumns svd = OV_TRY(jacobi_svd_floats(M.a, n, n));
  const double* W = svd.left.data();
  const double* V = svd.right.data();
  const double* S = svd.sigma.data();
  Dense U(n, n), P0(n, n), P(n, n);
  std::vector<double> terms(n);
  OV_TRY(charge_steps(3 * n * n * n + 2 * n * n));
  // U = W V^T and P = V S V^T, each entry one correctly rounded sum; the product in P
  // is taken in the order (V[k][i] S[k]) V[k][j].
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      for (std::size_t k = 0; k < n; ++k) terms[k] = W[k * n + i] * V[k * n + j];
      U(i, j) = ov::fsum_doubles(terms);
      for (std::size_t k = 0; k < n; ++k) terms[k] = (V[k * n + i] * S[k]) * V[k * n + j];
      P0(i, j) = ov::fsum_doubles(terms);
    }
  }
  // Symmetrised exactly: P[i][j] and P[j][i] are the same rounded number.
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) P(i, j) = (P0(i, j) + P0(j, i)) / 2;
  }
  // A nonsingular A whose smallest singular value lies below the rounding of its
  // largest (as when its entries span the double range) is singular to working
  // precision: the rotations are left a column they cannot make orthogonal to the
  // others, and U comes out no rotation or P no stretch. Such factors decompose
  // nothing; the cause is said instead.
  if (!OV_TRY(cholesky_pivots_positive(P)) || !(OV_TRY(orthogonality_error(U)) <= kOrthogonalToWorkingPrecision)) {
    return refuse("A is too close to singular for its polar factors to be computed in double precision");
  }
  return result_dict({{"U", matrix_value(U)}, {"P", matrix_value(P)}});
}

// Form first (shapes, P exactly symmetric, P positive definite by a Cholesky attempt
// with no tolerance), then the larger of the loss of orthogonality of U (absolute) and
// the reconstruction error of U P relative to ||A||_F.
ScriptResult check_polar_decomposition(const ScriptValue& inputs, const ScriptValue& outputs) {
  const ScriptValue A = OV_TRY(lookup(inputs, "A"));
  const ScriptValue U_value = OV_TRY(lookup(outputs, "U"));
  const ScriptValue P_value = OV_TRY(lookup(outputs, "P"));
  const std::size_t n = shape_of(A).first;
  const auto U = OV_TRY(reported_matrix(U_value, n, n));
  const auto P = OV_TRY(reported_matrix(P_value, n, n));
  if (!U || !P) return failure();
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (!((*P)(i, j) == (*P)(j, i))) return failure();
    }
  }
  if (!OV_TRY(cholesky_pivots_positive(*P))) return failure();
  const double orth = OV_TRY(orthogonality_error(*U));
  const Dense UP = OV_TRY(multiply(*U, *P));
  const double rec = OV_TRY(compute_reconstruction_error(matrix_value(UP), A)).as_float();
  return ScriptValue::from_float(max_term(orth, rec));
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

}  // namespace

ScriptResult low_rank_approximation_body(ScriptValue A, ScriptValue k_value) {
  A = OV_TRY(validated_matrix(A, /*square=*/false));
  const auto [m, n] = shape_of(A);
  const std::size_t r = m < n ? m : n;
  const std::optional<std::size_t> target = rank_target(k_value, r);
  if (!target) return refuse("k must be a whole number from 1 to " + std::to_string(r));
  const std::size_t k = *target;

  const Oriented o = OV_TRY(decompose(OV_TRY(dense_of(A, "A"))));
  const SvdColumns& svd = o.svd;
  const std::vector<double>& S = svd.sigma;
  if (k < r) {
    OV_TRY(charge_steps(3));
    // Equal to 1e-9 of the largest value: the tolerance has no floor, so a matrix of
    // tiny entries is judged as the same matrix of ordinary size would be.
    const double gap = S[k - 1] - S[k];
    if (gap <= 1e-09 * S[0]) return refuse("sigma_k = sigma_(k+1): the best rank-k approximation is not unique");
  }
  // B = sum over t < k of S[t] W[t] V[t]^T in the decomposed orientation (p x q).
  const std::size_t p = svd.m, q = svd.n;
  Dense B(p, q);
  std::vector<double> terms(k);
  OV_TRY(charge_steps(2 * p * q * k));
  for (std::size_t i = 0; i < p; ++i) {
    for (std::size_t j = 0; j < q; ++j) {
      for (std::size_t t = 0; t < k; ++t) terms[t] = (S[t] * svd.left[t * p + i]) * svd.right[t * q + j];
      B(i, j) = ov::fsum_doubles(terms);
    }
  }
  const Dense Ak = o.tall ? std::move(B) : transpose(B);
  const double e2 = k < r ? S[k] : 0.0;
  std::vector<double> terms_F;
  OV_TRY(charge_steps(r - k));
  const double eF = euclidean_length(std::span<const double>(S.data() + k, r - k), terms_F);
  return result_dict({{"approximation", matrix_value(Ak)},
                      {"error2", ScriptValue::from_float(e2)},
                      {"errorF", ScriptValue::from_float(eF)}});
}

// A second run of the body on A with its columns reversed (the same singular values,
// a different path through the rotations), compared entry by entry and error by error,
// all relative to ||A||_F. A refusal of the second run fails the check.
ScriptResult check_low_rank_approximation(const ScriptValue& inputs, const ScriptValue& outputs) {
  const ScriptValue A = OV_TRY(lookup(inputs, "A"));
  const ScriptValue k = OV_TRY(lookup(inputs, "k"));
  const auto [m, n] = shape_of(A);
  const auto original = OV_TRY(reported_matrix(A, m, n));
  if (!original) return ScriptError::type("A must be a matrix");
  Dense reversed(m, n);
  for (std::size_t i = 0; i < m; ++i) {
    for (std::size_t j = 0; j < n; ++j) reversed(i, j) = (*original)(i, n - 1 - j);
  }
  const ScriptValue again = OV_TRY(low_rank_approximation_body(matrix_value(reversed), k));
  const auto recomputed = OV_TRY(reported_matrix(OV_TRY(lookup(again, "approximation")), m, n));
  if (!recomputed) return failure();
  Dense back(m, n);
  for (std::size_t i = 0; i < m; ++i) {
    for (std::size_t j = 0; j < n; ++j) back(i, j) = (*recomputed)(i, n - 1 - j);
  }
  const auto reported = OV_TRY(reported_matrix(OV_TRY(lookup(outputs, "approximation")), m, n));
  if (!reported) return failure();
  const double norm = OV_TRY(compute_frobenius_norm(A)).as_float();
  const double d1 =
      error_relative_to(OV_TRY(compute_max_abs_difference(matrix_value(*reported), matrix_value(back))).as_float(), norm);
  auto error_term = [&](std::string_view key) -> ov::ScriptResultOf<double> {
    const double x = OV_TRY(ov::value_to_float(OV_TRY(lookup(outputs, key))));
    const double y = OV_TRY(ov::value_to_float(OV_TRY(lookup(again, key))));
    return error_relative_to(std::fabs(x - y), norm);
  };
  const double d2 = OV_TRY(error_term("error2"));
  const double d3 = OV_TRY(error_term("errorF"));
  return ScriptValue::from_float(max_term(d1, max_term(d2, d3)));
}

ov::NativeOutcome low_rank_approximation_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, &check_low_rank_approximation);
}

}  // namespace la

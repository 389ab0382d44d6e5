// The iterative methods of the topic Linear systems: the Jacobi and Gauss-Seidel
// iterations and conjugate gradients, all from x = 0 in double precision.
//
// A matrix is admitted only after an exact test, on the decimal values of its entries,
// that the method converges for it; then the iteration runs in doubles, every sum of
// products correctly rounded. The work is charged to the step budget as the runtime's
// operations would charge it, so the figure sampler can still stop a long iteration.
#include <cmath>
#include <optional>

#include "kernels/exact_support.hpp"
#include "la/conventions.hpp"
#include "la/exact_kernels.hpp"
#include "la/float_kernels.hpp"
#include "la/input_parsing.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "procedures/systems/system_support.hpp"
#include "procedures/systems/systems_procedures.hpp"
#include "procedures/vectors/vector_steps.hpp"

namespace la {

using namespace steps;
using systems::float_items;
using systems::float_rows;
using systems::Rows;
using Vec = std::vector<double>;

namespace {

constexpr int kMaxIterations = 50000;
// A change this small against the size of the iterate is rounding noise: accept.
constexpr double kTightChange = 2.3e-16;
// A change this small that no longer shrinks means the iterates have stopped improving.
constexpr double kStallChange = 1e-13;

// A, square, of at most MAX_DIMENSION rows, and b with one entry per row.
ov::ScriptResultOf<std::pair<ScriptValue, ScriptValue>> parse_square_system(const ScriptValue& A, const ScriptValue& b) {
  ScriptValue a = OV_TRY(parse_matrix_input(A, "A", true, std::nullopt, std::nullopt, OV_TRY(read_max_dimension())));
  ScriptValue v = OV_TRY(parse_vector_input(b, "b", OV_TRY(length(a)), 1, std::nullopt));
  return std::pair{std::move(a), std::move(v)};
}

// The exact rows of a validated matrix.
ov::ScriptResultOf<std::vector<std::vector<ov::Rational>>> exact_rows(const ScriptValue& A) {
  std::vector<std::vector<ov::Rational>> rows;
  for (const ScriptValue& row : *OV_TRY(items(A))) rows.push_back(systems::exact_items(*OV_TRY(items(row))));
  return rows;
}

// One step of a stationary method: the next iterate y from x.
struct StationaryMethod {
  const Rows& A;
  const Vec& b;
  bool in_place;  // Gauss-Seidel uses each new entry as soon as it is known
  Vec terms;

  ov::ScriptStatus step(const Vec& x, Vec& y) {
    const std::size_t n = b.size();
    OV_TRY(charge_steps(n * (n + 1)));
    if (in_place) y = x;
    const Vec& source = in_place ? y : x;
    for (std::size_t i = 0; i < n; ++i) {
      terms.clear();
      for (std::size_t j = 0; j < n; ++j) {
        if (j != i) terms.push_back(A[i][j] * source[j]);
      }
      y[i] = (b[i] - ov::fsum_doubles(terms)) / A[i][i];
    }
    return ov::Ok{};
  }
};

// Repeats the step until the iterates stop changing; the last iterate is returned.
ov::ScriptResultOf<Vec> iterate_until_stationary(StationaryMethod& method, Vec x) {
  std::optional<double> best;
  Vec next(x.size());
  for (int count = 1;; ++count) {
    OV_TRY(method.step(x, next));
    // max() keeps its running value unless a later one is strictly greater.
    double change = std::fabs(x[0] - next[0]);
    for (std::size_t i = 1; i < x.size(); ++i) {
      const double d = std::fabs(x[i] - next[i]);
      if (change < d) change = d;
    }
    x.swap(next);
    double largest = std::fabs(x[0]);
    for (std::size_t i = 1; i < x.size(); ++i) {
      if (largest < std::fabs(x[i])) largest = std::fabs(x[i]);
    }
    // Relative to the iterate itself, with no floor of 1: a solution of size 1e-170
    // is iterated as far as one of size 1.
    if (change <= kTightChange * largest) return x;
    if (best && *best <= change && change <= kStallChange * largest) return x;
    if (!best || change < *best) best = change;
    if (count == kMaxIterations) return refuse("the iteration did not converge");
  }
}

// A and b scaled by the powers of two that bring their largest entries into [1, 2):
// the methods and their stopping tests are homogeneous, so entries of ordinary size
// keep their digits, while the sums and squares of tiny or huge systems stay inside the
// double range. The solution is the scaled one times 2^(b_exponent - a_exponent).
struct UnitSystem {
  Rows A;
  Vec b;
  int a_exponent = 0;
  int b_exponent = 0;

  static ov::ScriptResultOf<UnitSystem> of(const ScriptValue& A, const ScriptValue& b) {
    UnitSystem s{OV_TRY(float_rows(A)), OV_TRY(float_items(b))};
    Vec entries;
    for (const Vec& row : s.A) entries.insert(entries.end(), row.begin(), row.end());
    s.a_exponent = unit_scale_exponent(entries);
    for (Vec& row : s.A)
      for (double& x : row) x = std::ldexp(x, -s.a_exponent);
    s.b_exponent = scale_to_unit_size(s.b);
    return s;
  }
  ScriptValue solution(Vec x) const {
    for (double& v : x) v = std::ldexp(v, b_exponent - a_exponent);
    return systems::float_list(x);
  }
};

ScriptResult stationary_body(const ScriptValue& A_in, const ScriptValue& b_in, bool gauss_seidel) {
  auto [A, b] = OV_TRY(parse_square_system(A_in, b_in));
  bool admitted = OV_TRY(is_strictly_diagonally_dominant(A));
  if (!gauss_seidel && !admitted) {
    return refuse("A must be strictly diagonally dominant by rows (then the Jacobi iteration converges)");
  }
  if (gauss_seidel && !admitted) admitted = OV_TRY(is_symmetric_positive_definite_exact(A));
  if (!admitted) {
    return refuse("A must be strictly diagonally dominant or symmetric positive definite (then Gauss-Seidel converges)");
  }
  const UnitSystem system = OV_TRY(UnitSystem::of(A, b));
  StationaryMethod method{system.A, system.b, gauss_seidel, {}};
  method.terms.reserve(system.b.size());
  Vec x = OV_TRY(iterate_until_stationary(method, Vec(system.b.size(), 0.0)));
  return result_dict({{"solution", system.solution(std::move(x))}});
}

}  // namespace

ov::ScriptResultOf<bool> is_strictly_diagonally_dominant(const ScriptValue& A) {
  const auto M = OV_TRY(exact_rows(A));
  bool dominant = true;
  for (std::size_t i = 0; i < M.size(); ++i) {
    if (i >= M[i].size()) return ov::ScriptError::index();
    OV_TRY(charge_steps(2 * M[i].size()));
    ov::Rational others(0);
    for (std::size_t j = 0; j < M[i].size(); ++j) {
      if (j != i) others += abs(M[i][j]);
    }
    if (!(others < abs(M[i][i]))) dominant = false;
  }
  return dominant;
}

ov::ScriptResultOf<bool> is_symmetric_positive_definite_exact(const ScriptValue& A) {
  const ScriptValue exact = OV_TRY(to_exact_matrix(A));
  const ValueVec& rows = *OV_TRY(items(exact));
  const std::size_t n = rows.size();
  for (std::size_t i = 0; i < n; ++i) {
    const ValueVec& row = *OV_TRY(items(rows[i]));
    for (std::size_t j = 0; j < i; ++j) {
      const ValueVec& mirror = *OV_TRY(items(rows[j]));
      if (j >= row.size() || i >= mirror.size()) return ov::ScriptError::index();
      if (ov::fraction_of(row[j]) != ov::fraction_of(mirror[i])) return false;
    }
  }
  // Sylvester's criterion: every leading principal minor is positive.
  bool positive = true;
  for (std::size_t k = 1; k <= n; ++k) {
    ValueVec block;
    block.reserve(k);
    for (std::size_t i = 0; i < k; ++i) {
      const ValueVec& row = *OV_TRY(items(rows[i]));
      block.push_back(ov::value_new_list(ValueVec(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(k))));
    }
    const ScriptValue minor = OV_TRY(compute_exact_determinant(ov::value_new_list(std::move(block))));
    if (!(ov::fraction_of(minor) > 0)) positive = false;
  }
  return positive;
}

ScriptResult jacobi_iteration_body(ScriptValue A, ScriptValue b) { return stationary_body(A, b, false); }

ScriptResult gauss_seidel_body(ScriptValue A, ScriptValue b) { return stationary_body(A, b, true); }

ScriptResult conjugate_gradient_body(ScriptValue A_in, ScriptValue b_in) {
  auto [A, b] = OV_TRY(parse_square_system(A_in, b_in));
  if (!OV_TRY(is_symmetric_positive_definite_exact(A))) return refuse("A must be symmetric positive definite");
  const UnitSystem system = OV_TRY(UnitSystem::of(A, b));
  const Rows& Af = system.A;
  const Vec& bf = system.b;
  const std::size_t n = bf.size();
  Vec x(n, 0.0), r(n), p(n), q(n), terms;
  terms.reserve(n * n);
  const double bnorm = systems::euclidean_norm(bf, terms);
  if (bnorm == 0) return result_dict({{"solution", system.solution(std::move(x))}});
  // r = b - A x, the true residual of the current x.
  auto residual = [&](Vec& out) -> ov::ScriptStatus {
    OV_TRY(charge_steps(2 * n * n + n));
    for (std::size_t i = 0; i < n; ++i) out[i] = bf[i] - systems::fsum_products(Af[i], x, terms);
    return ov::Ok{};
  };
  // Three passes, each restarted from the true residual, remove what rounding left.
  for (int pass = 0; pass < 3; ++pass) {
    OV_TRY(residual(r));
    p = r;
    double rr = systems::fsum_products(r, r, terms);
    for (std::size_t k = 0; k < 4 * n; ++k) {
      if (std::sqrt(rr) <= 1e-17 * bnorm) break;
      OV_TRY(charge_steps(2 * n * n + 10 * n));
      for (std::size_t i = 0; i < n; ++i) q[i] = systems::fsum_products(Af[i], p, terms);
      const double pq = systems::fsum_products(p, q, terms);
      if (pq == 0) return ov::ScriptError::zero_division();
      const double alpha = rr / pq;
      for (std::size_t i = 0; i < n; ++i) x[i] = x[i] + alpha * p[i];
      for (std::size_t i = 0; i < n; ++i) r[i] = r[i] - alpha * q[i];
      const double rr_new = systems::fsum_products(r, r, terms);
      if (rr == 0) return ov::ScriptError::zero_division();
      const double beta = rr_new / rr;
      for (std::size_t i = 0; i < n; ++i) p[i] = r[i] + beta * p[i];
      rr = rr_new;
    }
  }
  OV_TRY(residual(r));
  const double tol = 1e-12 * (systems::frobenius_norm(Af, terms) * systems::euclidean_norm(x, terms) + bnorm);
  if (tol < systems::euclidean_norm(r, terms)) return refuse("conjugate gradients did not converge");
  return result_dict({{"solution", system.solution(std::move(x))}});
}

}  // namespace la

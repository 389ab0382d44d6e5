// Gauss-Legendre nodes and weights in double precision.
//
// The order of every operation is fixed (the build keeps -ffp-contract=off), so the
// nodes and weights are the same bits on every machine; each operation that the
// runtime's operators would charge charges one step here.
#include "la/gauss_legendre.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "kernels/exact_support.hpp"
#include "ov/ops.hpp"

namespace la {

using ov::ScriptError;
using ov::ScriptStatus;

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kMaxNewtonSteps = 100;
constexpr double kStepTolerance = 1e-16;

struct Legendre {
  double p1;  // P_n(x)
  double p0;  // P_(n-1)(x)
  double dp;  // P_n'(x)
};

ov::ScriptResultOf<double> quotient(double a, double b) {
  OV_TRY(ov::charge_step());
  if (b == 0.0) return ScriptError::zero_division();
  return a / b;
}

// P_n, P_(n-1) and P_n' at x by the three-term recurrence.
ov::ScriptResultOf<Legendre> legendre_at(std::int64_t n, double x) {
  double p0 = 1.0, p1 = x;
  for (std::int64_t k = 2; k <= n; ++k) {
    // ((2k - 1) x p1 - (k - 1) p0) / k: the integer factors are exact as doubles.
    OV_TRY(charge_steps(7));
    const double a = static_cast<double>(2 * k - 1) * x * p1;
    const double b = static_cast<double>(k - 1) * p0;
    const double p2 = OV_TRY(quotient(a - b, static_cast<double>(k)));
    p0 = p1;
    p1 = p2;
  }
  double dp = 1.0;
  if (n > 1) {
    OV_TRY(charge_steps(6));  // includes the test 1 < n
    const double top = static_cast<double>(n) * (x * p1 - p0);
    dp = OV_TRY(quotient(top, x * x - 1.0));
  }
  return Legendre{p1, p0, dp};
}

}  // namespace

ScriptStatus gauss_legendre_nodes(std::int64_t n, std::vector<double>& nodes, std::vector<double>& weights) {
  nodes.clear();
  weights.clear();
  if (n <= 0) return ov::Ok{};
  nodes.reserve(static_cast<std::size_t>(n));
  weights.reserve(static_cast<std::size_t>(n));
  // The start values cos(pi (i - 1/4) / (n + 1/2)) decrease with i: the roots are
  // found from the largest down, each near its own start value.
  for (std::int64_t i = 1; i <= n; ++i) {
    OV_TRY(charge_steps(4));
    double x = std::cos(kPi * (static_cast<double>(i) - 0.25) / (static_cast<double>(n) + 0.5));
    for (int step = 0; step < kMaxNewtonSteps; ++step) {
      const Legendre L = OV_TRY(legendre_at(n, x));
      const double dx = OV_TRY(quotient(L.p1, L.dp));
      OV_TRY(charge_steps(2));  // x - dx and the test |dx| <= tolerance
      x = x - dx;
      if (std::fabs(dx) <= kStepTolerance) break;
    }
    const Legendre L = OV_TRY(legendre_at(n, x));
    OV_TRY(charge_steps(3));
    const double w = OV_TRY(quotient(2.0, ((1.0 - x * x) * L.dp) * L.dp));
    nodes.push_back(x);
    weights.push_back(w);
  }

  // Ascending by node, each weight staying with its node; equal nodes keep their order.
  std::vector<std::size_t> order(nodes.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return nodes[a] < nodes[b]; });
  OV_TRY(charge_steps(order.size() > 1 ? order.size() - 1 : 0));
  std::vector<double> sorted_nodes(nodes.size()), sorted_weights(nodes.size());
  for (std::size_t k = 0; k < order.size(); ++k) {
    sorted_nodes[k] = nodes[order[k]];
    sorted_weights[k] = weights[order[k]];
  }
  nodes.swap(sorted_nodes);
  weights.swap(sorted_weights);

  // Exact symmetry makes the odd moments cancel to 0.0 in a correctly rounded sum.
  const std::size_t count = nodes.size();
  for (std::size_t i = 0; i < count / 2; ++i) {
    const std::size_t j = count - 1 - i;
    OV_TRY(charge_steps(4));
    const double s = (nodes[j] - nodes[i]) / 2.0;
    const double wa = (weights[i] + weights[j]) / 2.0;
    nodes[i] = -s;
    nodes[j] = s;
    weights[i] = wa;
    weights[j] = wa;
  }
  if (count % 2 != 0) nodes[count / 2] = 0.0;
  return ov::Ok{};
}

ScriptResult compute_gauss_legendre_nodes(const ScriptValue& n) {
  if (n.is(ov::Tag::BigInt)) return ScriptError::unsupported("an integer beyond 64 bits");
  if (!n.is(ov::Tag::Int)) return ScriptError::type("an integer is required");
  std::vector<double> nodes, weights;
  OV_TRY(gauss_legendre_nodes(n.as_int(), nodes, weights));
  return ov::value_new_tuple({ov::value_new_float_list(nodes), ov::value_new_float_list(weights)});
}

}  // namespace la

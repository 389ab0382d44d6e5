// The real branches of the Lambert W function: a series about the branch point -1/e for a
// start, then Halley's iteration.
#include <cmath>

#include "ov/formula.hpp"

namespace ov {

namespace {

// 1 + e·x with e carried beyond double precision: near x = -1/e the leading terms cancel
// and the double of e alone would move the branch point.
constexpr double kELow = 1.4456468917292502e-16;
constexpr double kE = 2.718281828459045;
constexpr double kBranchSlack = -1.7763568394002505e-15;  // -2^-49
constexpr double kStepTolerance = 8.881784197001252e-16;  // 2^-50

// W about the branch point in q = ±sqrt(2(1 + e·x)), through the q⁴ term.
double branch_point_series(double q) {
  return ((-1.0 + q) + q * q / -3.0) + 0.1527777777777778 * (q * q * q) + -0.07962962962962963 * (q * q * q * q);
}

}  // namespace

std::variant<double, std::string> lambert_w_real(double x, bool lower) {
  if (std::isnan(x)) return std::string("LambertW of NaN");
  const double t = kELow * x + (kE * x + 1.0);
  if (t < 0) {
    if (t >= kBranchSlack) return -1.0;
    return std::string("LambertW below -1/e has no real value");
  }
  if (lower && x >= 0) return std::string("the lower branch of LambertW is real only for -1/e <= x < 0");
  if (x == 0) return 0.0;
  if (x == INFINITY) return INFINITY;

  const double p = std::sqrt(2.0 * t);
  const double q = lower ? -p : p;
  if (p < 0.001) return branch_point_series(q);
  double w;
  if (p < 0.5) {
    w = branch_point_series(q);
  } else if (!lower) {
    if (x < 3) {
      w = std::log(1.0 + x);
    } else {
      const double l1 = std::log(x), l2 = std::log(l1);
      w = l1 - l2 + l2 / l1;
    }
  } else {
    const double l1 = std::log(-x), l2 = std::log(-l1);
    w = l2 / l1 + (l1 - l2);
  }

  for (int step = 0; step < 64; ++step) {
    const double ew = std::exp(w);
    const double f = w * ew - x;
    const double d = ew * (w + 1.0) - (w + 2.0) * f / (2.0 * (w + 1.0));
    if (d == 0 || !std::isfinite(d)) break;
    const double delta = f / d;
    w -= delta;
    if (std::fabs(delta) <= (std::fabs(w) + 1.0) * kStepTolerance) return w;
  }
  const double residual = std::fabs(std::exp(w) * w - x);
  if (!std::isfinite(w) || !(residual <= std::fmax(std::fabs(x), 1e-300) * 1e-13)) {
    return std::string("LambertW did not converge");
  }
  return w;
}

}  // namespace ov

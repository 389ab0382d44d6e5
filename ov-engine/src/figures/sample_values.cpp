// The values a varied input is tried at: an interval around the entered value, a sorted
// list inside it that always holds the entered value, the coarse-to-fine order in which
// drawers visit such a list, and an even thinning of a list.
#include <algorithm>
#include <cmath>
#include <deque>

#include "ov/figure_sampler.hpp"

namespace ov {
namespace {

constexpr std::size_t kMaxAllowedValues = 64;

bool holds_value(std::span<const double> values, double v) {
  return std::any_of(values.begin(), values.end(), [v](double x) { return is_entered_value(x, v); });
}

// Stable, and safe with NaN members (a plain less-than decides every move); the lists
// are at most 65 long.
void insertion_sort(std::vector<double>& values) {
  for (std::size_t i = 1; i < values.size(); ++i) {
    const double x = values[i];
    std::size_t j = i;
    for (; j > 0 && x < values[j - 1]; --j) values[j] = values[j - 1];
    values[j] = x;
  }
}

}  // namespace

bool is_entered_value(double x, double v) {
  // Relative to v itself, so that the values tried around a subnormal v (1e-320) stay
  // apart from it; only around 0 is there a floor.
  const double tolerance = v == 0 ? 1e-312 : std::fabs(v) * 1e-12;
  return std::fabs(x - v) <= tolerance;
}

SampleRange sample_range(const VariedInput& input) {
  const double v = input.value;
  double lo = 0.0, hi = 0.0;
  if (input.step) {
    lo = v - 8 * *input.step;
    hi = v + 8 * *input.step;
  } else if (input.logarithmic && v > 0) {
    lo = v / 10;
    hi = v * 10;
  } else if (input.symmetric) {
    const double a = v == 0 ? 3.0 : 2 * std::fabs(v);
    lo = v - a;
    hi = v + a;
  } else if (input.integer && v >= 10) {
    lo = v - 20;
    hi = v + 20;
  } else if (input.integer) {
    const double c = std::max(std::ceil(0.75 * std::fabs(v)), 4.0);
    hi = v + c;
    lo = v < 0 ? v - c : std::max(v - c, 0.0);
  } else if (v != 0 || std::isnan(v)) {
    lo = std::min(0.25 * v, 1.75 * v);
    hi = std::max(0.25 * v, 1.75 * v);
  } else {
    lo = -1;
    hi = 1;
  }
  // fmax and fmin take the other side when one is NaN.
  if (input.lower) lo = std::fmax(lo, *input.lower);
  if (input.upper) hi = std::fmin(hi, *input.upper);
  if (hi <= lo) hi = lo + (input.integer ? 4 : 1);
  // Around a value near the largest double the range stops at the range's end: the
  // doubles beyond are no values to try.
  const auto [from, to] = held_range(lo, hi);
  return {from, to};
}

std::vector<double> sample_values(const VariedInput& input, std::size_t n) {
  n = std::max<std::size_t>(n, 2);
  const double v = input.value;
  const auto [lo, hi] = sample_range(input);
  std::vector<double> values;
  if (input.allowed_values) {
    for (double x : *input.allowed_values) {
      if (values.size() == kMaxAllowedValues) break;
      if (std::isfinite(x)) values.push_back(x);
    }
  } else if (input.step) {
    const double s = *input.step;
    const auto h = static_cast<long>(std::clamp<std::size_t>(n / 2, 1, 8));
    for (long k = -h; k <= h; ++k) {
      const double x = v + static_cast<double>(k) * s;
      if (lo <= x && x <= hi) values.push_back(x);
    }
  } else if (input.integer) {
    double span = hi < lo ? 1.0 : std::floor(hi - lo) + 1;
    if (!std::isfinite(span)) span = 1.0;  // a range past the doubles' reach: one value
    const double t = std::max(std::ceil(span / static_cast<double>(n)), 1.0);
    const auto count = static_cast<std::size_t>(std::min(std::ceil(span / t), static_cast<double>(n)));
    for (std::size_t i = 0; i < count; ++i) values.push_back(lo + static_cast<double>(i) * t);
  } else if (input.logarithmic && lo > 0) {
    for (std::size_t i = 0; i < n; ++i)
      values.push_back(lo * std::pow(hi / lo, static_cast<double>(i) / static_cast<double>(n - 1)));
  } else {
    const double last = static_cast<double>(n - 1);
    const double span = hi - lo;
    // Over a range near the largest double i * span would overflow, and the span itself
    // may: there the step is taken first, from the halves of the ends.
    const bool wide = !std::isfinite(span * last);
    const double step = std::isfinite(span) ? span / last : (hi / 2 - lo / 2) / (last / 2);
    for (std::size_t i = 0; i < n; ++i) {
      const double k = static_cast<double>(i);
      values.push_back(wide ? std::min(lo + k * step, hi) : lo + k * span / last);
    }
  }
  if (!holds_value(values, v)) {
    values.push_back(v);
    insertion_sort(values);
  }
  return values;
}

std::vector<std::size_t> refinement_order(std::size_t n) {
  std::vector<std::size_t> order;
  if (n == 0) return order;
  order.reserve(n);
  order.push_back(0);
  if (n == 1) return order;
  order.push_back(n - 1);
  std::deque<std::pair<std::size_t, std::size_t>> queue{{0, n - 1}};
  while (!queue.empty()) {
    const auto [a, b] = queue.front();
    queue.pop_front();
    const std::size_t m = a + (b - a) / 2;
    if (m == a || m == b) continue;
    order.push_back(m);
    queue.emplace_back(a, m);
    queue.emplace_back(m, b);
  }
  return order;
}

std::vector<double> thin_evenly(std::span<const double> values, std::size_t n) {
  if (n >= values.size()) return {values.begin(), values.end()};
  if (n == 0) return {};
  if (n == 1) return {values.front()};
  std::vector<double> out;
  out.reserve(n);
  const std::size_t last = values.size() - 1;
  for (std::size_t i = 0; i < n; ++i) out.push_back(values[i * last / (n - 1)]);
  return out;
}

}  // namespace ov

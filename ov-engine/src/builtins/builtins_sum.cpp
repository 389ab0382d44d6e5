// sum() and the correctly rounded float sum.
#include <algorithm>
#include <cmath>

#include "ov/builtins.hpp"
#include "ov/compare.hpp"
#include "ov/double_range.hpp"
#include "ov/exact.hpp"
#include "ov/ops.hpp"

namespace ov {

namespace {

bool is_exact_int(const ScriptValue& v) { return v.is(Tag::Bool) || v.is(Tag::Int) || v.is(Tag::BigInt); }
bool is_real(const ScriptValue& v) { return is_exact_int(v) || v.is(Tag::Float) || v.is(Tag::Mpf); }

// Neumaier's compensated summation of the remaining items onto `total`.
ScriptResult float_phase(const ScriptValue& total, std::span<const ScriptValue> rest) {
  double f = OV_TRY(value_to_float(total));
  double c = 0.0;
  double s = f;
  for (const ScriptValue& item : rest) {
    const double h = OV_TRY(value_to_float(item));
    s = f + h;
    if (std::fabs(h) <= std::fabs(f)) c += (f - s) + h;
    else c += (h - s) + f;
    f = s;
  }
  return ScriptValue::from_float(std::isfinite(c) && c != 0.0 ? s + c : s);
}

// The exact sum of finite doubles, rounded once. Every double times 2^1074 is an integer,
// so the sum is held as one integer over that power of two.
double exact_sum(std::span<const double> xs) {
  ExactInt total;
  ExactInt term;
  for (double x : xs) {
    if (!std::isfinite(x) || x == 0.0) continue;
    int e = 0;
    const double f = std::frexp(x, &e);  // x = f * 2^e, 0.5 <= |f| < 1
    const auto m = static_cast<long>(std::ldexp(f, 53));
    term = m;
    const int shift = e - 53 - kLeastSubnormalExponent;
    if (shift >= 0) mpz_mul_2exp(term.get_mpz_t(), term.get_mpz_t(), static_cast<mp_bitcnt_t>(shift));
    else mpz_tdiv_q_2exp(term.get_mpz_t(), term.get_mpz_t(), static_cast<mp_bitcnt_t>(-shift));  // drops zero bits only
    total += term;
  }
  ExactInt scale;
  mpz_setbit(scale.get_mpz_t(), static_cast<mp_bitcnt_t>(-kLeastSubnormalExponent));
  return rational_to_float(Rational(total, scale));
}

}  // namespace

double fsum_doubles(std::span<const double> xs) {
  // Infinities and NaNs are summed apart: one sign of infinity gives that infinity,
  // both signs or any NaN give NaN. The finite items go through Shewchuk's partials.
  double special = 0.0;
  bool any_special = false;
  bool overflowed = false;
  // Reused between calls on this thread: the kernels call this in their inner loops.
  thread_local std::vector<double> partials;
  partials.clear();
  for (double item : xs) {
    if (!std::isfinite(item)) {
      special += item;
      any_special = true;
      continue;
    }
    if (overflowed) continue;
    double x = item;
    std::size_t kept = 0;
    for (double y : partials) {
      const double big = std::fabs(y) > std::fabs(x) ? y : x;
      const double small = std::fabs(y) > std::fabs(x) ? x : y;
      const double hi = x + y;
      const double lo = small - (hi - big);
      if (lo != 0.0) partials[kept++] = lo;
      x = hi;
    }
    if (!std::isfinite(x)) {
      overflowed = true;  // an intermediate sum left the double range
      continue;
    }
    partials.resize(kept);
    partials.push_back(x);
  }
  if (any_special) return special;
  if (overflowed) return exact_sum(xs);
  if (partials.empty()) return 0.0;

  std::size_t n = partials.size();
  double hi = partials[--n];
  double lo = 0.0;
  while (n > 0) {
    const double x = hi;
    const double y = partials[--n];
    hi = x + y;
    lo = y - (hi - x);
    if (lo != 0.0) break;
  }
  // Half-way cases: when the rest of the partials pull the same way as lo, the rounding
  // of hi + lo must go away from hi.
  if (n > 0 && ((lo < 0.0 && partials[n - 1] < 0.0) || (lo > 0.0 && partials[n - 1] > 0.0))) {
    const double d = lo * 2.0;
    const double t = hi + d;
    if (t - hi == d) hi = t;
  }
  if (!std::isfinite(hi)) return exact_sum(xs);
  return hi;
}

ScriptResult builtin_fsum(const ScriptValue& iterable) {
  const ValueVec items = OV_TRY(value_iter_collect(iterable));
  std::vector<double> xs;
  xs.reserve(items.size());
  for (const ScriptValue& item : items) xs.push_back(OV_TRY(value_to_float(item)));
  return ScriptValue::from_float(fsum_doubles(xs));
}

ScriptResult builtin_sum(const ScriptValue& iterable, const ScriptValue& start) {
  const ValueVec items = OV_TRY(value_iter_collect(iterable));
  ScriptValue total = start.is_absent() ? ScriptValue::from_int(0) : start;
  std::size_t i = 0;
  // Exact phase: integers stay exact (a Bool start never enters it).
  if (total.is(Tag::Int) || total.is(Tag::BigInt)) {
    while (i < items.size() && is_exact_int(items[i])) total = OV_TRY(op_add(total, items[i++]));
    if (i == items.size()) return total;
  }
  const std::span<const ScriptValue> rest(items.data() + i, items.size() - i);
  if (is_real(total) && std::all_of(rest.begin(), rest.end(), is_real)) return float_phase(total, rest);
  for (const ScriptValue& item : rest) total = OV_TRY(op_add(total, item));
  return total;
}

}  // namespace ov

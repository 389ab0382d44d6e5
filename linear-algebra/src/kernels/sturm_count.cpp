// The exact count of the distinct real roots of a polynomial in (a, b] by Sturm's
// theorem. The sequence p, p', -rem(p, p'), ... is built exactly, so the count holds for
// every input, however close its roots lie. Only the signs of its members count, so each
// member is kept as a positive multiple of the textbook one: integer coefficients (the
// inputs over their common denominator), pseudo-remainders that multiply by |leading
// coefficient| instead of dividing by it (Euclid's algorithm over the integers of
// rational_polynomials.hpp), and each member divided by the gcd of its coefficients once
// it is formed. The coefficients then stay the size of the reduced ones, with no gcd at
// every operation. Every + - * / and comparison of the textbook construction charges one
// step of the thread's budget, as the runtime's operators would.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <span>
#include <vector>

#include "kernels/exact_support.hpp"
#include "kernels/rational_polynomials.hpp"
#include "la/enclosure.hpp"
#include "la/input_parsing.hpp"
#include "la/polynomial_kernels.hpp"
#include "la/scaled_integers.hpp"
#include "la/wide_double.hpp"
#include "ov/boxes.hpp"
#include "ov/exact.hpp"
#include "ov/ops.hpp"

namespace la {

using ov::Rational;

namespace {

using ov::ExactInt;
using Poly = std::vector<ExactInt>;  // highest power first; empty is the zero polynomial

// The work of a remainder of a divided by b (their sizes) to the answer's account, where
// one is open, in place of the `steps` it charged: the coefficients' steps are few, but a
// member's coefficients grow to many times the bits of p's, so the work is counted at
// the remainder's size. Each pseudo-division round takes two products a coefficient of
// b, and the gcd that makes the remainder primitive some sixteen a coefficient (a gcd of
// numbers of some hundreds of words costs several times their product). A spent account
// stops the sequence.
ov::ScriptStatus charge_remainder_work(std::size_t a, std::size_t b, const Poly& rem, std::uint64_t steps) {
  if (!answer_work_open()) return ov::Ok{};
  charge_work(work_of_steps(2 * (a - b + 1) * b + 16 * rem.size(), longest_bits(rem)), steps);
  return within_answer_work();
}

ov::ScriptResultOf<std::vector<Poly>> sturm_sequence(Poly p) {
  std::vector<Poly> seq;
  const std::size_t n = p.size() - 1;
  Poly derivative;
  for (std::size_t i = 0; i < n; ++i) {
    OV_TRY(ov::charge_step());
    derivative.push_back(p[i] * static_cast<long>(n - i));
  }
  seq.push_back(p);
  seq.push_back(derivative);
  // Euclid's algorithm by pseudo-division: each remainder a positive multiple of the
  // textbook one, made primitive and negated. It stops at gcd(p, p') up to a constant.
  std::uint64_t mark = uncounted_steps();
  OV_TRY(euclid_over<IntegerArithmetic>(std::move(p), std::move(derivative), [&seq, &mark](Poly& rem) -> ov::ScriptStatus {
    OV_TRY(charge_remainder_work(seq[seq.size() - 2].size(), seq.back().size(), rem, uncounted_steps() - mark));
    mark = uncounted_steps();
    make_primitive(rem);
    for (ExactInt& c : rem) mpz_neg(c.get_mpz_t(), c.get_mpz_t());
    seq.push_back(rem);
    return ov::Ok{};
  }));
  return seq;
}

// The number of sign changes of the sequence at x, zeros skipped. The sign of P(x) for
// x = u / v (v > 0) is that of the integer v^m P(u / v), m the degree of P.
ov::ScriptResultOf<std::int64_t> sign_changes(const std::vector<Poly>& seq, const Rational& x) {
  std::int64_t changes = 0;
  int previous = 0;
  for (const Poly& P : seq) {
    const int sign = OV_TRY(integer_polynomial_sign(P, x));
    if (sign == 0) continue;
    OV_TRY(ov::charge_step());
    if (previous != 0 && sign != previous) ++changes;
    previous = sign;
  }
  return changes;
}

// The sign changes of the sequence at +infinity (each member's sign that of its leading
// coefficient) or at -infinity (times -1 for a member of odd degree), zeros skipped.
std::int64_t sign_changes_at_infinity(const std::vector<Poly>& seq, bool positive) {
  std::int64_t changes = 0;
  int previous = 0;
  for (const Poly& P : seq) {
    if (P.empty()) continue;
    int sign = sgn(P[0]);
    if (!positive && P.size() % 2 == 0) sign = -sign;
    if (sign == 0) continue;
    if (previous != 0 && sign != previous) ++changes;
    previous = sign;
  }
  return changes;
}

// a / b for a primitive polynomial b that divides a exactly, as a primitive integer
// polynomial of the sign of the rational quotient.
ov::ScriptResultOf<Poly> divide_exactly(const Poly& a, const Poly& b) {
  Poly quotient = OV_TRY(exact_integer_quotient(a, b));
  make_primitive(quotient);
  return quotient;
}

// The sign of c(x) where Horner's rule in wide doubles, which see the sizes of integers
// of any length, decides it: the coefficients and x each within a few units of 2^-53 of
// themselves, every step rounding by one more, the value errs by less than (8 n + 8)
// 2^-53 of the sum of the terms' moduli. Nothing where the value does not clear that
// bound, as near a root.
std::optional<int> filtered_sign(std::span<const ExactInt> c, const Rational& x) {
  const WideDouble t = WideDouble::of_integer(x.get_num()) / WideDouble::of_integer(x.get_den());
  const WideDouble at = t.abs();
  WideDouble value, size;
  for (const ExactInt& k : c) {
    const WideDouble ck = WideDouble::of_integer(k);
    value = value * t + ck;
    size = size * at + ck.abs();
  }
  if (size.is_zero()) return 0;
  const WideDouble bound = size * WideDouble(8.0 * static_cast<double>(c.size()) + 8.0, -53);
  if (value.is_zero() || !smaller_magnitude(bound, value)) return std::nullopt;
  return value.significand() > 0.0 ? 1 : -1;
}

// A second filter, where the leading bits leave the sign in doubt and the exact value
// would be long: Horner's rule in enclosures, whose every value has the sign it gives
// wherever it gives one, first of kEnclosedSignBits and then of twice as many at each
// try, as long as a try costs a small part of the exact evaluation. Beside a root at a
// point far shorter than the coefficients, the value cancels some hundreds to a few
// thousand bits of its terms (between two roots of a Gram polynomial that agree to 600
// bits, some 1200), where the exact value runs to tens of thousands: the enclosure that
// keeps the bits it needs decides at a small part of the exact evaluation's cost.
constexpr mpfr_prec_t kEnclosedSignBits = 320;
// Below this many limbs in all, the exact value costs no more than the filters.
constexpr std::size_t kFilteredLimbs = 24;
// Nor below this many limbs of the point's numerator (and denominator, but for a power
// of two) that every step multiplies by.
constexpr std::size_t kFilteredPointLimbs = 4;
constexpr std::size_t kLongPolynomialLimbs = 64;
// An enclosure is tried while its precision is at most this part of the bits the exact
// evaluation's last value runs to (the longest coefficient, and the larger of the
// point's numerator and denominator to the degree): each step of the exact evaluation
// multiplies a number that long by the point, the enclosure's numbers of its precision.
constexpr std::size_t kEnclosedPartOfExact = 8;

// `coefficient_limbs` are those of c in all, `point_bits` the longer of x's numerator and
// denominator; `work` gains the work of the tries (sign_work).
std::optional<int> enclosed_sign(std::span<const ExactInt> c, const Rational& x, std::size_t coefficient_limbs,
                                 std::size_t point_bits, double& work) {
  if (coefficient_limbs < kLongPolynomialLimbs) return std::nullopt;
  std::size_t longest = 0;
  for (const ExactInt& k : c) longest = std::max(longest, mpz_sizeinbase(k.get_mpz_t(), 2));
  const std::size_t exact_bits = longest + (c.size() - 1) * point_bits;
  for (mpfr_prec_t bits = kEnclosedSignBits;; bits *= 2) {
    Enclosure t(bits), value(bits), term(bits);
    t.set(x);
    for (const ExactInt& k : c) {
      value.set_product(value, t);
      term.set(k.get_mpz_t());
      value.set_sum(value, term);
    }
    // Each step two products of enclosures of `bits` bits (four roundings of a product of
    // two such numbers) and a coefficient rounded to them.
    const double words = static_cast<double>(bits) / 64;
    work += static_cast<double>(c.size()) * (4 * words * std::sqrt(words) + 2 * words);
    if (const std::optional<int> sign = value.sign()) return sign;
    if (static_cast<std::size_t>(2 * bits) * kEnclosedPartOfExact > exact_bits) return std::nullopt;
  }
}

}  // namespace

void reflect_in_place(std::vector<ExactInt>& p) {
  const std::size_t degree = p.empty() ? 0 : p.size() - 1;
  for (std::size_t j = 0; j < p.size(); ++j) {
    if ((degree - j) % 2 == 1) mpz_neg(p[j].get_mpz_t(), p[j].get_mpz_t());
  }
}

namespace {

// The work of a product of numbers of a and b bits, in products of two 64-bit words as
// the answer's account counts them (exact_support.hpp): one word at least each.
double product_work(double a_bits, double b_bits) { return std::fmax(a_bits / 64, 1.0) * std::fmax(b_bits / 64, 1.0); }

// The work of the exact evaluation by Horner's rule of c (its longest coefficient of
// `coefficient_bits`) at a point whose numerator has `num_bits` and denominator `den_bits`
// (0 for a power of two, whose powers are shifts): each step multiplies the value so
// far, which grows by the point's length a step, by the numerator, and adds a
// coefficient times the power of the denominator.
double exact_sign_work(std::size_t terms, double coefficient_bits, double num_bits, double den_bits) {
  double work = 0;
  for (std::size_t i = 0; i < terms; ++i) {
    const double step = static_cast<double>(i);
    work += product_work(coefficient_bits + step * std::fmax(num_bits, den_bits), num_bits);
    work += den_bits > 0 ? product_work(coefficient_bits, step * den_bits) + product_work(step * den_bits, den_bits)
                         : std::fmax((coefficient_bits + step * num_bits) / 64, 1.0);
  }
  return work;
}

// The sign's work to the answer's account, in place of its steps, where one is open; a
// spent account stops the search that asked for it.
ov::ScriptStatus charge_sign_work(std::size_t steps, double work) {
  if (!answer_work_open()) return ov::Ok{};
  charge_work(work, steps);
  return within_answer_work();
}

ov::ScriptResultOf<int> sign_at(std::span<const ExactInt> c, const Rational& x, double& work);

}  // namespace

// The sign costs what its numbers' lengths make it, from the few word operations of the
// first filter to the long products of the exact value: each is charged to the answer's
// account as such, where one is open, so that a search asking thousands of signs at long
// points is held to the answer's bound as it runs.
ov::ScriptResultOf<int> integer_polynomial_sign(std::span<const ExactInt> c, const Rational& x) {
  OV_TRY(charge_steps(2 * c.size()));
  double work = 0;
  const int sign = OV_TRY(sign_at(c, x, work));
  OV_TRY(charge_sign_work(2 * c.size(), work));
  return sign;
}

namespace {

ov::ScriptResultOf<int> sign_at(std::span<const ExactInt> c, const Rational& x, double& work) {
  // The filters pay where the exact value would be long and its products many limbs
  // wide: each step of the exact evaluation multiplies the value so far by the point's
  // numerator (and by its denominator, unless that is a power of two and the product a
  // shift), so a point of a limb or two, as a double's cell end is, costs about as little
  // as the filters do.
  const mpz_srcptr den = x.get_den_mpz_t();
  const bool dyadic = mpz_popcount(den) == 1;
  const std::size_t point_limbs = mpz_size(x.get_num_mpz_t()) + (dyadic ? 0 : mpz_size(den));
  std::size_t limbs = point_limbs;
  for (const ExactInt& k : c) limbs += mpz_size(k.get_mpz_t());
  if (point_limbs >= kFilteredPointLimbs && limbs >= kFilteredLimbs) {
    work += 2 * static_cast<double>(c.size());
    if (const std::optional<int> sign = filtered_sign(c, x)) return *sign;
    const std::size_t point_bits = std::max(mpz_sizeinbase(x.get_num_mpz_t(), 2), mpz_sizeinbase(den, 2));
    if (const std::optional<int> sign = enclosed_sign(c, x, limbs - point_limbs, point_bits, work)) return *sign;
  }
  if (answer_work_open()) {
    std::size_t longest = 0;
    for (const ExactInt& k : c) longest = std::max(longest, mpz_sizeinbase(k.get_mpz_t(), 2));
    work += exact_sign_work(c.size(), static_cast<double>(longest),
                            static_cast<double>(mpz_sizeinbase(x.get_num_mpz_t(), 2)),
                            dyadic ? 0.0 : static_cast<double>(mpz_sizeinbase(den, 2)));
  }
  // The signs are asked for by the thousand, at points whose values take about as many
  // limbs each time: the working integers keep their limbs between calls.
  thread_local ExactInt value, shifted;
  value = 0;
  if (dyadic) {
    // x = u / 2^k, every point of a bisection and every rounding cell's end: the powers
    // of the denominator are shifts.
    const mp_bitcnt_t k = mpz_scan1(den, 0);
    for (std::size_t i = 0; i < c.size(); ++i) {
      value *= x.get_num();
      mpz_mul_2exp(shifted.get_mpz_t(), c[i].get_mpz_t(), k * i);
      value += shifted;
    }
    return sgn(value);
  }
  ExactInt den_power = 1;
  for (std::size_t i = 0; i < c.size(); ++i) {
    if (i > 0) den_power *= x.get_den();
    value *= x.get_num();
    mpz_addmul(value.get_mpz_t(), c[i].get_mpz_t(), den_power.get_mpz_t());
  }
  return sgn(value);
}

}  // namespace

namespace {

// The filter needs the x87 format: a point between two adjacent doubles (54 bits) and
// every coefficient below 2^64 exact in it.
constexpr bool kExtendedFormat = std::numeric_limits<long double>::digits == 64 && std::numeric_limits<long double>::radix == 2;

// Whether this thread's long double arithmetic rounds to 64 bits: the x87's precision
// control may have been set lower, and an emulator may compute in doubles.
bool rounds_to_64_bits() {
  volatile long double one = 1.0L, tiny = 0x1p-63L;
  const long double sum = one + tiny;
  return sum - one == tiny;
}

}  // namespace

std::optional<std::vector<long double>> extended_coefficients(std::span<const ExactInt> c) {
  if (!kExtendedFormat) return std::nullopt;
  std::vector<long double> out;
  out.reserve(c.size());
  for (const ExactInt& k : c) {
    const mpz_srcptr z = k.get_mpz_t();
    if (mpz_sizeinbase(z, 2) > 64) return std::nullopt;
    const long double m = static_cast<long double>(mpz_getlimbn(z, 0));
    out.push_back(mpz_sgn(z) < 0 ? -m : m);
  }
  return out;
}

std::optional<int> extended_polynomial_sign(std::span<const long double> c, long double x, bool squared) {
  if (!kExtendedFormat || c.empty() || !std::isfinite(x) || !rounds_to_64_bits()) return std::nullopt;
  // t = x^2 rounded once; Horner's rule on exact coefficients then errs by at most
  // gamma(2n) of the sum of the terms' moduli, the rounding of t by gamma(n) more, and
  // the sum computed below by a factor of at most 1 - gamma(2n): (4n + 4) units of 2^-64
  // of the computed sum cover them all, and 2^-16000 whatever underflow leaves.
  const long double t = squared ? x * x : x;
  const long double at = std::fabs(t);
  long double value = 0.0L, size = 0.0L;
  for (const long double k : c) {
    value = value * t + k;
    size = size * at + std::fabs(k);
  }
  if (!std::isfinite(value) || !std::isfinite(size)) return std::nullopt;
  const std::size_t n = c.size() - 1;
  const long double bound = static_cast<long double>(4 * n + 4) * std::ldexp(size, -64) + std::ldexp(1.0L, -16000);
  if (std::fabs(value) <= bound) return std::nullopt;
  return value > 0.0L ? 1 : -1;
}

ov::ScriptResultOf<SturmSequence> SturmSequence::of(std::span<const ov::Rational> coefficients) {
  SturmSequence s;
  Poly p = scale_to_integers(coefficients).nums;
  std::size_t zeros = 0;
  while (zeros < p.size() && sgn(p[zeros]) == 0) ++zeros;
  p.erase(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(zeros));
  if (p.empty()) return s;  // the zero polynomial: nothing to count
  make_primitive(p);
  s.members_ = OV_TRY(sturm_sequence(std::move(p)));
  const Poly* last = &s.members_.back();
  if (last->empty() && s.members_.size() > 1) last = &s.members_[s.members_.size() - 2];
  s.repeated_ = *last;
  if (s.repeated_.size() > 1) {
    // Every member divided by gcd(p, p'): the sequence of the square-free part, whose
    // sign changes count the distinct roots in (a, b] also where a or b is a multiple
    // root of p (every member of the undivided sequence vanishes there).
    Poly divisor = s.repeated_;
    make_primitive(divisor);
    for (Poly& member : s.members_) {
      if (!member.empty()) member = OV_TRY(divide_exactly(member, divisor));
    }
  }
  return s;
}

ov::ScriptResultOf<std::int64_t> SturmSequence::count(const std::optional<ov::Rational>& a,
                                                      const std::optional<ov::Rational>& b) const {
  if (members_.empty()) return std::int64_t{0};
  const std::int64_t va = a ? OV_TRY(sign_changes(members_, *a)) : sign_changes_at_infinity(members_, false);
  const std::int64_t vb = b ? OV_TRY(sign_changes(members_, *b)) : sign_changes_at_infinity(members_, true);
  return va - vb;
}

ov::ScriptResultOf<std::int64_t> SturmSequence::variations(const std::optional<ov::Rational>& x) const {
  if (members_.empty()) return std::int64_t{0};
  if (!x) return sign_changes_at_infinity(members_, true);
  return sign_changes(members_, *x);
}

SturmSequence SturmSequence::reflected() const {
  // The members of p(-x) are those of p reflected, every second one negated, so that
  // each is still a positive multiple of the textbook one.
  SturmSequence s = *this;
  for (std::size_t i = 0; i < s.members_.size(); ++i) {
    reflect_in_place(s.members_[i]);
    if (i % 2 == 1) {
      for (ExactInt& c : s.members_[i]) mpz_neg(c.get_mpz_t(), c.get_mpz_t());
    }
  }
  reflect_in_place(s.repeated_);
  return s;
}

std::vector<ov::Rational> SturmSequence::repeated_part() const {
  return std::vector<ov::Rational>(repeated_.begin(), repeated_.end());
}

std::vector<ov::Rational> SturmSequence::squarefree_part() const {
  if (members_.empty()) return {};
  return std::vector<ov::Rational>(members_.front().begin(), members_.front().end());
}

ScriptResult count_roots_sturm(const ScriptValue& coefficients, const ScriptValue& a, const ScriptValue& b) {
  const ScriptValue exact = OV_TRY(to_exact_vector(coefficients));
  std::vector<Rational> values;
  for (const ScriptValue& c : ov::list_box(exact).items) values.push_back(ov::fraction_of(c));
  const SturmSequence sequence = OV_TRY(SturmSequence::of(values));
  const Rational A = OV_TRY(exact_rational(a, "input"));
  const Rational B = OV_TRY(exact_rational(b, "input"));
  return ScriptValue::from_int(OV_TRY(sequence.count(A, B)));
}

}  // namespace la

// Interval arithmetic over MPFR, rounded outward: a lower end is always rounded down and
// an upper end up, so an enclosure only ever widens past the exact range. MPFR rounds
// each end of an overflow to infinity or to its largest number and each end of an
// underflow to 0 or its least number, on the outer side, so no range needs care of its own.
#include "la/enclosure.hpp"

#include <cstring>
#include <utility>

#include "ov/double_range.hpp"

namespace la {

namespace {

// Working ends of this thread, made on first use and given the precision of each result:
// a product or quotient may be written over one of its operands.
struct Scratch {
  mpfr_t t1, t2, t3, t4;
  Scratch() { mpfr_inits2(64, t1, t2, t3, t4, static_cast<mpfr_ptr>(nullptr)); }
  ~Scratch() { mpfr_clears(t1, t2, t3, t4, static_cast<mpfr_ptr>(nullptr)); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
};

Scratch& scratch(mpfr_prec_t precision) {
  thread_local Scratch s;
  // A precision the limbs already hold is set without allocating.
  if (mpfr_get_prec(s.t1) != precision) {
    for (mpfr_ptr t : {s.t1, s.t2, s.t3, s.t4}) mpfr_set_prec(t, precision);
  }
  return s;
}

// Which side of 0 the interval [lo, hi] lies on: 1 for lo >= 0, -1 for hi <= 0, 0 where it
// holds numbers of both signs.
int side_of(mpfr_srcptr lo, mpfr_srcptr hi) {
  if (mpfr_sgn(lo) >= 0) return 1;
  if (mpfr_sgn(hi) <= 0) return -1;
  return 0;
}

// [lo, hi] = [a_lo, a_hi] [b_lo, b_hi]: the least and the largest of the products of the
// ends, read off the sides of 0 the two lie on, each rounded outward.
void interval_product(mpfr_ptr lo, mpfr_ptr hi, mpfr_srcptr a_lo, mpfr_srcptr a_hi, mpfr_srcptr b_lo,
                      mpfr_srcptr b_hi, mpfr_ptr spare_lo, mpfr_ptr spare_hi) {
  const int a = side_of(a_lo, a_hi), b = side_of(b_lo, b_hi);
  auto ends = [&](mpfr_srcptr x_lo, mpfr_srcptr y_lo, mpfr_srcptr x_hi, mpfr_srcptr y_hi) {
    mpfr_mul(lo, x_lo, y_lo, MPFR_RNDD);
    mpfr_mul(hi, x_hi, y_hi, MPFR_RNDU);
  };
  if (a > 0 && b > 0) return ends(a_lo, b_lo, a_hi, b_hi);
  if (a > 0 && b < 0) return ends(a_hi, b_lo, a_lo, b_hi);
  if (a > 0) return ends(a_hi, b_lo, a_hi, b_hi);
  if (a < 0 && b > 0) return ends(a_lo, b_hi, a_hi, b_lo);
  if (a < 0 && b < 0) return ends(a_hi, b_hi, a_lo, b_lo);
  if (a < 0) return ends(a_lo, b_hi, a_lo, b_lo);
  if (b > 0) return ends(a_lo, b_hi, a_hi, b_hi);
  if (b < 0) return ends(a_hi, b_lo, a_lo, b_lo);
  // Both hold 0 inside: the least of the two negative products, the largest positive.
  ends(a_lo, b_hi, a_lo, b_lo);
  mpfr_mul(spare_lo, a_hi, b_lo, MPFR_RNDD);
  mpfr_mul(spare_hi, a_hi, b_hi, MPFR_RNDU);
  mpfr_min(lo, lo, spare_lo, MPFR_RNDD);
  mpfr_max(hi, hi, spare_hi, MPFR_RNDU);
}

}  // namespace

Enclosure::Enclosure(mpfr_prec_t precision) {
  mpfr_inits2(precision, lo_, hi_, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_zero(lo_, 1);
  mpfr_set_zero(hi_, 1);
}

Enclosure::~Enclosure() { mpfr_clears(lo_, hi_, static_cast<mpfr_ptr>(nullptr)); }

Enclosure::Enclosure(Enclosure&& other) noexcept {
  mpfr_inits2(mpfr_get_prec(other.lo_), lo_, hi_, static_cast<mpfr_ptr>(nullptr));
  mpfr_swap(lo_, other.lo_);
  mpfr_swap(hi_, other.hi_);
}

Enclosure& Enclosure::operator=(Enclosure&& other) noexcept {
  mpfr_swap(lo_, other.lo_);
  mpfr_swap(hi_, other.hi_);
  return *this;
}

Enclosure::Enclosure(const Enclosure& other) {
  mpfr_inits2(mpfr_get_prec(other.lo_), lo_, hi_, static_cast<mpfr_ptr>(nullptr));
  mpfr_set(lo_, other.lo_, MPFR_RNDD);
  mpfr_set(hi_, other.hi_, MPFR_RNDU);
}

Enclosure& Enclosure::operator=(const Enclosure& other) {
  if (this == &other) return *this;
  mpfr_set_prec(lo_, mpfr_get_prec(other.lo_));
  mpfr_set_prec(hi_, mpfr_get_prec(other.hi_));
  mpfr_set(lo_, other.lo_, MPFR_RNDD);
  mpfr_set(hi_, other.hi_, MPFR_RNDU);
  return *this;
}

mpfr_prec_t Enclosure::precision() const { return mpfr_get_prec(lo_); }

void Enclosure::set(const ov::Rational& q) {
  mpfr_set_q(lo_, q.get_mpq_t(), MPFR_RNDD);
  mpfr_set_q(hi_, q.get_mpq_t(), MPFR_RNDU);
}

void Enclosure::set(mpz_srcptr n) {
  mpfr_set_z(lo_, n, MPFR_RNDD);
  mpfr_set_z(hi_, n, MPFR_RNDU);
}

void Enclosure::set_sum(const Enclosure& a, const Enclosure& b) {
  mpfr_add(lo_, a.lo_, b.lo_, MPFR_RNDD);
  mpfr_add(hi_, a.hi_, b.hi_, MPFR_RNDU);
}

void Enclosure::set_difference(const Enclosure& a, const Enclosure& b) {
  // Written over b, b's lower end is still needed for the upper end.
  Scratch& s = scratch(precision());
  mpfr_sub(s.t1, a.lo_, b.hi_, MPFR_RNDD);
  mpfr_sub(hi_, a.hi_, b.lo_, MPFR_RNDU);
  mpfr_swap(lo_, s.t1);
}

void Enclosure::set_product(const Enclosure& a, const Enclosure& b) {
  Scratch& s = scratch(precision());
  interval_product(s.t1, s.t2, a.lo_, a.hi_, b.lo_, b.hi_, s.t3, s.t4);
  mpfr_swap(lo_, s.t1);
  mpfr_swap(hi_, s.t2);
}

void Enclosure::set_multiple(const Enclosure& a, long m) {
  // A negative factor turns the ends over.
  Scratch& s = scratch(precision());
  mpfr_mul_si(s.t1, m >= 0 ? a.lo_ : a.hi_, m, MPFR_RNDD);
  mpfr_mul_si(hi_, m >= 0 ? a.hi_ : a.lo_, m, MPFR_RNDU);
  mpfr_swap(lo_, s.t1);
}

bool Enclosure::set_quotient(const Enclosure& a, const Enclosure& b) {
  if (b.holds_zero()) return false;
  // The least and the largest quotient of the ends, read off the sides of 0 a and b lie
  // on (b on one side only).
  Scratch& s = scratch(precision());
  const int side = side_of(a.lo_, a.hi_);
  const bool positive = mpfr_sgn(b.lo_) > 0;
  mpfr_srcptr lo_over = positive ? (side > 0 ? b.hi_ : b.lo_) : (side < 0 ? b.lo_ : b.hi_);
  mpfr_srcptr hi_over = positive ? (side < 0 ? b.hi_ : b.lo_) : (side > 0 ? b.lo_ : b.hi_);
  mpfr_div(s.t1, positive ? a.lo_ : a.hi_, lo_over, MPFR_RNDD);
  mpfr_div(s.t2, positive ? a.hi_ : a.lo_, hi_over, MPFR_RNDU);
  mpfr_swap(lo_, s.t1);
  mpfr_swap(hi_, s.t2);
  return true;
}

void Enclosure::set_unbounded() {
  mpfr_set_inf(lo_, -1);
  mpfr_set_inf(hi_, 1);
}

void Enclosure::set_sqrt(const Enclosure& a) {
  if (mpfr_sgn(a.lo_) > 0) mpfr_sqrt(lo_, a.lo_, MPFR_RNDD);
  else mpfr_set_zero(lo_, 1);
  if (mpfr_sgn(a.hi_) > 0) mpfr_sqrt(hi_, a.hi_, MPFR_RNDU);
  else mpfr_set_zero(hi_, 1);
}

std::optional<WideDouble> Enclosure::narrow_value(int bits) const {
  if (holds_zero() || !mpfr_number_p(lo_) || !mpfr_number_p(hi_)) return std::nullopt;
  Scratch& s = scratch(precision());
  mpfr_sub(s.t1, hi_, lo_, MPFR_RNDU);
  mpfr_mul_2si(s.t2, lo_, -bits, MPFR_RNDZ);
  if (mpfr_cmpabs(s.t1, s.t2) > 0) return std::nullopt;
  long exponent = 0;
  const double significand = mpfr_get_d_2exp(&exponent, lo_, MPFR_RNDN);
  return WideDouble(significand, exponent);
}

std::optional<double> Enclosure::rounded() const {
  if (!mpfr_number_p(lo_) || !mpfr_number_p(hi_)) return std::nullopt;
  // An exact zero is +0.0 whatever the sign MPFR kept, as ov::rational_to_float has it.
  auto nearest = [](mpfr_srcptr x) { return mpfr_zero_p(x) ? 0.0 : mpfr_get_d(x, MPFR_RNDN); };
  // Rounding to nearest is monotonic: when both ends round to the same double, so does
  // everything between them. The doubles are compared bit for bit, so that an enclosure
  // of tiny values of both signs (-0.0 and +0.0) stays undecided.
  const double a = nearest(lo_);
  const double b = nearest(hi_);
  if (std::memcmp(&a, &b, sizeof a) != 0) return std::nullopt;
  return a;
}

bool Enclosure::rounds_to_zero() const {
  if (!mpfr_number_p(lo_) || !mpfr_number_p(hi_)) return false;
  // |x| < 2^exp: below 2^-1075, where every number rounds to 0.
  auto tiny = [](mpfr_srcptr x) { return mpfr_zero_p(x) || mpfr_get_exp(x) <= ov::kHalfSubnormalExponent; };
  return tiny(lo_) && tiny(hi_);
}

// Written so that an end that is not a number (what is left of infinity less infinity)
// counts as holding 0: nothing is known of such a value.
bool Enclosure::holds_zero() const { return !(mpfr_sgn(lo_) > 0) && !(mpfr_sgn(hi_) < 0); }

std::optional<int> Enclosure::sign() const {
  if (mpfr_sgn(lo_) > 0) return 1;
  if (mpfr_sgn(hi_) < 0) return -1;
  if (mpfr_zero_p(lo_) && mpfr_zero_p(hi_)) return 0;
  return std::nullopt;
}

Enclosure operator+(const Enclosure& a, const Enclosure& b) {
  Enclosure c(a.precision());
  c.set_sum(a, b);
  return c;
}

Enclosure operator-(const Enclosure& a, const Enclosure& b) {
  Enclosure c(a.precision());
  c.set_difference(a, b);
  return c;
}

Enclosure operator*(const Enclosure& a, const Enclosure& b) {
  Enclosure c(a.precision());
  c.set_product(a, b);
  return c;
}

Enclosure operator*(const Enclosure& a, long m) {
  Enclosure c(a.precision());
  c.set_multiple(a, m);
  return c;
}

Enclosure reciprocal(const Enclosure& b) {
  Enclosure one(b.precision()), c(b.precision());
  one.set(ov::Rational(1));
  if (!c.set_quotient(one, b)) c.set_unbounded();
  return c;
}

bool eliminate_enclosed(std::vector<Enclosure>& M, std::size_t n, std::size_t width,
                        FunctionRef<std::size_t(std::size_t)> pivot_row, FunctionRef<bool(std::size_t)> take) {
  if (n == 0) return true;
  const mpfr_prec_t precision = M[0].precision();
  Enclosure f(precision), t(precision);
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t p = pivot_row(k);
    if (p >= n) return false;
    if (p != k) {
      for (std::size_t j = k; j < width; ++j) std::swap(M[p * width + j], M[k * width + j]);
    }
    if (!take(k)) return false;
    const Enclosure& pivot = M[k * width + k];
    for (std::size_t i = k + 1; i < n; ++i) {
      if (M[i * width + k].sign() == 0) continue;
      f.set_quotient(M[i * width + k], pivot);
      for (std::size_t j = k + 1; j < width; ++j) {
        if (M[k * width + j].sign() == 0) continue;
        t.set_product(f, M[k * width + j]);
        M[i * width + j].set_difference(M[i * width + j], t);
      }
    }
  }
  return true;
}

}  // namespace la

// Midpoint-radius arithmetic over MPFR. The midpoint is rounded to nearest; every
// radius is computed with rounding away from zero, so it only ever overestimates. A
// midpoint rounded to nearest is off by at most half a unit in its last place, which
// for x = m 2^e (1/2 <= |m| < 1) at precision p is 2^(e - p - 1).
#include "la/enclosure.hpp"

#include <cstring>

namespace la {

namespace {

// Radii need only a few bits: they bound an error, they are not the value.
constexpr mpfr_prec_t kRadiusBits = 32;

// Scratch radii of this thread, made on first use.
struct Scratch {
  mpfr_t t1, t2, t3;
  Scratch() {
    mpfr_inits2(kRadiusBits, t1, t2, t3, static_cast<mpfr_ptr>(nullptr));
  }
  ~Scratch() { mpfr_clears(t1, t2, t3, static_cast<mpfr_ptr>(nullptr)); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
};

Scratch& scratch() {
  thread_local Scratch s;
  return s;
}

// out = |x| * y for y >= 0, rounded up.
void magnitude_times(mpfr_ptr out, mpfr_srcptr x, mpfr_srcptr y) {
  mpfr_mul(out, x, y, MPFR_RNDA);
  mpfr_abs(out, out, MPFR_RNDU);
}

}  // namespace

Enclosure::Enclosure(mpfr_prec_t precision) {
  mpfr_init2(mid_, precision);
  mpfr_init2(rad_, kRadiusBits);
  mpfr_set_zero(mid_, 1);
  mpfr_set_zero(rad_, 1);
}

Enclosure::~Enclosure() {
  mpfr_clear(mid_);
  mpfr_clear(rad_);
}

Enclosure::Enclosure(Enclosure&& other) noexcept {
  mpfr_init2(mid_, mpfr_get_prec(other.mid_));
  mpfr_init2(rad_, kRadiusBits);
  mpfr_swap(mid_, other.mid_);
  mpfr_swap(rad_, other.rad_);
}

Enclosure& Enclosure::operator=(Enclosure&& other) noexcept {
  mpfr_swap(mid_, other.mid_);
  mpfr_swap(rad_, other.rad_);
  return *this;
}

void Enclosure::finish(int inexact, mpfr_srcptr radius) {
  if (inexact == 0) {
    mpfr_set(rad_, radius, MPFR_RNDU);
    return;
  }
  if (!mpfr_regular_p(mid_)) {
    // An inexact zero is an underflow and an infinity an overflow of MPFR's own range:
    // nothing is known about the value any more.
    mpfr_set_inf(rad_, 1);
    return;
  }
  mpfr_t& half_ulp = scratch().t3;
  mpfr_set_ui_2exp(half_ulp, 1, mpfr_get_exp(mid_) - static_cast<mpfr_exp_t>(mpfr_get_prec(mid_)) - 1, MPFR_RNDU);
  mpfr_add(rad_, radius, half_ulp, MPFR_RNDU);
}

void Enclosure::set(const ov::Rational& q) {
  mpfr_t& zero = scratch().t1;
  mpfr_set_zero(zero, 1);
  finish(mpfr_set_q(mid_, q.get_mpq_t(), MPFR_RNDN), zero);
}

void Enclosure::set_sum(const Enclosure& a, const Enclosure& b) {
  mpfr_t& r = scratch().t1;
  mpfr_add(r, a.rad_, b.rad_, MPFR_RNDU);
  finish(mpfr_add(mid_, a.mid_, b.mid_, MPFR_RNDN), r);
}

void Enclosure::set_difference(const Enclosure& a, const Enclosure& b) {
  mpfr_t& r = scratch().t1;
  mpfr_add(r, a.rad_, b.rad_, MPFR_RNDU);
  finish(mpfr_sub(mid_, a.mid_, b.mid_, MPFR_RNDN), r);
}

void Enclosure::set_product(const Enclosure& a, const Enclosure& b) {
  // |ab - AB| <= |A| rb + |B| ra + ra rb for a = A + da, b = B + db, |da| <= ra, |db| <= rb.
  Scratch& s = scratch();
  magnitude_times(s.t1, a.mid_, b.rad_);
  magnitude_times(s.t2, b.mid_, a.rad_);
  mpfr_add(s.t1, s.t1, s.t2, MPFR_RNDU);
  mpfr_mul(s.t2, a.rad_, b.rad_, MPFR_RNDU);
  mpfr_add(s.t1, s.t1, s.t2, MPFR_RNDU);
  finish(mpfr_mul(mid_, a.mid_, b.mid_, MPFR_RNDN), s.t1);
}

bool Enclosure::set_quotient(const Enclosure& a, const Enclosure& b) {
  // |a/b - A/B| = |(a - A) B - A (b - B)| / |b B| <= (ra + |A/B| rb) / (|B| - rb).
  Scratch& s = scratch();
  mpfr_abs(s.t1, b.mid_, MPFR_RNDZ);  // |B|, rounded down
  if (mpfr_zero_p(s.t1)) return false;
  magnitude_times(s.t2, a.mid_, b.rad_);  // |A| rb, rounded up
  mpfr_div(s.t2, s.t2, s.t1, MPFR_RNDU);  // |A/B| rb, rounded up
  mpfr_add(s.t2, s.t2, a.rad_, MPFR_RNDU);
  mpfr_sub(s.t1, s.t1, b.rad_, MPFR_RNDD);  // the least |b|
  if (mpfr_sgn(s.t1) <= 0) return false;
  mpfr_div(s.t2, s.t2, s.t1, MPFR_RNDU);
  finish(mpfr_div(mid_, a.mid_, b.mid_, MPFR_RNDN), s.t2);
  return true;
}

std::optional<double> Enclosure::rounded() const {
  if (!mpfr_number_p(mid_) || !mpfr_number_p(rad_)) return std::nullopt;
  // An exact zero is +0.0 whatever the sign MPFR kept, as ov::rational_to_float has it.
  auto nearest = [](mpfr_srcptr x) { return mpfr_zero_p(x) ? 0.0 : mpfr_get_d(x, MPFR_RNDN); };
  if (mpfr_zero_p(rad_)) return nearest(mid_);
  mpfr_t lo, hi;
  mpfr_inits2(mpfr_get_prec(mid_), lo, hi, static_cast<mpfr_ptr>(nullptr));
  mpfr_sub(lo, mid_, rad_, MPFR_RNDD);
  mpfr_add(hi, mid_, rad_, MPFR_RNDU);
  // Rounding to nearest is monotonic: when both ends round to the same double, so
  // does everything between them. The doubles are compared bit for bit, so that an
  // enclosure of tiny values of both signs (-0.0 and +0.0) stays undecided.
  const double a = nearest(lo);
  const double b = nearest(hi);
  mpfr_clears(lo, hi, static_cast<mpfr_ptr>(nullptr));
  if (std::memcmp(&a, &b, sizeof a) != 0) return std::nullopt;
  return a;
}

bool Enclosure::holds_zero() const { return mpfr_cmpabs(mid_, rad_) <= 0; }

}  // namespace la

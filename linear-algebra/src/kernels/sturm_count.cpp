// The exact count of the distinct real roots of a polynomial in (a, b] by Sturm's
// theorem. The sequence p, p', -rem(p, p'), ... is built in exact rationals, so the
// count holds for every input, however close its roots lie; no member is normalised,
// which keeps the sequence the textbook one. Every + - * / and comparison charges one
// step of the thread's budget, as the runtime's operators would.
#include <vector>

#include "la/input_parsing.hpp"
#include "la/polynomial_kernels.hpp"
#include "ov/boxes.hpp"
#include "ov/exact.hpp"
#include "ov/ops.hpp"

namespace la {

using ov::Rational;
using ov::ScriptError;

namespace {

using Poly = std::vector<Rational>;  // highest power first; empty is the zero polynomial

ov::ScriptResultOf<Poly> exact_coefficients(const ScriptValue& coefficients) {
  const ScriptValue exact = OV_TRY(to_exact_vector(coefficients));
  Poly p;
  for (const ScriptValue& c : ov::list_box(exact).items) p.push_back(ov::fraction_of(c));
  return p;
}

ov::ScriptResultOf<std::vector<Poly>> sturm_sequence(Poly p) {
  std::vector<Poly> seq;
  const std::size_t n = p.size() - 1;
  Poly derivative;
  for (std::size_t i = 0; i < n; ++i) {
    OV_TRY(ov::charge_step());
    derivative.push_back(p[i] * static_cast<long>(n - i));
  }
  seq.push_back(std::move(p));
  seq.push_back(std::move(derivative));
  while (seq.back().size() > 1) {
    Poly rem = seq[seq.size() - 2];
    const Poly& div = seq.back();
    while (rem.size() >= div.size()) {
      OV_TRY(ov::charge_step());
      if (div[0] == 0) return ScriptError::zero_division();
      const Rational q = rem[0] / div[0];
      for (std::size_t j = 0; j < div.size(); ++j) {
        OV_TRY(ov::charge_step());
        OV_TRY(ov::charge_step());
        rem[j] -= q * div[j];
      }
      rem.erase(rem.begin());  // exactly zero by construction
    }
    std::size_t lead = 0;
    while (lead < rem.size() && rem[lead] == 0) ++lead;
    rem.erase(rem.begin(), rem.begin() + static_cast<std::ptrdiff_t>(lead));
    if (rem.empty()) break;  // the last divisor is gcd(p, p') up to a constant
    for (Rational& c : rem) c = -c;
    seq.push_back(std::move(rem));
  }
  return seq;
}

// The number of sign changes of the sequence at x, zeros skipped; each member is
// evaluated in power form from 0.
ov::ScriptResultOf<std::int64_t> sign_changes(const std::vector<Poly>& seq, const Rational& x) {
  std::int64_t changes = 0;
  int previous = 0;
  for (const Poly& P : seq) {
    Rational value(0);
    for (std::size_t i = 0; i < P.size(); ++i) {
      Rational power(1);
      mpz_pow_ui(power.get_num_mpz_t(), x.get_num_mpz_t(), static_cast<unsigned long>(P.size() - 1 - i));
      mpz_pow_ui(power.get_den_mpz_t(), x.get_den_mpz_t(), static_cast<unsigned long>(P.size() - 1 - i));
      OV_TRY(ov::charge_step());
      OV_TRY(ov::charge_step());
      value += P[i] * power;
    }
    const int sign = sgn(value);
    if (sign == 0) continue;
    OV_TRY(ov::charge_step());
    if (previous != 0 && sign != previous) ++changes;
    previous = sign;
  }
  return changes;
}

}  // namespace

ScriptResult count_roots_sturm(const ScriptValue& coefficients, const ScriptValue& a, const ScriptValue& b) {
  Poly p = OV_TRY(exact_coefficients(coefficients));
  if (p.empty()) return ScriptValue::from_int(0);
  const std::vector<Poly> seq = OV_TRY(sturm_sequence(std::move(p)));
  const ScriptValue A = OV_TRY(to_exact_number(a, "input"));
  const std::int64_t va = OV_TRY(sign_changes(seq, ov::fraction_of(A)));
  const ScriptValue B = OV_TRY(to_exact_number(b, "input"));
  const std::int64_t vb = OV_TRY(sign_changes(seq, ov::fraction_of(B)));
  return ScriptValue::from_int(va - vb);
}

}  // namespace la

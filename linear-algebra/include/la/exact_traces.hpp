// Exact spectral invariants of a square matrix of real numbers: the traces of its
// powers and the coefficients of its characteristic polynomial. The matrix is held as
// integers over one common denominator d (E = N / d, each number taken as its shortest
// decimal text, so 0.1 is 1/10), so that every product is an integer product and
// tr(E^k) = tr(N^k) / d^k is formed exactly and divided once at the end.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "la/scaled_integers.hpp"
#include "ov/exact.hpp"
#include "ov/value.hpp"

namespace la {

// The exact form of a square List of rows (n from the number of rows, the first n
// entries of each row); an entry that is not a finite real number is
// Value("input must contain finite real numbers").
ov::ScriptResultOf<ScaledMatrix> scaled_integer_matrix(const ov::ScriptValue& A);

// tr(E^k) for k = 1 .. count, exact.
ov::ScriptResultOf<std::vector<ov::Rational>> exact_power_traces(const ScaledMatrix& E, std::size_t count);

// What the exact E gives the eigenvalue proofs and checks: the power traces tr(E^k) for
// k = 1 .. n and the characteristic polynomial det(x I - E) they determine, highest
// power first (leading coefficient 1). Newton's identities run on the integer traces of
// N, where each division by k is exact, and the powers of d divide once at the end.
struct ExactSpectralData {
  std::vector<ov::Rational> traces;
  std::vector<ov::Rational> polynomial;
};
ov::ScriptResultOf<ExactSpectralData> exact_traces_and_polynomial(const ScaledMatrix& E);

// The coefficients [1, c1, ..., cn] of det(lambda I - E) by the Faddeev-LeVerrier
// recursion M1 = I, Mk = E M(k-1) + c(k-1) I, ck = -tr(E Mk) / k.
ov::ScriptResultOf<std::vector<ov::Rational>> faddeev_leverrier_coefficients(const ScaledMatrix& E);

// The same coefficients from the power traces p_k = tr(E^k) by Newton's identities
// e_k = -(p_k + sum_{i=1}^{k-1} e_i p_{k-i}) / k.
ov::ScriptResultOf<std::vector<ov::Rational>> newton_coefficients(const std::vector<ov::Rational>& power_traces);

}  // namespace la

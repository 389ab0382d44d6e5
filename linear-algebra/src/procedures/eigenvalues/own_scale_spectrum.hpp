// Eigenvalues at their own sizes: the exact characteristic polynomial of "A" and what is
// proved from it. Implemented in own_scale_spectrum.cpp.
//
// A method whose error is of the size of |A| (or of the balanced |B|) can get the small
// eigenvalues of a matrix graded on both sides (D S D) wrong in every digit, even in
// sign. Every eigenvalue shown is therefore proved against the exact characteristic
// polynomial of "A" (every number as its shortest decimal) to lie within 2^-kOwnScaleBits
// (about 9e-13) of its own modulus of an eigenvalue of A, one for one; where the method
// misses that, the values are taken from the polynomial itself.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "la/eigen_spectrum.hpp"
#include "la/scaled_integers.hpp"
#include "ov/exact.hpp"
#include "ov/value.hpp"

namespace la {

using ov::ScriptResult;
using ov::ScriptValue;

inline constexpr int kOwnScaleBits = 40;

// The refusal where no list of eigenvalues can be proved at their own sizes: roots closer
// together than the proof can part.
inline constexpr const char* kSpectrumUnresolved =
    "the eigenvalues of A lie too close together to be told apart at their own sizes";

// What the exact "A" gives the eigenvalue proofs: the power traces tr(A^k) for
// k = 1 .. n and the characteristic polynomial they determine.
struct ExactSpectralData {
  std::vector<ov::Rational> traces;
  std::vector<ov::Rational> polynomial;
};
// The spectral data of E, kept for the last matrix asked of on this thread: the body that
// proves its eigenvalues and then the check of the same answer both need them, and they
// are the costliest part of either.
ov::ScriptResultOf<const ExactSpectralData*> exact_spectral_data(const ScaledMatrix& E);

// det(x I - A), exact, highest power first (leading coefficient 1); the same for the
// exact form of A (scaled_integer_matrix).
ov::ScriptResultOf<std::vector<ov::Rational>> exact_characteristic_polynomial(const ScriptValue& A);
ov::ScriptResultOf<std::vector<ov::Rational>> exact_characteristic_polynomial(const ScaledMatrix& E);

// The real roots of the characteristic polynomial p, each rounded once, with multiplicity
// and ascending (rounded_real_roots), kept for the last p on this thread: the body of an
// answer and its check both fall back on them for the same matrix.
ov::ScriptResultOf<std::vector<double>> real_eigenvalues_of(const std::vector<ov::Rational>& p);

// The spectrum proved at its own size from the exact characteristic polynomial p of
// degree n = seeds.size(): its real roots, each rounded once, and as many conjugate pairs
// as the other roots make: Newton steps from the complex values of `seeds` of largest
// imaginary part where those reach them (a double root of a nonsymmetric matrix often
// comes out of the QR steps as a pair with a tiny imaginary part, which the real roots
// make redundant), and otherwise every root found at once (simultaneous_roots) from the
// seeds and then from p alone, at rising precision. Nothing where no such list is
// proved (complex roots that crowd closer than the proof can part). An infinite value
// stands for one past the double range and is left unproved.
ov::ScriptResultOf<std::optional<std::vector<SpectrumValue>>> proved_spectrum(const std::vector<ov::Rational>& p,
                                                                             std::span<const SpectrumValue> seeds);

// The spectrum of A with every value right at its own size: `computed` (eigenvalues of
// A, in any order) where it already is, and otherwise proved_spectrum seeded by it;
// nothing where that fails too. An infinite value stands for one past the double range.
// p is the exact characteristic polynomial of A.
ov::ScriptResultOf<std::optional<std::vector<SpectrumValue>>> spectrum_at_own_scale(
    const std::vector<ov::Rational>& p, std::span<const SpectrumValue> computed);

// The spectrum of M = A / 2^exponent in canonical order: its QR spectrum (qr_spectrum),
// or, where the QR steps cannot classify their values into conjugate pairs (a defective
// eigenvalue comes out as values about it that pair with nothing) or do not finish, the
// spectrum at its own size from the exact characteristic polynomial p of A, seeded by the
// values the steps found, divided by 2^exponent; the QR steps' refusal where that is not
// proved either.
ov::ScriptResultOf<std::vector<SpectrumValue>> reference_spectrum(const std::vector<ov::Rational>& p,
                                                                  const DoubleMatrix& M, int exponent);

}  // namespace la

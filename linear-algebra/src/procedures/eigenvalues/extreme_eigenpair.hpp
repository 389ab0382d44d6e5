// The extreme eigenpair iteration behind power and inverse iteration: the eigenvalue of
// largest or smallest magnitude of a real square matrix and its unit eigenvector, held
// against the matrix's spectrum. Implemented in extreme_eigenpair.cpp.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "la/eigen_spectrum.hpp"
#include "la/function_ref.hpp"
#include "ov/value.hpp"

namespace la {

struct ExtremeEigenpair {
  double eigenvalue = 0.0;
  std::vector<double> eigenvector;
  int start = 0;  // which start vector (1, 2 or 3) gave it; 0 for a 1 x 1 matrix
  // Singled out only at its own size (KnownSpectrum::proved): the eigenvalue is that one.
  bool at_own_scale = false;
};

// What the caller knows of the spectrum of the matrix M it iterates on: its QR spectrum
// (or the values the QR steps found where they failed), and, where the exact
// characteristic polynomial proves it, the extreme eigenvalue at its own size, in M's
// units. Where the QR spectrum cannot tell the extreme eigenvalue from the next one
// beside |M| (the smallest eigenvalues of a matrix graded on both sides), the proved one
// can.
struct KnownSpectrum {
  std::vector<SpectrumValue> computed;
  std::optional<double> proved;
};

enum class ExtremeMode { Largest, Smallest };

// One step of the iteration: y from the current unit iterate x.
using IterationStep = FunctionRef<ov::ScriptStatus(const std::vector<double>& x, std::vector<double>& y)>;

// The eigenpair of largest (or smallest) magnitude, held against the QR spectrum:
// refused unless one real eigenvalue is strictly extreme in that spectrum (apart from the
// next beside |A|), or, with `known`, the proved one stands (`known` gives the QR
// spectrum held against, which is otherwise computed here); iterated
// from up to three start vectors, each result polished by four steps of shifted inverse
// iteration and accepted only near the spectrum's extreme value with a small residual.
ov::ScriptResultOf<ExtremeEigenpair> extreme_eigenpair_iteration(const DoubleMatrix& A, IterationStep step,
                                                                ExtremeMode mode, const KnownSpectrum* known = nullptr);
// "there is no single real eigenvalue of largest magnitude, so the iteration does not
// converge" (smallest, for the smallest).
std::string no_single_extreme_message(ExtremeMode mode);

// An extreme eigenvalue must lie apart from the next in magnitude by more than this
// much of the size it is judged at.
inline constexpr double kGapTolerance = 1e-06;

// The magnitude of a value of a spectrum, its modulus.
double magnitude(const SpectrumValue& v);

// The first value of extreme magnitude in the values' order (`index`), its magnitude and
// the next magnitude (`runner_up`, equal to it where two values share it). At least two
// values.
struct ExtremeValue {
  std::size_t index = 0;
  double magnitude = 0.0;
  double runner_up = 0.0;
};
ExtremeValue extreme_value(std::span<const SpectrumValue> values, ExtremeMode mode);

// Whether one real value of the spectrum is extreme in magnitude apart from the next by
// more than kGapTolerance of the norm s of the matrix it belongs to: then the iteration
// in doubles can tell it from the rest, and a residual relative to s bounds its
// eigenvector's error.
bool singled_out_beside_norm(std::span<const SpectrumValue> spectrum, ExtremeMode mode, double s);

}  // namespace la

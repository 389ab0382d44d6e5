// The exact characteristic polynomial of "A" (every number as its shortest decimal) and
// the power traces it comes from, kept for the last matrix on the thread. Implemented in
// characteristic_data.cpp.
#pragma once

#include <vector>

#include "la/exact_traces.hpp"
#include "la/scaled_integers.hpp"
#include "ov/exact.hpp"
#include "ov/value.hpp"

namespace la {

// The spectral data of E, kept for the last matrix asked of on this thread: the body that
// proves its eigenvalues and then the check of the same answer both need them, and they
// are the costliest part of either.
ov::ScriptResultOf<const ExactSpectralData*> exact_spectral_data(const ScaledMatrix& E);

// det(x I - A), exact, highest power first; the same for the exact form of A
// (scaled_integer_matrix).
ov::ScriptResultOf<std::vector<ov::Rational>> exact_characteristic_polynomial(const ov::ScriptValue& A);
ov::ScriptResultOf<std::vector<ov::Rational>> exact_characteristic_polynomial(const ScaledMatrix& E);

}  // namespace la

// The exact characteristic polynomial of "A" and its power traces, kept for the last
// matrix on the thread.
#include "procedures/eigenvalues/characteristic_data.hpp"

#include "la/exact_traces.hpp"
#include "la/kept_on_thread.hpp"

namespace la {

using ov::ScriptResultOf;

ScriptResultOf<const ExactSpectralData*> exact_spectral_data(const ScaledMatrix& E) {
  thread_local KeptOnThread<ScaledMatrix, ExactSpectralData> kept;
  if (const ExactSpectralData* data = kept.find(E)) return data;
  return &kept.keep(E, OV_TRY(exact_traces_and_polynomial(E)));
}

ScriptResultOf<std::vector<ov::Rational>> exact_characteristic_polynomial(const ov::ScriptValue& A) {
  return exact_characteristic_polynomial(OV_TRY(scaled_integer_matrix(A)));
}

ScriptResultOf<std::vector<ov::Rational>> exact_characteristic_polynomial(const ScaledMatrix& E) {
  return OV_TRY(exact_spectral_data(E))->polynomial;
}

}  // namespace la

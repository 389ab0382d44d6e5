// The exact characteristic polynomial of "A" from its exact power traces (Newton's
// identities), on integers with exact divisions.
#include "procedures/eigenvalues/characteristic_data.hpp"

#include "la/exact_traces.hpp"
#include "la/kept_on_thread.hpp"

namespace la {

using ov::ScriptResultOf;

ScriptResultOf<const ExactSpectralData*> exact_spectral_data(const ScaledMatrix& E) {
  thread_local KeptOnThread<ScaledMatrix, ExactSpectralData> kept;
  if (const ExactSpectralData* data = kept.find(E)) return data;
  ExactSpectralData computed;
  computed.traces = OV_TRY(exact_power_traces(E, E.rows));
  computed.polynomial = OV_TRY(newton_coefficients(computed.traces));
  return &kept.keep(E, std::move(computed));
}

ScriptResultOf<std::vector<ov::Rational>> exact_characteristic_polynomial(const ov::ScriptValue& A) {
  return exact_characteristic_polynomial(OV_TRY(scaled_integer_matrix(A)));
}

ScriptResultOf<std::vector<ov::Rational>> exact_characteristic_polynomial(const ScaledMatrix& E) {
  return OV_TRY(exact_spectral_data(E))->polynomial;
}

}  // namespace la

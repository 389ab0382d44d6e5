// The capabilities of the topic Eigenvalues: their bodies, result builders and the
// checks that are functions of their own, and the shared pieces other families call.
//
// A body takes "A" and returns the Dict of outputs or a Value refusal; a builder hands
// the body's result to the shared result builder with the capability's check.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "la/eigen_spectrum.hpp"
#include "la/function_ref.hpp"
#include "ov/boxes.hpp"
#include "ov/model.hpp"
#include "ov/value.hpp"
#include "procedures/eigenvalues/exact_spectrum.hpp"

namespace la {

using ov::ScriptResult;
using ov::ScriptValue;

ScriptResult eigenvalues_2x2_body(ScriptValue A);
ov::NativeOutcome eigenvalues_2x2_build_result(ScriptResult body, const ov::CoercedInputs& inputs);
ScriptResult check_eigenvalues_2x2(const ScriptValue& inputs, const ScriptValue& outputs);

ScriptResult characteristic_polynomial_body(ScriptValue A);
ov::NativeOutcome characteristic_polynomial_build_result(ScriptResult body, const ov::CoercedInputs& inputs);
ScriptResult check_characteristic_polynomial(const ScriptValue& inputs, const ScriptValue& outputs);

ScriptResult positive_definiteness_body(ScriptValue A);
ov::NativeOutcome positive_definiteness_build_result(ScriptResult body, const ov::CoercedInputs& inputs);

ScriptResult general_eigenvalues_body(ScriptValue A);
ov::NativeOutcome general_eigenvalues_build_result(ScriptResult body, const ov::CoercedInputs& inputs);
// The inline check of the builder, exposed for the tests.
ScriptResult check_general_eigenvalues(const ScriptValue& inputs, const ScriptValue& outputs);

ScriptResult symmetric_eigenvalues_body(ScriptValue A);
ov::NativeOutcome symmetric_eigenvalues_build_result(ScriptResult body, const ov::CoercedInputs& inputs);
// The inline check of the builder, exposed for the tests.
ScriptResult check_symmetric_eigenvalues(const ScriptValue& inputs, const ScriptValue& outputs);

ScriptResult symmetric_eigenvectors_body(ScriptValue A);
ov::NativeOutcome symmetric_eigenvectors_build_result(ScriptResult body, const ov::CoercedInputs& inputs);
ScriptResult check_symmetric_eigenvectors(const ScriptValue& inputs, const ScriptValue& outputs);

ScriptResult power_iteration_body(ScriptValue A);
ov::NativeOutcome power_iteration_build_result(ScriptResult body, const ov::CoercedInputs& inputs);
ScriptResult check_power_iteration(const ScriptValue& inputs, const ScriptValue& outputs);

ScriptResult inverse_iteration_body(ScriptValue A);
ov::NativeOutcome inverse_iteration_build_result(ScriptResult body, const ov::CoercedInputs& inputs);
ScriptResult check_inverse_iteration(const ScriptValue& inputs, const ScriptValue& outputs);

// ---- The extreme eigenpair iteration behind power and inverse iteration -------------------

struct ExtremeEigenpair {
  double eigenvalue = 0.0;
  std::vector<double> eigenvector;
  int start = 0;  // which start vector (1, 2 or 3) gave it; 0 for a 1 x 1 matrix
  // Singled out only at its own size (OwnScaleSpectrum): the eigenvalue is the
  // spectrum's, and the eigenvector is judged at the sizes of the entries of A.
  bool at_own_scale = false;
};

// The spectrum of A right at each value's own size (spectrum_at_own_scale), for an
// iteration on M = A / 2^exponent: where the QR spectrum of M cannot tell the extreme
// eigenvalue from the next one beside |M| (the smallest eigenvalues of a matrix graded
// on both sides), these values can, relative to their own sizes.
struct OwnScaleSpectrum {
  std::vector<SpectrumValue> values;  // eigenvalues of A
  int exponent = 0;
  std::vector<SpectrumValue> computed;  // the QR spectrum of M they were proved from
};

enum class ExtremeMode { Largest, Smallest };

// One step of the iteration: y from the current unit iterate x.
using IterationStep = FunctionRef<ov::ScriptStatus(const std::vector<double>& x, std::vector<double>& y)>;

// The eigenpair of largest (or smallest) magnitude, held against the QR spectrum:
// refused unless one real eigenvalue is strictly extreme in that spectrum (apart from the
// next beside |A|, or, with `own`, relative to their own sizes in that spectrum; with
// `own`, its QR spectrum of A is the one held against); iterated
// from up to three start vectors, each result polished by four steps of shifted inverse
// iteration and accepted only near the spectrum's extreme value with a small residual.
// The refusal for want of a single extreme eigenvalue says what double precision shows
// (no_single_extreme_message(mode, false)); `refused`, when given, then receives the
// extreme real magnitude the spectrum found (exponent 0), for a caller that can prove
// the exact matrix lacks one too.
ov::ScriptResultOf<ExtremeEigenpair> extreme_eigenpair_iteration(const DoubleMatrix& A, IterationStep step,
                                                                ExtremeMode mode,
                                                                std::optional<ExtremeMagnitudes>* refused = nullptr,
                                                                const OwnScaleSpectrum* own = nullptr);
// "there is no single real eigenvalue of largest magnitude, ..." when the exact matrix
// is known to lack one; otherwise the sentence of what double precision can tell.
std::string no_single_extreme_message(ExtremeMode mode, bool known_exactly);

// ---- Shared with other families ------------------------------------------------------------

// The sort key i -> cell's value[i], for sorting indices by the values a cell holds;
// Other "NameError" when the cell is empty.
ScriptValue sort_index_key_closure(ov::CellRef cell);

}  // namespace la

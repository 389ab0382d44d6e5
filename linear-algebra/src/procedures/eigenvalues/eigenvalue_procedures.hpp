// The capabilities of the topic Eigenvalues: their bodies, result builders and the
// checks that are functions of their own, and the shared pieces other families call.
//
// A body takes "A" and returns the Dict of outputs or a Value refusal; a builder hands
// the body's result to the shared result builder with the capability's check.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ov/boxes.hpp"
#include "ov/model.hpp"
#include "ov/value.hpp"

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

// ---- Shared with other families ------------------------------------------------------------

// The sort key i -> cell's value[i], for sorting indices by the values a cell holds;
// Other "NameError" when the cell is empty.
ScriptValue sort_index_key_closure(ov::CellRef cell);

}  // namespace la

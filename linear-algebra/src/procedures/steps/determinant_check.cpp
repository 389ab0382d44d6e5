/*
 * Measures a reported determinant against an exact one of the same input matrix, turned into a
 * Float only after the elimination.
 */
#include "procedures/steps/determinant_check.hpp"

#include "la/exact_kernels.hpp"
#include "la/input_parsing.hpp"
#include "la/result_comparison.hpp"
#include "procedures/steps/runtime_operations.hpp"

namespace la::steps {

// A reported 3.0 against an exact 2 gives |3 - 2| / 2 = 0.5.
ScriptResult check_determinant(const ScriptValue& inputs, const ScriptValue& outputs, std::string_view name) {
  const ScriptValue A = OV_TRY(dict_get(inputs, "A"));
  const ScriptValue e = OV_TRY(to_float(OV_TRY(compute_exact_determinant(OV_TRY(to_exact_matrix(A))))));
  const ScriptValue d = OV_TRY(dict_get(outputs, name));
  // Absolute for determinants up to 1 in magnitude, relative above.
  return scaled_error(d, e, OV_TRY(abs_of(e)));
}

}  // namespace la::steps

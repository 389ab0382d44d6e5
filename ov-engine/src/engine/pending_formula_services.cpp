// Stand-ins for the formula evaluator and the relation solver, which live in the
// formula engine. They refuse honestly: a formula "cannot be evaluated", so a condition
// never holds and a formula output is an internal error, and a relation key answers
// INTERNAL_ERROR. Delete this file when the real definitions are merged (the linker
// reports the duplicates).
#include "ov/engine.hpp"
#include "ov/formula.hpp"

namespace ov {

FormulaValue eval_formula(const FormulaExpr& /*formula*/, const NamedNumbers& /*values*/) {
  return std::string("formula evaluation is not available in this build");
}

std::optional<double> formula_log10_magnitude(const FormulaExpr& /*formula*/, const NamedNumbers& /*values*/) {
  return std::nullopt;
}

Answer solve_relation_path(const Model& /*model*/, const Relation& /*relation*/,
                           const std::vector<NamedInput>& /*inputs*/, const std::optional<std::string>& /*target*/) {
  return answer_internal_error();
}

}  // namespace ov

// solve: finds the capability, reads and checks every input, calls the native hook or
// evaluates the output formulas, and accepts a result only when its check passes.
#include <cmath>
#include <limits>
#include <span>

#include "engine_internal.hpp"
#include "ov/ascii.hpp"
#include "ov/coerce.hpp"
#include "ov/engine.hpp"
#include "ov/exact.hpp"
#include "ov/fraction.hpp"
#include "ov/math.hpp"
#include "ov/number_text.hpp"
#include "ov/numbers.hpp"
#include "ov/text.hpp"
#include "ov/unicode_text.hpp"
#include "ov/units.hpp"

namespace ov {
namespace {

using ov::detail::is_ascii_letter;

// A plain number: "3/4", "1 000" (any white space is dropped), "2.5e3"; a text without
// "/" may hold no letter but the exponent's e.
std::optional<double> read_plain_number(const InputValue& value) {
  switch (value.kind()) {
    case InputValue::Kind::Int:
      // Large integers can lose digits in this cast. The caller hands both the integer and the
      // double to check_plain_number, which passes them on to the rounding record.
      return static_cast<double>(value.as_int());
    case InputValue::Kind::Float:
      return value.as_float();
    case InputValue::Kind::Json: {
      const JsonValue& j = value.as_json();
      // JSON true and false count as 1 and 0; other JSON values are not numbers here.
      if (j.is_bool()) return j.as_bool() ? 1.0 : 0.0;
      return std::nullopt;
    }
    case InputValue::Kind::Text:
      break;
  }
  const std::string t = detail::remove_white(value.as_text());
  // A quotient is read as two numbers and divided in double precision, so "3/4" gives 0.75. If
  // either side is unreadable or the divisor is zero, there is no number.
  if (std::size_t slash = t.find('/'); slash != std::string::npos) {
    auto left = detail::read_standard_float(std::string_view(t).substr(0, slash));
    auto right = detail::read_standard_float(std::string_view(t).substr(slash + 1));
    if (!left || !right || *right == 0.0) return std::nullopt;
    return *left / *right;
  }
  if (t.empty()) return std::nullopt;
  // The letter check runs before the number is read, so words such as "inf" and "nan" are refused
  // here. The loop has no step of its own because next_scalar moves i past the character it reads.
  for (std::size_t i = 0; i < t.size();) {
    std::int32_t c = detail::next_scalar(t, i);
    if (c == 'e' || c == 'E') continue;
    if (is_ascii_letter(c) || detail::is_alphabetic(c)) return std::nullopt;
  }
  return detail::read_standard_float(t);
}

// The value a number text writes, exactly; nothing for "inf" and "nan".
std::optional<Rational> exact_text_value(std::string_view text) {
  // The text goes through the exact fraction reader and not through a double, so "0.1" stays one
  // tenth.
  const ScriptValue str = value_new_str(text);
  ScriptResult fraction = fraction_new(std::span<const ScriptValue>(&str, 1));
  if (!fraction.ok()) return std::nullopt;
  return value_to_rational(fraction.value());
}

// Notes a plain number that is not read as typed. A quotient "1/3" is read as the double
// nearest the quotient of its two sides' doubles, which the exact computations take as its
// shortest decimal: "1/4" and "1/10" are read as typed, "1/3" is not.
void check_plain_number(TypedRounding& rounding, const InputValue& value, double x, std::string_view symbol) {
  const NumberPlace place{symbol};
  // An integer has no typed text to compare, so the integer itself is checked against its double.
  if (value.kind() == InputValue::Kind::Int) return rounding.check_integer(value.as_int(), x, place);
  // Floats and JSON values arrive without digits typed by the user, and a non-finite result has no
  // exact value to compare, so neither is noted.
  if (value.kind() != InputValue::Kind::Text || !std::isfinite(x)) return;
  // The white space the reading drops is passed over by the digits' comparison as well.
  if (value.as_text().find('/') == std::string::npos) return rounding.check_text(value.as_text(), x, place);
  const std::string t = detail::remove_white(value.as_text());
  const std::size_t slash = t.find('/');
  auto left = exact_text_value(std::string_view(t).substr(0, slash));
  auto right = exact_text_value(std::string_view(t).substr(slash + 1));
  // Takes the shortest decimal that reads back as x. For "1/3" that is 0.3333333333333333, which
  // differs from the exact third and is noted; for "1/4" it is 0.25, which is equal.
  auto read = exact_text_value(format_float_repr(x));
  // Without all three exact values there is nothing to compare. The zero test protects the exact
  // division that follows.
  if (!left || !right || !read || sgn(*right) == 0) return;
  if (*left / *right != *read) rounding.note(value.as_text(), x, place);
}

// The working collections of one procedure solve.
struct SolveState {
  // Numeric inputs only. The formulas, conditions and equations are evaluated from this map.
  NamedNumbers numbers;
  NamedTexts texts;
  // Holds every accepted input, numbers included. Both the test for missing inputs and the native
  // hook rely on it.
  CoercedInputs coerced;
  // Numeric symbols in the order they were first given, which is the order of the SI list.
  std::vector<std::string> numeric_order;
  // Gathers the numbers not read as typed while the inputs are read, for the one line that
  // say_typed_rounding adds at the end.
  TypedRounding rounding;

  // Writes to numbers and coerced together: an input left out of coerced would be reported as
  // missing by check_missing. A repeated symbol keeps its place and takes the new value.
  void store_number(const std::string& symbol, double v) {
    if (numbers.find(symbol) == numbers.end()) numeric_order.push_back(symbol);
    numbers[symbol] = v;
    coerced[symbol] = CoercedValue{v};
  }

  SiList si_list() const {
    SiList si;
    si.reserve(numeric_order.size());
    // Each name in numeric_order was stored along with its number, so at() finds it.
    for (const std::string& s : numeric_order) si.emplace_back(s, numbers.at(s));
    return si;
  }
};

std::string inputs_catalogue(const Procedure& procedure) {
  std::string list;
  for (std::size_t i = 0; i < procedure.inputs.size(); ++i) {
    if (i > 0) list += ", ";
    list += procedure.inputs[i].symbol + " (" + procedure.inputs[i].meaning + ")";
  }
  return list;
}

// Reads one input into the state; an Answer when the input is refused.
std::optional<Answer> read_input(const Model& model, const Procedure& procedure, const NamedInput& input,
                                 SolveState& state) {
  // Inputs are looked up through find_input on the procedure; the broader matching by kind, label
  // or description belongs to relations.
  const InputSpec* spec = detail::find_input(procedure, input.name);
  if (spec == nullptr) {
    return answer_with_message("INVALID_INPUT", "'" + input.name + "' is not an input of " + procedure.key +
                                                    ". It takes: " + inputs_catalogue(procedure) + ".");
  }
  const std::string& type = spec->type;
  if (type.empty() || type == "number") {
    auto kind_it = model.kinds.find(spec->kind);
    // Without a kind that carries units the input is a plain number. A kind the model lacks is
    // treated the same way here, whereas the relation path answers with an internal error.
    if (spec->kind == "number" || kind_it == model.kinds.end()) {
      // Tested before the reading, so a number too large or too small for a double gets its own
      // message and not "is not a number".
      if (auto beyond = beyond_double_range(input.name, input.value)) {
        return answer_with_message("INVALID_INPUT", *beyond + ".");
      }
      auto x = read_plain_number(input.value);
      if (!x) {
        return answer_with_message("INVALID_INPUT",
                                   input.name + "=" + input_value_literal(input.value) + " is not a number.");
      }
      check_plain_number(state.rounding, input.value, *x, input.name);
      state.store_number(input.name, *x);
      return std::nullopt;
    }
    const Kind& kind = kind_it->second;
    auto quantity = detail::read_quantity_input(input, kind);
    // The reader has already worded the refusal, so it is passed on as it is.
    if (auto* refusal = std::get_if<Answer>(&quantity)) return std::move(*refusal);
    // Only the SI value is kept, so formulas and the native hook see one unit system whatever unit
    // was typed.
    state.store_number(input.name, std::get<detail::QuantityInput>(quantity).si);
    return std::nullopt;
  }

  // Formulas work on numbers, with choices as the one other type let through. Any further type
  // needs a native procedure to interpret it.
  if (type != "choice" && !procedure.native) {
    return answer_with_message("INVALID_INPUT",
                               input.name + ": a " + type + " input is not supported by this build.");
  }
  // The rounding record is passed along so that numbers inside a structured input can be noted
  // too.
  CoerceResult c = coerce_input(*spec, input.value, &state.rounding);
  if (auto* failure = std::get_if<CoerceFailure>(&c)) {
    // A specific message from the conversion is preferred; the general one names the expected type
    // and shows the value.
    if (failure->message) return answer_with_message("INVALID_INPUT", *failure->message + ".");
    return answer_with_message("INVALID_INPUT",
                               input.name + ": expected a " + type + ", got " + input_value_literal(input.value) + ".");
  }
  CoercedValue& value = std::get<CoercedValue>(c);
  // The text is copied before the next statement moves the value away; in the other order the copy
  // would come from a moved-from value.
  if (value.kind() == CoercedValue::Kind::Text) state.texts[input.name] = std::get<std::string>(value.payload);
  state.coerced[input.name] = std::move(value);
  return std::nullopt;
}

std::optional<Answer> check_missing(const Procedure& procedure, const SolveState& state) {
  std::string symbols, meanings;
  bool any = false;
  for (const InputSpec& in : procedure.inputs) {
    // Optional inputs may be absent. An input counts as present once it is in coerced, whether it
    // came as a number or as another type.
    if (!in.required || state.coerced.count(in.symbol) != 0) continue;
    if (any) {
      // Symbols and meanings are joined in step, so the two lists in the message match by
      // position.
      symbols += ", ";
      meanings += "; ";
    }
    any = true;
    symbols += in.symbol;
    meanings += in.meaning;
  }
  if (!any) return std::nullopt;
  return answer_with_message("NEEDS_INPUT", procedure.key + " needs " + symbols + " (" + meanings +
                                                "). Example: " + procedure.structured_example + ".");
}

// The real value of a formula, NaN when it fails or is not real.
double real_value(const FormulaExpr& formula, const NamedNumbers& numbers) {
  FormulaValue r = eval_formula(formula, numbers);
  const auto* z = std::get_if<ComplexValue>(&r);
  if (z == nullptr) return std::numeric_limits<double>::quiet_NaN();
  // Complex arithmetic can leave a tiny imaginary part on a real result. The limit is 1e-12 times
  // the real part, or 1e-12 for values below 1 in size: 2 + 1e-13i counts as 2, while 2 + 0.001i
  // becomes NaN.
  if (std::fabs(z->im) <= 1e-12 * std::max(std::fabs(z->re), 1.0)) return z->re;
  return std::numeric_limits<double>::quiet_NaN();
}

bool condition_holds(const Condition& c, const NamedNumbers& numbers) {
  const double v = real_value(c.diff, numbers);
  // Every comparison with NaN is false, so a NaN never holds.
  if (c.op == ">") return v > 0;
  if (c.op == "<") return v < 0;
  if (c.op == ">=") return v >= 0;
  if (c.op == "<=") return v <= 0;
  // Values within 1e-12 count as equal, so a difference of 5e-13 fails the "!=" condition. The
  // other comparisons are exact.
  if (c.op == "!=") return std::fabs(v) > 1e-12;
  // An operator not listed above counts as a condition that does not hold, so the solve is
  // refused.
  return false;
}

std::optional<Answer> check_whole_and_conditions(const Procedure& procedure, const SolveState& state,
                                                 const SiList& si) {
  // Whole numbers are checked before the conditions. Inputs that are absent or not numeric are
  // skipped; 3.0 passes and 2.5 is refused.
  for (const InputSpec& in : procedure.inputs) {
    if (in.kind != "integer") continue;
    auto it = state.numbers.find(in.symbol);
    if (it == state.numbers.end()) continue;
    const double v = it->second;
    // Infinite values pass: trunc(inf) == inf.
    if (std::isnan(v) || v != std::trunc(v)) {
      return answer_procedure_error(procedure, si, in.symbol + " must be a whole number");
    }
  }
  for (const Condition& c : procedure.conditions) {
    // The first failing condition ends the check and is the one reported. A condition whose
    // formula fails or is not real counts as failing.
    if (!condition_holds(c, state.numbers)) {
      return answer_procedure_error(procedure, si, "the condition " + c.text + " does not hold for these inputs");
    }
  }
  return std::nullopt;
}

// Works in two passes: each output is computed from the inputs alone, then all outputs together
// are put into the procedure's equations to measure how well they fit.
Answer solve_with_formulas(const Model& model, const Procedure& procedure, SolveState& state, SiList si) {
  std::vector<OutputValue> values;
  values.reserve(procedure.outputs.size());
  for (const OutputSpec& out : procedure.outputs) {
    if (!out.expr) return answer_internal_error();
    FormulaValue r = eval_formula(*out.expr, state.numbers);
    const auto* z = std::get_if<ComplexValue>(&r);
    // A failed or non-finite output is an internal error, as the whole-number and condition checks
    // have already accepted the inputs.
    if (z == nullptr || !std::isfinite(z->re) || !std::isfinite(z->im)) return answer_internal_error();
    // Uses the same limit as real_value, but here a real imaginary part is reported to the user as
    // an output without a real value.
    if (std::fabs(z->im) > 1e-12 * std::max(std::fabs(z->re), 1.0)) {
      return answer_procedure_error(procedure, si, out.symbol + " has no real value for these inputs");
    }
    // A zero or subnormal result can be a true zero or a value too small for a double. The
    // logarithm of the magnitude tells them apart: a product of about 1e-400 is stored as 0, but
    // its finite magnitude of -400 lies below -307 and is reported.
    if (std::fpclassify(z->re) == FP_ZERO || std::fpclassify(z->re) == FP_SUBNORMAL) {
      auto magnitude = formula_log10_magnitude(*out.expr, state.numbers);
      if (magnitude && std::isfinite(*magnitude) && *magnitude < -307) {
        return answer_procedure_error(procedure, si,
                                      "with these inputs, " + out.symbol + " comes out at about 1e" +
                                          std::to_string(static_cast<long long>(std::floor(*magnitude))) +
                                          ", smaller than the smallest number this program can represent (about "
                                          "1e-308): it is effectively zero");
      }
    }
    // Adding 0.0 turns a negative zero into plain zero, so the answer does not show "-0".
    values.push_back(OutputValue{out.symbol, JsonValue::number(format_json_float(z->re + 0.0)),
                                 kind_unit_text(model, out.kind)});
  }

  NamedNumbers with_outputs = state.numbers;
  for (const OutputValue& v : values) {
    // The outputs are read back from their printed text, so the equations test the numbers the
    // user sees and not the doubles behind them.
    auto d = detail::read_decimal(v.value.number_text());
    with_outputs[v.symbol] = d && std::isfinite(*d) ? *d : std::numeric_limits<double>::quiet_NaN();
  }
  double residual = 0.0;
  for (const Equation& eq : procedure.equations) {
    FormulaValue l = eval_formula(eq.lhs, with_outputs);
    FormulaValue r = eval_formula(eq.rhs, with_outputs);
    const auto* lz = std::get_if<ComplexValue>(&l);
    const auto* rz = std::get_if<ComplexValue>(&r);
    // Starts at infinity, so an equation with a side that cannot be evaluated makes the residual
    // infinite.
    double ratio = std::numeric_limits<double>::infinity();
    if (lz != nullptr && rz != nullptr) {
      // The gap is measured against the size of both sides: 100 and 100.1 give 0.1 / 200.1, about
      // 0.0005. The floor of 1 makes it an absolute measure for small sides and avoids dividing by
      // zero when both are 0.
      ratio = complex_abs(lz->re - rz->re, lz->im - rz->im) /
              std::max(complex_abs(lz->re, lz->im) + complex_abs(rz->re, rz->im), 1.0);
    }
    if (!std::isnan(ratio)) residual = std::max(residual, ratio);
  }
  // The largest ratio over the equations is handed on as the residual, so one badly fitting
  // equation is enough to count.
  return finish_procedure_answer(procedure, std::move(values), residual, std::move(si), state.numeric_order,
                                 state.numbers, state.texts, model);
}

// An answer computed from numbers that are not all read as typed says so in one line: among
// the assumptions of a computed answer, and closing the message of one that is not solved,
// which is all a refusal shows.
Answer say_typed_rounding(Answer answer, const TypedRounding& rounding) {
  if (rounding.count() == 0) return answer;
  std::string line = rounding.line();
  if (answer.outcome != "SOLVED") {
    // A copy is changed for the message, because the original line may still be needed below as an
    // assumption.
    std::string sentence = line;
    if (sentence.starts_with("entry")) sentence[0] = 'E';
    // The joining blank is added only after an existing message, so the sentence can also stand
    // alone.
    answer.message += (answer.message.empty() ? "" : " ") + sentence + ".";
  }
  // A name marks an answer that was filled in from a computation. An unsolved answer with a name
  // gets the line in both places.
  if (!answer.name.empty()) answer.assumptions.push_back(std::move(line));
  return answer;
}

// The procedure path once the procedure is known.
Answer solve_known_procedure(const Model& model, const Procedure& procedure, const std::vector<NamedInput>& inputs) {
  SolveState state;
  // Inputs are read in the order given and the first refusal ends the solve. Missing inputs are
  // looked for only after all the given ones were accepted.
  for (const NamedInput& input : inputs) {
    if (auto refused = read_input(model, procedure, input, state)) return std::move(*refused);
  }
  if (auto missing = check_missing(procedure, state)) return std::move(*missing);

  // Taken once all inputs are stored; it goes with refusals and results alike, so either can show
  // the SI values.
  SiList si = state.si_list();
  if (auto refused = check_whole_and_conditions(procedure, state, si)) {
    return say_typed_rounding(std::move(*refused), state.rounding);
  }

  if (!procedure.native) {
    return say_typed_rounding(solve_with_formulas(model, procedure, state, std::move(si)), state.rounding);
  }

  // A native procedure has no formulas to fall back on, so without a hook it cannot be answered.
  if (model.native_hook == nullptr) return answer_internal_error();
  NativeOutcome outcome;
  model.native_hook(outcome, procedure.key, state.coerced);
  // The hook reports through outcome. An error meant for the user becomes a procedure error with
  // its message, while a result that is neither this nor Solved is an internal error.
  if (auto* error = std::get_if<NativeOutcome::UserError>(&outcome.result)) {
    return say_typed_rounding(answer_procedure_error(procedure, si, error->message), state.rounding);
  }
  auto* solved = std::get_if<NativeOutcome::Solved>(&outcome.result);
  if (solved == nullptr) return answer_internal_error();
  // Only the outputs are moved out here; the residual and the notes of solved are still read
  // further down.
  std::vector<OutputValue> values = native_outputs_to_values(std::move(solved->outputs), procedure, model);
  // Native results go through the same final step as formula results, with the residual supplied
  // by the hook itself.
  Answer answer = finish_procedure_answer(procedure, std::move(values), solved->residual, std::move(si),
                                          state.numeric_order, state.numbers, state.texts, model);
  // A procedure's word on values a failed check keeps from view would speak of nothing.
  if (answer.outcome == "SOLVED") {
    for (std::string& note : solved->notes) answer.assumptions.push_back(std::move(note));
  }
  return say_typed_rounding(std::move(answer), state.rounding);
}

Answer unknown_capability(std::string_view key) {
  return answer_with_message("INVALID_INPUT", "unknown capability '" + std::string(key) + "'");
}

}  // namespace

Answer solve(const Model& model, std::string_view key, const std::vector<NamedInput>& inputs,
             const std::optional<std::string>& target) {
  // Procedures are searched first, so a key that exists as both is solved as a procedure. The
  // target is then not used; only relations can be solved for a chosen quantity.
  if (const Procedure* procedure = find_procedure(model.procedures, key)) {
    return solve_known_procedure(model, *procedure, inputs);
  }
  if (const Relation* relation = find_relation(model.relations, key)) {
    return solve_relation_path(model, *relation, inputs, target);
  }
  return unknown_capability(key);
}

Answer solve_procedure(const Model& model, std::string_view key, const std::vector<NamedInput>& inputs,
                       const std::optional<std::string>& /*target: procedures answer for their primary*/) {
  // Looks among the procedures alone: the key of a relation is reported as unknown here, unlike in
  // solve.
  const Procedure* procedure = find_procedure(model.procedures, key);
  if (procedure == nullptr) return unknown_capability(key);
  return solve_known_procedure(model, *procedure, inputs);
}

}  // namespace ov

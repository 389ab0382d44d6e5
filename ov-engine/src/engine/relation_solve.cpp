// The relation path of solve: read the given quantities in SI units, apply defaults,
// decide the target, evaluate it, and answer with a value or a sentence saying why not.
#include <algorithm>
#include <cmath>

#include "engine_internal.hpp"
#include "ov/engine.hpp"
#include "ov/relation.hpp"
#include "ov/text.hpp"
#include "ov/unicode_text.hpp"
#include "ov/units.hpp"

namespace ov {

namespace {

// The separator goes in only once out holds text, so empty leading parts leave no trace: {"", "a"}
// gives "a", while {"a", "b"} gives "a, b" with the separator ", ".
std::string join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (const std::string& p : parts) {
    if (!out.empty()) out += sep;
    out += p;
  }
  return out;
}

// "name (kind words[/role], unit)" for every symbol, in declared order.
std::string relation_catalogue(const Relation& relation, const Model& model) {
  std::vector<std::string> lines;
  lines.reserve(relation.symbols.size());
  for (const RelationSymbol& s : relation.symbols) {
    // A plain role is left out, so such a symbol reads "name (kind, unit)". Other roles follow the
    // kind after a slash, the same kind/role form that resolve_relation_symbol accepts.
    const std::string role = s.role == "plain" ? std::string() : "/" + s.role;
    lines.push_back(s.name + " (" + detail::underscores_to_blanks(s.kind) + role + ", " +
                    kind_unit_by_name(model, s.kind) + ")");
  }
  return join(lines, ", ");
}

// What one solve knows: values in SI units, their display texts, and the order in which
// they became known.
struct KnownQuantities {
  NamedNumbers numbers;
  NamedTexts texts;
  // Holds each name once, at the place of its first store. The SI list and the echo of inputs both
  // follow this order, so inputs come first as given and defaults after them.
  std::vector<std::string> order;

  bool contains(const std::string& name) const { return numbers.find(name) != numbers.end(); }
  // Storing a known name again replaces its number and text but keeps its place. Two inputs that
  // resolve to the same symbol therefore count as one, and the later one wins.
  void store(const std::string& name, double si, std::string text) {
    // This test has to come before the write to numbers, because contains looks there; after the
    // write no name would ever enter order.
    if (!contains(name)) order.push_back(name);
    numbers[name] = si;
    texts[name] = std::move(text);
  }
};

// The short text when the failure's symbol is not one of the relation's symbols.
std::string short_failure_text(const RelationOutcome& outcome, const Relation& relation) {
  using K = RelationOutcome::Kind;
  // Reached when describe_relation_failure returned an empty text. The symbol may be unknown to
  // the relation, so most cases use nothing but the outcome itself, and the sign lookup falls back
  // to "any".
  switch (outcome.kind) {
    case K::InputOutOfSign: {
      const RelationSymbol* s = find_relation_symbol(relation.symbols, outcome.symbol);
      return outcome.symbol + " = " + format_sig_digits(outcome.value, 6) + " violates '" + (s ? s->sign : "any") +
             "'.";
    }
    case K::SeveralValues:
      return std::to_string(outcome.values.size()) + " admissible values for " + outcome.symbol + " (" +
             join(format_values_sig6(outcome.values), ", ") + "); the branch is not determined.";
    case K::Unreliable: return outcome.symbol + " cannot be computed reliably.";
    case K::OutOfRange: return outcome.symbol + " lies outside the range of numbers this program can represent.";
    default: return "no admissible real value for " + outcome.symbol + ".";
  }
}

// Several values mean that the inputs are valid but leave a choice open. Range and precision
// failures are limits of the arithmetic, and the remaining failures are blamed on the inputs.
std::string outcome_code(RelationOutcome::Kind kind) {
  switch (kind) {
    case RelationOutcome::Kind::SeveralValues: return "AMBIGUOUS";
    case RelationOutcome::Kind::OutOfRange:
    case RelationOutcome::Kind::Unreliable: return "OUT_OF_SCOPE";
    default: return "INVALID_INPUT";
  }
}

// Used once the target and the known quantities are settled, so the refusal can still show what
// was asked for and which SI values were used. Earlier refusals carry a message alone.
Answer refusal(std::string code, std::string message, const std::string& target, SiList si) {
  Answer a = answer_with_message(std::move(code), std::move(message));
  a.solved_for = target;
  a.si = std::move(si);
  return a;
}

}  // namespace

// The stages depend on each other: inputs first, then the named target, then defaults for what is
// left, then the choice of a target if none was named. Only after that can the relation be
// evaluated and its result checked.
Answer solve_relation_path(const Model& model, const Relation& relation, const std::vector<NamedInput>& inputs,
                           const std::optional<std::string>& target_text) {
  const std::string& key = relation.key;
  KnownQuantities known;
  // A copy, because the defaults used and the required situation are appended for this one answer
  // while the relation stays unchanged.
  std::vector<std::string> assumptions = relation.assumptions;

  for (const NamedInput& input : inputs) {
    // The name may be a symbol, a kind, kind/role, a label or a description. A text that fits
    // several symbols gives no name, so it is refused just like an unknown one.
    auto name = resolve_relation_symbol(relation.symbols, model, input.name);
    if (!name) {
      return answer_with_message("INVALID_INPUT", "'" + input.name + "' is not an input of " + key +
                                                      ". It takes: " + relation_catalogue(relation, model) + ".");
    }
    // The pointer cannot be null here: the resolved name was taken from this same symbol list.
    const RelationSymbol& symbol = *find_relation_symbol(relation.symbols, *name);
    auto kind_it = model.kinds.find(symbol.kind);
    // A symbol of a kind the model lacks is a defect of the model document.
    if (kind_it == model.kinds.end()) return answer_internal_error();
    auto read = detail::read_quantity_input(input, kind_it->second);
    // The reader returns either a finished refusal or a quantity. The first refused input ends the
    // solve, and later inputs are not read.
    if (auto* refusal = std::get_if<Answer>(&read)) return std::move(*refusal);
    const detail::QuantityInput& quantity = std::get<detail::QuantityInput>(read);
    // The display text keeps the number and unit as they were read, next to the separate SI value.
    // With an empty unit the text ends in a blank, which the trimming below removes.
    const std::string text = format_sig_digits(quantity.number, 6) + " " + quantity.unit;
    known.store(*name, quantity.si, std::string(detail::trim_white(text)));
  }

  std::optional<std::string> target;
  if (target_text) {
    target = resolve_relation_symbol(relation.symbols, model, *target_text);
    if (!target) {
      return answer_with_message("INVALID_INPUT", "target '" + *target_text + "' is not a quantity of " + key +
                                                      ". It has: " + relation_catalogue(relation, model) + ".");
    }
    // From here on a named target is not among the known quantities. The defaults below skip it
    // too, so it is sure to appear in missing.
    if (known.contains(*target)) {
      return answer_with_message("INVALID_INPUT", *target + " is given as an input and asked for as the target.");
    }
  }

  // Defaults come after the inputs and the target: a given value wins over a default, and a target
  // that has a default is computed instead of filled in.
  for (const RelationSymbol& s : relation.symbols) {
    if (known.contains(s.name) || (target && *target == s.name) || !s.default_value) continue;
    const SymbolDefault& d = *s.default_value;
    auto unit = parse_unit(d.unit);
    // A default whose unit cannot be parsed is passed over, so its symbol counts as missing below
    // and is asked for.
    if (!unit.ok()) continue;
    // Converts the default to SI as offset plus scale times value: with scale 1 and offset 273.15,
    // a default of 20 is stored as 293.15.
    known.store(s.name, unit.value().offset + unit.value().scale * d.value, "default: " + d.assumption.value_or(""));
    assumptions.push_back(d.assumption ? *d.assumption : "default " + s.name);
  }

  std::vector<std::string> missing;
  for (const RelationSymbol& s : relation.symbols) {
    if (!known.contains(s.name)) missing.push_back(s.name);
  }
  // Without a named target, a single missing quantity is the one to compute. If several are
  // missing, the left-hand side is taken when it is one of them; otherwise the target stays unset
  // and the solve ends in NEEDS_INPUT.
  if (!target) {
    if (missing.size() == 1) {
      target = missing.front();
    } else if (std::find(missing.begin(), missing.end(), relation.lhs) != missing.end()) {
      target = relation.lhs;
    }
  }
  // This can happen only when no target was named, since a named target is itself missing.
  if (missing.empty()) {
    return answer_with_message("INVALID_INPUT", "every quantity of " + key +
                                                    " is given; leave out the one to compute (or pass target=).");
  }
  // With an unset target nothing is excluded, so every missing symbol is listed as needed.
  const std::vector<std::string> others = symbols_except(missing, target);
  if (!target || !others.empty()) {
    // The example call leaves out the quantity to compute. When no target could be chosen, it
    // leaves out the left-hand side.
    const std::optional<std::string> left_out = target ? target : std::optional<std::string>(relation.lhs);
    return answer_with_message(
        "NEEDS_INPUT", key + " needs " + join(describe_missing_symbols(others, relation, model), ", ") +
                           ". Example: solve(" + repr_str(key) + ", " +
                           join(collect_example_arguments(relation, model, left_out), ", ") + ").");
  }

  // Built from known, which does not hold the target, so the list shows what went into the
  // computation and not its result.
  SiList si = named_number_pairs(known.order, known.numbers);
  const RelationOutcome outcome = solve_relation_target(relation, *target, known.numbers);
  if (outcome.kind != RelationOutcome::Kind::Value) {
    std::string text = describe_relation_failure(relation.symbols, model, outcome, known.texts);
    if (text.empty()) text = short_failure_text(outcome, relation);
    return refusal(outcome_code(outcome.kind), relation.name + ": " + text, *target, std::move(si));
  }

  const double v = outcome.value, b = outcome.bound;
  NamedNumbers with_value = known.numbers;
  // The computed value is put back among the inputs, in a copy, so that the residual tests the
  // whole relation with it.
  with_value.insert_or_assign(*target, v);
  auto residual = relation_residual(relation, with_value);
  // If the relation cannot be evaluated at the computed value, the value is dropped and reported
  // as if no real value existed.
  if (!residual) {
    RelationOutcome no_value;
    no_value.kind = RelationOutcome::Kind::NoRealValue;
    no_value.symbol = *target;
    std::string text = describe_relation_failure(relation.symbols, model, no_value, known.texts);
    if (text.empty()) text = short_failure_text(no_value, relation);
    return refusal("INVALID_INPUT", relation.name + ": " + text, *target, std::move(si));
  }
  const bool passes = residual_passes(*residual);
  // A result of zero gets relative error 0, which avoids dividing by zero. Otherwise the bound is
  // taken relative to the value: b = 0.002 and v = 2 give 0.001.
  const double relative_error = (v != 0 || std::isnan(v)) ? b / std::fabs(v) : 0.0;

  const RelationSymbol* target_symbol = find_relation_symbol(relation.symbols, *target);
  const std::string what = target_symbol ? detail::symbol_what(*target_symbol) : *target;
  const std::string target_unit = target_symbol ? kind_unit_by_name(model, target_symbol->kind) : std::string();

  if (passes && relation.dimensions_consistent && relative_error > 1e-5) {
    // Cancellation: say how many digits survive, or that none do.
    const double decades = -std::log10(relative_error);
    // Rounds the surviving digits down: an error of 3e-4 gives 3.52 decades and so 3 digits, and
    // an error of 5 gives a negative number and so 0. NaN and negative decades are caught before
    // the cast to int.
    const int digits = std::isnan(decades) || decades < 0 ? 0 : static_cast<int>(std::floor(decades));
    const std::string unit_suffix = (target_unit.empty() || target_unit == "1") ? std::string() : " " + target_unit;
    std::string message;
    // A single certain digit is treated like none: the value is shown only when two or more digits
    // hold.
    if (digits > 1) {
      message = relation.name + ": with these inputs only about " + std::to_string(digits) +
                " significant digits of " + what + " (" + *target +
                ") are certain (nearly equal quantities cancel in the formula): " + what + " \u2248 " +
                format_sig_digits(v, digits) + unit_suffix +
                ". Give the inputs with more significant digits, or check that they are not almost equal by mistake.";
    } else {
      message = relation.name + ": with these inputs " + what + " (" + *target +
                ") cannot be computed reliably: nearly equal quantities cancel in the formula. Give the inputs with "
                "more significant digits, or check that they are not almost equal by mistake.";
    }
    return refusal("OUT_OF_SCOPE", std::move(message), *target, std::move(si));
  }

  // A result that fails its check, or a relation with inconsistent dimensions, becomes
  // INTERNAL_ERROR. The value is then left unset, though the equation and the echo are still
  // filled in.
  const bool solved = passes && relation.dimensions_consistent;
  if (!relation.requires_.empty()) {
    assumptions.push_back("the situation is: " + join(texts_to_words(relation.requires_), ", "));
  }
  Answer a;
  if (solved) a.value = v;
  a.outcome = solved ? "SOLVED" : "INTERNAL_ERROR";
  a.si = std::move(si);
  a.phrase = what;
  a.assumptions = std::move(assumptions);
  a.name = relation.name;
  a.equation = relation.equation;
  // The echo is built from known and not from with_value, so the target does not show up among the
  // inputs.
  a.echo = relation_input_echo(known.order, relation, model, known.numbers, known.texts);
  a.unit = target_unit;
  a.solved_for = *target;
  a.target = *target;
  return a;
}

}  // namespace ov

// Texts about relation symbols: name resolution, the catalogue of a relation, missing
// quantities and examples, the echo of known inputs, and the failure sentences.
#include <cmath>
#include <cstdio>

#include "engine_internal.hpp"
#include "ov/relation.hpp"
#include "ov/text.hpp"
#include "ov/unicode_text.hpp"

namespace ov {

namespace {

std::string blanks_to_underscores(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == ' ') c = '_';
  }
  return out;
}

// The unit text shown after a number: empty for "1" and for a kind the model lacks.
std::string display_unit(const Model& model, std::string_view kind) {
  std::string unit = kind_unit_by_name(model, kind);
  // A unit of "1" marks a number without dimension, and printing it would give "0.5 1".
  return unit == "1" ? std::string() : unit;
}

// Any sign rule other than the two named here reads as "must be valid", since there is no limit to
// spell out.
std::string requirement_words(std::string_view sign) {
  if (sign == "nonnegative") return "zero or more";
  if (sign == "positive") return "greater than zero";
  return "valid";
}

// The floored decimal exponent, without decimals ("400", "-348").
std::string floored_decade(double magnitude) {
  // Infinity and NaN go to the general number formatting; just finite exponents are floored.
  if (!std::isfinite(magnitude)) return format_sig_digits(magnitude, 1);
  char buf[64];
  // Flooring goes downward, so -347.2 becomes "-348". Adding 0.0 turns a negative zero into plain
  // zero, which keeps "-0" out of the text.
  std::snprintf(buf, sizeof buf, "%.0f", std::floor(magnitude) + 0.0);
  return buf;
}

// Closes the failures where the combination of inputs is at fault and no single input can be
// named.
const std::string kHint = "These inputs cannot all hold at once: check each value and its unit.";

template <class F>
std::optional<std::string> single_match(const std::vector<RelationSymbol>& symbols, F matches) {
  // Gives a name only when exactly one symbol matches. A second match ends the search with
  // nothing, so an ambiguous text is not decided by the order of declaration.
  const RelationSymbol* found = nullptr;
  for (const RelationSymbol& s : symbols) {
    if (!matches(s)) continue;
    if (found != nullptr) return std::nullopt;
    found = &s;
  }
  if (found == nullptr) return std::nullopt;
  return found->name;
}

}  // namespace

// Replacing single bytes leaves UTF-8 text intact, because the byte of '_' does not occur inside a
// multi-byte character.
std::string detail::underscores_to_blanks(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '_') c = ' ';
  }
  return out;
}

// The description is preferred; without one the kind stands in, with blanks for its underscores.
std::string detail::symbol_what(const RelationSymbol& s) {
  return s.desc.empty() ? underscores_to_blanks(s.kind) : s.desc;
}

// Four significant digits are for reading, not for further computing. The blank is added only with
// a unit, so a bare number has no trailing space.
std::string format_value_with_unit(std::string_view unit, double x) {
  std::string out = format_sig_digits(x, 4);
  if (!unit.empty()) {
    out += ' ';
    out += unit;
  }
  return out;
}

std::vector<std::string> format_values_sig6(const std::vector<double>& values) {
  std::vector<std::string> out;
  out.reserve(values.size());
  for (double v : values) out.push_back(format_sig_digits(v, 6));
  return out;
}

// The match is exact, including case. The pointer refers to an element of the caller's vector and
// is valid only while that vector lives unchanged.
const RelationSymbol* find_relation_symbol(const std::vector<RelationSymbol>& symbols, std::string_view name) {
  for (const RelationSymbol& s : symbols) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

// Returns "1" as it stands for dimensionless kinds, unlike display_unit, and an empty text for a
// kind the model lacks.
std::string kind_unit_by_name(const Model& model, std::string_view kind) {
  auto it = model.kinds.find(std::string(kind));
  return it == model.kinds.end() ? std::string() : it->second.unit;
}

std::optional<std::string> resolve_relation_symbol(const std::vector<RelationSymbol>& symbols, const Model& model,
                                                   std::string_view text) {
  // An exact symbol name is tried first on the untouched text, so it wins over a kind, label or
  // description that reads the same.
  if (const RelationSymbol* exact = find_relation_symbol(symbols, text)) return exact->name;
  // Trimmed, in lower case and with blanks for underscores, so " Flow_Rate " is looked up as "flow
  // rate".
  const std::string normalized = detail::underscores_to_blanks(detail::lower_full(detail::trim_white(text)));

  // A slash settles the meaning as kind/role, and labels and descriptions are no longer tried. The
  // raw text is split here, so case and blanks count. An empty role, as in "length/", means plain.
  if (std::size_t slash = text.find('/'); slash != std::string_view::npos) {
    const std::string_view kind = text.substr(0, slash);
    std::string_view role = text.substr(slash + 1);
    if (role.empty()) role = "plain";
    return single_match(symbols, [&](const RelationSymbol& s) { return s.kind == kind && s.role == role; });
  }
  // Kinds are compared in their underscore form, so "Flow Rate" finds the kind "flow_rate". If two
  // symbols share that kind there is no single match, and the search goes on to the labels.
  const std::string as_kind = blanks_to_underscores(normalized);
  if (auto by_kind = single_match(symbols, [&](const RelationSymbol& s) { return s.kind == as_kind; })) {
    return by_kind;
  }
  // A label names both a kind and a role, which can separate two symbols of the same kind. Once a
  // label is found its result is final, even when it matches no symbol or several.
  if (auto label = model.labels.find(normalized); label != model.labels.end()) {
    const auto& kind = label->second.first;
    const auto& role = label->second.second;
    return single_match(symbols, [&](const RelationSymbol& s) { return s.kind == kind && s.role == role; });
  }
  // The last resort is the description, in lower case and compared as a whole, not by parts.
  return single_match(symbols, [&](const RelationSymbol& s) { return detail::lower_full(s.desc) == normalized; });
}

std::vector<std::string> describe_missing_symbols(const std::vector<std::string>& names, const Relation& relation,
                                                  const Model& model) {
  std::vector<std::string> out;
  for (const std::string& name : names) {
    const RelationSymbol* s = find_relation_symbol(relation.symbols, name);
    // Names that are not symbols of the relation are dropped, so the result can be shorter than
    // the list passed in.
    if (s == nullptr) continue;
    out.push_back(name + " (" + detail::symbol_what(*s) + ", " + kind_unit_by_name(model, s->kind) + ")");
  }
  return out;
}

std::vector<std::string> collect_example_arguments(const Relation& relation, const Model& model,
                                                   const std::optional<std::string>& excluded) {
  std::vector<std::string> out;
  for (const RelationSymbol& s : relation.symbols) {
    if (excluded && s.name == *excluded) continue;
    // Each argument is a pattern to fill in, with the unit already in place: a symbol d measured
    // in m gives d='... m'.
    out.push_back(s.name + "='... " + kind_unit_by_name(model, s.kind) + "'");
  }
  return out;
}

std::vector<std::string> symbols_except(const std::vector<std::string>& names,
                                        const std::optional<std::string>& excluded) {
  std::vector<std::string> out;
  for (const std::string& name : names) {
    // An unset exclusion keeps every name, and the order is preserved.
    if (!excluded || name != *excluded) out.push_back(name);
  }
  return out;
}

SiList named_number_pairs(const std::vector<std::string>& names, const NamedNumbers& values) {
  SiList out;
  out.reserve(names.size());
  for (const std::string& name : names) {
    auto it = values.find(name);
    // A name without a value stays in the list with NaN, so the pairs keep the length and order of
    // the names.
    out.emplace_back(name, it == values.end() ? std::nan("") : it->second);
  }
  return out;
}

std::vector<InputEcho> relation_input_echo(const std::vector<std::string>& known_order, const Relation& relation,
                                           const Model& model, const NamedNumbers& values, const NamedTexts& texts) {
  std::vector<InputEcho> out;
  out.reserve(known_order.size());
  for (const std::string& name : known_order) {
    InputEcho echo;
    echo.symbol = name;
    // The unit is that of the kind and belongs to the SI value, while the text keeps the wording
    // of the input or of its default. For a name that is no symbol the unit stays unset.
    if (const RelationSymbol* s = find_relation_symbol(relation.symbols, name)) {
      echo.unit = kind_unit_by_name(model, s->kind);
    }
    auto v = values.find(name);
    echo.value = v == values.end() ? std::nan("") : v->second;
    if (auto t = texts.find(name); t != texts.end()) echo.text = t->second;
    out.push_back(std::move(echo));
  }
  return out;
}

std::vector<std::string> texts_to_words(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  out.reserve(texts.size());
  for (const std::string& t : texts) out.push_back(detail::underscores_to_blanks(t));
  return out;
}

std::string describe_relation_failure(const std::vector<RelationSymbol>& symbols, const Model& model,
                                      const RelationOutcome& outcome, const NamedTexts& texts) {
  const RelationSymbol* s = find_relation_symbol(symbols, outcome.symbol);
  // An empty text tells the caller to use its own short wording, because there is no description,
  // unit or sign rule to build a sentence from.
  if (s == nullptr) return {};
  const std::string what = detail::symbol_what(*s);
  const std::string unit = display_unit(model, s->kind);
  const std::string unit_suffix = unit.empty() ? std::string() : " " + unit;
  const std::string head = what + " (" + s->name + ")";
  const std::string must = requirement_words(s->sign);

  using K = RelationOutcome::Kind;
  switch (outcome.kind) {
    case K::InputOutOfSign: {
      auto given = texts.find(s->name);
      // Prefers the text as given, so a length typed as -3 cm is quoted that way and not as -0.03
      // m. The SI value is the fallback.
      const std::string shown = given != texts.end() ? given->second : format_value_with_unit(unit, outcome.value);
      return head + " must be " + must + ", but it was given as " + shown + ". Check this input.";
    }
    case K::WrongSignValues: {
      // One value is enough to show that the sign is wrong, so only the first is named; an empty
      // list shows NaN.
      const double first = outcome.values.empty() ? std::nan("") : outcome.values.front();
      return "with these inputs, " + head + " would come out as " + format_value_with_unit(unit, first) +
             ", which is impossible: it must be " + must + ". " + kHint;
    }
    case K::NoRealValue:
      return "with these inputs, no real value of " + head +
             " satisfies the formula (it would need, for example, the square root or logarithm of a negative "
             "number, or a division by zero). " +
             kHint;
    case K::SeveralValues: {
      std::string listed;
      for (double v : outcome.values) {
        if (!listed.empty()) listed += ", ";
        listed += format_value_with_unit(unit, v);
      }
      return "these inputs allow " + std::to_string(outcome.values.size()) + " values of " + head + ": " + listed +
             ". The formula alone cannot choose between them; use a capability or a condition that tells them "
             "apart.";
    }
    case K::OutOfRange:
      // The magnitude is a decimal exponent, so its sign tells the two ends of the range apart:
      // 400.3 reads "about 1e400" and is too large, -347.2 reads "about 1e-348" and is too small.
      // An unknown magnitude is worded as too large.
      if (outcome.magnitude >= 0 || std::isnan(outcome.magnitude)) {
        return "with these inputs, " + head + " comes out at about 1e" + floored_decade(outcome.magnitude) +
               unit_suffix + ", larger than the largest number this program can represent (about 1e308).";
      }
      return "with these inputs, " + head + " comes out at about 1e" + floored_decade(outcome.magnitude) +
             unit_suffix +
             ", smaller than the smallest number this program can represent (about 1e-308): it is effectively zero.";
    case K::Unreliable:
      return "with these inputs " + head +
             " cannot be computed reliably: nearly equal quantities cancel in the formula and no digit of the "
             "result survives in double precision. Check each value and its unit.";
    case K::ImpossibleRange:
      // The magnitude carries no sign, so the minus is added from outcome.sign: sign -1 with
      // magnitude 400.3 reads "-1e400".
      return "with these inputs, " + head + " would come out at about " + (outcome.sign < 0 ? "-" : "") + "1e" +
             floored_decade(outcome.magnitude) + unit_suffix + ", which is impossible: it must be " + must + ". " +
             kHint;
    // A value is no failure, so it falls through to the empty text below.
    case K::Value:
      break;
  }
  return {};
}

}  // namespace ov

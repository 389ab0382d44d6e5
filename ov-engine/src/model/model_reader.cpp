// Reads the model document. The reader is lenient: a missing or mistyped key takes its
// default, and only the structural faults below stop the reading.
#include <cmath>

#include "ov/model.hpp"
#include "ov/number_text.hpp"
#include "ov/text.hpp"
#include "ov/unicode_text.hpp"

namespace ov {
namespace {

// Turns the JSON text of a model into a Model value. read_model parses the text, then fills the
// kinds, relations, procedures, labels and top-level texts in that order. The key helpers look
// values up through member, which answers an absent key with this shared null, so absent and
// mistyped keys meet the same type test. Readers that can fail return a Fault, where an empty
// optional means success, and the message travels up until read_model returns it in place of the
// half-filled Model. The two find functions search the lists of a finished model.
const JsonValue kNull;

// The result refers into v's own tree or to kNull, so it must not be used after v is gone.
const JsonValue& member(const JsonValue& v, std::string_view key) {
  const JsonValue* m = v.find(key);
  return m != nullptr ? *m : kNull;
}

std::string text_key(const JsonValue& v, std::string_view key) {
  const JsonValue& m = member(v, key);
  return m.is_string() ? m.as_string() : std::string();
}

// Items that are not strings are skipped without leaving a gap: ["a", 3, "b"] gives "a" at 0 and
// "b" at 1. Anything but an array gives an empty list.
std::vector<std::string> text_list_key(const JsonValue& v, std::string_view key) {
  std::vector<std::string> out;
  const JsonValue& m = member(v, key);
  if (!m.is_array()) return out;
  for (const JsonValue& item : m.as_array()) {
    if (item.is_string()) out.push_back(item.as_string());
  }
  return out;
}

bool flag_key(const JsonValue& v, std::string_view key, bool fallback) {
  const JsonValue& m = member(v, key);
  return m.is_bool() ? m.as_bool() : fallback;
}

std::optional<InputBound> bound_key(const JsonValue& v, std::string_view key) {
  const JsonValue& m = member(v, key);
  if (!m.is_number()) return std::nullopt;
  // Integer text is tried first so that the bound's text keeps its exact digits: 9007199254740993
  // becomes 9007199254740992 as a double, while format_int still prints the integer that was read.
  if (auto i = detail::read_int64_text(m.number_text())) {
    return InputBound{static_cast<double>(*i), format_int(*i)};
  }
  auto d = detail::read_decimal(m.number_text());
  if (!d || !std::isfinite(*d)) return std::nullopt;
  return InputBound{*d, format_float_repr(*d)};
}

// Accepts decimal digits with an optional leading plus: "+12" gives 12, while "-1", "2.0" and
// "1e3" give nullopt, as does a value that is not a number.
std::optional<std::uint64_t> count_key(const JsonValue& v, std::string_view key) {
  const JsonValue& m = member(v, key);
  if (!m.is_number()) return std::nullopt;
  std::string_view t = m.number_text();
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    // Each digit is appended as n * 10 + digit, so for "42" n goes 0, 4, 42. A step past 2^64 - 1
    // gives nullopt, because a wrapped n would pass for a small valid count.
    if (__builtin_mul_overflow(n, 10u, &n) || __builtin_add_overflow(n, static_cast<unsigned>(c - '0'), &n)) {
      return std::nullopt;
    }
  }
  return n;
}

// The first error met ends the reading; every reader below returns it as text.
using Fault = std::optional<std::string>;

// Reads one formula into out, which stays untouched on a fault. An absent key reaches
// read_formula_expr as null, so that function decides whether the absence is a fault.
Fault expr_key(const JsonValue& v, std::string_view key, FormulaExpr& out) {
  FormulaRead r = read_formula_expr(member(v, key));
  if (auto* msg = std::get_if<std::string>(&r)) return std::move(*msg);
  out = std::move(std::get<FormulaExpr>(r));
  return std::nullopt;
}

Fault expr_items(const JsonArray& items, std::vector<FormulaExpr>& out) {
  FormulaListRead r = read_formula_items(items);
  if (auto* msg = std::get_if<std::string>(&r)) return std::move(*msg);
  out = std::move(std::get<std::vector<FormulaExpr>>(r));
  return std::nullopt;
}

// A key that must hold a list of formulas.
Fault required_expr_list(const JsonValue& v, std::string_view key, std::vector<FormulaExpr>& out) {
  const JsonValue& m = member(v, key);
  if (!m.is_array()) return std::string("expected a list");
  return expr_items(m.as_array(), out);
}

Fault read_kinds(const JsonValue& doc, Model& model) {
  const JsonValue& kinds = member(doc, "kinds");
  if (!kinds.is_object()) return std::string("no kinds");
  for (const auto& [name, value] : kinds.as_object().members()) {
    Kind kind;
    kind.name = name;
    std::vector<std::string> dims = text_list_key(value, "dim");
    // Both limits are needed: with fewer texts than places the remaining exponents keep their
    // initial value, and surplus texts are ignored without being parsed.
    for (std::size_t i = 0; i < dims.size() && i < kind.dims.exps.size(); ++i) {
      auto e = parse_rational_text(dims[i]);
      if (!e) return "bad dimension of " + name;
      kind.dims.exps[i] = *e;
    }
    kind.unit = text_key(value, "unit");
    kind.difference = flag_key(value, "difference", false);
    model.kinds.insert_or_assign(name, std::move(kind));
  }
  return std::nullopt;
}

// Two optionals meet here: the returned one is empty when nothing went wrong, while out stays
// empty when the symbol has no default object. Only a default read to its end is moved into out.
Fault read_default(const JsonValue& spec, const std::string& relation_key, std::optional<SymbolDefault>& out) {
  const JsonValue& d = member(spec, "default");
  if (!d.is_object()) return std::nullopt;
  SymbolDefault def;
  const JsonValue& value = member(d, "value");
  if (value.is_number()) {
    auto x = detail::read_decimal(value.number_text());
    // A number that cannot be read or is not finite becomes 0.0 instead of a fault; the string
    // branch below has no such fallback and faults on blank or unreadable text.
    def.value = x && std::isfinite(*x) ? *x : 0.0;
  } else if (value.is_string()) {
    std::string_view t = detail::trim_white(value.as_string());
    if (t.empty()) return std::string("cannot parse float from empty string");
    auto x = detail::read_standard_float(t);
    if (!x) return std::string("invalid float literal");
    def.value = *x;
  } else {
    return relation_key + ": bad default";
  }
  def.unit = text_key(d, "unit");
  if (const JsonValue& a = member(d, "assumption"); a.is_string()) def.assumption = a.as_string();
  def.unless = text_list_key(d, "unless");
  out = std::move(def);
  return std::nullopt;
}

// "alt" and "variants" are optional, and one of the wrong type counts as absent; "terms" and
// "bounded_terms" must be arrays. A fault may leave form partly filled, so the caller has to drop
// it, as read_relation does.
Fault read_relation_form(const JsonValue& v, RelationForm& form) {
  if (const JsonValue& alt = member(v, "alt"); alt.is_object()) {
    form.alt.emplace();
    if (Fault f = expr_key(v, "alt", *form.alt)) return f;
  }
  if (const JsonValue& variants = member(v, "variants"); variants.is_array()) {
    if (Fault f = expr_items(variants.as_array(), form.variants)) return f;
  }
  if (Fault f = expr_key(v, "form", form.form)) return f;
  if (Fault f = required_expr_list(v, "terms", form.terms)) return f;
  return required_expr_list(v, "bounded_terms", form.bounded_terms);
}

Fault read_relation(const JsonValue& v, Relation& rel) {
  const JsonValue& symbols = member(v, "symbols");
  if (!symbols.is_object()) return std::string("no symbols");
  const std::string key = text_key(v, "key");
  // "order", not the symbols object, decides which symbols enter the relation and in what
  // sequence. With order ["b", "a"] and entries a, b and c, rel.symbols holds b, then a, and c is
  // left out.
  for (const std::string& name : text_list_key(v, "order")) {
    const JsonValue* spec = symbols.as_object().find(name);
    if (spec == nullptr) return key + ": the order names " + name + ", which has no symbol entry";
    RelationSymbol sym;
    sym.name = name;
    if (Fault f = read_default(*spec, key, sym.default_value)) return f;
    sym.role = text_key(*spec, "role");
    if (sym.role.empty()) sym.role = "plain";
    sym.sign = text_key(*spec, "sign");
    if (sym.sign.empty()) sym.sign = "any";
    sym.kind = text_key(*spec, "kind");
    sym.desc = text_key(*spec, "desc");
    rel.symbols.push_back(std::move(sym));
  }

  const JsonValue& forms = member(v, "forms");
  if (!forms.is_object()) return std::string("no forms");
  for (const auto& [target, list] : forms.as_object().members()) {
    if (!list.is_array()) return std::string("bad forms");
    std::vector<RelationForm> read;
    read.reserve(list.as_array().size());
    for (const JsonValue& item : list.as_array()) {
      RelationForm form;
      if (Fault f = read_relation_form(item, form)) return f;
      read.push_back(std::move(form));
    }
    rel.forms.insert_or_assign(target, std::move(read));
  }

  rel.key = key;
  rel.name = text_key(v, "name");
  rel.equation = text_key(v, "equation");
  rel.lhs = text_key(v, "lhs");
  rel.assumptions = text_list_key(v, "assumptions");
  rel.requires_ = text_list_key(v, "requires");
  rel.excludes = text_list_key(v, "excludes");
  rel.dimensions_consistent = flag_key(v, "dimensions_consistent", false);
  if (Fault f = required_expr_list(v, "residual_terms", rel.residual_terms)) return f;
  if (Fault f = required_expr_list(v, "residual_bounded", rel.residual_bounded)) return f;
  rel.family = text_key(v, "family");
  rel.examples = text_list_key(v, "examples");
  return std::nullopt;
}

InputSpec read_input_spec(const JsonValue& v) {
  InputSpec in;
  in.symbol = text_key(v, "symbol");
  in.kind = text_key(v, "kind");
  in.meaning = text_key(v, "meaning");
  // An input that does not say otherwise counts as required; the other flags read from the
  // document default to false.
  in.required = flag_key(v, "required", true);
  in.type = text_key(v, "type");
  in.choices = text_list_key(v, "choices");
  in.min = bound_key(v, "min");
  in.max = bound_key(v, "max");
  in.min_length = count_key(v, "min_length");
  in.max_length = count_key(v, "max_length");
  return in;
}

Fault read_procedure(const JsonValue& v, Procedure& proc) {
  if (const JsonValue& inputs = member(v, "inputs"); inputs.is_array()) {
    for (const JsonValue& item : inputs.as_array()) proc.inputs.push_back(read_input_spec(item));
  }
  if (const JsonValue& outputs = member(v, "outputs"); outputs.is_array()) {
    for (const JsonValue& item : outputs.as_array()) {
      OutputSpec out;
      out.symbol = text_key(item, "symbol");
      out.kind = text_key(item, "kind");
      out.meaning = text_key(item, "meaning");
      // Any value but null is read as a formula, so a mistyped "expr" reaches the formula reader
      // instead of being dropped; an absent one leaves out.expr empty.
      if (const JsonValue& e = member(item, "expr"); !e.is_null()) {
        out.expr.emplace();
        if (Fault f = expr_key(item, "expr", *out.expr)) return f;
      }
      proc.outputs.push_back(std::move(out));
    }
  }
  if (const JsonValue& conditions = member(v, "conditions"); conditions.is_array()) {
    for (const JsonValue& item : conditions.as_array()) {
      Condition c;
      c.text = text_key(item, "text");
      if (Fault f = expr_key(item, "diff", c.diff)) return f;
      c.op = text_key(item, "op");
      proc.conditions.push_back(std::move(c));
    }
  }
  if (const JsonValue& equations = member(v, "equations"); equations.is_array()) {
    for (const JsonValue& item : equations.as_array()) {
      Equation e;
      if (Fault f = expr_key(item, "lhs", e.lhs)) return f;
      if (Fault f = expr_key(item, "rhs", e.rhs)) return f;
      proc.equations.push_back(std::move(e));
    }
  }
  proc.key = text_key(v, "key");
  proc.name = text_key(v, "name");
  proc.method = text_key(v, "method");
  proc.primary = text_key(v, "primary");
  proc.assumptions = text_list_key(v, "assumptions");
  proc.structured_example = text_key(v, "structured_example");
  proc.native = flag_key(v, "native", false);
  proc.topic = text_key(v, "topic");
  proc.keywords = text_list_key(v, "keywords");
  proc.templates = text_list_key(v, "templates");
  proc.questions = text_list_key(v, "questions");
  return std::nullopt;
}

void read_labels(const JsonValue& doc, Model& model) {
  const JsonValue& labels = member(doc, "labels");
  if (!labels.is_object()) return;
  for (const auto& [name, value] : labels.as_object().members()) {
    // The size test must come before pair[0] and pair[1] are read. An entry that is not a pair is
    // skipped, while a half that is not a string becomes empty: ["a", 3] gives ("a", "").
    if (!value.is_array() || value.as_array().size() != 2) continue;
    const JsonArray& pair = value.as_array();
    auto text = [](const JsonValue& x) { return x.is_string() ? x.as_string() : std::string(); };
    model.labels.insert_or_assign(name, std::make_pair(text(pair[0]), text(pair[1])));
  }
}

}  // namespace

std::variant<Model, std::string> read_model(std::string_view document) {
  auto parsed = parse_json_text(document);
  if (auto* err = std::get_if<JsonError>(&parsed)) return err->text();
  const JsonValue& doc = std::get<JsonValue>(parsed);

  Model model;
  if (Fault f = read_kinds(doc, model)) return std::move(*f);

  const JsonValue& relations = member(doc, "relations");
  // "relations" is required, though the array may be empty; "procedures" below may be absent or
  // mistyped, which leaves the model with none.
  if (!relations.is_array()) return std::string("no relations");
  for (const JsonValue& item : relations.as_array()) {
    Relation rel;
    if (Fault f = read_relation(item, rel)) return std::move(*f);
    model.relations.push_back(std::move(rel));
  }

  if (const JsonValue& procedures = member(doc, "procedures"); procedures.is_array()) {
    model.procedures.reserve(procedures.as_array().size());
    for (const JsonValue& item : procedures.as_array()) {
      Procedure proc;
      if (Fault f = read_procedure(item, proc)) return std::move(*f);
      model.procedures.push_back(std::move(proc));
    }
  }

  read_labels(doc, model);
  model.id = text_key(doc, "model");
  model.distribution = text_key(doc, "distribution");
  model.version = text_key(doc, "version");
  // "terms" and the items of "forms" are kept as JSON, with no check of their content here; an
  // absent "terms" is stored as null.
  model.terms = member(doc, "terms");
  if (const JsonValue& forms = member(doc, "forms"); forms.is_array()) model.forms = forms.as_array();
  return model;
}

// Linear search in which the first match wins; read_model does not refuse duplicate keys. The
// pointer refers into the vector and dangles once that is destroyed or reallocates; null means no
// match.
const Procedure* find_procedure(const std::vector<Procedure>& procedures, std::string_view key) {
  for (const Procedure& p : procedures) {
    if (p.key == key) return &p;
  }
  return nullptr;
}

const Relation* find_relation(const std::vector<Relation>& relations, std::string_view key) {
  for (const Relation& r : relations) {
    if (r.key == key) return &r;
  }
  return nullptr;
}

}  // namespace ov

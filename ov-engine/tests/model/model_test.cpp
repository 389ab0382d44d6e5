/*
 * Feeds small JSON documents to read_model and single JSON nodes to read_formula_expr, then checks
 * either the structure that comes out or the exact text of the refusal. Both readers return a
 * variant of result or error string, so the failure tests compare strings and the success tests
 * take the value apart field by field. Much of the checking concerns leniency: which wrong types
 * are refused, which fall back to a default and which are skipped. One test reads the shared
 * fixture file instead of inline text and also looks procedures up by key.
 */
#include <gtest/gtest.h>

#include "ov/model.hpp"

#include "engine_test_support.hpp"

namespace ov {
namespace {

// Gives the error text, or the marker "(read)" when the document was accepted. A case that wrongly
// succeeds therefore shows up as a plain string mismatch, and not as an exception from std::get.
std::string read_error(std::string_view doc) {
  auto r = read_model(doc);
  if (auto* err = std::get_if<std::string>(&r)) return *err;
  return "(read)";
}

// A relation document with one slot to vary.
std::string relation_doc(std::string_view relation) {
  // The argument is pasted in unescaped as the single element of the relations list, so it must be
  // one complete JSON value. Passing {} gives {"kinds": {}, "relations": [{}]}.
  return R"({"kinds": {}, "relations": [)" + std::string(relation) + "]}";
}

TEST(ReadModel, MinimalDocument) {
  // Just kinds and relations have to be present; whatever else is absent reads as empty, null or
  // an empty string instead of failing.
  Model m = read_model_ok(R"({"kinds": {}, "relations": []})");
  EXPECT_TRUE(m.kinds.empty());
  EXPECT_TRUE(m.relations.empty());
  EXPECT_TRUE(m.procedures.empty());
  EXPECT_TRUE(m.forms.empty());
  EXPECT_TRUE(m.labels.empty());
  EXPECT_EQ(m.id, "");
  EXPECT_EQ(m.version, "");
  EXPECT_TRUE(m.terms.is_null());
  EXPECT_EQ(m.native_hook, nullptr);

  // A procedures value that isn't a list counts as no procedures. This differs from kinds and
  // relations, where the wrong type is refused.
  for (const char* procedures : {"null", "{}", "3"}) {
    Model p = read_model_ok(std::string(R"({"kinds": {}, "relations": [], "procedures": )") + procedures + "}");
    EXPECT_TRUE(p.procedures.empty()) << procedures;
  }
}

// A missing member and one of the wrong type share a message: kinds left out and kinds given as a
// list both say "no kinds". The rows also fix the order of checks. The bad default rows have no
// forms either, yet the default is reported, so symbols have to be read before forms.
TEST(ReadModel, StructuralFaults) {
  struct Case {
    // Owned text, because many rows are built by relation_doc and a pointer into its temporary
    // result would dangle.
    std::string doc;
    const char* error;
  } cases[] = {
      {R"({"relations": []})", "no kinds"},
      {R"({"kinds": {}})", "no relations"},
      {R"({"kinds": [], "relations": []})", "no kinds"},
      {R"({"kinds": {"speed": {"dim": ["x"]}}, "relations": []})", "bad dimension of speed"},
      {R"({"kinds": {}, "relations": {}})", "no relations"},
      {relation_doc(R"({"key": "r", "forms": {}, "residual_terms": [], "residual_bounded": []})"), "no symbols"},
      {relation_doc(R"({"key": "r", "symbols": {}, "residual_terms": [], "residual_bounded": []})"), "no forms"},
      {relation_doc(R"({"key": "r", "symbols": {}, "forms": {"x": {}}})"), "bad forms"},
      {relation_doc(R"({"key": "r", "symbols": {}, "forms": {"x": [{"form": {"n": 1}, "bounded_terms": []}]}})"),
       "expected a list"},
      {relation_doc(R"({"key": "r", "symbols": {}, "forms": {"x": [{"terms": [], "bounded_terms": []}]}})"),
       "an expression node must be an object"},
      {relation_doc(R"({"key": "r", "symbols": {}, "forms": {}, "residual_bounded": []})"), "expected a list"},
      {relation_doc(R"({"key": "r", "symbols": {}, "forms": {}, "residual_terms": []})"), "expected a list"},
      {relation_doc(R"({"key": "r", "symbols": {}, "forms": {}, "residual_terms": [{"f": "sqrt", "a": []}],
                        "residual_bounded": []})"),
       "unsupported function sqrt"},
      {relation_doc(R"({"key": "r", "order": ["x"], "symbols": {"x": {"default": {"value": true}}}})"), "r: bad default"},
      {relation_doc(R"({"key": "r", "order": ["x"], "symbols": {"x": {"default": {}}}})"), "r: bad default"},
      {relation_doc(R"({"key": "r", "order": ["x"], "symbols": {"x": {"default": {"value": " "}}}})"),
       "cannot parse float from empty string"},
      {relation_doc(R"({"key": "r", "order": ["x"], "symbols": {"x": {"default": {"value": "2,5"}}}})"),
       "invalid float literal"},
      {relation_doc(R"({"key": "r", "order": ["y"], "symbols": {"x": {}}, "forms": {},
                        "residual_terms": [], "residual_bounded": []})"),
       "r: the order names y, which has no symbol entry"},
      {R"({"kinds": {}, "relations": [], "procedures": [{"conditions": [{"text": "x > 0"}]}]})",
       "an expression node must be an object"},
      {R"({"kinds": {}, "relations": [], "procedures": [{"equations": [{"lhs": {"s": "x"}}]}]})",
       "an expression node must be an object"},
      {R"({"kinds": {}, "relations": [], "procedures": [{"outputs": [{"expr": {"k": "E"}}]}]})",
       "unknown constant E"},
  };
  // The whole message must match, so rewording an error in the reader means changing its row here.
  for (const auto& c : cases) EXPECT_EQ(read_error(c.doc), c.error) << c.doc;
}

TEST(ReadModel, JsonFaultsCarryTheirPosition) {
  std::string err = read_error("{\"kinds\": {},\n \"relations\": [] x}");
  EXPECT_NE(err.find(" at line 2 column"), std::string::npos) << err;
}

TEST(ReadModel, KindsAndDimensions) {
  // The dimension list mixes in a bare number and ends in an unreadable string. The number 2 is
  // skipped without using up a slot, so "-1/2" lands in slot 1. The eight strings before "x" fill
  // the eight slots, so "x" is not reported, although a list holding just "x" is refused in
  // StructuralFaults.
  Model m = read_model_ok(R"({"kinds": {"k": {"unit": "m/s", "dim": ["1", 2, "-1/2", "0", "0", "0", "0", "0", "0", "x"],
                                      "difference": "yes"},
                                "t": {"difference": true}},
                        "relations": []})");
  ASSERT_EQ(m.kinds.count("k"), 1u);
  const Kind& k = m.kinds.at("k");
  EXPECT_EQ(k.name, "k");
  EXPECT_EQ(k.unit, "m/s");
  // The string "yes" is not the JSON value true, so the flag stays off without an error.
  EXPECT_FALSE(k.difference);
  EXPECT_EQ(k.dims.exps[0], (RationalExponent{1, 1}));
  EXPECT_EQ(k.dims.exps[1], (RationalExponent{-1, 2}));
  // Zero is stored as 0/1, so an exponent of nothing still has denominator 1.
  for (std::size_t i = 2; i < 8; ++i) EXPECT_EQ(k.dims.exps[i], (RationalExponent{0, 1})) << i;
  EXPECT_TRUE(m.kinds.at("t").difference);
}

TEST(ReadModel, InputSpecsBoundsAndCounts) {
  // Each limit is tried in forms that must be ignored as well as forms that count: strings,
  // negative lengths, lengths written as floats, and numbers too large for their type. A bad limit
  // is dropped on its own and leaves the rest of the input usable.
  Model m = read_model_ok(R"({"kinds": {}, "relations": [], "procedures": [{"inputs": [
      {"symbol": "a"},
      {"symbol": "b", "required": "no", "min": 1, "max": 0.5, "min_length": 3, "max_length": 3.0},
      {"symbol": "c", "required": false, "min": "1", "max": 1e2, "min_length": -1, "max_length": 1e2},
      {"symbol": "d", "min": 1e999, "max": 99999999999999999999, "min_length": 18446744073709551616},
      7
  ]}]})");
  ASSERT_EQ(m.procedures.size(), 1u);
  const auto& in = m.procedures[0].inputs;
  // The bare 7 isn't an object but still yields an entry, so the inputs keep the positions they
  // had in the document.
  ASSERT_EQ(in.size(), 5u);
  EXPECT_TRUE(in[0].required);
  EXPECT_FALSE(in[0].min.has_value());
  // The string "no" does not switch the requirement off; it takes a real false, as input c shows.
  EXPECT_TRUE(in[1].required);
  ASSERT_TRUE(in[1].min.has_value());
  EXPECT_EQ(in[1].min->value, 1.0);
  EXPECT_EQ(in[1].min->text, "1");
  ASSERT_TRUE(in[1].max.has_value());
  EXPECT_EQ(in[1].max->text, "0.5");
  EXPECT_EQ(in[1].min_length, std::optional<std::uint64_t>(3));
  // 3.0 is a float in JSON, and lengths are taken from integers alone, so the limit is absent even
  // though its value is whole.
  EXPECT_FALSE(in[1].max_length.has_value());
  EXPECT_FALSE(in[2].required);
  EXPECT_FALSE(in[2].min.has_value());
  ASSERT_TRUE(in[2].max.has_value());
  EXPECT_EQ(in[2].max->value, 100.0);
  // The text is made from the number read, not copied from the document: 1e2 is a float and prints
  // as 100.0, while the integer 1 above prints as 1.
  EXPECT_EQ(in[2].max->text, "100.0");
  EXPECT_FALSE(in[2].min_length.has_value());
  EXPECT_FALSE(in[2].max_length.has_value());
  // 1e999 is beyond the range of a double, so there is no finite bound to keep.
  EXPECT_FALSE(in[3].min.has_value());
  ASSERT_TRUE(in[3].max.has_value());
  // Twenty nines don't fit in 64 bits, so the bound becomes the nearest double, 1e+20.
  EXPECT_EQ(in[3].max->text, "1e+20");
  // 18446744073709551616 is 2^64, one more than std::uint64_t can hold, and is dropped instead of
  // wrapping to 0.
  EXPECT_FALSE(in[3].min_length.has_value());
  EXPECT_EQ(in[4].symbol, "");
  EXPECT_TRUE(in[4].required);
}

TEST(ReadModel, RelationsWithDefaultsAndForms) {
  // The symbols carry a mix of good, empty and mistyped members. They are checked by index below,
  // which relies on them coming out as V, I, R and not sorted by name.
  Model m = read_model_ok(relation_doc(R"({
      "key": "ohm", "name": "Ohm's law", "order": ["V", "I", "R"],
      "symbols": {"V": {"kind": "voltage", "role": "", "default": {"value": " 2.5 ", "unit": "V", "assumption": 3}},
                  "I": {"kind": "current", "sign": "positive", "default": {"value": 1e999, "assumption": "steady"}},
                  "R": {"role": "load", "desc": "resistance"}},
      "forms": {"V": [{"form": {"*": [{"s": "I"}, {"s": "R"}]}, "alt": 5, "variants": "no",
                       "terms": [{"s": "I"}], "bounded_terms": []}]},
      "residual_terms": [{"s": "V"}], "residual_bounded": [],
      "requires": ["R"], "dimensions_consistent": true})"));
  ASSERT_EQ(m.relations.size(), 1u);
  const Relation& r = m.relations[0];
  EXPECT_EQ(r.key, "ohm");
  ASSERT_EQ(r.symbols.size(), 3u);
  // An empty role counts as a missing one and becomes "plain"; a missing sign becomes "any".
  EXPECT_EQ(r.symbols[0].role, "plain");
  EXPECT_EQ(r.symbols[0].sign, "any");
  ASSERT_TRUE(r.symbols[0].default_value.has_value());
  // The default is given as a string with blanks around it, which are trimmed before the number is
  // parsed. A string of blanks alone is refused in StructuralFaults.
  EXPECT_EQ(r.symbols[0].default_value->value, 2.5);
  EXPECT_EQ(r.symbols[0].default_value->unit, "V");
  // An assumption that isn't a string is left out, while the default it belongs to is kept.
  EXPECT_FALSE(r.symbols[0].default_value->assumption.has_value());
  EXPECT_EQ(r.symbols[1].sign, "positive");
  // A default of 1e999 reads as 0.0 and is not refused, in contrast to a boolean or missing value,
  // which gives "bad default".
  EXPECT_EQ(r.symbols[1].default_value->value, 0.0);
  EXPECT_EQ(r.symbols[1].default_value->assumption, std::optional<std::string>("steady"));
  EXPECT_EQ(r.symbols[2].role, "load");
  EXPECT_EQ(r.symbols[2].desc, "resistance");
  EXPECT_FALSE(r.symbols[2].default_value.has_value());
  ASSERT_EQ(r.forms.count("V"), 1u);
  const RelationForm& f = r.forms.at("V")[0];
  // A mistyped alt or variants is ignored, whereas a missing terms list in the same form is an
  // error.
  EXPECT_FALSE(f.alt.has_value());
  EXPECT_TRUE(f.variants.empty());
  EXPECT_EQ(f.form.kind, FormulaExpr::Kind::Product);
  EXPECT_EQ(f.terms.size(), 1u);
  EXPECT_EQ(r.residual_terms.size(), 1u);
  EXPECT_EQ(r.requires_, std::vector<std::string>{"R"});
  EXPECT_TRUE(r.dimensions_consistent);
}

// The counts below mirror engine_fixture.json, so adding a procedure, relation, kind or label
// there means updating them here.
TEST(ReadModel, FixtureDocument) {
  Model m = read_model_ok(read_test_file("engine_fixture.json"));
  EXPECT_EQ(m.id, "fixture");
  EXPECT_EQ(m.distribution, "fixture-dist");
  EXPECT_EQ(m.version, "0.1");
  EXPECT_EQ(m.procedures.size(), 9u);
  EXPECT_EQ(m.relations.size(), 2u);
  EXPECT_EQ(m.forms.size(), 1u);
  EXPECT_TRUE(m.terms.is_object());
  EXPECT_EQ(m.kinds.size(), 4u);
  ASSERT_EQ(m.labels.size(), 2u);
  EXPECT_EQ(m.labels.at("speed"), std::make_pair(std::string("velocity"), std::string("magnitude")));
  EXPECT_EQ(m.labels.at("half"), std::make_pair(std::string("x"), std::string()));

  const Procedure* p = find_procedure(m.procedures, "scaled_sum");
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->native);
  EXPECT_EQ(p->inputs.size(), 4u);
  EXPECT_EQ(p->inputs[2].choices, (std::vector<std::string>{"Euclidean", "Manhattan"}));
  // The result of this native procedure has no formula in the document; area below is the opposite
  // case, with an expression on its output.
  EXPECT_FALSE(p->outputs[0].expr.has_value());

  const Procedure* area = find_procedure(m.procedures, "area");
  ASSERT_NE(area, nullptr);
  EXPECT_FALSE(area->native);
  ASSERT_TRUE(area->outputs[0].expr.has_value());
  EXPECT_EQ(area->outputs[0].expr->children.size(), 2u);

  // The lookup is exact: neither another letter case nor a prefix of "rref" finds it. It also
  // doesn't go by the display name, which is "Reduced row echelon form".
  EXPECT_EQ(find_procedure(m.procedures, "RREF"), nullptr);
  EXPECT_EQ(find_procedure(m.procedures, "rre"), nullptr);
  const Procedure* first = find_procedure(m.procedures, "rref");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->name, "Reduced row echelon form");
}

// When a node has several members, a usable "n" wins over "s", but a "k" that isn't a string or a
// "q" that isn't a list is passed over and "s" is used.
TEST(ReadFormulaExpr, NodeKindsAndPrecedence) {
  struct Case {
    const char* json;
    FormulaExpr::Kind kind;
    // For a quotient x and y hold the two parts, and for a complex number the real and imaginary
    // parts. Parts that aren't numbers get defaults: ["a", 4] gives 0 over 4, [3, "b"] gives 3
    // over 1, and a null imaginary part gives 0.
    double x, y;
    const char* name;
    std::size_t children;
  } cases[] = {
      {R"({"n": 1, "s": "x"})", FormulaExpr::Kind::Number, 1, 0, "", 0},
      {R"({"k": 3, "s": "x"})", FormulaExpr::Kind::Symbol, 0, 0, "x", 0},
      {R"({"k": "pi"})", FormulaExpr::Kind::Number, 3.141592653589793, 0, "", 0},
      {R"({"q": "x", "s": "y"})", FormulaExpr::Kind::Symbol, 0, 0, "y", 0},
      {R"({"q": ["a", 4]})", FormulaExpr::Kind::Quotient, 0, 4, "", 0},
      {R"({"q": [3, "b"]})", FormulaExpr::Kind::Quotient, 3, 1, "", 0},
      {R"({"c": [1, null]})", FormulaExpr::Kind::Complex, 1, 0, "", 0},
      {R"({"^": [{"n": 5}, {"n": 2}, {"n": 3}]})", FormulaExpr::Kind::Power, 0, 0, "", 2},
      {R"({"+": []})", FormulaExpr::Kind::Sum, 0, 0, "", 0},
      {R"({"f": "sin", "a": []})", FormulaExpr::Kind::Call, 0, 0, "", 0},
      {R"({"f": "LambertW", "a": [{"s": "x"}, {"n": -1}]})", FormulaExpr::Kind::Call, 0, 0, "", 2},
  };
  for (const auto& c : cases) {
    FormulaRead r = read_formula_expr(json(c.json));
    // The streamed std::get runs just when the assertion fails, and then the variant does hold the
    // string; on success it would throw.
    ASSERT_TRUE(std::holds_alternative<FormulaExpr>(r)) << c.json << ": " << std::get<std::string>(r);
    const FormulaExpr& e = std::get<FormulaExpr>(r);
    EXPECT_EQ(e.kind, c.kind) << c.json;
    EXPECT_EQ(e.x, c.x) << c.json;
    EXPECT_EQ(e.y, c.y) << c.json;
    EXPECT_EQ(e.name, c.name) << c.json;
    EXPECT_EQ(e.children.size(), c.children) << c.json;
  }
  FormulaRead power = read_formula_expr(json(R"({"^": [{"n": 5}, {"n": 2}, {"n": 3}]})"));
  // A power with three entries keeps the last two, so the leading 5 is discarded and the base is
  // 2.
  EXPECT_EQ(std::get<FormulaExpr>(power).children[0].x, 2.0);
  FormulaRead lower = read_formula_expr(json(R"({"f": "LambertW", "a": [{"s": "x"}, {"n": -1}]})"));
  // The branch argument -1 selects a function of its own, yet it also stays among the children,
  // which is why the table expects two of them.
  EXPECT_EQ(std::get<FormulaExpr>(lower).function, FormulaFunction::LambertWm1);
}

// The rows also show which check comes first. An unsupported function is reported before its
// arguments are looked at, a function name that isn't a string leaves the end of the message
// blank, and a fault inside a child comes up unchanged, as with the bad symbol inside a power.
TEST(ReadFormulaExpr, Refusals) {
  struct Case {
    const char* json;
    const char* message;
  } cases[] = {
      {R"({"n": 1e999})", "bad number"},
      {R"({"n": "1"})", "bad number"},
      {R"({"k": "E"})", "unknown constant E"},
      {R"({"c": 5})", "bad complex"},
      {R"({"s": 7})", "bad symbol"},
      {R"({"+": 1})", "bad list"},
      {R"({"^": []})", "bad power"},
      {R"({"^": [{"n": 2}]})", "bad power"},
      {R"({"^": [{"n": 2}, {"s": 7}]})", "bad symbol"},
      {R"({"f": "sqrt", "a": 5})", "unsupported function sqrt"},
      {R"({"f": 7, "a": []})", "unsupported function "},
      {R"({"f": "sin"})", "unknown expression node"},
      {R"({"a": []})", "unknown expression node"},
      {R"({"f": "LambertW", "a": []})", "bad LambertW arguments"},
      {R"({"f": "LambertW", "a": [{"n": 1}, {"n": 0}, {"n": 0}]})", "bad LambertW arguments"},
      {R"({"f": "LambertW", "a": {"n": 1}})", "bad LambertW arguments"},
      {R"({"f": "LambertW", "a": [{"s": "x"}, {"s": "b"}]})", "bad LambertW branch"},
      {R"({"f": "LambertW", "a": [{"s": "x"}, {"n": 1}]})", "unsupported LambertW branch 1"},
      {R"({"f": "LambertW", "a": [{"s": "x"}, {"n": -2}]})", "unsupported LambertW branch -2"},
      {R"({"f": "LambertW", "a": [{"s": "x"}, {"n": 0.5}]})", "unsupported LambertW branch 0.5"},
      {R"([1, 2])", "an expression node must be an object"},
  };
  for (const auto& c : cases) {
    FormulaRead r = read_formula_expr(json(c.json));
    ASSERT_TRUE(std::holds_alternative<std::string>(r)) << c.json;
    EXPECT_EQ(std::get<std::string>(r), c.message) << c.json;
  }
}

TEST(ReadFormulaExpr, DeepNestingIsRefusedNotOverflowed) {
  std::string deep;
  // Each round opens an object and a list, so 250 sums make 500 levels of JSON around the number.
  for (int i = 0; i < 250; ++i) deep += R"({"+": [)";
  deep += R"({"n": 1})";
  for (int i = 0; i < 250; ++i) deep += "]}";
  auto parsed = parse_json_text(deep);
  // The text itself must parse, which proves that the refusal below comes from the formula
  // reader's own depth limit and not from the JSON parser.
  ASSERT_TRUE(std::holds_alternative<JsonValue>(parsed));
  FormulaRead r = read_formula_expr(std::get<JsonValue>(parsed));
  ASSERT_TRUE(std::holds_alternative<std::string>(r));
  EXPECT_EQ(std::get<std::string>(r), "formula nested too deeply");
}

}  // namespace
}  // namespace ov

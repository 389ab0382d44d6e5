// Small models for the reader index, its cache and the capability search: a handful of
// procedures and one formula whose words, inputs and texts show each rule, and a way to
// pad a model with plain procedures so that word weights can be checked at 89 entries.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "ov/model.hpp"
#include "support/reader_fixture.hpp"

namespace ov::test {

inline InputSpec index_input(const char* symbol, const char* type, const char* kind, bool required = true,
                             const char* meaning = "") {
  InputSpec in;
  in.symbol = symbol;
  in.type = type;
  in.kind = kind;
  in.required = required;
  in.meaning = meaning;
  return in;
}

inline Procedure index_procedure(std::string key, std::string name, std::string topic = "",
                                 std::vector<InputSpec> inputs = {}) {
  Procedure p;
  p.key = std::move(key);
  p.name = std::move(name);
  p.topic = std::move(topic);
  p.inputs = std::move(inputs);
  return p;
}

// Procedures "pad_0" ... with a name of one plain word; appended until the model holds
// `total` capabilities.
inline void pad_model(Model& m, std::size_t total) {
  for (std::size_t k = 0; m.relations.size() + m.procedures.size() < total; ++k)
    m.procedures.push_back(index_procedure("pad_" + std::to_string(k), "Padding"));
}

inline Model index_fixture_model() {
  Model m;
  m.id = "index_fixture";
  m.version = "1";
  Relation r;
  r.key = "ohms_law";
  r.name = "Ohm relation";
  r.equation = "V = I R voltage";
  r.family = "";
  r.examples = {"A current through a resistor."};
  r.assumptions = {"Linear conductor."};
  RelationSymbol v;
  v.name = "V";
  v.kind = "electric_potential";
  v.desc = "voltage drop";
  r.symbols.push_back(v);
  m.relations.push_back(r);

  Procedure solve = index_procedure(
      "solve_linear_system", "Solve a linear system", "linear_systems",
      {index_input("A", "matrix", "number", true, "coefficient matrix"),
       index_input("b", "vector", "number", true, "right-hand side")});
  solve.keywords = {"equations"};
  solve.templates = {"Solve A x = b for A = [[2, 1], [1, 3]] and b = [3, 5]."};
  solve.method = "Gaussian elimination with partial pivoting, then back substitution.";
  solve.outputs.push_back(OutputSpec{"x", "number", "solution vector", std::nullopt});
  m.procedures.push_back(solve);

  Procedure unit = index_procedure("unit_vector", "Unit vector in the direction of a vector", "vectors",
                                   {index_input("v", "vector", "number")});
  unit.method = "Divide the vector by its length.";
  m.procedures.push_back(unit);

  Procedure adj = index_procedure("adjugate", "Adjugate of a matrix", "determinants",
                                  {index_input("a", "matrix", "number")});
  adj.templates = {"Find the adjugate of [[5, 6], [7, 8]]."};
  adj.method = "Transpose of the cofactor matrix.";
  m.procedures.push_back(adj);

  Procedure lu = index_procedure("lu_decomposition", "LU decomposition", "",
                                 {index_input("A", "matrix", "number"), index_input("pivot", "", "", false)});
  lu.method = "Doolittle elimination.";
  m.procedures.push_back(lu);

  m.forms.push_back(reader_json(R"({"q": "Hello there."})"));
  m.forms.push_back(reader_json(R"({"outcome": "SOLVED", "key": "k", "inputs": {}})"));
  m.forms.push_back(reader_json(R"({"q": "Good bye."})"));
  return m;
}

}  // namespace ov::test

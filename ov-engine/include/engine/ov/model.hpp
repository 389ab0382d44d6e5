// The loaded model document: kinds, relations (formula capabilities), procedures with
// their declared inputs and outputs, documented question forms, terms and labels.
// Built once per process and read-only afterwards, except for the native hook slot,
// which the model binding fills once before publishing the record.
// Implemented in src/model/.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "ov/convert.hpp"
#include "ov/units.hpp"
#include "ov/formula.hpp"
#include "ov/json.hpp"

namespace ov {

struct Kind {
  std::string name;
  std::string unit;  // reference unit text
  DimensionVector dims;
  bool difference = false;  // a difference kind takes no unit offset
};

struct SymbolDefault {
  double value = 0.0;
  std::string unit;
  std::optional<std::string> assumption;
  std::vector<std::string> unless;
};

struct RelationSymbol {
  std::string name;
  std::string kind;
  std::string role;  // "plain" when the document leaves it empty
  std::string sign;  // "any" when the document leaves it empty
  std::string desc;
  std::optional<SymbolDefault> default_value;
};

struct RelationForm {
  std::optional<FormulaExpr> alt;
  std::vector<FormulaExpr> variants;
  FormulaExpr form;
  std::vector<FormulaExpr> terms;
  std::vector<FormulaExpr> bounded_terms;
};

struct Relation {
  std::string key;
  std::string name;
  std::string equation;
  std::string lhs;
  std::vector<RelationSymbol> symbols;  // in the document's "order"
  std::vector<std::string> assumptions;
  std::vector<std::string> requires_;
  std::vector<std::string> excludes;
  std::vector<FormulaExpr> residual_terms;
  std::vector<FormulaExpr> residual_bounded;
  std::string family;
  std::vector<std::string> examples;
  std::unordered_map<std::string, std::vector<RelationForm>> forms;  // target symbol -> forms
  bool dimensions_consistent = false;
};

// A bound of an integer input: the value and the text shown in messages.
struct InputBound {
  double value = 0.0;
  std::string text;
};

struct InputSpec {
  std::string symbol;
  std::string kind;  // "number" for a plain number
  std::string meaning;
  bool required = true;
  std::string type;  // "number", "integer", "text", "choice", "boolean", "vector", "matrix", "edges"
  std::vector<std::string> choices;
  std::optional<InputBound> min;
  std::optional<InputBound> max;
  std::optional<std::uint64_t> min_length;
  std::optional<std::uint64_t> max_length;
};

struct OutputSpec {
  std::string symbol;
  std::string kind;
  std::string meaning;
  std::optional<FormulaExpr> expr;
};

struct Condition {
  std::string text;  // as shown in messages
  FormulaExpr diff;  // compared with zero
  std::string op;    // ">", "<", ">=", "<=", "!="
};

struct Equation {
  FormulaExpr lhs;
  FormulaExpr rhs;
};

struct Procedure {
  std::string key;
  std::string name;
  std::string method;
  std::string primary;
  std::vector<InputSpec> inputs;  // in the order the native procedure takes them
  std::vector<OutputSpec> outputs;
  std::vector<Condition> conditions;
  std::vector<Equation> equations;
  std::vector<std::string> assumptions;
  std::string structured_example;
  std::string topic;
  std::vector<std::string> keywords;
  std::vector<std::string> templates;
  std::vector<std::string> questions;
  bool native = false;
};

// ---- The native hook ----------------------------------------------------------------

using CoercedInputs = std::unordered_map<std::string, CoercedValue>;

struct NativeOutcome {
  struct NotHandled {};
  struct Solved {
    std::vector<std::pair<std::string, JsonValue>> outputs;  // in the body's dict order
    double residual = 0.0;
    // Plain lines the procedure says of these values, each added to the answer's
    // assumptions when it is solved (a value the answer shows that needs a word).
    std::vector<std::string> notes;
  };
  struct UserError {
    std::string message;  // a clause without a closing period
  };
  std::variant<NotHandled, Solved, UserError> result;
};

// The model's one entry into the native procedures: fills `out` for the capability `key`.
using NativeHook = void (*)(NativeOutcome& out, std::string_view key, const CoercedInputs& inputs);

// ---- The model ----------------------------------------------------------------------

struct Model {
  std::string id;
  std::string distribution;
  std::string version;
  std::vector<Relation> relations;
  std::vector<Procedure> procedures;
  std::vector<JsonValue> forms;  // documented questions, kept unparsed
  JsonValue terms;               // the question reader's vocabulary; null when absent
  std::unordered_map<std::string, Kind> kinds;
  std::unordered_map<std::string, std::pair<std::string, std::string>> labels;
  NativeHook native_hook = nullptr;
};

// The model, or the first structural fault of the document ("no kinds", "bad forms", ...).
std::variant<Model, std::string> read_model(std::string_view document);

// The first procedure whose key equals `key` byte for byte, or nullptr.
const Procedure* find_procedure(const std::vector<Procedure>& procedures, std::string_view key);
const Relation* find_relation(const std::vector<Relation>& relations, std::string_view key);

}  // namespace ov

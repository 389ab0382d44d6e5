// The engine's one entry for computing a capability.
// Implemented in src/engine/.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ov/answer.hpp"
#include "ov/json.hpp"
#include "ov/model.hpp"

namespace ov {

// Solves the procedure or relation named `key`. Never fails otherwise: every refusal is
// an Answer with an outcome code and a message. The target matters only for relations.
Answer solve(const Model& model, std::string_view key, const std::vector<NamedInput>& inputs,
             const std::optional<std::string>& target);

// The procedure path; entered from solve with the same arguments.
Answer solve_procedure(const Model& model, std::string_view key, const std::vector<NamedInput>& inputs,
                       const std::optional<std::string>& target);

// The relation (formula capability) path; the relation solver provides it.
Answer solve_relation_path(const Model& model, const Relation& relation, const std::vector<NamedInput>& inputs,
                           const std::optional<std::string>& target);

// {"key": ..., "inputs": {symbol: value, ...}, "target": ...} asking for one solve.
struct SolveRequest {
  std::string key;
  std::vector<NamedInput> inputs;
  std::optional<std::string> target;
};

// Reads a request object; a message when it is not one ("a solve request must be an object").
std::variant<SolveRequest, std::string> read_solve_request(const JsonValue& request);

}  // namespace ov

/*
 * Reads the JSON of a solve request into a SolveRequest, or returns a text naming the first part
 * that has the wrong shape. Only the key is required; the inputs keep the order in which the
 * object's members are walked.
 */
#include "ov/engine.hpp"

namespace ov {

std::variant<SolveRequest, std::string> read_solve_request(const JsonValue& request) {
  if (!request.is_object()) return std::string("a solve request must be an object");
  SolveRequest out;
  const JsonValue* key = request.find("key");
  if (key == nullptr || !key->is_string()) return std::string("a solve request needs a \"key\" text");
  out.key = key->as_string();
  // A missing or null "inputs" leaves the list empty, while any other value that is no object is
  // refused.
  if (const JsonValue* inputs = request.find("inputs"); inputs != nullptr && !inputs->is_null()) {
    if (!inputs->is_object()) return std::string("the \"inputs\" of a solve request must be an object");
    out.inputs.reserve(inputs->as_object().size());
    for (const auto& [symbol, value] : inputs->as_object().members()) {
      out.inputs.push_back(NamedInput{symbol, input_value_from_json(value)});
    }
  }
  if (const JsonValue* target = request.find("target"); target != nullptr && !target->is_null()) {
    if (!target->is_string()) return std::string("the \"target\" of a solve request must be a text");
    out.target = target->as_string();
  }
  return out;
}

}  // namespace ov

// Private: what the procedure path and the relation path of solve share.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "ov/answer.hpp"
#include "ov/json.hpp"
#include "ov/model.hpp"

namespace ov::detail {

// "angular_speed" in words: "angular speed".
std::string underscores_to_blanks(std::string_view text);

const InputSpec* find_input(const Procedure& procedure, std::string_view symbol);

// A relation symbol's description, or its kind in words.
std::string symbol_what(const RelationSymbol& s);

// A number given with a unit of its kind, as written and in SI units.
struct QuantityInput {
  double number = 0.0;
  std::string unit;
  double si = 0.0;
};

// Reads `input` as a quantity of `kind`; the refusing Answer when it holds no number, an
// unreadable unit or a unit of other dimensions.
std::variant<QuantityInput, Answer> read_quantity_input(const NamedInput& input, const Kind& kind);

}  // namespace ov::detail

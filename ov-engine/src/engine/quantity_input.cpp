// A named input read as a quantity of its kind and brought to SI units.
#include "engine_internal.hpp"
#include "ov/units.hpp"

namespace ov::detail {

std::variant<QuantityInput, Answer> read_quantity_input(const NamedInput& input, const Kind& kind) {
  auto quantity = parse_number_with_unit(input.value, kind.unit);
  if (!quantity) return answer_unreadable_quantity(input.value, kind, input.name);
  auto unit = parse_unit(quantity->second);
  if (!unit.ok()) return answer_unreadable_quantity(input.value, kind, input.name);
  if (!(unit.value().dims == kind.dims)) {
    return answer_with_message("INVALID_INPUT", input.name + " is a " + underscores_to_blanks(kind.name) +
                                                    ": its unit must be like " + kind.unit + ", not '" +
                                                    quantity->second + "'.");
  }
  // A difference of temperatures takes the scale of degrees Celsius but not its offset.
  const double offset = kind.difference ? 0.0 : unit.value().offset;
  const double si = quantity->first * unit.value().scale + offset;
  return QuantityInput{quantity->first, std::move(quantity->second), si};
}

}  // namespace ov::detail

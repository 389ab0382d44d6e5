// The unit written right after a number: "5 km", "9.81 m/s^2", "20 %", "30 °". Only the
// first unit token may stand apart from the number; the rest must be glued to it.
#include <optional>
#include <string>

#include "ov/reader.hpp"
#include "ov/reader_words.hpp"

namespace ov {

std::optional<UnitReading> read_unit_after(std::span<const Token> tokens, std::size_t position) {
  constexpr std::size_t kMaxUnitTokens = 7;
  std::optional<UnitReading> best;
  std::string buffer;
  for (std::size_t k = 1; k <= kMaxUnitTokens; ++k) {
    if (position + k >= tokens.size()) break;
    const Token& t = tokens[position + k];
    if (k >= 2 && t.spaced) break;
    switch (t.kind) {
      case TokenKind::Group: return best;
      case TokenKind::Punct:
        if (!in_punctuation_set(t, UNIT_SYMBOL_CHARACTERS)) return best;
        if (k == 1 && t.text != "%" && t.text != "\u00B0") return best;
        break;
      case TokenKind::Number:
        if (k == 1) return best;  // "5 7" has no unit; "^2" does
        break;
      case TokenKind::Word: break;
    }
    buffer += t.text;
    // A unit that ends in an operator is not complete yet ("kg/", "m^").
    const char last = buffer.back();
    if (last == '(' || last == '*' || last == '-' || last == '/' || last == '^') continue;
    auto unit = parse_unit(buffer);
    if (unit.ok()) best = UnitReading{buffer, k, unit.value()};
  }
  return best;
}

}  // namespace ov

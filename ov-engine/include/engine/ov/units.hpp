// Physical dimensions, units and quantities: the eight exact base-dimension exponents of a
// kind or unit, the unit grammar ("km/h", "kg·m/s²", "m^(1/2)", "°C") and the reading of a
// quantity text such as "3 km/h" into a number and a unit text.
// Implemented in src/units/.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ov/result.hpp"

namespace ov {

class InputValue;

// An exact exponent: always reduced, with a positive denominator; 0 is 0/1.
struct RationalExponent {
  std::int64_t num = 0;
  std::int64_t den = 1;
  friend bool operator==(const RationalExponent&, const RationalExponent&) = default;
};

// Exponents of mass, length, time, electric current, temperature, amount of substance,
// luminous intensity and angle, in that order.
struct DimensionVector {
  enum Base : std::size_t { Mass, Length, Time, Current, Temperature, Amount, Luminous, Angle };
  std::array<RationalExponent, 8> exps{};
  RationalExponent& operator[](std::size_t i) { return exps[i]; }
  const RationalExponent& operator[](std::size_t i) const { return exps[i]; }
  friend bool operator==(const DimensionVector&, const DimensionVector&) = default;
};

// "2", " -3 / 6 ", "4/-8", "1.5", ".5", "5."; no exponent notation, no inner blanks.
std::optional<RationalExponent> parse_rational_text(std::string_view text);
// Every exponent times p/q; nothing when a result leaves the signed 64-bit range.
std::optional<DimensionVector> scale_dimensions(const DimensionVector& d, RationalExponent p);

// A value v in the unit is v * scale + offset in SI base units.
struct Unit {
  DimensionVector dims;
  double scale = 1.0;
  double offset = 0.0;
};

struct BaseUnitEntry {
  std::string_view symbol;
  DimensionVector dims;
  double scale = 1.0;
  bool accepts_prefix = false;
};

std::optional<BaseUnitEntry> lookup_base_unit(std::string_view symbol);

// The replacement text of one character (a Unicode code point) before a unit is tokenised.
std::string normalize_unit_char(char32_t c);

struct UnitToken {
  enum class Kind : std::uint8_t { LParen, RParen, Star, Slash, One, Exponent, Symbol };
  Kind kind;
  std::string text;  // a symbol's text ("%" included), or an exponent's text after the "^"
};

// Failures are Value errors whose message is the text the user sees ("not a unit: {}",
// "unknown unit: {}", ...).
ScriptResultOf<Unit> parse_unit(std::string_view text);
// The grammar's two levels; `pos` advances over the tokens consumed, `whole` is the unit
// text as the caller gave it (for messages).
ScriptResultOf<Unit> parse_unit_term(const std::vector<UnitToken>& tokens, std::size_t& pos, std::string_view whole);
ScriptResultOf<Unit> parse_unit_factor(const std::vector<UnitToken>& tokens, std::size_t& pos, std::string_view whole);

// A number and its unit text ("3 km/h" gives 3 and "km/h"); a bare number takes the
// default unit. Nothing when the value holds no leading number.
std::optional<std::pair<double, std::string>> parse_number_with_unit(const InputValue& value,
                                                                      std::string_view default_unit);
std::optional<std::pair<double, std::string>> parse_number_with_unit_text(std::string_view text,
                                                                           std::string_view default_unit);

}  // namespace ov

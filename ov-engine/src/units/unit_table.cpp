// The base units, the special (never prefixed) symbols and the SI prefixes.
#include <array>
#include <cstdint>

#include "unit_table.hpp"
#include "ov/units.hpp"

namespace ov {

namespace {

// Whole-number exponents of the eight base dimensions. Unnamed ones default to 0, so a constant
// below lists just what it uses; to_vector widens them to fractions.
struct Dims {
  std::int8_t mass = 0, length = 0, time = 0, current = 0, temperature = 0, amount = 0, luminous = 0, angle = 0;
};

// `scale` is the size of one unit in the matching unit of scale 1, so the gram has 0.001 because
// mass is counted in kilograms. `prefix` tells resolve_symbol whether an SI prefix may stand
// before the symbol.
struct BaseRow {
  std::string_view symbol;
  Dims dims;
  double scale;
  bool prefix;
};

constexpr Dims kNone{};
constexpr Dims kMass{.mass = 1};
constexpr Dims kLength{.length = 1};
constexpr Dims kVolume{.length = 3};
constexpr Dims kTime{.time = 1};
constexpr Dims kFrequency{.time = -1};
constexpr Dims kSpeed{.length = 1, .time = -1};
constexpr Dims kCurrent{.current = 1};
constexpr Dims kCharge{.time = 1, .current = 1};
constexpr Dims kTemperature{.temperature = 1};
constexpr Dims kAmount{.amount = 1};
constexpr Dims kLuminous{.luminous = 1};
constexpr Dims kAngle{.angle = 1};
constexpr Dims kAngularSpeed{.time = -1, .angle = 1};
constexpr Dims kForce{.mass = 1, .length = 1, .time = -2};
constexpr Dims kPressure{.mass = 1, .length = -1, .time = -2};
constexpr Dims kEnergy{.mass = 1, .length = 2, .time = -2};
constexpr Dims kPower{.mass = 1, .length = 2, .time = -3};
// Power divided by current: the current exponent goes from 0 to -1 and the rest stay.
constexpr Dims kVoltage{.mass = 1, .length = 2, .time = -3, .current = -1};
constexpr Dims kResistance{.mass = 1, .length = 2, .time = -3, .current = -2};
constexpr Dims kConductance{.mass = -1, .length = -2, .time = 3, .current = 2};
// Charge divided by voltage: time 1 - (-3) = 4 and current 1 - (-1) = 2.
constexpr Dims kCapacitance{.mass = -1, .length = -2, .time = 4, .current = 2};
constexpr Dims kInductance{.mass = 1, .length = 2, .time = -2, .current = -2};
constexpr Dims kFlux{.mass = 1, .length = 2, .time = -2, .current = -1};
constexpr Dims kFluxDensity{.mass = 1, .time = -2, .current = -1};

// The array size must follow the number of rows: one too small does not compile, one too large
// adds rows with an empty symbol. Symbols are case-sensitive, as "cal" and "Cal" differ by a
// factor of 1000. The year is 365.25 days of 86400 seconds, and "rpm" is 2π/60 radians per second.
constexpr std::array<BaseRow, 49> kBaseUnits{{
    {"%", kNone, 0.01, false},
    {"g", kMass, 0.001, true},
    {"kg", kMass, 1, false},
    {"t", kMass, 1000, false},
    {"m", kLength, 1, true},
    {"ft", kLength, 0.3048, false},
    {"yd", kLength, 0.9144, false},
    {"mi", kLength, 1609.344, false},
    {"L", kVolume, 0.001, true},
    {"s", kTime, 1, true},
    {"min", kTime, 60, false},
    {"h", kTime, 3600, false},
    {"hr", kTime, 3600, false},
    {"day", kTime, 86400, false},
    {"yr", kTime, 31557600, false},
    {"Hz", kFrequency, 1, true},
    {"mph", kSpeed, 0.44704, false},
    {"A", kCurrent, 1, true},
    {"C", kCharge, 1, true},
    {"K", kTemperature, 1, true},
    {"mol", kAmount, 1, true},
    {"cd", kLuminous, 1, false},
    {"rad", kAngle, 1, true},
    {"rpm", kAngularSpeed, 0.10471975511965977, false},
    {"N", kForce, 1, true},
    {"Pa", kPressure, 1, true},
    {"bar", kPressure, 100000, true},
    {"atm", kPressure, 101325, false},
    {"mmHg", kPressure, 133.322387415, false},
    {"J", kEnergy, 1, true},
    {"eV", kEnergy, 1.602176634e-19, true},
    {"Wh", kEnergy, 3600, true},
    {"cal", kEnergy, 4.184, true},
    {"Cal", kEnergy, 4184, false},
    {"Nm", kEnergy, 1, false},
    {"W", kPower, 1, true},
    {"VA", kPower, 1, true},
    {"var", kPower, 1, true},
    {"VAr", kPower, 1, true},
    {"hp", kPower, 745.6998715822702, false},
    {"V", kVoltage, 1, true},
    {"ohm", kResistance, 1, true},
    {"\u03A9", kResistance, 1, true},
    {"S", kConductance, 1, true},
    {"mho", kConductance, 1, false},
    {"F", kCapacitance, 1, true},
    {"H", kInductance, 1, true},
    {"Wb", kFlux, 1, true},
    {"T", kFluxDensity, 1, true},
}};

// `offset` is the unit's zero point in the base unit: 25 °C is 25 * 1 + 273.15 = 298.15 K. A
// nonzero value makes the parser refuse products, quotients and powers.
struct SpecialRow {
  std::string_view symbol;
  Dims dims;
  double scale;
  double offset;
};

// Angles are in radians: a degree is π/180 and a revolution 2π. These rows have no prefix flag
// because resolve_symbol looks for a prefixed unit in the base table alone.
constexpr std::array<SpecialRow, 5> kSpecialUnits{{
    {"\u00B0", kAngle, 0.017453292519943295, 0},
    {"deg", kAngle, 0.017453292519943295, 0},
    {"rev", kAngle, 6.283185307179586, 0},
    {"\u00B0C", kTemperature, 1, 273.15},
    {"degC", kTemperature, 1, 273.15},
}};

struct PrefixRow {
  std::string_view symbol;
  double factor;
};

// Micro has three spellings: the letter "u", the micro sign U+00B5 and the Greek mu U+03BC, which
// look alike but are different code points. A symbol here must be a single code point, since that
// is all resolve_symbol cuts off.
constexpr std::array<PrefixRow, 11> kPrefixes{{
    {"G", 1e9},
    {"M", 1e6},
    {"k", 1e3},
    {"c", 1e-2},
    {"m", 1e-3},
    {"u", 1e-6},
    {"\u00B5", 1e-6},
    {"\u03BC", 1e-6},
    {"n", 1e-9},
    {"p", 1e-12},
    {"f", 1e-15},
}};

// This order fixes which index of a DimensionVector holds which dimension, from mass at 0 to angle
// at 7. Every vector made from the tables passes through here, so products and comparisons of
// exponents line up.
DimensionVector to_vector(const Dims& d) {
  DimensionVector v;
  const std::int8_t e[8] = {d.mass, d.length, d.time, d.current, d.temperature, d.amount, d.luminous, d.angle};
  for (std::size_t i = 0; i < 8; ++i) v.exps[i] = RationalExponent{e[i], 1};
  return v;
}

}  // namespace

// Compares the complete symbol and does not try prefixes; "km" finds nothing here and is split by
// resolve_symbol.
std::optional<BaseUnitEntry> lookup_base_unit(std::string_view symbol) {
  for (const BaseRow& row : kBaseUnits) {
    if (row.symbol == symbol) return BaseUnitEntry{row.symbol, to_vector(row.dims), row.scale, row.prefix};
  }
  return std::nullopt;
}

std::optional<Unit> lookup_special_unit(std::string_view symbol) {
  for (const SpecialRow& row : kSpecialUnits) {
    if (row.symbol == symbol) return Unit{to_vector(row.dims), row.scale, row.offset};
  }
  return std::nullopt;
}

// Expects exactly the first code point of a symbol, which may be two bytes long.
std::optional<double> lookup_unit_prefix(std::string_view first_char) {
  for (const PrefixRow& row : kPrefixes) {
    if (row.symbol == first_char) return row.factor;
  }
  return std::nullopt;
}

}  // namespace ov

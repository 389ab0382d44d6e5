/*
 * Assembles the Dict a body returns and rounds exact numbers to the doubles it shows. Each
 * rounding path of NearestDoubles also records what the double alone would hide, gathering it in
 * one list and one flag across calls. Use a separate object for each output, and read its record
 * only after the last number is rounded.
 */
#include "procedures/steps/result_values.hpp"

#include "la/float_kernels.hpp"
#include "la/input_parsing.hpp"
#include "la/result_builder.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"

namespace la::steps {

ScriptValue result_dict(std::initializer_list<std::pair<std::string_view, ScriptValue>> outputs) {
  return result_with_lines(outputs, {});
}

ScriptValue result_with_lines(std::initializer_list<std::pair<std::string_view, ScriptValue>> outputs,
                              std::initializer_list<std::optional<std::string>> lines) {
  std::vector<ov::ValuePair> pairs;
  // One extra slot for the notes entry.
  pairs.reserve(outputs.size() + 1);
  for (const auto& [symbol, value] : outputs) pairs.emplace_back(ov::value_new_str(symbol), value);
  ov::ValueVec notes;
  for (const std::optional<std::string>& line : lines) {
    if (line) notes.push_back(ov::value_new_str(*line));
  }
  // The notes come after the outputs, and with no line present the key is left out altogether.
  if (!notes.empty()) pairs.emplace_back(ov::value_new_str(kNotesKey), ov::value_new_list(std::move(notes)));
  return ov::value_new_dict(std::move(pairs));
}

ScriptValue float_list(std::span<const double> xs) { return ov::value_new_float_list(xs); }

void NearestDoubles::keep(double shown) {
  // Of the doubles, the line needs only those below the normal range: kept alone, they
  // cost an output of ordinary numbers nothing.
  if (is_subnormal(shown)) values_.push_back(shown);
}

void NearestDoubles::note(double shown, bool nonzero) {
  keep(shown);
  // Once raised, the flag stays raised: an exact 1e-400 shown as 0.0 sets it, while an exact 0
  // does not.
  rounded_to_zero_ = rounded_to_zero_ || (shown == 0.0 && nonzero);
}

double NearestDoubles::round(const ov::Rational& r) { return round(r.get_num(), r.get_den()); }

double NearestDoubles::round(const ov::ExactInt& num, const ov::ExactInt& den) {
  // The flag is shared by successive calls, so the kernel may raise it but must not clear it.
  const double x = nearest_double(num, den, &rounded_to_zero_);
  keep(x);
  return x;
}

ScriptResult NearestDoubles::round(const ScriptValue& exact) {
  const ScriptValue x = OV_TRY(ov::builtin_float(exact));
  // The exact number's truth tells whether it is nonzero, which a Float of 0.0 no longer can.
  note(x.as_float(), ov::value_is_true(exact));
  return x;
}

ScriptValue NearestDoubles::round_scaled(const ScaledMatrix& exact) {
  ov::ValueVec rows;
  rows.reserve(exact.rows);
  std::vector<double> row(exact.cols);
  const std::span<const ov::ExactInt> nums(exact.nums);
  for (std::size_t i = 0; i < exact.rows; ++i) {
    // With 3 columns, row 2 starts at index 6. The buffer is reused, so its doubles are recorded
    // and put in a list before the next pass overwrites them.
    nearest_doubles(nums.subspan(i * exact.cols, exact.cols), exact.den, row, &rounded_to_zero_);
    for (const double x : row) keep(x);
    rows.push_back(ov::value_new_float_list(row));
  }
  return ov::value_new_list(std::move(rows));
}

ScriptResult NearestDoubles::round_nested(const ScriptValue& exact) {
  // A body's own result: a vector or a matrix, never nested deeper.
  const ov::ValueVec* items = sequence_items(exact);
  // Anything but a sequence is rounded as a single number, which ends the recursion.
  if (items == nullptr) return round(exact);
  ov::ValueVec out;
  out.reserve(items->size());
  for (const ScriptValue& item : *items) out.push_back(OV_TRY(round_nested(item)));
  return ov::value_new_list(std::move(out));
}

}  // namespace la::steps

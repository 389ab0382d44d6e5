/*
 * Turns script values into checked vectors and matrices of finite numbers, and those into exact
 * rationals. The parse functions test shape, finiteness and size, refuse with a message that opens
 * with the caller's name for the argument, and hand back new lists; the to_exact functions then
 * walk such lists entry by entry into fractions. A double counts as the number its shortest
 * decimal text spells, so 0.1 becomes 1/10 rather than its binary value, and symmetry is judged on
 * those same exact values.
 */
#include "la/input_parsing.hpp"

#include <cmath>
#include <string>

#include "la/conventions.hpp"
#include "la/float_kernels.hpp"
#include "ov/boxes.hpp"
#include "ov/ops.hpp"
#include "ov/text.hpp"

namespace la {

using ov::ScriptError;
using ov::Tag;

namespace {

ScriptError refusal(std::string_view name, std::string_view tail) {
  std::string text(name);
  text += tail;
  return ScriptError::value(std::move(text));
}

ScriptError count_refusal(std::string_view name, std::string_view head, std::int64_t count, std::string_view tail) {
  std::string text(name);
  text += head;
  text += ov::format_int(count);
  text += tail;
  return ScriptError::value(std::move(text));
}

bool is_sequence(const ScriptValue& v) { return v.is(Tag::List) || v.is(Tag::Tuple); }

}  // namespace

// Any tag other than the three named is read as a double, so callers run require_finite_real
// first.
ov::Rational exact_value(const ScriptValue& x) {
  switch (x.tag()) {
    case Tag::Int: return ov::Rational(ov::exact_int_from_i64(x.as_int()));
    case Tag::BigInt: return ov::Rational(ov::bigint_of(x));
    case Tag::Fraction: return ov::fraction_of(x);
    default: return shortest_decimal_rational(x.as_float());
  }
}

// Null means neither a list nor a tuple; an empty sequence gives a pointer to an empty vector. The
// pointer leads into the box of v and is good only while that box lives.
const ValueVec* sequence_items(const ScriptValue& v) {
  if (v.is(Tag::List)) return &ov::list_box(v).items;
  if (v.is(Tag::Tuple)) return &ov::tuple_box(v).items;
  return nullptr;
}

// Hands x back unchanged when it passes. A Fraction is refused like any other tag not named here,
// so values already made exact cannot go through again.
ScriptResult require_finite_real(const ScriptValue& x, std::string_view name) {
  switch (x.tag()) {
    case Tag::Int: return x;
    case Tag::BigInt: {
      // An integer beyond the double range cannot be tested for finiteness.
      auto f = ov::exact_int_to_float(ov::bigint_of(x));
      // The conversion's own error is passed on, so this one case does not carry the name of the
      // argument.
      if (!f.ok()) return std::move(f).error();
      return x;
    }
    case Tag::Float:
      if (std::isfinite(x.as_float())) return x;
      break;
    default: break;
  }
  return refusal(name, " must contain finite real numbers");
}

// Every bound is inclusive, and the length is tested last: a short list that holds a NaN is
// refused for the NaN.
ScriptResult parse_vector_input(const ScriptValue& value, std::string_view name,
                                std::optional<std::int64_t> exact_len, std::int64_t min_len,
                                std::optional<std::int64_t> max_len) {
  const ValueVec* items = sequence_items(value);
  if (!items) return refusal(name, " must be a list of numbers");
  // Nesting is looked for in all items before any number is tested, so [NaN, [1]] is reported as
  // not being a list of numbers.
  for (const ScriptValue& item : *items) {
    if (is_sequence(item)) return refusal(name, " must be a list of numbers");
  }
  for (const ScriptValue& item : *items) OV_TRY(require_finite_real(item, name));
  const auto len = static_cast<std::int64_t>(items->size());
  OV_TRY(ov::charge_step());
  if (len < min_len) return count_refusal(name, " needs at least ", min_len, " entries");
  if (exact_len && len != *exact_len) return count_refusal(name, " must have exactly ", *exact_len, " entries");
  if (max_len) {
    OV_TRY(ov::charge_step());
    if (*max_len < len) return count_refusal(name, " allows at most ", *max_len, " entries");
  }
  // A tuple comes back as a list too, which lets callers open the result with list_box.
  return ov::value_new_list(*items);
}

// The tests run from shape to entries to dimensions, and the first to fail names the refusal. An
// empty matrix or an empty row never passes, so a result has at least one row and one column.
ScriptResult parse_matrix_input(const ScriptValue& value, std::string_view name, bool square,
                                std::optional<std::int64_t> rows, std::optional<std::int64_t> cols,
                                const ScriptValue& max_size) {
  const ValueVec* row_values = sequence_items(value);
  if (!row_values || row_values->empty()) return refusal(name, " must be a matrix (a list of rows)");
  for (const ScriptValue& row : *row_values) {
    const ValueVec* entries = sequence_items(row);
    if (!entries || entries->empty()) return refusal(name, " must be a matrix (a list of rows)");
  }
  const std::size_t c = sequence_items(row_values->front())->size();
  for (const ScriptValue& row : *row_values) {
    if (sequence_items(row)->size() != c) return refusal(name, " must be rectangular (rows of equal length)");
  }
  for (const ScriptValue& row : *row_values) {
    for (const ScriptValue& entry : *sequence_items(row)) OV_TRY(require_finite_real(entry, name));
  }
  const auto n_rows = static_cast<std::int64_t>(row_values->size());
  const auto n_cols = static_cast<std::int64_t>(c);
  if (square && n_rows != n_cols) return refusal(name, " must be square");
  if (rows && n_rows != *rows) return count_refusal(name, " must have ", *rows, " rows");
  if (cols && n_cols != *cols) return count_refusal(name, " must have ", *cols, " columns");
  // A max_size that counts as false sets no limit. Otherwise it bounds rows and columns alike:
  // with limit 3, a 2 x 4 matrix passes the row test and is refused on its columns.
  if (ov::value_is_true(max_size)) {
    const std::int64_t limit = OV_TRY(ov::value_to_i64(max_size));
    OV_TRY(ov::charge_step());
    bool too_large = limit < n_rows;
    if (!too_large) {
      OV_TRY(ov::charge_step());
      too_large = limit < n_cols;
    }
    if (too_large) return count_refusal(name, " may have at most ", limit, " rows and columns");
  }
  ValueVec result;
  result.reserve(row_values->size());
  for (const ScriptValue& row : *row_values) result.push_back(ov::value_new_list(*sequence_items(row)));
  return ov::value_new_list(std::move(result));
}

ScriptResult parse_symmetric_matrix_input(const ScriptValue& value, std::string_view name) {
  const ScriptValue max_dimension = OV_TRY(read_max_dimension());
  ScriptValue A = OV_TRY(parse_matrix_input(value, name, true, std::nullopt, std::nullopt, max_dimension));
  const ValueVec& rows = ov::list_box(A).items;
  const std::size_t n = rows.size();
  for (std::size_t i = 0; i < n; ++i) {
    const ValueVec& row_i = ov::list_box(rows[i]).items;
    for (std::size_t j = 0; j < i; ++j) {
      const ValueVec& row_j = ov::list_box(rows[j]).items;
      // Entries are validated, so the exact values exist; equal doubles have equal
      // shortest texts, and 0.0 equals -0.0.
      if (exact_value(row_i[j]) != exact_value(row_j[i])) return refusal(name, " must be symmetric");
    }
  }
  return A;
}

// Gives x as digits times 10^exponent, with the sign carried by the digits; x must be finite. A
// shortest text has at most 17 digits, so the integer fits 64 bits.
ShortestDecimal shortest_decimal(double x) {
  ShortestDecimal d;
  if (x == 0.0) return d;
  const ov::ShortestDigits shortest = ov::shortest_digits(x);
  const std::string_view digits = shortest.digits();
  for (const char c : digits) d.digits = 10 * d.digits + (c - '0');
  // The exponent of the first digit is moved to the last: 0.15 has digits 15 and leading exponent
  // -1, which gives -1 - 2 + 1 = -2, that is 15 x 10^-2.
  d.exponent = shortest.exponent - static_cast<int>(digits.size()) + 1;
  if (x < 0.0) d.digits = -d.digits;
  return d;
}

ov::Rational shortest_decimal_rational(double x) {
  // A whole number or a short binary fraction is its own shortest decimal: no digits to form.
  if (typed_as_double(x)) return ov::Rational(x);
  const ShortestDecimal d = shortest_decimal(x);
  ov::ExactInt mantissa = ov::exact_int_from_i64(d.digits);
  ov::ExactInt scale;
  // The power is formed from the exponent's magnitude, since the argument is unsigned; the sign
  // decides below whether it divides or multiplies.
  mpz_ui_pow_ui(scale.get_mpz_t(), 10, static_cast<unsigned long>(d.exponent < 0 ? -d.exponent : d.exponent));
  ov::Rational r = d.exponent < 0 ? ov::Rational(mantissa, scale) : ov::Rational(mantissa * scale);
  // GMP expects rationals in lowest terms, and building one from two integers does not reduce it:
  // 15/100 becomes 3/20 here.
  r.canonicalize();
  return r;
}

ov::ScriptResultOf<ov::Rational> exact_rational(const ScriptValue& x, std::string_view name) {
  OV_TRY(require_finite_real(x, name));
  return exact_value(x);
}

// Integers become fractions as well, so code that reads the result with fraction_of needs no case
// for them.
ScriptResult to_exact_number(const ScriptValue& x, std::string_view name) {
  OV_TRY(require_finite_real(x, name));
  return ov::new_fraction_value(exact_value(x));
}

// Stops at the first entry refused, which is reported under the name "input" whatever the caller
// calls it.
ScriptResult to_exact_vector(const ScriptValue& v) {
  const ValueVec* items = sequence_items(v);
  if (!items) return ScriptError::type("object is not iterable");
  ValueVec out;
  out.reserve(items->size());
  for (const ScriptValue& item : *items) out.push_back(OV_TRY(to_exact_number(item, "input")));
  return ov::value_new_list(std::move(out));
}

// A row that is not a sequence gives the type error of to_exact_vector. Row lengths are not
// compared here; parse_matrix_input does that.
ScriptResult to_exact_matrix(const ScriptValue& A) {
  const ValueVec* rows = sequence_items(A);
  if (!rows) return ScriptError::type("object is not iterable");
  ValueVec out;
  out.reserve(rows->size());
  for (const ScriptValue& row : *rows) out.push_back(OV_TRY(to_exact_vector(row)));
  return ov::value_new_list(std::move(out));
}

// A size of zero or less gives an empty list, and 32768 is the largest accepted.
ScriptResult make_float_identity_matrix(const ScriptValue& n) {
  const std::int64_t size = OV_TRY(ov::value_to_i64(n));
  ValueVec rows;
  if (size > 0) {
    // Dimensions are checked before allocation: an identity this large is no input.
    if (size > 1 << 15) return ScriptError::overflow();
    rows.reserve(static_cast<std::size_t>(size));
    std::vector<double> row(static_cast<std::size_t>(size), 0.0);
    for (std::int64_t i = 0; i < size; ++i) {
      row[static_cast<std::size_t>(i)] = 1.0;
      rows.push_back(ov::value_new_float_list(row));
      // The one buffer serves every row, so the 1 is cleared again; otherwise row i would also
      // hold the ones of the rows before it.
      row[static_cast<std::size_t>(i)] = 0.0;
    }
  }
  return ov::value_new_list(std::move(rows));
}

}  // namespace la

// The shapes the model declares for its list inputs, read from the words it writes them
// in: a vector's least and greatest length, a matrix's size written "R x C" in its meaning
// or in an assumption, a symmetric matrix. They are the model's declarations, not its
// checks: the engine still validates every value it is given.
#include "declared_shapes.hpp"

#include <algorithm>
#include <span>
#include <string_view>
#include <vector>

#include "reader_text.hpp"
#include "ov/ascii.hpp"
#include "ov/number_text.hpp"
#include "ov/reader.hpp"

namespace ov::reader_detail {
namespace {

using ov::detail::is_ascii_digit;

// A size written "R x C" in a declared text fixes a matrix ("a 2 x 2 matrix", "A is 3 x
// 3"); one written as a limit ("(up to 10 x 10)", "at most 6 x 6", "at least 2 x 2") is
// how far the capability computes, not what it is made for, and fixes nothing.
void fix_by_written_size(std::string_view text, DeclaredSizes& sizes) {
  auto number_at = [&](std::size_t& k) {
    std::uint64_t n = 0;
    // Far beyond any list the reader reads, and no overflow.
    for (; k < text.size() && is_ascii_digit(text[k]); ++k)
      n = std::min<std::uint64_t>(n * 10 + (text[k] - '0'), 1u << 20);
    return n;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!is_ascii_digit(text[i]) || (i > 0 && text[i - 1] != ' ' && text[i - 1] != '(')) continue;
    std::size_t k = i;
    const std::uint64_t rows = number_at(k);
    if (text.substr(k, 3) != " x " || k + 3 >= text.size() || !is_ascii_digit(text[k + 3])) continue;
    k += 3;
    const std::uint64_t columns = number_at(k);
    const std::string_view before = text.substr(0, i);
    if (before.ends_with("up to ") || before.ends_with("at most ") || before.ends_with("at least ")) continue;
    sizes.min_rows = sizes.max_rows = rows;
    sizes.min_columns = sizes.max_columns = columns;
    return;
  }
}

// "A is ..." said of the input named `symbol`.
bool said_of(std::string_view assumption, std::string_view symbol) {
  return assumption.starts_with(symbol) && assumption.substr(symbol.size()).starts_with(" is ");
}

bool said_of_any_input(const Procedure& procedure, std::string_view assumption) {
  return std::any_of(procedure.inputs.begin(), procedure.inputs.end(),
                     [&](const InputSpec& in) { return said_of(assumption, in.symbol); });
}

// A matrix input the model calls symmetric: in its meaning ("a symmetric matrix (up to 10
// x 10)"), or in an assumption that begins with it ("A is symmetric positive definite"); a
// symmetric matrix named as one case among others ("A is square and ..., or symmetric
// positive definite") declares nothing.
bool declared_symmetric(const Procedure& procedure, const InputSpec& input, std::span<const std::string> meaning) {
  if (input.type != "matrix") return false;
  if (std::find(meaning.begin(), meaning.end(), "symmetric") != meaning.end()) return true;
  const std::string prefix = input.symbol + " is symmetric";
  return std::any_of(procedure.assumptions.begin(), procedure.assumptions.end(), [&](const std::string& a) {
    return a.starts_with(prefix) && (a.size() == prefix.size() || a[prefix.size()] == ' ' || a[prefix.size()] == ',');
  });
}

// A matrix input the model calls square: in its meaning ("a nonsingular square matrix"),
// or in an assumption that begins with it ("A is square and nonsingular", "A is square, at
// most 10 x 10").
bool declared_square(const Procedure& procedure, const InputSpec& input, std::span<const std::string> meaning) {
  if (std::find(meaning.begin(), meaning.end(), "square") != meaning.end()) return true;
  const std::string prefix = input.symbol + " is square";
  return std::any_of(procedure.assumptions.begin(), procedure.assumptions.end(), [&](const std::string& a) {
    return a.starts_with(prefix) && (a.size() == prefix.size() || a[prefix.size()] == ' ' || a[prefix.size()] == ',');
  });
}

// The rows of a matrix value, or nothing when it is not a list of lists.
const JsonArray* rows_of(const JsonValue& value) {
  if (!value.is_array() || value.as_array().empty()) return nullptr;
  const JsonArray& rows = value.as_array();
  if (!std::all_of(rows.begin(), rows.end(), [](const JsonValue& r) { return r.is_array(); })) return nullptr;
  return &rows;
}

// Whether a matrix value equals its transpose, entry by entry as numbers. An entry typed
// empty ("") is not known, and so agrees with the one across the diagonal.
bool is_symmetric(const JsonArray& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const JsonArray& row = rows[i].as_array();
    if (row.size() != rows.size()) return false;
    for (std::size_t j = 0; j < i; ++j) {
      const JsonValue& a = row[j];
      const JsonValue& b = rows[j].as_array()[i];
      if (is_empty_place(a) || is_empty_place(b)) continue;
      if (!a.is_number() || !b.is_number()) return false;
      const auto x = detail::read_decimal(a.number_text());
      const auto y = detail::read_decimal(b.number_text());
      if (!x || !y || *x != *y) return false;
    }
  }
  return true;
}

std::string entries_text(std::uint64_t n) { return std::to_string(n) + (n == 1 ? " entry" : " entries"); }

// The place of one of the procedure's inputs among them.
std::size_t place_of(const Procedure& procedure, const InputSpec& input) {
  return static_cast<std::size_t>(&input - procedure.inputs.data());
}

bool declared_symmetric(const Procedure& procedure, const InputSpec& input, const ProcedureWords* words) {
  if (words != nullptr) return words->input_symmetric[place_of(procedure, input)];
  return declared_symmetric(procedure, input, content_words(input.meaning));
}

DeclaredSizes sizes_declared(const Procedure& procedure, const InputSpec& input, std::span<const std::string> meaning) {
  DeclaredSizes sizes;
  if (input.type == "vector") {
    if (input.min_length && input.max_length) {
      sizes.min_rows = *input.min_length;
      sizes.max_rows = *input.max_length;
    }
    return sizes;
  }
  if (input.type != "matrix") return sizes;
  fix_by_written_size(input.meaning, sizes);
  for (const std::string& assumption : procedure.assumptions)
    if (!said_of_any_input(procedure, assumption) || said_of(assumption, input.symbol))
      fix_by_written_size(assumption, sizes);
  // A symmetric matrix is square too.
  sizes.square = declared_square(procedure, input, meaning) || declared_symmetric(procedure, input, meaning);
  return sizes;
}

}  // namespace

DeclaredSizes declared_sizes(const Procedure& procedure, const InputSpec& input, const ProcedureWords* words) {
  if (words != nullptr) return words->input_sizes[place_of(procedure, input)];
  return sizes_declared(procedure, input, content_words(input.meaning));
}

void read_declared_shapes(const Procedure& procedure, ProcedureWords& words) {
  words.input_sizes.clear();
  words.input_symmetric.clear();
  for (std::size_t k = 0; k < procedure.inputs.size(); ++k) {
    const InputSpec& input = procedure.inputs[k];
    words.input_sizes.push_back(sizes_declared(procedure, input, words.input_meaning_words[k]));
    words.input_symmetric.push_back(declared_symmetric(procedure, input, words.input_meaning_words[k]));
  }
}

bool matrix_fits(const DeclaredSizes& sizes, const JsonArray& rows) {
  return within(rows.size(), sizes.min_rows, sizes.max_rows) &&
         std::all_of(rows.begin(), rows.end(), [&](const JsonValue& row) {
           const std::size_t columns = row.as_array().size();
           return within(columns, sizes.min_columns, sizes.max_columns) && (!sizes.square || columns == rows.size());
         });
}

std::optional<std::string> shape_refusal(const Procedure& procedure, const InputSpec& input, const JsonValue& value,
                                         const ProcedureWords* words) {
  if (input.type == "vector") {
    if (!value.is_array()) return std::nullopt;
    const JsonArray& items = value.as_array();
    if (!items.empty() && items.front().is_array())
      return input.symbol + " must be a vector, but the question's value is a matrix";
    const DeclaredSizes sizes = declared_sizes(procedure, input, words);
    if (within(items.size(), sizes.min_rows, sizes.max_rows)) return std::nullopt;
    std::string wanted;
    if (sizes.min_rows == sizes.max_rows)
      wanted = entries_text(sizes.min_rows);
    else if (sizes.max_rows == sizes.min_rows + 1)
      wanted = std::to_string(sizes.min_rows) + " or " + entries_text(sizes.max_rows);
    else
      wanted = "from " + std::to_string(sizes.min_rows) + " to " + entries_text(sizes.max_rows);
    return input.symbol + " must have " + wanted + ", but the question's vector has " + std::to_string(items.size());
  }
  if (input.type != "matrix") return std::nullopt;
  const JsonArray* rows = rows_of(value);
  if (rows == nullptr) {
    // A list of numbers named as a matrix input ("the sum of a = (1, 2) and b = (3, 4)")
    // is a vector, which a matrix input does not take.
    if (value.is_array() && !value.as_array().empty() && !value.as_array().front().is_array())
      return input.symbol + " must be a matrix, but the question's value is a vector";
    return std::nullopt;
  }
  const DeclaredSizes sizes = declared_sizes(procedure, input, words);
  if (matrix_fits(sizes, *rows)) return std::nullopt;
  // Only a size written "R x C" bounds a matrix, and it fixes both; else it is square.
  const bool sized = sizes.min_rows == sizes.max_rows;
  const std::string wanted =
      sized ? std::to_string(sizes.min_rows) + " x " + std::to_string(sizes.min_columns) : std::string("square");
  const std::size_t columns = rows->front().as_array().size();
  const bool rectangular = std::all_of(rows->begin(), rows->end(), [&](const JsonValue& row) {
    return row.as_array().size() == columns;
  });
  if (!rectangular)
    return input.symbol + " must be " + wanted + ", but the rows of the question's matrix differ in length";
  return input.symbol + " must be " + wanted + ", but the question's matrix is " + std::to_string(rows->size()) +
         " x " + std::to_string(columns);
}

bool symmetry_refuses(const Procedure& procedure, const InputSpec& input, const JsonValue& value,
                      const ProcedureWords* words) {
  if (!declared_symmetric(procedure, input, words)) return false;
  const JsonArray* rows = rows_of(value);
  return rows != nullptr && !is_symmetric(*rows);
}

bool shape_refuses(const Procedure& procedure, const InputSpec& input, const JsonValue& value,
                   const ProcedureWords* words) {
  return shape_refusal(procedure, input, value, words).has_value() || symmetry_refuses(procedure, input, value, words);
}

}  // namespace ov::reader_detail

#include "ov/coerce.hpp"

#include <algorithm>
#include <cmath>

#include "edge_text.hpp"
#include "ov/number_text.hpp"
#include "ov/numbers.hpp"
#include "ov/regex.hpp"
#include "ov/text.hpp"
#include "ov/unicode_text.hpp"

namespace ov {
namespace {

using Entries = std::vector<InputValue>;

CoerceFailure refuse(std::string message) { return CoerceFailure{std::move(message)}; }
CoerceFailure refuse_silently() { return CoerceFailure{}; }

CoercedValue coerced(CoercedValue::Payload payload) { return CoercedValue{std::move(payload)}; }

std::optional<CoerceFailure> check_count(const InputSpec& spec, std::uint64_t n) {
  if (spec.min_length && n < *spec.min_length) {
    return refuse(spec.symbol + ": needs at least " + std::to_string(*spec.min_length) + " entries, got " +
                  std::to_string(n));
  }
  if (spec.max_length && n > *spec.max_length) {
    return refuse(spec.symbol + ": allows at most " + std::to_string(*spec.max_length) + " entries, got " +
                  std::to_string(n));
  }
  return std::nullopt;
}

// A list value given as JSON: an array's items, or an object's keys.
std::optional<Entries> list_items(const InputValue& value) { return json_array_to_inputs(value); }

// Every item of a list value formed into a row, as list() forms it; nothing when the
// value is no list or an item is neither a text nor a JSON list.
std::optional<std::vector<Entries>> list_rows(const InputValue& value) {
  auto items = list_items(value);
  if (!items) return std::nullopt;
  std::vector<Entries> rows;
  rows.reserve(items->size());
  InputCursor cursor{*items, 0};
  bool failed = false;
  while (auto row = next_item_as_list(cursor, &failed)) rows.push_back(std::move(*row));
  if (failed) return std::nullopt;
  return rows;
}

bool is_entry_separator(std::int32_t c) { return c == ',' || c == ';'; }

bool only_white(std::string_view s) { return detail::trim_white(s).empty(); }

// "[1, 2, 3]", "1 2 3", "1;2;3": one pair of outer brackets dropped, then split at
// white space, "," and ";". White space beside a "," or ";" belongs to it, so an entry is
// empty only where two of them stand with nothing but white space between (or one opens
// the text); that entry is kept as an empty text, which the reading of the numbers
// refuses by its position, rather than dropped, which would read a vector other than the
// one typed. A "," or ";" that ends the text closes the last entry and opens none.
Entries split_vector_entries(std::string_view text) {
  std::string_view t = detail::trim_white(text);
  if (t.size() >= 2 && t.front() == '[' && t.back() == ']') t = t.substr(1, t.size() - 2);
  Entries out;
  out.reserve(static_cast<std::size_t>(std::count_if(t.begin(), t.end(), [](char c) { return is_entry_separator(c); })) + 1);
  bool entry_since_separator = false;
  std::size_t i = 0, piece = 0;
  while (i < t.size()) {
    // Most characters lie inside an entry: an ASCII one that separates nothing passes
    // without being decoded.
    const auto byte = static_cast<unsigned char>(t[i]);
    if (byte < 0x80 && !is_entry_separator(byte) && !detail::is_white_space(byte)) {
      ++i;
      continue;
    }
    std::size_t start = i;
    std::int32_t c = detail::next_scalar(t, i);
    const bool separator = is_entry_separator(c);
    if (!separator && !detail::is_white_space(c)) continue;
    if (start > piece) {
      out.push_back(InputValue::text(std::string(t.substr(piece, start - piece))));
      entry_since_separator = true;
    }
    if (separator) {
      if (!entry_since_separator) out.push_back(InputValue::text(""));
      entry_since_separator = false;
    }
    piece = i;
  }
  if (t.size() > piece) out.push_back(InputValue::text(std::string(t.substr(piece))));
  return out;
}

// Rows of "[[1, 2], [3, 4]]" after the outer brackets are gone: "]", optional blanks,
// at most one ",", optional blanks and "[" end a row. Every row between two ends is kept,
// an empty one too ("[[1, 2], [], [3, 4]]"), so that it is refused by its place rather
// than dropped, which would read a matrix other than the one typed.
std::vector<std::string_view> split_bracket_rows(std::string_view t) {
  std::vector<std::string_view> rows;
  std::size_t row_start = 0;
  std::size_t i = 0;
  while (i < t.size()) {
    if (t[i] != ']') {
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    auto skip_white = [&] {
      while (j < t.size()) {
        std::size_t k = j;
        if (!detail::is_white_space(detail::next_scalar(t, k))) break;
        j = k;
      }
    };
    skip_white();
    if (j < t.size() && t[j] == ',') {
      ++j;
      skip_white();
    }
    if (j < t.size() && t[j] == '[') {
      rows.push_back(t.substr(row_start, i - row_start));
      row_start = j + 1;
      i = j + 1;
    } else {
      ++i;
    }
  }
  rows.push_back(t.substr(row_start));
  return rows;
}

// "1 2; 3 4": a row between every two ";", an empty one kept for the same reason; a ";"
// that ends the text closes the last row and opens none, as a "," ends a vector.
std::vector<std::string_view> split_semicolon_rows(std::string_view t) {
  std::vector<std::string_view> rows;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= t.size(); ++i) {
    if (i == t.size() || t[i] == ';') {
      rows.push_back(t.substr(start, i - start));
      start = i + 1;
    }
  }
  if (rows.size() > 1 && only_white(rows.back())) rows.pop_back();
  return rows;
}

}  // namespace

std::vector<std::vector<InputValue>> matrix_text_rows(std::string_view text) {
  std::string_view t = detail::trim_white(text);
  std::vector<std::string_view> row_texts;
  if (t.starts_with("[[")) {
    // Only the brackets that open the first row and close the last go: a "]" at the front
    // or a "[" at the end belongs to an empty row ("[[], [1, 2]]").
    while (!t.empty() && t.front() == '[') t.remove_prefix(1);
    while (!t.empty() && t.back() == ']') t.remove_suffix(1);
    row_texts = split_bracket_rows(t);
  } else {
    row_texts = split_semicolon_rows(t);
  }
  std::vector<Entries> rows;
  rows.reserve(row_texts.size());
  for (std::string_view r : row_texts) rows.push_back(split_vector_entries(r));
  return rows;
}

namespace {

// An entry with nothing in it: what two separators of a text leave between them, or an
// empty text in a JSON list.
bool is_empty_entry(const InputValue& entry) {
  return entry.kind() == InputValue::Kind::Text && entry.as_text().empty();
}

// The JSON number an entry of a list given as JSON was typed as: reading the list turns a
// number that is no 64-bit whole into a double, and the number's text is what was typed.
const JsonValue* typed_json_entry(const JsonValue* list, std::size_t index) {
  if (list == nullptr || !list->is_array() || index >= list->as_array().size()) return nullptr;
  const JsonValue& item = list->as_array()[index];
  return item.is_number() ? &item : nullptr;
}

// The JSON array a row of a matrix given as JSON was read from, if it was one.
const JsonValue* typed_json_entry_list(const JsonValue* rows, std::size_t index) {
  if (rows == nullptr || !rows->is_array() || index >= rows->as_array().size()) return nullptr;
  const JsonValue& row = rows->as_array()[index];
  return row.is_array() ? &row : nullptr;
}

void check_typed(TypedRounding* rounding, const InputValue& entry, const JsonValue* typed_json, double x,
                 const NumberPlace& place, bool whole = false) {
  if (rounding == nullptr) return;
  if (typed_json != nullptr) return rounding->check_text(typed_json->number_text(), x, place, whole);
  switch (entry.kind()) {
    case InputValue::Kind::Text:
      return rounding->check_text(entry.as_text(), x, place, whole);
    case InputValue::Kind::Int:
      return rounding->check_integer(entry.as_int(), x, place);
    case InputValue::Kind::Float:
      return;  // a double given is the number computed with
    case InputValue::Kind::Json: {
      const JsonValue& j = entry.as_json();
      if (j.is_string()) return rounding->check_text(j.as_string(), x, place, whole);
      if (j.is_number()) return rounding->check_text(j.number_text(), x, place, whole);
      return;
    }
  }
}

// Reads every entry as a finite double; the first refusal wins. `place` says where the
// entries stand for the message about an empty one: "" for a vector, "row 2, " for a
// matrix row. `row` is the matrix row counted from 1 (0 for a vector), `json_list` the JSON
// array the entries were read from, if they were.
std::variant<std::vector<double>, CoerceFailure> read_numbers(const InputSpec& spec, const Entries& entries,
                                                              const std::string& place, std::size_t row,
                                                              const JsonValue* json_list, TypedRounding* rounding) {
  std::vector<double> out;
  out.reserve(entries.size());
  for (const InputValue& e : entries) {
    if (is_empty_entry(e)) {
      return refuse(spec.symbol + ": " + place + "entry " + std::to_string(out.size() + 1) + " is empty");
    }
    const JsonValue* typed = typed_json_entry(json_list, out.size());
    auto x = read_input_number(spec.symbol, e);
    if (auto* msg = std::get_if<std::string>(&x)) {
      // A JSON number past the double range reads as NaN: its text names it.
      if (typed != nullptr) {
        if (auto beyond = beyond_double_range(spec.symbol, InputValue::json(*typed))) return refuse(std::move(*beyond));
      }
      return refuse(std::move(*msg));
    }
    const double v = std::get<double>(x);
    check_typed(rounding, e, typed, v, NumberPlace{spec.symbol, row, out.size() + 1});
    out.push_back(v);
  }
  return out;
}

CoerceResult coerce_text(const InputSpec& spec, const InputValue& value) {
  if (value.kind() == InputValue::Kind::Text) {
    if (auto f = check_count(spec, detail::count_scalars(value.as_text()))) return *f;
    return coerced(value.as_text());
  }
  if (value.kind() == InputValue::Kind::Json && value.as_json().is_string()) {
    return coerced(value.as_json().as_string());
  }
  return refuse(spec.symbol + ": expected text, got " + input_value_literal(value));
}

CoerceResult coerce_choice(const InputSpec& spec, const InputValue& value) {
  const std::string given = detail::lower_full(detail::trim_white(input_value_text(value)));
  for (const std::string& choice : spec.choices) {
    if (detail::lower_full(choice) == given) return coerced(choice);
  }
  std::string joined;
  for (std::size_t i = 0; i < spec.choices.size(); ++i) {
    if (i > 0) joined += ", ";
    joined += spec.choices[i];
  }
  return refuse(spec.symbol + ": one of " + joined + "; got " + input_value_literal(value));
}

CoerceResult coerce_boolean(const InputSpec& spec, const InputValue& value) {
  if (value.kind() == InputValue::Kind::Json && value.as_json().is_bool()) return coerced(value.as_json().as_bool());
  const std::string word = detail::lower_full(detail::trim_white(input_value_text(value)));
  if (word == "1" || word == "yes" || word == "true") return coerced(true);
  if (word == "0" || word == "no" || word == "false") return coerced(false);
  return refuse(spec.symbol + ": expected true or false, got " + input_value_literal(value));
}

CoerceResult coerce_integer(const InputSpec& spec, const InputValue& value, TypedRounding* rounding) {
  auto not_exact = [&] {
    return refuse(spec.symbol + ": expected a whole number written exactly, got " + input_value_literal(value));
  };
  std::int64_t v = 0;
  const JsonValue* json = value.kind() == InputValue::Kind::Json ? &value.as_json() : nullptr;
  std::optional<std::int64_t> exact_json;
  if (json != nullptr && json->is_number()) exact_json = detail::read_int64_text(json->number_text());

  if (json != nullptr && json->is_bool()) {
    return refuse(spec.symbol + ": expected a whole number, got " + std::string(json->as_bool() ? "True" : "False"));
  } else if (value.kind() == InputValue::Kind::Int) {
    v = value.as_int();
  } else if (exact_json) {
    v = *exact_json;
  } else if (value.kind() == InputValue::Kind::Text && looks_like_integer_text(value.as_text())) {
    std::string digits;
    for (char c : detail::replace_minus_sign(detail::trim_white(value.as_text()))) {
      if (c != ',' && c != '_') digits.push_back(c);
    }
    auto i = detail::read_int64_text(digits);
    if (!i) return not_exact();
    v = *i;
  } else {
    auto x = read_input_number(spec.symbol, value);
    if (auto* msg = std::get_if<std::string>(&x)) return refuse(std::move(*msg));
    double d = std::get<double>(x);
    // Beyond 2^53 a double no longer tells neighbouring integers apart.
    if (d != std::trunc(d) || std::fabs(d) > 9007199254740992.0) return not_exact();
    // "1.00000000000000000001" reads as the whole 1: its digits past a double's are dropped.
    check_typed(rounding, value, nullptr, d, NumberPlace{spec.symbol}, true);
    v = static_cast<std::int64_t>(d);
  }

  const double vd = static_cast<double>(v);
  if (spec.min && spec.min->value > vd) {
    return refuse(spec.symbol + ": must be at least " + spec.min->text + ", got " + format_sig_digits(vd, 6));
  }
  if (spec.max && vd > spec.max->value) {
    return refuse(spec.symbol + ": must be at most " + spec.max->text + ", got " + format_sig_digits(vd, 6));
  }
  return coerced(v);
}

CoerceResult coerce_vector(const InputSpec& spec, const InputValue& value, TypedRounding* rounding) {
  Entries entries;
  const JsonValue* json_list = nullptr;
  if (value.kind() == InputValue::Kind::Text) {
    entries = split_vector_entries(value.as_text());
  } else if (auto items = list_items(value)) {
    entries = std::move(*items);
    json_list = &value.as_json();
  } else {
    return refuse_silently();
  }
  auto numbers = read_numbers(spec, entries, "", 0, json_list, rounding);
  if (auto* f = std::get_if<CoerceFailure>(&numbers)) return std::move(*f);
  auto& v = std::get<std::vector<double>>(numbers);
  if (auto f = check_count(spec, v.size())) return *f;
  return coerced(std::move(v));
}

CoerceResult coerce_matrix(const InputSpec& spec, const InputValue& value, TypedRounding* rounding) {
  std::vector<Entries> rows;
  if (value.kind() == InputValue::Kind::Text) {
    rows = matrix_text_rows(value.as_text());
  } else if (auto formed = list_rows(value)) {
    rows = std::move(*formed);
  } else {
    return refuse_silently();
  }
  // A row without entries among rows with some was left out or mistyped: it is refused by
  // its place. A matrix with no entry at all is no matrix, and is refused as one below.
  const bool any_entry = std::any_of(rows.begin(), rows.end(), [](const Entries& row) { return !row.empty(); });
  std::vector<std::vector<double>> matrix;
  matrix.reserve(rows.size());
  const JsonValue* json_rows = value.kind() == InputValue::Kind::Json ? &value.as_json() : nullptr;
  for (const Entries& row : rows) {
    const std::size_t r = matrix.size();
    const std::string place = "row " + std::to_string(r + 1);
    if (row.empty() && any_entry) return refuse(spec.symbol + ": " + place + " is empty");
    auto numbers = read_numbers(spec, row, place + ", ", r + 1, typed_json_entry_list(json_rows, r), rounding);
    if (auto* f = std::get_if<CoerceFailure>(&numbers)) return std::move(*f);
    matrix.push_back(std::move(std::get<std::vector<double>>(numbers)));
  }
  bool rectangular = !matrix.empty() && !matrix[0].empty();
  for (const auto& row : matrix) rectangular = rectangular && row.size() == matrix[0].size();
  if (!rectangular) return refuse(spec.symbol + ": expected a rectangular matrix (rows of equal length)");
  return coerced(std::move(matrix));
}

CoerceResult coerce_edges(const InputSpec& spec, const InputValue& value) {
  detail::EdgeRows rows;
  if (value.kind() == InputValue::Kind::Text) {
    auto read = detail::read_edge_text_rows(spec.symbol, value.as_text());
    if (auto* f = std::get_if<CoerceFailure>(&read)) return std::move(*f);
    rows = std::move(std::get<detail::EdgeRows>(read));
  } else if (auto formed = list_rows(value)) {
    rows = std::move(*formed);
  } else {
    return refuse_silently();
  }

  std::vector<Edge> edges;
  edges.reserve(rows.size());
  std::size_t weighted = 0;
  for (const Entries& row : rows) {
    if (row.size() != 2 && row.size() != 3) {
      return refuse(spec.symbol + ": each edge is (u, v) or (u, v, weight); got " + input_list_literal(row));
    }
    Edge e;
    e.u = std::string(detail::trim_white(input_value_text(row[0])));
    e.v = std::string(detail::trim_white(input_value_text(row[1])));
    if (e.u.empty() || e.v.empty()) {
      return refuse(spec.symbol + ": an edge needs two node names; got " + input_list_literal(row));
    }
    if (row.size() == 3) {
      auto w = read_input_number(spec.symbol, row[2]);
      if (auto* msg = std::get_if<std::string>(&w)) return refuse(std::move(*msg));
      e.weight = std::get<double>(w);
      ++weighted;
    }
    edges.push_back(std::move(e));
  }
  if (weighted != 0 && weighted != edges.size()) {
    return refuse(spec.symbol + ": give a weight for every edge or for none");
  }
  if (auto f = check_count(spec, edges.size())) return *f;
  return coerced(std::move(edges));
}

}  // namespace

CoerceResult coerce_input(const InputSpec& spec, const InputValue& value, TypedRounding* rounding) {
  const std::string& type = spec.type;
  if (type == "text") return coerce_text(spec, value);
  if (type == "choice") return coerce_choice(spec, value);
  if (type == "boolean") return coerce_boolean(spec, value);
  if (type == "integer") return coerce_integer(spec, value, rounding);
  if (type == "vector") return coerce_vector(spec, value, rounding);
  if (type == "matrix") return coerce_matrix(spec, value, rounding);
  if (type == "edges") return coerce_edges(spec, value);
  return refuse(spec.symbol + ": unknown input type " + repr_str(type));
}

}  // namespace ov

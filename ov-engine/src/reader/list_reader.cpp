// Lists of numbers written as bracket groups, read as JSON arrays: strict JSON first,
// then a loose syntax that allows a comma before "]" and numbers such as ".5" and "+2".
// Both readings keep at most three levels and 2000 entries per array. A list typed with
// an empty entry ("[1, , 3]") is no list of numbers; it is read apart, with its empty
// places kept, so that it can be handed on as typed.
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "reader_text.hpp"
#include "reading_state.hpp"
#include "ov/coerce.hpp"
#include "ov/convert.hpp"
#include "ov/json_members.hpp"
#include "ov/number_text.hpp"
#include "ov/reader.hpp"
#include "ov/unicode_text.hpp"

namespace ov {

namespace {

constexpr std::size_t kListEntryLimit = 2000;
constexpr int kListDepthLimit = 3;

// Valid: a number, or an array of at most 2000 valid entries, `depth` counting the
// outermost array as 1.
bool valid_list_entry(const JsonValue& v, int depth) {
  if (v.is_number()) return true;
  if (!v.is_array() || depth > kListDepthLimit || v.as_array().size() > kListEntryLimit) return false;
  for (const JsonValue& e : v.as_array())
    if (!valid_list_entry(e, depth + 1)) return false;
  return true;
}

using reader_detail::is_empty_place;

// Whether some entry is itself a list: the entries are rows.
bool holds_rows(const JsonArray& items) {
  return std::any_of(items.begin(), items.end(), [](const JsonValue& v) { return v.is_array(); });
}

class LooseListReader {
 public:
  // With `empty_entries`, a "," with nothing but white space since the "[" or the "," before
  // it stands after an empty entry ("[1, , 3]", "[, 2]"), read as "".
  explicit LooseListReader(std::string_view text, bool empty_entries = false)
      : s_(text), empty_entries_(empty_entries) {}

  std::optional<JsonValue> read() {
    JsonValue out;
    if (!list(out, 0)) return std::nullopt;
    if (i_ != s_.size()) return std::nullopt;
    return out;
  }

 private:
  void skip_white() {
    while (i_ < s_.size()) {
      std::size_t next = i_;
      if (!detail::is_white_space(detail::next_scalar(s_, next))) break;
      i_ = next;
    }
  }

  // `level` counts the lists open below the outermost one.
  bool list(JsonValue& out, int level) {
    if (i_ >= s_.size() || s_[i_] != '[') return false;
    ++i_;
    JsonArray items;
    for (;;) {
      skip_white();
      if (i_ >= s_.size()) return false;
      if (s_[i_] == ']') break;  // "[]", and a comma before "]"
      if (empty_entries_ && s_[i_] == ',') {
        if (items.size() == kListEntryLimit) return false;
        items.push_back(JsonValue::string(""));
        ++i_;
        continue;
      }
      JsonValue entry;
      if (s_[i_] == '[') {
        if (level + 1 > kListDepthLimit) return false;
        if (!list(entry, level + 1)) return false;
      } else if (!number(entry)) {
        return false;
      }
      if (items.size() == kListEntryLimit) return false;
      items.push_back(std::move(entry));
      skip_white();
      if (i_ >= s_.size()) return false;
      if (s_[i_] == ',') {
        ++i_;
        continue;
      }
      if (s_[i_] != ']') return false;
      break;
    }
    ++i_;
    // Among rows, an empty place is an empty row ("[[1, 2], , [3, 4]]").
    if (holds_rows(items))
      for (JsonValue& v : items)
        if (is_empty_place(v)) v = JsonValue::array(JsonArray{});
    out = JsonValue::array(std::move(items));
    return true;
  }

  bool number(JsonValue& out) {
    const std::size_t start = i_;
    while (i_ < s_.size() && std::string_view("0123456789+-.eE").find(s_[i_]) != std::string_view::npos) ++i_;
    const auto value = detail::read_decimal(s_.substr(start, i_ - start));
    if (!value || !std::isfinite(*value)) return false;
    out = JsonValue::number(format_json_float(*value));
    return true;
  }

  std::string_view s_;
  bool empty_entries_ = false;
  std::size_t i_ = 0;
};

// "(1, 2)" as "[1, 2]"; any other text as it is. `rewritten` holds the text made.
std::string_view as_bracket_list(std::string_view text, std::string& rewritten) {
  std::string_view trimmed = detail::trim_white(text);
  if (trimmed.size() >= 2 && trimmed.front() == '(' && trimmed.back() == ')') {
    rewritten = reader_detail::in_brackets(trimmed.substr(1, trimmed.size() - 2));
    trimmed = rewritten;
  }
  return trimmed;
}

bool holds_a_number(const JsonValue& v) {
  if (v.is_number()) return true;
  return v.is_array() && std::any_of(v.as_array().begin(), v.as_array().end(), holds_a_number);
}

void append_list_entries(std::string& out, const JsonArray& items) {
  for (std::size_t k = 0; k < items.size(); ++k) {
    if (k > 0) out += ", ";
    const JsonValue& v = items[k];
    if (v.is_array()) {
      out.push_back('[');
      append_list_entries(out, v.as_array());
      out.push_back(']');
    } else if (v.is_number()) {
      const auto x = detail::read_decimal(v.number_text());
      const auto whole = x ? reader_integer(*x) : std::nullopt;
      out += whole ? std::to_string(*whole) : v.number_text();
    }
  }
  // A last empty entry needs a "," of its own: one "," that ends a list opens no entry.
  if (!items.empty() && is_empty_place(items.back())) out.push_back(',');
}

// The list as the engine's vector or matrix grammar reads it back, every empty place where
// it was typed: "1, , 3", "[[1, , 0], [2, 3, 1]]".
std::string list_text_with_empty_place(const JsonValue& list) {
  std::string out;
  if (!list.is_array()) return out;
  const JsonArray& items = list.as_array();
  const bool rows = holds_rows(items);
  // A vector as the forms write one ("1, , 3"); rows inside their brackets, which the
  // matrix grammar reads row by row ("[[1, , 0], [2, 3, 1]]", "[[1, 2], [], [3, 4]]").
  if (rows) out.push_back('[');
  append_list_entries(out, items);
  if (rows) out.push_back(']');
  return out;
}

// A bracket or parenthesised group typed with an empty place, read as that JSON; nothing
// for a group without one, or one that is no list of numbers.
std::optional<JsonValue> parse_list_with_empty_place(std::string_view text) {
  std::string rewritten;
  const std::string_view trimmed = as_bracket_list(text, rewritten);
  if (trimmed.empty() || trimmed.front() != '[') return std::nullopt;
  std::optional<JsonValue> list = LooseListReader(trimmed, true).read();
  if (!list || !holds_a_number(*list) || !reader_detail::has_empty_place(*list)) return std::nullopt;
  return list;
}

// A list in square brackets typed as a form takes it, its entries apart by blanks: a matrix
// with its rows ended by ";" ("[1 2; 3 4]", "[1; 2]"), read by the forms' own matrix
// grammar, or a vector ("[1 2 3]"). Nothing where an entry is no number, or a "," or a
// bracket inside makes it another list.
std::optional<JsonValue> list_typed_as_form(std::string_view text) {
  if (text.size() < 2 || text.front() != '[' || text.back() != ']') return std::nullopt;
  const std::string_view inner = text.substr(1, text.size() - 2);
  if (inner.find_first_of("[],") != std::string_view::npos) return std::nullopt;
  const bool rows = inner.find(';') != std::string_view::npos;
  JsonArray out;
  for (const std::vector<InputValue>& row : matrix_text_rows(inner)) {
    JsonArray entries;
    for (const InputValue& entry : row) {
      const std::string_view typed = detail::trim_white(entry.as_text());
      const auto value = detail::read_decimal(typed);
      if (!value || !std::isfinite(*value) || entries.size() == kListEntryLimit) return std::nullopt;
      entries.push_back(reader_detail::list_number_as_typed(typed, *value));
    }
    if (entries.empty() || out.size() == kListEntryLimit) return std::nullopt;
    if (!rows) return JsonValue::array(std::move(entries));
    out.push_back(JsonValue::array(std::move(entries)));
  }
  if (out.empty()) return std::nullopt;
  return JsonValue::array(std::move(out));
}

}  // namespace

namespace {

std::optional<JsonValue> read_bracket_list(std::string_view text) {
  std::string rewritten;
  const std::string_view trimmed = as_bracket_list(text, rewritten);
  std::optional<JsonValue> list;
  if (!trimmed.empty() && trimmed.front() == '[') {
    // Rows ended by ";" are no JSON: the forms' grammar reads them at once.
    const bool rows_typed_as_form = trimmed.find(';') != std::string_view::npos;
    if (rows_typed_as_form) list = list_typed_as_form(detail::trim_white(trimmed));
    if (!list) {
      auto strict = parse_json_text(trimmed);
      if (auto* v = std::get_if<JsonValue>(&strict)) list = std::move(*v);
      else list = LooseListReader(detail::trim_white(trimmed)).read();
    }
    if (!list && !rows_typed_as_form) list = list_typed_as_form(detail::trim_white(trimmed));
  }
  if (!list || !list->is_array() || !valid_list_entry(*list, 1)) return std::nullopt;
  return list;
}

// Texts looked up by their view, without a string made for each look-up.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

}  // namespace

std::optional<JsonValue> parse_bracket_list(std::string_view text) {
  // Every reading of a question reads its lists, and so do the checks of the names each
  // value goes by: each list is read once, the lists of the last questions kept on the
  // thread, a copy handed out.
  constexpr std::size_t kKeptLists = 128;
  thread_local std::unordered_map<std::string, std::optional<JsonValue>, TextHash, std::equal_to<>> kept;
  if (const auto found = kept.find(text); found != kept.end()) return found->second;
  if (kept.size() >= kKeptLists) kept.clear();
  return kept.emplace(std::string(text), read_bracket_list(text)).first->second;
}

namespace reader_detail {

bool has_empty_place(const JsonValue& list) {
  if (!list.is_array()) return is_empty_place(list);
  const JsonArray& items = list.as_array();
  if (std::any_of(items.begin(), items.end(), has_empty_place)) return true;
  // An empty row among rows ("[[1, 2], [], [3, 4]]") is an empty place of a list that
  // holds a number; "[[]]" holds none.
  const auto empty_row = [](const JsonValue& v) { return v.is_array() && v.as_array().empty(); };
  return std::any_of(items.begin(), items.end(), empty_row) && holds_a_number(list);
}

std::optional<JsonValue> parse_stated_list(std::string_view text) {
  if (auto list = parse_bracket_list(text)) return list;
  return parse_list_with_empty_place(text);
}

std::size_t list_depth(const JsonValue& list) {
  std::size_t depth = 0;
  for (const JsonValue* v = &list; v->is_array(); v = &v->as_array().front()) {
    ++depth;
    if (v->as_array().empty()) break;
  }
  return depth;
}

std::optional<InputValue> empty_place_input(const JsonValue& list) {
  if (!has_empty_place(list)) return std::nullopt;
  return InputValue::text(list_text_with_empty_place(list));
}

std::optional<RowsAsMatrices> bracketed_rows_as_matrix(std::span<const Token> tokens) {
  // The entries of a row in square brackets, a list of numbers; 0 for any other token.
  const auto row_length = [](const Token& t) -> std::size_t {
    if (t.kind != TokenKind::Group || !t.text.starts_with('[') || t.text.starts_with("[[")) return 0;
    const std::optional<JsonValue> list = parse_bracket_list(t.text);
    if (!list || list->as_array().empty() || list->as_array().front().is_array()) return 0;
    return list->as_array().size();
  };
  const auto is_semicolon = [](const Token& t) { return t.kind == TokenKind::Punct && t.text == ";"; };
  std::optional<RowsAsMatrices> out;
  std::size_t copied = 0;  // the tokens before it are in `out`
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::size_t columns = row_length(tokens[i]);
    if (columns == 0) continue;
    // The next row: right after, on a line of its own or on the same line (where the Ask box
    // puts a line break), after a ";", or after a "," that ends a row's line.
    std::vector<std::size_t> rows{i};
    std::size_t k = i + 1;
    while (k < tokens.size()) {
      const bool ends_line = k + 1 < tokens.size() && tokens[k].text == "," && tokens[k + 1].opens_line;
      const std::size_t next = is_semicolon(tokens[k]) || ends_line ? k + 1 : k;
      if (next >= tokens.size() || row_length(tokens[next]) != columns) break;
      rows.push_back(next);
      k = next + 1;
    }
    if (rows.size() < 2) continue;
    // Rows typed with commas join as JSON rows, rows typed with blanks as the forms' rows.
    const bool commas = std::all_of(rows.begin(), rows.end(), [&](std::size_t r) {
      return tokens[r].text.find(',') != std::string::npos;
    });
    std::string text = "[";
    for (const std::size_t r : rows) {
      if (text.size() > 1) text += commas ? ", " : "; ";
      const std::string_view row = tokens[r].text;
      text += commas ? row : row.substr(1, row.size() - 2);
    }
    text += ']';
    const std::optional<JsonValue> matrix = parse_bracket_list(text);
    if (!matrix || matrix->as_array().size() != rows.size()) {
      i = k - 1;
      continue;
    }
    if (!out) out.emplace();
    std::vector<Token>& made = out->tokens;
    made.insert(made.end(), tokens.begin() + static_cast<std::ptrdiff_t>(copied),
                tokens.begin() + static_cast<std::ptrdiff_t>(i));
    Token group = tokens[i];
    group.word = text;
    group.text = std::move(text);
    out->matrices.push_back(made.size());
    made.push_back(std::move(group));
    copied = k;
    i = k - 1;
  }
  if (out) out->tokens.insert(out->tokens.end(), tokens.begin() + static_cast<std::ptrdiff_t>(copied), tokens.end());
  return out;
}

}  // namespace reader_detail

bool reader_numbers_equal(double x, double y, double tolerance) {
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  return std::fabs(x - y) <= std::max({std::fabs(x), std::fabs(y), 1e-300}) * tolerance;
}

bool same_numbers(const JsonValue& a, const JsonValue& b) {
  if (a.is_array() && b.is_array()) {
    const JsonArray& x = a.as_array();
    const JsonArray& y = b.as_array();
    if (x.size() != y.size()) return false;
    for (std::size_t k = 0; k < x.size(); ++k)
      if (!same_numbers(x[k], y[k])) return false;
    return true;
  }
  const auto x = finite_json_number(a);
  const auto y = finite_json_number(b);
  return x && y && reader_numbers_equal(*x, *y);
}

std::optional<std::int64_t> reader_integer(double value) {
  if (!std::isfinite(value) || value != std::trunc(value) || std::fabs(value) > kReaderIntegerLimit)
    return std::nullopt;
  return static_cast<std::int64_t>(value);
}

}  // namespace ov

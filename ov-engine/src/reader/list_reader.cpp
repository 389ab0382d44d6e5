// Lists of numbers written as bracket groups, read as JSON arrays: strict JSON first,
// then a loose syntax that allows a comma before "]" and numbers such as ".5" and "+2".
// Both readings keep at most three levels and 2000 entries per array.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "reader_text.hpp"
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

class LooseListReader {
 public:
  explicit LooseListReader(std::string_view text) : s_(text) {}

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
  std::size_t i_ = 0;
};

}  // namespace

std::optional<JsonValue> parse_bracket_list(std::string_view text) {
  std::string_view trimmed = detail::trim_white(text);
  std::string rewritten;
  if (trimmed.size() >= 2 && trimmed.front() == '(' && trimmed.back() == ')') {
    rewritten = reader_detail::in_brackets(trimmed.substr(1, trimmed.size() - 2));
    trimmed = rewritten;
  }
  std::optional<JsonValue> list;
  if (!trimmed.empty() && trimmed.front() == '[') {
    auto strict = parse_json_text(trimmed);
    if (auto* v = std::get_if<JsonValue>(&strict)) list = std::move(*v);
    else list = LooseListReader(detail::trim_white(trimmed)).read();
  }
  if (!list || !list->is_array() || !valid_list_entry(*list, 1)) return std::nullopt;
  return list;
}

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

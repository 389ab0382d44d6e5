/*
 * Fills the placeholders of an explanation template with values and units from a JSON document,
 * and writes single JSON values as readable text. The template is scanned from left to right; each
 * placeholder looks up an entry in the document's "inputs" or "outputs", and the entry's value is
 * written by a recursive walk over its JSON kind. A value that has no text makes the whole result
 * empty, so no sentence comes out with a gap.
 */
#include "ov/explain.hpp"

#include <cmath>
#include <limits>

#include "ov/number_text.hpp"
#include "ov/text.hpp"

namespace ov {
namespace {

// Values nest as deep as a matrix of lists at most; deeper data has no text.
constexpr int kMaxDepth = 64;

bool is_name_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_name_char(char c) { return is_name_start(c) || (c >= '0' && c <= '9'); }

bool is_placeholder_name(std::string_view name) {
  if (name.empty() || !is_name_start(name[0])) return false;
  for (char c : name) {
    if (!is_name_char(c)) return false;
  }
  return true;
}

// A number text that cannot be read as a decimal becomes NaN, so callers need no error path of
// their own.
double number_value(const JsonValue& v) {
  return detail::read_decimal(v.number_text()).value_or(std::numeric_limits<double>::quiet_NaN());
}

bool value_text_into(const JsonValue& v, std::string& out, int depth);

bool number_text_into(const JsonValue& v, std::string& out) {
  const std::string& t = v.number_text();
  // Without a point or exponent the digits are copied as they stand, so an integer too long for a
  // double loses none of them. Other numbers pass through a double and are shown with the digit
  // setting 6.
  if (t.find_first_of(".eE") == std::string::npos) {
    out += t == "-0" ? "0" : t;
    return true;
  }
  out += format_shown_digits(number_value(v), 6);
  return true;
}

bool complex_text_into(const JsonObject& obj, std::string& out) {
  const JsonValue* re = obj.find("re");
  const JsonValue* im = obj.find("im");
  if (re == nullptr || im == nullptr || !re->is_number() || !im->is_number()) return false;
  const double r = number_value(*re), i = number_value(*im);
  out += format_shown_digits(r, 6);
  // The sign is written as the operator and the size after it, so an imaginary part of -2 gives "
  // - " and then the text of 2. A NaN may carry a sign bit, which is ignored here.
  out += std::signbit(i) && !std::isnan(i) ? " - " : " + ";
  out += format_shown_digits(std::fabs(i), 6);
  out += 'i';
  return true;
}

// On false, out may already hold the start of a list or object, so the caller must discard it, as
// explain_value_text does.
bool value_text_into(const JsonValue& v, std::string& out, int depth) {
  if (depth > kMaxDepth) return false;
  switch (v.kind()) {
    case JsonValue::Kind::Null:
      return false;
    case JsonValue::Kind::Bool:
      out += v.as_bool() ? "yes" : "no";
      return true;
    case JsonValue::Kind::Number:
      return number_text_into(v, out);
    case JsonValue::Kind::String:
      out += v.as_string();
      return true;
    case JsonValue::Kind::Array: {
      out += '[';
      bool first = true;
      for (const JsonValue& item : v.as_array()) {
        if (!first) out += ", ";
        first = false;
        if (!value_text_into(item, out, depth + 1)) return false;
      }
      out += ']';
      return true;
    }
    case JsonValue::Kind::Object: {
      const JsonObject& obj = v.as_object();
      // Exactly the two members re and im make a complex number; with a third member the object is
      // listed name by name. If either part is not a number, the value has no text.
      if (obj.size() == 2 && obj.find("re") != nullptr && obj.find("im") != nullptr) {
        return complex_text_into(obj, out);
      }
      out += '{';
      bool first = true;
      for (const auto& [name, item] : obj.members()) {
        if (!first) out += ", ";
        first = false;
        out += name;
        out += ": ";
        if (!value_text_into(item, out, depth + 1)) return false;
      }
      out += '}';
      return true;
    }
  }
  return false;
}

// An empty result stands for a missing unit, a null one and "1" alike.
std::string unit_text(const JsonValue& entry) {
  const JsonValue* unit = entry.find("unit");
  std::string text;
  if (unit == nullptr || unit->is_null()) return text;
  text = unit->is_string() ? unit->as_string() : write_json(*unit);
  // The unit of a plain number says nothing in a sentence.
  if (text == "1") text.clear();
  return text;
}

const JsonValue* find_entry(const JsonValue& data, std::string_view group, std::string_view name) {
  const JsonValue* entries = data.find(group);
  if (entries == nullptr || !entries->is_object()) return nullptr;
  return entries->find(name);
}

}  // namespace

std::optional<std::string> explain_value_text(const JsonValue& value) {
  std::string out;
  if (!value_text_into(value, out, 0)) return std::nullopt;
  return out;
}

// For example, "{in:m}" with an input m of value 3 and unit "kg" becomes "3 kg".
std::optional<std::string> fill_explanation(std::string_view tpl, const JsonValue& data) {
  std::string out;
  out.reserve(tpl.size() + 32);
  bool complete = true;
  std::size_t pos = 0;
  while (pos < tpl.size()) {
    const std::size_t open = tpl.find('{', pos);
    if (open == std::string_view::npos) {
      out.append(tpl.substr(pos));
      break;
    }
    out.append(tpl.substr(pos, open - pos));
    const std::size_t colon = tpl.find(':', open + 1);
    // Without a colon, close is npos as well, so the test of close below covers both cases.
    const std::size_t close = colon == std::string_view::npos ? colon : tpl.find('}', colon + 1);
    std::string_view kind = colon == std::string_view::npos ? std::string_view() : tpl.substr(open + 1, colon - open - 1);
    std::string_view name = close == std::string_view::npos ? std::string_view() : tpl.substr(colon + 1, close - colon - 1);
    const bool known_kind = kind == "in" || kind == "out" || kind == "val" || kind == "unit";
    if (close == std::string_view::npos || !known_kind || !is_placeholder_name(name)) {
      // A brace that opens no placeholder is kept as text, and the scan resumes right after it
      // rather than after the closing brace. In "{a {in:x}" the first kind reads as "a {in" and is
      // rejected, yet "{in:x}" is still found.
      out += '{';
      pos = open + 1;
      continue;
    }
    pos = close + 1;

    const JsonValue* entry = nullptr;
    if (kind == "in") {
      entry = find_entry(data, "inputs", name);
    } else if (kind == "out") {
      entry = find_entry(data, "outputs", name);
    } else {
      // For val and unit an output hides an input of the same name.
      entry = find_entry(data, "outputs", name);
      if (entry == nullptr) entry = find_entry(data, "inputs", name);
    }
    if (entry == nullptr || !entry->is_object()) {
      complete = false;
      continue;
    }
    const std::string unit = unit_text(*entry);
    if (kind == "unit") {
      // A placeholder that asks for the unit alone fails without one, whereas a value without a
      // unit is simply written bare.
      if (unit.empty()) complete = false;
      out += unit;
      continue;
    }
    const JsonValue* value = entry->find("value");
    std::optional<std::string> text = value != nullptr ? explain_value_text(*value) : std::nullopt;
    if (!text) {
      complete = false;
      continue;
    }
    out += *text;
    if (!unit.empty()) {
      out += ' ';
      out += unit;
    }
  }
  if (!complete) return std::nullopt;
  return out;
}

}  // namespace ov

// The compute bridge. The desktop and the engine meet through JSON text both ways, so
// a page's computation and a request typed by hand take the same road, and the request
// text travels on inside the result to the figure bridge, which finds the solved answer
// in this thread's answer cache under the same text.
#include "orvane/compute_bridge.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <variant>

#include "ov/ascii.hpp"
#include "ov/answer.hpp"
#include "ov/below_range.hpp"
#include "ov/coerce.hpp"
#include "ov/convert.hpp"
#include "ov/engine.hpp"
#include "ov/explain.hpp"
#include "ov/json_members.hpp"
#include "ov/ops.hpp"
#include "ov/unicode.hpp"
#include "orvane/page_names.hpp"

namespace orvane {
namespace {

using ov::JsonArray;
using ov::JsonObject;
using ov::JsonValue;

// Only a registration with this id has its index looked up in compute_result; with any other id
// the answer lines get no meanings from the capability's outputs and no explanation is drafted.
constexpr std::string_view kThisModel = "linear_algebra";

void put(JsonObject& obj, std::string key, JsonValue value) { ov::json_object_insert(obj, std::move(key), std::move(value)); }

using ov::detail::is_ascii_digit;

// Only `a` is folded, so `b` must be passed in lower case: "TRUE" matches "true", but "true" does
// not match "TRUE".
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

// A row is sent when it holds a value and is not the row being solved for.
bool is_sent(const FormInput& row, const std::optional<std::string>& target) {
  // A row of nothing but white space counts as empty and is left out, not sent as an empty string.
  return !ov::trim_white(row.value).empty() && (!target || row.symbol != *target);
}

// The unit text a sent row carries: only a row of a kind with a real unit carries one.
std::string_view carried_unit(const FormInput& row) {
  // With a kind unit that is empty or "1", whatever stands in row.unit is ignored. Otherwise the
  // view returned points into row.unit, so the row must outlive it.
  if (row.kind_unit.empty() || row.kind_unit == "1") return {};
  return ov::trim_white(row.unit);
}

// One value of an answer as read back from its JSON, before it is formatted for the page. The
// symbol is still the model's own; page names are put in at the very end of compute_result.
struct AnswerValue {
  std::string symbol;
  JsonValue value;
  std::string unit;
};

// The answer's values: its "values" triples, or else its primary "value" alone.
std::vector<AnswerValue> answer_values(const JsonValue& answer, const std::optional<std::string>& target) {
  std::vector<AnswerValue> out;
  const JsonValue* values = answer.find("values");
  if (values != nullptr && values->is_array() && !values->as_array().empty()) {
    out.reserve(values->as_array().size());
    for (const JsonValue& item : values->as_array()) {
      AnswerValue v;
      // An item that is no array, or lacks a part, still gives an entry with that part left at its
      // default, so the list stays as long as the answer's own.
      if (item.is_array()) {
        const JsonArray& t = item.as_array();
        if (!t.empty() && t[0].is_string()) v.symbol = t[0].as_string();
        if (t.size() > 1) v.value = t[1];
        if (t.size() > 2 && t[2].is_string()) v.unit = t[2].as_string();
      }
      out.push_back(std::move(v));
    }
    return out;
  }
  // Reached also when "values" is present but empty. A missing or null "value" gives an empty
  // list, and so a result without answer lines.
  const JsonValue* value = answer.find("value");
  if (value == nullptr || value->is_null()) return out;
  AnswerValue v;
  const JsonValue* named = answer.find("target");
  // The answer's own "target" comes first, then the target asked for, and the plain word "value"
  // when neither is there.
  v.symbol = named != nullptr && named->is_string() ? named->as_string() : target ? *target : std::string("value");
  v.value = *value;
  v.unit = ov::json_string_or(answer, "unit");
  out.push_back(std::move(v));
  return out;
}

// The page's input rows are searched before the capability's outputs, so a symbol found in both
// takes the row's meaning. A symbol known to neither gives an empty text, as does one looked up
// with a null `cap` and no row.
std::string meaning_of(std::string_view symbol, const CapabilityPageData& request, const CapData* cap) {
  for (const FormInput& row : request.inputs) {
    if (row.symbol == symbol) return row.meaning;
  }
  if (cap != nullptr) {
    for (const Output& out : cap->outputs) {
      if (out.symbol == symbol) return out.meaning;
    }
  }
  return {};
}

AnswerLine answer_line(const AnswerValue& v, const CapabilityPageData& request, const CapData* cap) {
  AnswerLine line;
  line.symbol = v.symbol;
  line.meaning = meaning_of(v.symbol, request, cap);
  // Null and booleans are worded here; other values go through the explanation's formatter, so a
  // line and the explanation can show a value alike. What the formatter declines is shown as its
  // JSON text.
  if (v.value.is_null()) {
    line.value_text = "none";
  } else if (v.value.is_bool()) {
    line.value_text = v.value.as_bool() ? "true" : "false";
  } else if (auto shown = ov::explain_value_text(v.value)) {
    line.value_text = std::move(*shown);
  } else {
    line.value_text = ov::write_json(v.value);
  }
  // Holds the number's own text from the answer, or a string without JSON quotes, independent of
  // how value_text was shortened or formatted.
  if (v.value.is_number()) line.full_text = v.value.number_text();
  else if (v.value.is_string()) line.full_text = v.value.as_string();
  else line.full_text = ov::write_json(v.value);
  // The unit "1" marks a plain number, so it is shown as no unit.
  line.unit = v.unit == "1" ? std::string() : v.unit;
  return line;
}

// Joins the two as "name: equation", but gives the name alone when the equation is missing or
// would only repeat it.
std::string method_text(const JsonValue& answer) {
  std::string name = ov::json_string_or(answer, "name");
  const std::string equation = ov::json_string_or(answer, "equation");
  if (equation.empty() || equation == name) return name;
  return name + ": " + equation;
}

// Builds the {"value": ..., "unit": ...} object that explanation_data stores under each symbol,
// for inputs and outputs alike.
JsonValue value_and_unit(JsonValue value, std::string unit) {
  JsonObject obj;
  put(obj, "value", std::move(value));
  put(obj, "unit", JsonValue::string(std::move(unit)));
  return JsonValue::object(std::move(obj));
}

}  // namespace

// Looks at whole runs of ASCII letters, in any case. "Exactly" and "exactness" count through their
// beginning, "inexact" does not, and "round" does not, since only "rounded" and "rounding" are
// matched in full.
bool speaks_of_exactness(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    if (!ov::detail::is_ascii_letter(static_cast<unsigned char>(text[at]))) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < text.size() && ov::detail::is_ascii_letter(static_cast<unsigned char>(text[end]))) ++end;
    std::string word(text.substr(at, end - at));
    for (char& c : word) c = ov::detail::ascii_lower(c);
    if (word.starts_with("exact") || word == "rounding" || word == "rounded") return true;
    at = end;
  }
  return false;
}

// Puts the remark inside a closing full stop: "Solved exactly." becomes "Solved exactly (for the
// numbers as read, not all as typed)." Text without a full stop gets the remark at its end.
std::string said_of_numbers_as_read(std::string_view text) {
  constexpr std::string_view kAsRead = " (for the numbers as read, not all as typed)";
  const bool sentence = text.ends_with(".");
  std::string out(sentence ? text.substr(0, text.size() - 1) : text);
  out += kAsRead;
  if (sentence) out += '.';
  return out;
}

// Types a value for the explanation only; the solve request sends the typed text itself. The order
// is boolean (for that type alone), whole number, decimal, then plain string. Numbers are tried
// whatever `type` says, and the text must come trimmed, since a space fails the character checks.
JsonValue typed_input_value(std::string_view text, std::string_view type) {
  if (type == "boolean") {
    if (equals_ignoring_ascii_case(text, "true")) return JsonValue::boolean(true);
    if (equals_ignoring_ascii_case(text, "false")) return JsonValue::boolean(false);
  }
  const bool negative = !text.empty() && text[0] == '-';
  std::string_view body = text;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) body.remove_prefix(1);
  // An empty text or a lone sign is no number and stays a string; the code below may then read
  // body[0].
  if (body.empty()) return JsonValue::string(std::string(text));

  bool all_digits = true;
  bool number_chars = true;
  for (char c : body) {
    all_digits = all_digits && is_ascii_digit(c);
    number_chars = number_chars && (is_ascii_digit(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E');
  }
  if (all_digits) {
    // JSON allows no leading zeros, so "-007" becomes -7 and "+000" becomes 0. The digits stay
    // text and never pass through a double, so a long integer keeps every digit.
    std::size_t first = body.find_first_not_of('0');
    std::string digits = first == std::string_view::npos ? std::string("0") : std::string(body.substr(first));
    if (negative) digits.insert(0, "-");
    return JsonValue::number(std::move(digits));
  }
  // The test of the first character stops a second sign: in "--5" the body is "-5", which
  // from_chars would accept. The character test keeps out words such as "inf" and "nan", which
  // from_chars also reads.
  if (number_chars && (is_ascii_digit(body[0]) || body[0] == '.')) {
    // from_chars takes no "+"; the sign has been checked above, so read the body and
    // put a "-" back.
    double x = 0.0;
    auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), x);
    // The whole body must be used up: "1.2.3" stops after 1.2 and stays a string, and so does
    // "1e999", which is out of a double's range.
    if (ec == std::errc() && end == body.data() + body.size() && std::isfinite(x)) {
      return JsonValue::number(ov::format_json_float(negative ? -x : x));
    }
  }
  return JsonValue::string(std::string(text));
}

// Writes each sent row as one string, value and unit joined by a space, such as "3 m". The row
// being solved for is left out even if it holds a value. The same text later goes to the figure
// bridge, so whatever that needs, the names included, has to be in it.
std::string write_solve_request(const CapabilityPageData& request) {
  JsonObject inputs;
  for (const FormInput& row : request.inputs) {
    if (!is_sent(row, request.target)) continue;
    std::string value(ov::trim_white(row.value));
    if (std::string_view unit = carried_unit(row); !unit.empty()) {
      value += ' ';
      value += unit;
    }
    put(inputs, row.symbol, JsonValue::string(std::move(value)));
  }
  JsonObject obj;
  put(obj, "key", JsonValue::string(request.key));
  put(obj, "inputs", JsonValue::object(std::move(inputs)));
  put(obj, "target", request.target ? JsonValue::string(*request.target) : JsonValue::null());
  // Page names that serialize to an empty object add no member, so a page without them sends only
  // key, inputs and target.
  if (ov::JsonValue names = request.names.to_json(); !names.as_object().empty()) put(obj, "names", std::move(names));
  return ov::write_json(JsonValue::object(std::move(obj)));
}

// Accepts inputs as an object of name to value or as an array of [name, value] pairs, keeping
// their order. Anything else, or a null `given`, gives an empty list. Entries after the first
// `most` are dropped without an error.
std::vector<ov::NamedInput> read_request_inputs(const JsonValue* given, std::size_t most) {
  std::vector<ov::NamedInput> inputs;
  if (given == nullptr) return inputs;
  if (given->is_object()) {
    const auto& members = given->as_object().members();
    inputs.reserve(std::min(members.size(), most));
    for (const auto& [name, value] : members) {
      if (inputs.size() == most) break;
      inputs.push_back(ov::NamedInput{name, ov::input_value_from_json(value)});
    }
  } else if (given->is_array()) {
    const JsonArray& items = given->as_array();
    inputs.reserve(std::min(items.size(), most));
    for (const JsonValue& item : items) {
      if (inputs.size() == most) break;
      std::string name;
      JsonValue value;
      if (item.is_array()) {
        const JsonArray& pair = item.as_array();
        // A malformed pair is not skipped: it becomes an input with an empty name or a default
        // value, and it counts towards `most`.
        if (!pair.empty() && pair[0].is_string()) name = pair[0].as_string();
        if (pair.size() >= 2) value = pair[1];
      }
      inputs.push_back(ov::NamedInput{std::move(name), ov::input_value_from_json(value)});
    }
  }
  return inputs;
}

// Solves a request given as JSON text and returns the answer as JSON text, leaving a solved answer
// in the cache for the figure bridge. Text that does not parse returns early with
// UNRECOGNIZED_FORMAT and leaves the cache untouched.
std::string solve_request_text(const ov::Model& model, std::string_view request_text) {
  auto parsed = ov::parse_json_text(request_text);
  if (auto* error = std::get_if<ov::JsonError>(&parsed)) {
    JsonObject obj;
    put(obj, "outcome", JsonValue::string("UNRECOGNIZED_FORMAT"));
    put(obj, "message", JsonValue::string("not a JSON request: " + error->text()));
    return ov::write_json(JsonValue::object(std::move(obj)));
  }
  const JsonValue& request = std::get<JsonValue>(parsed);

  const std::vector<ov::NamedInput> inputs = read_request_inputs(request.find("inputs"));
  std::string key = ov::json_string_or(request, "key");
  std::optional<std::string> target;
  if (const JsonValue* t = request.find("target"); t != nullptr && t->is_string()) target = t->as_string();

  // The step counter runs on across solves, so this solve's cost is the difference between the two
  // readings; nothing else that counts steps may come between them.
  const std::uint64_t steps_before = ov::step_budget().step_count;
  ov::Answer answer = ov::solve(model, key, inputs, target);
  const std::uint64_t steps = ov::step_budget().step_count - steps_before;

  // The text has to be written first, because the answer is moved into the cache entry below.
  std::string text = ov::write_answer_json(answer);
  std::optional<ov::CachedAnswer> entry;
  if (answer.outcome == "SOLVED") entry = ov::CachedAnswer{std::move(answer), steps};
  // The store is made for an unsolved answer too, with an empty entry. The key comes from the
  // parsed request, as in figure_list_text, so both sides reach the same one.
  ov::store_cached_answer(ov::figure_cache_key(request), std::move(entry));
  return text;
}

namespace {

// Builds {"inputs": {...}, "outputs": {...}}, each keyed by the model's symbols and not by the
// page's names. `values` is taken by value so that its contents can be moved out.
JsonValue explanation_data(const CapabilityPageData& request, std::vector<AnswerValue> values) {
  // The explanation sees each sent value typed, with the unit the row carries.
  JsonObject inputs;
  for (const FormInput& row : request.inputs) {
    if (!is_sent(row, request.target)) continue;
    put(inputs, row.symbol,
        value_and_unit(typed_input_value(ov::trim_white(row.value), row.type), std::string(carried_unit(row))));
  }
  JsonObject outputs;
  for (AnswerValue& v : values) put(outputs, v.symbol, value_and_unit(std::move(v.value), std::move(v.unit)));
  JsonObject context;
  put(context, "inputs", JsonValue::object(std::move(inputs)));
  put(context, "outputs", JsonValue::object(std::move(outputs)));
  return JsonValue::object(std::move(context));
}

}  // namespace

// For a caller that holds the parsed answer; compute_result uses the overload above, since it has
// already extracted the values.
JsonValue explanation_data(const CapabilityPageData& request, const JsonValue& answer) {
  return explanation_data(request, answer_values(answer, request.target));
}

// Writes the request, solves it through its text form, parses the answer text back and fills in
// the result. Page names come last, in page_in_names, so everything before that works on the
// model's own symbols and wording.
ComputeResult compute_result(const la::ModelRegistration& registration, const CapabilityPageData& request) {
  const ov::Model& model = registration.accessor();

  ComputeResult result;
  result.request_text = write_solve_request(request);

  // The time covers parsing the request, solving, writing the answer and storing it, but not the
  // page's formatting or its figures.
  const auto start = std::chrono::steady_clock::now();
  std::string answer_text = solve_request_text(model, result.request_text);
  const auto stop = std::chrono::steady_clock::now();
  result.elapsed_ms = stop < start ? 0.0 : std::chrono::duration<double, std::milli>(stop - start).count();

  auto parsed = ov::parse_json_text(answer_text);
  // An answer text that does not parse leaves a default value here, and without a string "outcome"
  // the result ends as INTERNAL_ERROR.
  const JsonValue answer = std::holds_alternative<JsonValue>(parsed) ? std::get<JsonValue>(std::move(parsed)) : JsonValue();
  const JsonValue* outcome = answer.find("outcome");
  result.outcome = outcome != nullptr && outcome->is_string() ? outcome->as_string() : std::string("INTERNAL_ERROR");
  result.solved = result.outcome == "SOLVED";
  result.message = ov::json_string_or(answer, "message");
  PageTexts texts;
  // An unsolved result still passes through page_in_names, so that its message speaks in the
  // page's names. It has no lines, method or explanation.
  if (!result.solved) {
    texts.result = std::move(result);
    return std::move(*page_in_names(std::move(texts), request.names).result);
  }

  const ModelIndex* index = registration.id == kThisModel ? model_index(registration.id) : nullptr;
  const CapData* cap = nullptr;
  const Explain* templates = nullptr;
  if (index != nullptr) {
    // `cap` and `templates` point into the index and stay null when the key has no entry; each is
    // looked up on its own, so one may exist without the other.
    if (auto it = index->caps.find(request.key); it != index->caps.end()) cap = &it->second;
    if (auto it = index->explain.find(request.key); it != index->explain.end()) templates = &it->second;
  }

  std::vector<AnswerValue> values = answer_values(answer, request.target);
  result.lines.reserve(values.size());
  for (const AnswerValue& v : values) result.lines.push_back(answer_line(v, request, cap));
  if (const JsonValue* assumptions = answer.find("assumptions"); assumptions != nullptr && assumptions->is_array()) {
    for (const JsonValue& a : assumptions->as_array()) {
      if (a.is_string()) result.assumptions.push_back(a.as_string());
    }
  }
  // Only the last assumption is tested, so the rounding line has to stay at the end of the list
  // for the flag to be set.
  result.read_rounded = !result.assumptions.empty() && ov::TypedRounding::is_line(result.assumptions.back());
  result.method = method_text(answer);
  if (result.read_rounded && speaks_of_exactness(result.method)) result.method = said_of_numbers_as_read(result.method);
  // Copied out here, like below_range, because `result` is moved into `texts` before the draft is
  // built.
  const bool read_rounded = result.read_rounded;
  std::string below_range;
  // With several such lines the last one is kept. It is still in the model's symbols;
  // written_explanation renames it.
  for (const std::string& line : result.assumptions) {
    if (ov::is_below_range_line(line)) below_range = line;
  }
  texts.result = std::move(result);
  // The standard template first, then the short one; a template with a placeholder the
  // computation cannot fill is passed over rather than shown half filled.
  if (templates != nullptr) {
    // The values can be moved now because the answer lines have already been made from them. The
    // draft is only filled inside page_in_names.
    ExplanationDraft draft{{}, explanation_data(request, std::move(values)), read_rounded, std::move(below_range)};
    for (const std::optional<std::string>* t : {&templates->standard, &templates->short_template})
      if (*t) draft.templates.push_back(**t);
    texts.explanation = std::move(draft);
  }
  return std::move(*page_in_names(std::move(texts), request.names).result);
}

}  // namespace orvane

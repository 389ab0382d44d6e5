// The ask answer: a refusal, or what was read as one capability followed by either the
// reasons the reading is incomplete or the engine's answer to it.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ask_steps.hpp"
#include "ov/answer.hpp"
#include "ov/ask.hpp"
#include "ov/engine.hpp"
#include "ov/join_texts.hpp"
#include "ov/number_text.hpp"
#include "ov/question_template.hpp"

namespace ov {
namespace {

using detail::join_texts;

void put(JsonObject& obj, std::string key, JsonValue value) { json_object_insert(obj, std::move(key), std::move(value)); }

}  // namespace

JsonValue make_refusal_answer(std::string outcome, std::string message) {
  JsonObject obj;
  put(obj, "outcome", JsonValue::string(std::move(outcome)));
  put(obj, "capability", JsonValue::null());
  put(obj, "inputs", JsonValue::object());
  put(obj, "target", JsonValue::null());
  put(obj, "message", JsonValue::string(std::move(message)));
  return JsonValue::object(std::move(obj));
}

std::pair<std::string, std::string_view> find_capability_name_kind(const Model& model, std::string_view key) {
  if (const Relation* r = find_relation(model.relations, key)) return {r->name, "formula"};
  if (const Procedure* p = find_procedure(model.procedures, key)) return {p->name, "procedure"};
  return {"", ""};
}

std::vector<AskAlternative> build_alternatives(const Model& model, std::span<const std::string> keys) {
  std::vector<AskAlternative> out;
  out.reserve(keys.size());
  for (const std::string& key : keys) out.push_back({key, find_capability_name_kind(model, key).first});
  return out;
}

JsonValue alternatives_to_json(std::span<const AskAlternative> alternatives) {
  JsonArray items;
  items.reserve(alternatives.size());
  for (const AskAlternative& a : alternatives) {
    JsonObject obj;
    put(obj, "capability", JsonValue::string(a.capability));
    put(obj, "name", JsonValue::string(a.name));
    items.push_back(JsonValue::object(std::move(obj)));
  }
  return JsonValue::array(std::move(items));
}

std::optional<JsonValue> remove_answer_entry(JsonValue& answer) {
  if (!answer.is_object()) return std::nullopt;
  auto& members = answer.as_object().members();
  for (auto it = members.begin(); it != members.end(); ++it) {
    if (it->first == "answer") {
      JsonValue removed = std::move(it->second);
      members.erase(it);
      return removed;
    }
  }
  return std::nullopt;
}

std::vector<NamedInput> clone_named_inputs(std::span<const NamedInput> inputs) {
  std::vector<NamedInput> out;
  out.reserve(inputs.size());
  for (const NamedInput& in : inputs) out.push_back({in.name, clone_input_value(in.value)});
  return out;
}

JsonValue strings_to_json_array(std::span<const std::string> strings) {
  JsonArray items;
  items.reserve(strings.size());
  for (const std::string& s : strings) items.push_back(JsonValue::string(s));
  return JsonValue::array(std::move(items));
}

namespace {

// Keys 1 to 8 of the read-capability shape: what was read, the request, the alternatives.
JsonObject read_capability_members(const Reading& reading, std::string_view name, std::string_view kind,
                                   std::string_view reading_kind, std::span<const AskAlternative> alternatives) {
  const bool formula = kind == "formula";
  // A symbol read twice keeps its first place and its last value.
  JsonObject inputs;
  for (const NamedInput& in : reading.inputs) json_object_insert(inputs, in.name, input_value_to_json(in.value));

  JsonObject request;
  put(request, "key", JsonValue::string(reading.key));
  put(request, "inputs", JsonValue::object(inputs));
  put(request, "target", formula && reading.target ? JsonValue::string(*reading.target) : JsonValue::null());

  JsonObject obj;
  put(obj, "capability", JsonValue::string(reading.key));
  put(obj, "name", JsonValue::string(std::string(name)));
  put(obj, "kind", JsonValue::string(std::string(kind)));
  put(obj, "inputs", JsonValue::object(std::move(inputs)));
  put(obj, "target", reading.target ? JsonValue::string(*reading.target) : JsonValue::null());
  put(obj, "request", JsonValue::object(std::move(request)));
  put(obj, "reading", JsonValue::string(std::string(reading_kind)));
  if (!alternatives.empty()) put(obj, "alternatives", alternatives_to_json(alternatives));
  return obj;
}

// The unknowns of a system the question writes out, in the order of the coefficient
// matrix's columns, so that the page can say which entry of a solution is which unknown.
void put_unknowns(JsonObject& obj, const Reading& reading) {
  if (!reading.unknowns.empty()) put(obj, "unknowns", strings_to_json_array(reading.unknowns));
}

// The answer to a reading that lacks something: what it lacks, in words, and the form to
// fill.
JsonValue asked_back(JsonObject obj, const Reading& reading, std::string_view name) {
  std::vector<std::string> reasons;
  std::vector<std::string> needs;
  for (const std::string& need : reading.needs)
    if (!reading.need_stands_for_a_name(need)) needs.push_back(need);
  if (reading.function_for_table) needs.clear();
  if (!needs.empty()) reasons.push_back("it needs: " + join_texts(needs, ", "));
  if (reading.unplaced > 0 && !reading.function_for_table)
    reasons.push_back(std::to_string(reading.unplaced) + " stated value(s) could not be placed");
  for (const Reading::UnusedValue& unused : reading.unused_values) reasons.push_back(unused.hint);
  for (const std::string& doubt : reading.doubts) reasons.push_back(doubt);
  put(obj, "outcome", JsonValue::string("NEEDS_INPUT"));
  put(obj, "needs", strings_to_json_array(reading.needs));
  put(obj, "message", JsonValue::string("This looks like " + std::string(name) +
                                        ", but the question could not be read completely (" + join_texts(reasons, "; ") +
                                        "). Check the inputs and solve it from the form."));
  // An empty input that stands for a name the question never gives is told by that
  // name, so that its form calls it so.
  JsonObject names;
  for (const Reading::NeedOfName& n : reading.needs_of_names_never_given)
    json_object_insert(names, n.need, JsonValue::string(n.name));
  if (!names.empty()) put(obj, "question_names", JsonValue::object(std::move(names)));
  put_unknowns(obj, reading);
  return JsonValue::object(std::move(obj));
}

// The engine's answer to a complete reading, with the values it leaves unused named;
// asked back instead where a tolerance left unused asks for more than the capability's
// own stop gives a result of this size.
JsonValue solved_reading_answer(JsonObject obj, const Reading& reading, std::string_view name, const Answer& answer) {
  JsonValue nested = answer_to_json(answer);
  std::optional<JsonValue> unused;
  if (!reading.unused_values.empty() && answer.outcome == "SOLVED") {
    unused = reader_detail::unused_value_notes(nested, reading.unused_values);
    if (!unused) return asked_back(std::move(obj), reading, name);
  }
  put(obj, "outcome", JsonValue::string(answer.outcome));
  put(obj, "message", JsonValue::string(answer.outcome == "SOLVED" ? std::string(name) + "." : answer.message));
  put(obj, "answer", std::move(nested));
  put_unknowns(obj, reading);
  if (unused) put(obj, "unused_values", std::move(*unused));
  return JsonValue::object(std::move(obj));
}

}  // namespace

Answer solve_reading(const Model& model, const Reading& reading) {
  const bool formula = find_capability_name_kind(model, reading.key).second == "formula";
  return solve(model, reading.key, reading.inputs, formula ? reading.target : std::nullopt);
}

std::optional<JsonValue> reader_detail::unused_value_notes(const JsonValue& solved,
                                                           std::span<const Reading::UnusedValue> unused) {
  // The size of the result the tolerance is asked of: the largest magnitude among the
  // numbers of the output solved for (the first without one), at least 1.
  const JsonValue* solved_for = solved.is_object() ? solved.find("solved_for") : nullptr;
  const JsonValue* values = solved.is_object() ? solved.find("values") : nullptr;
  double size = 1.0;
  const auto grow = [&size](const auto& self, const JsonValue& v) -> void {
    if (v.is_number()) {
      const double x = std::fabs(detail::read_decimal(v.number_text()).value_or(0.0));
      if (size < x) size = x;
    } else if (v.is_array()) {
      for (const JsonValue& e : v.as_array()) self(self, e);
    }
  };
  if (values != nullptr && values->is_array()) {
    for (const JsonValue& entry : values->as_array()) {
      if (!entry.is_array() || entry.as_array().size() < 2) continue;
      const JsonValue& symbol = entry.as_array()[0];
      if (solved_for != nullptr && solved_for->is_string() &&
          !(symbol.is_string() && symbol.as_string() == solved_for->as_string()))
        continue;
      grow(grow, entry.as_array()[1]);
      break;
    }
  }
  JsonArray notes;
  for (const Reading::UnusedValue& u : unused) {
    if (!(u.asked >= u.own * size)) return std::nullopt;
    notes.push_back(JsonValue::string(u.note));
  }
  return JsonValue::array(std::move(notes));
}

JsonValue answer_with_capability(const Model& model, const Reading& reading, std::string_view reading_kind,
                                 std::span<const AskAlternative> alternatives) {
  auto [name, kind] = find_capability_name_kind(model, reading.key);
  JsonObject obj = read_capability_members(reading, name, kind, reading_kind, alternatives);
  // A value typed with an empty place is refused by its place, as the form refuses it,
  // whatever else the reading lacks: the engine reads every value given before it asks
  // for one missing, and no other value can stand in for it.
  if (!reading.typed_empty_place && (!reading.needs.empty() || reading.unplaced > 0 || !reading.doubts.empty()))
    return asked_back(std::move(obj), reading, name);
  return solved_reading_answer(std::move(obj), reading, name, solve_reading(model, reading));
}

JsonValue answer_with_solved_reading(const Model& model, const Reading& reading, std::string_view reading_kind,
                                     const Answer& answer, std::span<const AskAlternative> alternatives) {
  auto [name, kind] = find_capability_name_kind(model, reading.key);
  return solved_reading_answer(read_capability_members(reading, name, kind, reading_kind, alternatives), reading, name,
                               answer);
}

void reader_detail::put(JsonValue& answer, std::string key, JsonValue value) {
  json_object_insert(answer.as_object(), std::move(key), std::move(value));
}

void reader_detail::rewrite_as_ambiguous(JsonValue& answer, std::string message) {
  remove_answer_entry(answer);
  put(answer, "outcome", JsonValue::string("AMBIGUOUS"));
  put(answer, "message", JsonValue::string(std::move(message)));
}

namespace {

// The engine's message without its closing period, to stand inside a sentence.
std::string_view without_period(std::string_view message) {
  if (!message.empty() && message.back() == '.') message.remove_suffix(1);
  return message;
}

}  // namespace

JsonValue reader_detail::refusal_with_every_reason(const Model& model, std::span<const Answer> refusals,
                                                   std::span<const std::string> keys) {
  std::vector<std::string> reasons;
  for (const Answer& r : refusals) reasons.emplace_back(without_period(r.message));
  JsonValue answer = make_refusal_answer("INVALID_INPUT",
                                         "None of the capabilities that read this question takes these values (" +
                                             join_texts(reasons, "; ") + ").");
  put(answer, "alternatives", alternatives_to_json(build_alternatives(model, keys)));
  return answer;
}

// The inputs an answer says it read; none for a refusal.
std::vector<NamedInput> reader_detail::inputs_read(const JsonValue& answer) {
  std::vector<NamedInput> read;
  const JsonValue* inputs = answer.find("inputs");
  if (inputs == nullptr || !inputs->is_object()) return read;
  for (const JsonMember& m : inputs->as_object().members()) read.push_back({m.first, input_value_from_json(m.second)});
  return read;
}

// The reading an answer of a capability was given from: its capability, the inputs it
// read and its target; nothing for an answer of none.
std::optional<Reading> reader_detail::reading_of_answer(const JsonValue& answer) {
  const JsonValue* key = answer.find("capability");
  if (key == nullptr || !key->is_string()) return std::nullopt;
  Reading reading;
  reading.key = key->as_string();
  reading.inputs = inputs_read(answer);
  if (const JsonValue* target = answer.find("target"); target != nullptr && target->is_string())
    reading.target = target->as_string();
  if (const JsonValue* unknowns = answer.find("unknowns"); unknowns != nullptr && unknowns->is_array())
    for (const JsonValue& unknown : unknowns->as_array())
      if (unknown.is_string()) reading.unknowns.push_back(unknown.as_string());
  // A value the answer names as unused was found to change nothing it computed: its note
  // says so wherever the reading is answered again.
  if (const JsonValue* unused = answer.find("unused_values"); unused != nullptr && unused->is_array())
    for (const JsonValue& note : unused->as_array())
      if (note.is_string()) reading.unused_values.push_back({note.as_string(), note.as_string()});
  return reading;
}

bool reader_detail::has_outcome(const JsonValue& answer, std::string_view wanted) {
  const JsonValue* outcome = answer.find("outcome");
  return outcome != nullptr && outcome->is_string() && outcome->as_string() == wanted;
}

bool reader_detail::is_solved(const JsonValue& answer) { return has_outcome(answer, "SOLVED"); }

// Whether a documented form ("form") or the general readers ("reader") read the answer.
bool reader_detail::has_reading(const JsonValue& answer, std::string_view kind) {
  const JsonValue* reading = answer.find("reading");
  return reading != nullptr && reading->is_string() && reading->as_string() == kind;
}

// The capability an answer is of, or nothing (a refusal that names none).
const Procedure* reader_detail::procedure_of_answer(const Model& model, const JsonValue& answer) {
  const JsonValue* key = answer.find("capability");
  return key == nullptr || !key->is_string() ? nullptr : find_procedure(model.procedures, key->as_string());
}

}  // namespace ov

// Questions in words, as any bytes, asked of the built-in model and searched for among its
// capabilities. Besides not crashing and not throwing:
// - the answer is an object of one of the two shapes (a refusal opens with "outcome", a
//   reading with "capability"), with a known outcome and a message that is not empty;
// - its JSON text reads back unchanged;
// - a reading that was solved nests the engine's answer with the same outcome, and never
//   meets a defect of the engine; a reading rewritten as AMBIGUOUS names its alternatives;
// - the same question asked twice gives the same answer, the second time on the Ask box's
//   one line, its line breaks marked;
// - the search's JSON text reads back as an array of at most the asked number of hits.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "fuzz_check.hpp"
#include "la/registration.hpp"
#include "ov/answer.hpp"
#include "ov/ask.hpp"
#include "ov/json.hpp"
#include "ov/reader_index.hpp"

namespace {

using ov::fuzz::check;

constexpr std::size_t kSearchLimit = 8;
// INTERNAL_ERROR also stands for a result that failed its check, which is no defect.
constexpr std::array<std::string_view, 7> kOutcomes = {"SOLVED",      "INVALID_INPUT", "UNRECOGNIZED_FORMAT",
                                                       "AMBIGUOUS",   "NEEDS_INPUT",   "OUT_OF_SCOPE",
                                                       "INTERNAL_ERROR"};

const ov::JsonValue* member(const ov::JsonValue& obj, std::string_view key) { return obj.find(key); }

std::string string_member(const ov::JsonValue& obj, std::string_view key, const std::string& json) {
  const ov::JsonValue* v = member(obj, key);
  check(v != nullptr && v->is_string(), "the answer's outcome and message are strings", json);
  return v->as_string();
}

void check_answer(const ov::JsonValue& answer, const std::string& json) {
  check(answer.is_object() && !answer.as_object().empty(), "the answer is an object", json);
  const std::string& first = answer.as_object().members().front().first;
  check(first == "outcome" || first == "capability", "the answer opens with its outcome or its capability", json);
  const std::string outcome = string_member(answer, "outcome", json);
  const std::string message = string_member(answer, "message", json);
  bool known = false;
  for (std::string_view o : kOutcomes) known = known || o == outcome;
  check(known, "the outcome is one of the known codes", json);
  check(!message.empty(), "every answer has a message", json);
  check(message != ov::kInternalErrorMessage, "no question meets a defect of the reader or the engine", json);
  if (first == "outcome") return;

  const ov::JsonValue* request = member(answer, "request");
  check(request != nullptr && request->is_object(), "a reading carries its solve request", json);
  if (const ov::JsonValue* nested = member(answer, "answer")) {
    const ov::JsonValue* nested_outcome = member(*nested, "outcome");
    check(nested_outcome != nullptr && nested_outcome->is_string() && nested_outcome->as_string() == outcome,
          "a solved reading's outcome is the engine's", json);
  }
  if (outcome == "AMBIGUOUS") {
    const ov::JsonValue* alternatives = member(answer, "alternatives");
    check(alternatives != nullptr && alternatives->is_array() && !alternatives->as_array().empty(),
          "an AMBIGUOUS reading names its alternatives", json);
    check(member(answer, "answer") == nullptr, "an AMBIGUOUS reading shows no answer", json);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view question = ov::fuzz::as_text(data, size);
  const ov::Model& model = la::linear_algebra_model();

  const ov::JsonValue answer = ov::ask(model, question);
  const std::string json = ov::write_json(answer);
  auto reread = ov::parse_json_text(json);
  check(std::holds_alternative<ov::JsonValue>(reread), "the answer JSON reads back", json);
  check(ov::write_json(std::get<ov::JsonValue>(reread)) == json, "the answer JSON reads back unchanged", json);
  check_answer(answer, json);
  // Asked again as the Ask box holds it, its line breaks marked on one line.
  check(ov::ask_json(model, ov::question_on_one_line(question)) == json,
        "the same question twice, once on the Ask box's one line, gives the same answer", json);

  const std::string hits = ov::search_capabilities(model, question, kSearchLimit);
  auto hits_read = ov::parse_json_text(hits);
  check(std::holds_alternative<ov::JsonValue>(hits_read), "the search JSON reads back", hits);
  const ov::JsonValue& list = std::get<ov::JsonValue>(hits_read);
  check(list.is_array() && list.as_array().size() <= kSearchLimit, "the search gives at most the asked hits", hits);
  return 0;
}

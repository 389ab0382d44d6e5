// Writes the seeds that follow from the built-in model into <folder>/<target>/: every
// documented question's request and its re-worded checks (solve), each of their input
// values under a declaration of its type (coerce), the documented forms as JSON texts
// (json), every documented question as it is written (ask), the model's keys
// and input symbols as the words of a dictionary (solve.dict), and the words of its
// capability names and keywords as another (ask.dict). Generated rather than kept, so that a new capability's questions become
// seeds without anyone copying them.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "coerce_specs.hpp"
#include "la/registration.hpp"
#include "ov/json.hpp"
#include "ov/model.hpp"

namespace {

namespace fs = std::filesystem;

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

struct SeedWriter {
  fs::path root;
  int count = 0;

  void request(const std::string& name, const std::string& key, const ov::JsonValue& inputs) {
    ov::JsonObject obj;
    ov::json_object_insert(obj, "key", ov::JsonValue::string(key));
    ov::json_object_insert(obj, "inputs", inputs);
    write_file(root / "solve" / (name + ".json"), ov::write_json(ov::JsonValue::object(std::move(obj))));
    ++count;
  }

  // The type byte, then 0 for a text or 1 for JSON, then the value.
  void inputs(const std::string& name, const ov::Procedure& procedure, const ov::JsonValue& inputs) {
    int i = 0;
    for (const auto& [symbol, value] : inputs.as_object().members()) {
      std::string type = "text";
      for (const ov::InputSpec& spec : procedure.inputs) {
        if (spec.symbol == symbol) type = spec.type;
      }
      std::string bytes(1, static_cast<char>(ov::fuzz::coerce_spec_index(type)));
      if (value.is_string()) {
        bytes += '\0';
        bytes += value.as_string();
      } else {
        bytes += '\1';
        bytes += ov::write_json(value);
      }
      write_file(root / "coerce" / (name + "-" + std::to_string(i++)), bytes);
      ++count;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  SeedWriter seeds{argv[1]};
  for (const char* target : {"solve", "coerce", "json", "ask"}) fs::create_directories(seeds.root / target);
  const ov::Model& model = la::linear_algebra_model();
  int form_number = 0;
  for (const ov::JsonValue& form : model.forms) {
    // A refused question documents no key and no inputs: only its text is a seed.
    const ov::JsonValue* key_value = form.find("key");
    const std::string key = key_value != nullptr && key_value->is_string() ? key_value->as_string() : "refused";
    const std::string name = key + "-" + std::to_string(form_number++);
    write_file(seeds.root / "json" / (name + ".json"), ov::write_json(form));
    ++seeds.count;
    if (const ov::JsonValue* q = form.find("q"); q != nullptr && q->is_string()) {
      write_file(seeds.root / "ask" / (name + ".txt"), q->as_string());
      ++seeds.count;
    }
    const ov::Procedure* procedure = ov::find_procedure(model.procedures, key);
    const ov::JsonValue* inputs = form.find("inputs");
    if (procedure == nullptr || inputs == nullptr || !inputs->is_object()) continue;
    seeds.request(name, key, *inputs);
    seeds.inputs(name, *procedure, *inputs);
    int check_number = 0;
    if (const ov::JsonValue* checks = form.find("checks")) {
      for (const ov::JsonValue& check : checks->as_array()) {
        const std::string check_name = name + "-check-" + std::to_string(check_number++);
        seeds.request(check_name, key, *check.find("inputs"));
        seeds.inputs(check_name, *procedure, *check.find("inputs"));
      }
    }
  }
  // The solve target's dictionary gains every key and input symbol of the model.
  std::string words;
  for (const ov::Procedure& procedure : model.procedures) {
    words += ov::write_json(ov::JsonValue::string(procedure.key)) + "\n";
    for (const ov::InputSpec& spec : procedure.inputs) {
      words += ov::write_json(ov::JsonValue::string("\"" + spec.symbol + "\":")) + "\n";
    }
  }
  write_file(seeds.root / "solve.dict", words);
  // The ask target's dictionary: the words that name capabilities.
  std::string ask_words;
  std::set<std::string> seen;
  for (const ov::Procedure& procedure : model.procedures) {
    std::vector<std::string> texts = procedure.keywords;
    texts.push_back(procedure.name);
    for (const std::string& text : texts) {
      std::size_t from = 0;
      while (from < text.size()) {
        std::size_t to = text.find(' ', from);
        if (to == std::string::npos) to = text.size();
        std::string word = text.substr(from, to - from);
        if (!word.empty() && seen.insert(word).second) ask_words += ov::write_json(ov::JsonValue::string(word)) + "\n";
        from = to + 1;
      }
    }
  }
  write_file(seeds.root / "ask.dict", ask_words);
  std::printf("wrote %d seeds from %zu documented questions into %s\n", seeds.count, model.forms.size(),
              seeds.root.c_str());
  return 0;
}

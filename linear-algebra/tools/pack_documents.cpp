#include "pack_documents.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "ov/json.hpp"
#include "ov/json_members.hpp"

namespace la {
namespace {

using ov::JsonArray;
using ov::JsonObject;
using ov::JsonValue;

// The first inconsistency ends the packing; it never leaves this file.
struct PackFailure {
  std::string message;
};

[[noreturn]] void fail(std::string_view file, std::string_view what) {
  throw PackFailure{std::string(file) + ": " + std::string(what)};
}

JsonValue clone(const JsonValue& v) {
  switch (v.kind()) {
    case JsonValue::Kind::Null: return JsonValue::null();
    case JsonValue::Kind::Bool: return JsonValue::boolean(v.as_bool());
    case JsonValue::Kind::Number: return JsonValue::number(v.number_text());
    case JsonValue::Kind::String: return JsonValue::string(v.as_string());
    case JsonValue::Kind::Array: return JsonValue::array(ov::clone_json_array(v.as_array()));
    case JsonValue::Kind::Object: return JsonValue::object(ov::clone_json_object(v.as_object()));
  }
  return JsonValue::null();
}

void put(JsonObject& obj, std::string key, JsonValue value) { ov::json_object_insert(obj, std::move(key), std::move(value)); }

JsonValue parse(const PackSource& src) {
  auto parsed = ov::parse_json_text(src.text);
  if (auto* err = std::get_if<ov::JsonError>(&parsed)) fail(src.name, err->text());
  return std::move(std::get<JsonValue>(parsed));
}

const JsonValue& need(const JsonValue& obj, std::string_view key, std::string_view file, std::string_view where) {
  const JsonValue* v = obj.find(key);
  if (!v) fail(file, std::string(where) + " lacks \"" + std::string(key) + "\"");
  return *v;
}

const JsonObject& need_object(const JsonValue& obj, std::string_view key, std::string_view file,
                              std::string_view where) {
  const JsonValue& v = need(obj, key, file, where);
  if (!v.is_object()) fail(file, std::string(where) + ": \"" + std::string(key) + "\" must be an object");
  return v.as_object();
}

const JsonArray& need_array(const JsonValue& obj, std::string_view key, std::string_view file,
                            std::string_view where) {
  const JsonValue& v = need(obj, key, file, where);
  if (!v.is_array()) fail(file, std::string(where) + ": \"" + std::string(key) + "\" must be a list");
  return v.as_array();
}

const std::string& need_text(const JsonValue& obj, std::string_view key, std::string_view file,
                             std::string_view where) {
  const JsonValue& v = need(obj, key, file, where);
  if (!v.is_string()) fail(file, std::string(where) + ": \"" + std::string(key) + "\" must be a text");
  return v.as_string();
}

const std::string* text_of(const JsonValue* v) { return v && v->is_string() ? &v->as_string() : nullptr; }

std::string file_stem(std::string_view path) {
  std::size_t slash = path.find_last_of('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  if (path.ends_with(".json")) path.remove_suffix(5);
  return std::string(path);
}

bool is_capability_key(std::string_view key) {
  if (key.size() < 4 || key.size() > 28) return false;
  if (!(key.front() >= 'a' && key.front() <= 'z')) return false;
  return std::all_of(key.begin(), key.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

bool is_symbol_name(std::string_view name) {
  if (name.empty()) return false;
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (!letter(name.front())) return false;
  return std::all_of(name.begin(), name.end(), [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

// Every placeholder of an explanation template must name a symbol of its capability,
// or the explanation could never be filled in. Units are empty throughout this model,
// so a {unit:NAME} placeholder could never be filled either.
void check_template(std::string_view tmpl, const std::set<std::string>& ins, const std::set<std::string>& outs,
                    std::string_view file, std::string_view which) {
  if (tmpl.empty()) fail(file, std::string("explanation \"") + std::string(which) + "\" is empty");
  std::size_t pos = 0;
  while ((pos = tmpl.find('{', pos)) != std::string_view::npos) {
    std::size_t colon = tmpl.find(':', pos + 1);
    if (colon == std::string_view::npos) break;
    std::string_view kind = tmpl.substr(pos + 1, colon - pos - 1);
    std::size_t close = tmpl.find('}', colon + 1);
    bool known_kind = kind == "in" || kind == "out" || kind == "val" || kind == "unit";
    if (!known_kind || close == std::string_view::npos) {
      ++pos;
      continue;
    }
    std::string name(tmpl.substr(colon + 1, close - colon - 1));
    if (!is_symbol_name(name)) {
      ++pos;
      continue;
    }
    bool ok = (kind == "in" && ins.count(name)) || (kind == "out" && outs.count(name)) ||
              (kind == "val" && (ins.count(name) || outs.count(name)));
    if (!ok) {
      fail(file, std::string("explanation \"") + std::string(which) + "\" has a placeholder that cannot be filled: {" +
                     std::string(kind) + ":" + name + "}");
    }
    pos = close + 1;
  }
}

// A procedure's topic names the shown topic first and may narrow it down after " / ":
// "vectors / length and distance" belongs under "Vectors". Letters compare without case.
bool topic_is_listed_as(std::string_view topic, std::string_view shown) {
  if (std::size_t cut = topic.find(" / "); cut != std::string_view::npos) topic = topic.substr(0, cut);
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return topic.size() == shown.size() &&
         std::equal(topic.begin(), topic.end(), shown.begin(), [&](char a, char b) { return lower(a) == lower(b); });
}

// The layout-tree rules the desktop applies before it typesets a formula: a tree that
// breaks them would only show as fallback text, so it is refused here, at build time.
std::string math_tree_fault(const JsonValue& v) {
  auto not_node = [](const JsonValue& x) { return !x.is_array() || x.as_array().empty() || !x.as_array()[0].is_string(); };
  if (not_node(v)) return "not a node: " + ov::write_json(clone(v));
  const JsonArray& a = v.as_array();
  const std::string& tag = a[0].as_string();
  const std::size_t n = a.size() - 1;
  auto unknown = [&] { return "unknown node " + tag + " with " + std::to_string(n) + " arguments"; };
  auto sub = [&](std::size_t i) { return math_tree_fault(a[i]); };
  if (tag.size() == 1 && std::string_view("iknoprt").find(tag[0]) != std::string_view::npos) {
    return n == 0 || !a[1].is_string() ? tag + ": text" : "";
  }
  if (tag == "s") {
    if (n == 0 || !a[1].is_number()) return "s: em";
    const std::string& t = a[1].number_text();
    double em = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), em);
    return ec != std::errc() || end != t.data() + t.size() || !std::isfinite(em) ? "s: em" : "";
  }
  if (tag == "g") {
    if (n == 0 || !a[1].is_array()) return "g: row";
    for (const JsonValue& x : a[1].as_array()) {
      if (std::string f = math_tree_fault(x); !f.empty()) return f;
    }
    return "";
  }
  auto all = [&](std::initializer_list<std::size_t> idx) -> std::string {
    for (std::size_t i : idx) {
      if (std::string f = sub(i); !f.empty()) return f;
    }
    return "";
  };
  if (tag == "_" || tag == "^") return n == 2 ? all({1, 2}) : unknown();
  if (tag == "^_") return n == 3 ? all({1, 2, 3}) : unknown();
  if (tag == "f") return n >= 2 ? all({1, 2}) : unknown();
  if (tag == "q") return n == 0 ? unknown() : n >= 2 ? all({1, 2}) : all({1});
  if (tag == "a") return n != 2 ? unknown() : !a[1].is_string() ? "a: text" : all({2});
  if (tag == "d") return n != 3 ? unknown() : !a[1].is_string() || !a[2].is_string() ? "d: text" : all({3});
  if (tag == "L") {
    if (n != 3) return unknown();
    if (!a[1].is_string()) return "L: text";
    for (std::size_t i : {2u, 3u}) {
      if (a[i].is_null()) continue;
      if (std::string f = sub(i); !f.empty()) return f;
    }
    return "";
  }
  if (tag == "m") {
    if (n < 3) return unknown();
    if (!a[1].is_array()) return "m: rows";
    for (const JsonValue& row : a[1].as_array()) {
      if (!row.is_array()) return "m: row";
      for (const JsonValue& cell : row.as_array()) {
        if (std::string f = math_tree_fault(cell); !f.empty()) return f;
      }
    }
    return !a[2].is_string() || !a[3].is_string() ? "m: text" : "";
  }
  return unknown();
}

// The display entry as the desktop's strict reader takes it: a wrong type anywhere
// would leave the whole index unread.
void check_display(const JsonValue& display, std::string_view f) {
  static const std::set<std::string, std::less<>> known = {"name", "kind", "purpose", "eq", "conditions", "outputs",
                                                           "question", "example"};
  for (const auto& [key, value] : display.as_object().members()) {
    if (!known.count(key)) fail(f, "the display entry has an unknown key \"" + key + "\"");
    if ((key == "purpose" || key == "question") && !value.is_string()) fail(f, "\"" + key + "\" must be a text");
  }
  if (const JsonValue* eq = display.find("eq")) {
    if (!eq->is_array()) fail(f, "\"eq\" must be a list of runs");
    for (const JsonValue& run : eq->as_array()) {
      const bool ok = run.is_array() && run.as_array().size() == 2 && run.as_array()[0].is_string() &&
                      run.as_array()[1].is_number() &&
                      run.as_array()[1].number_text().find_first_not_of("0123456789") == std::string::npos &&
                      run.as_array()[1].number_text().size() <= 3 && std::stoi(run.as_array()[1].number_text()) <= 255;
      if (!ok) fail(f, "an equation run must be [text, style 0 to 255]: " + ov::write_json(clone(run)));
    }
  }
  if (const JsonValue* conditions = display.find("conditions")) {
    if (!conditions->is_array()) fail(f, "\"conditions\" must be a list of texts");
    for (const JsonValue& c : conditions->as_array()) {
      if (!c.is_string()) fail(f, "\"conditions\" must be a list of texts");
    }
  }
  for (const JsonValue& out : need_array(display, "outputs", f, "the display entry")) {
    if (!out.is_object()) fail(f, "a display output must be an object");
    for (const auto& [key, value] : out.as_object().members()) {
      if (key != "symbol" && key != "meaning" && key != "unit") fail(f, "a display output has an unknown key \"" + key + "\"");
      if (!value.is_string()) fail(f, "a display output's \"" + key + "\" must be a text");
    }
  }
}

struct Capability {
  std::string file;
  std::string key;
  std::string topic;
  std::string name;
  JsonValue procedure;
  JsonArray forms;
  JsonValue cap_data;
  JsonValue explain;
};

Capability read_capability(const PackSource& src) {
  const std::string& f = src.name;
  JsonValue doc = parse(src);
  if (!doc.is_object()) fail(f, "a capability file must hold one object");

  Capability cap;
  cap.file = f;
  cap.key = need_text(doc, "key", f, "the capability");
  if (!is_capability_key(cap.key)) fail(f, "\"" + cap.key + "\" is not a capability key (lower_snake_case, 4 to 28 characters)");
  if (file_stem(f) != cap.key) fail(f, "the file must be named after its key " + cap.key + ".json");

  // The model entry, as the engine reads it.
  const JsonValue& proc = need(doc, "procedure", f, "the capability");
  if (!proc.is_object()) fail(f, "\"procedure\" must be an object");
  if (need_text(proc, "key", f, "the procedure") != cap.key) fail(f, "the procedure's key differs from the file's key");
  cap.name = need_text(proc, "name", f, "the procedure");
  if (cap.name.empty()) fail(f, "the procedure's name is empty");
  cap.topic = need_text(proc, "topic", f, "the procedure");
  const JsonValue* native = proc.find("native");
  if (!native || !native->is_bool() || !native->as_bool()) fail(f, "the procedure must be marked \"native\": true");

  std::vector<std::string> inputs;
  std::set<std::string> input_set;
  std::set<std::string> number_inputs;
  for (const JsonValue& in : need_array(proc, "inputs", f, "the procedure")) {
    const std::string& sym = need_text(in, "symbol", f, "an input");
    if (!input_set.insert(sym).second) fail(f, "the input " + sym + " is declared twice");
    const JsonValue* req = in.find("required");
    if (req && req->is_bool() && !req->as_bool()) fail(f, "the input " + sym + " must be required");
    const std::string* type = text_of(in.find("type"));
    if (type && (*type == "number" || *type == "integer")) number_inputs.insert(sym);
    inputs.push_back(sym);
  }
  std::vector<std::string> outputs;
  std::set<std::string> output_set;
  for (const JsonValue& out : need_array(proc, "outputs", f, "the procedure")) {
    const std::string& sym = need_text(out, "symbol", f, "an output");
    if (!output_set.insert(sym).second) fail(f, "the output " + sym + " is declared twice");
    outputs.push_back(sym);
  }
  cap.procedure = clone(proc);

  // Documented questions: a solved one names this capability and gives every input, a
  // number input as a number (the question reader finds a number's slot only from a
  // stored number) and every other input as the literal text a user would type.
  for (const JsonValue& form : need_array(doc, "forms", f, "the capability")) {
    need_text(form, "q", f, "a form");
    const std::string& outcome = need_text(form, "outcome", f, "a form");
    if (outcome == "SOLVED") {
      if (need_text(form, "key", f, "a solved form") != cap.key) fail(f, "a solved form names another capability");
      auto check_inputs = [&](const JsonObject& given, std::string_view where) {
        std::set<std::string> seen;
        for (const auto& [sym, value] : given.members()) {
          if (!input_set.count(sym)) fail(f, std::string(where) + " gives an unknown input " + sym);
          if (number_inputs.count(sym)) {
            if (!value.is_number() || !ov::finite_json_number(value)) {
              fail(f, std::string(where) + ": the number input " + sym + " must be a finite number");
            }
          } else if (!value.is_string()) {
            fail(f, std::string(where) + ": the input " + sym + " must be a literal text");
          }
          seen.insert(sym);
        }
        if (seen.size() != input_set.size()) fail(f, std::string(where) + " does not give every input");
      };
      check_inputs(need_object(form, "inputs", f, "a solved form"), "a solved form");
      if (const JsonValue* checks = form.find("checks")) {
        if (!checks->is_array()) fail(f, "a form's \"checks\" must be a list");
        for (const JsonValue& c : checks->as_array()) {
          need_text(c, "q", f, "a re-worded check");
          check_inputs(need_object(c, "inputs", f, "a re-worded check"), "a re-worded check");
        }
      }
    } else if (outcome != "INVALID_INPUT") {
      fail(f, "a form's outcome must be SOLVED or INVALID_INPUT, not " + outcome);
    }
    cap.forms.push_back(clone(form));
  }

  // Display data, completed with the formula trees.
  const JsonValue& display = need(doc, "display", f, "the capability");
  if (!display.is_object()) fail(f, "\"display\" must be an object");
  if (need_text(display, "name", f, "the display entry") != cap.name) fail(f, "the display name differs from the procedure's name");
  if (need_text(display, "kind", f, "the display entry") != "procedure") fail(f, "the display kind must be \"procedure\"");
  if (display.find("math") || display.find("cond_math") || display.find("target")) {
    fail(f, "formulas belong under \"formulas\", and a procedure has no \"target\"");
  }
  check_display(display, f);
  const JsonArray& shown_outputs = need_array(display, "outputs", f, "the display entry");
  if (shown_outputs.size() != outputs.size()) fail(f, "the display outputs differ from the procedure's outputs");
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const std::string* sym = text_of(shown_outputs[i].find("symbol"));
    const std::string* unit = text_of(shown_outputs[i].find("unit"));
    if (!sym || *sym != outputs[i]) fail(f, "the display outputs must list " + outputs[i] + " in the procedure's order");
    if (unit && !unit->empty()) fail(f, "the output " + outputs[i] + " has a unit; this model has none");
  }
  const JsonObject& example = need_object(display, "example", f, "the display entry");
  if (example.size() != inputs.size()) fail(f, "the worked example must give each input once");
  for (const std::string& sym : inputs) {
    const JsonValue* entry = example.find(sym);
    if (!entry || !entry->is_array() || entry->as_array().size() != 2 || !entry->as_array()[0].is_string() ||
        !entry->as_array()[1].is_string()) {
      fail(f, "the worked example must give " + sym + " as [value text, unit text]");
    }
    if (!entry->as_array()[1].as_string().empty()) fail(f, "the worked example gives " + sym + " a unit; this model has none");
  }
  const JsonValue& formulas = need(doc, "formulas", f, "the capability");
  const JsonValue& math = need(formulas, "math", f, "the formulas");
  if (std::string fault = math_tree_fault(math); !fault.empty()) fail(f, "the main formula: " + fault);
  JsonObject cap_data = ov::clone_json_object(display.as_object());
  put(cap_data, "math", clone(math));
  if (const JsonValue* cond_math = formulas.find("cond_math")) {
    const JsonValue* conditions = display.find("conditions");
    std::size_t n_conditions = conditions && conditions->is_array() ? conditions->as_array().size() : 0;
    if (!cond_math->is_array() || cond_math->as_array().size() != n_conditions) {
      fail(f, "\"cond_math\" must hold one entry per condition");
    }
    for (const JsonValue& tree : cond_math->as_array()) {
      if (tree.is_null()) continue;
      if (std::string fault = math_tree_fault(tree); !fault.empty()) fail(f, "a condition's formula: " + fault);
    }
    put(cap_data, "cond_math", clone(*cond_math));
  }
  cap.cap_data = JsonValue::object(std::move(cap_data));

  const JsonValue& explain = need(doc, "explain", f, "the capability");
  check_template(need_text(explain, "short", f, "the explanation"), input_set, output_set, f, "short");
  check_template(need_text(explain, "standard", f, "the explanation"), input_set, output_set, f, "standard");
  JsonObject ex;
  put(ex, "short", clone(need(explain, "short", f, "")));
  put(ex, "standard", clone(need(explain, "standard", f, "")));
  cap.explain = JsonValue::object(std::move(ex));
  return cap;
}

struct Topic {
  std::string name;
  std::vector<std::string> keys;
};

PackedDocuments pack(const PackSource& model_wide, std::span<const PackSource> sources) {
  const std::string& mf = model_wide.name;
  JsonValue header = parse(model_wide);
  if (!header.is_object()) fail(mf, "the model file must hold one object");
  const std::string& id = need_text(header, "model", mf, "the model");
  const std::string& dist = need_text(header, "distribution", mf, "the model");
  const std::string& version = need_text(header, "version", mf, "the model");
  const std::string& display = need_text(header, "display", mf, "the model");
  const std::string& field = need_text(header, "field", mf, "the model");
  const std::string& summary = need_text(header, "summary", mf, "the model");

  std::vector<Topic> topics;
  std::map<std::string, std::string> topic_of_key;
  for (const JsonValue& t : need_array(header, "topics", mf, "the model")) {
    Topic topic{need_text(t, "name", mf, "a topic"), {}};
    for (const JsonValue& k : need_array(t, "caps", mf, "a topic")) {
      if (!k.is_string()) fail(mf, "a topic's capabilities must be keys");
      if (!topic_of_key.emplace(k.as_string(), topic.name).second) fail(mf, k.as_string() + " is listed twice");
      topic.keys.push_back(k.as_string());
    }
    topics.push_back(std::move(topic));
  }

  std::map<std::string, Capability> caps;
  for (const PackSource& src : sources) {
    Capability cap = read_capability(src);
    auto t = topic_of_key.find(cap.key);
    if (t == topic_of_key.end()) fail(src.name, cap.key + " is not listed under any topic of the model file");
    if (!topic_is_listed_as(cap.topic, t->second)) {
      fail(src.name, "the topic " + cap.topic + " differs from the model file's " + t->second);
    }
    std::string key = cap.key;
    if (!caps.emplace(key, std::move(cap)).second) fail(src.name, key + " has two data files");
  }

  // Topics keep their stored order and list only the capabilities that have data.
  JsonArray procedures, forms, index_topics, catalog_topics;
  JsonObject cap_data, explain;
  for (const Topic& topic : topics) {
    JsonArray keys, triples;
    for (const std::string& key : topic.keys) {
      auto it = caps.find(key);
      if (it == caps.end()) continue;
      Capability& cap = it->second;
      procedures.push_back(std::move(cap.procedure));
      for (JsonValue& form : cap.forms) forms.push_back(std::move(form));
      put(cap_data, key, std::move(cap.cap_data));
      put(explain, key, std::move(cap.explain));
      keys.push_back(JsonValue::string(key));
      JsonArray triple;
      triple.push_back(JsonValue::string(key));
      triple.push_back(JsonValue::string(cap.name));
      triple.push_back(JsonValue::string("procedure"));
      triples.push_back(JsonValue::array(std::move(triple)));
    }
    if (keys.empty()) continue;
    JsonObject it, ct;
    put(it, "name", JsonValue::string(topic.name));
    put(it, "caps", JsonValue::array(std::move(keys)));
    put(ct, "name", JsonValue::string(topic.name));
    put(ct, "caps", JsonValue::array(std::move(triples)));
    index_topics.push_back(JsonValue::object(std::move(it)));
    catalog_topics.push_back(JsonValue::object(std::move(ct)));
  }
  if (const JsonValue* extra = header.find("forms")) {
    if (!extra->is_array()) fail(mf, "\"forms\" must be a list");
    for (const JsonValue& form : extra->as_array()) {
      need_text(form, "q", mf, "a form");
      if (need_text(form, "outcome", mf, "a form") == "SOLVED") fail(mf, "a solved form belongs to its capability's file");
      forms.push_back(clone(form));
    }
  }

  JsonObject model;
  put(model, "model", JsonValue::string(id));
  put(model, "distribution", JsonValue::string(dist));
  put(model, "version", JsonValue::string(version));
  put(model, "kinds", clone(need(header, "kinds", mf, "the model")));
  put(model, "relations", clone(need(header, "relations", mf, "the model")));
  put(model, "procedures", JsonValue::array(std::move(procedures)));
  put(model, "forms", JsonValue::array(std::move(forms)));
  put(model, "terms", clone(need(header, "terms", mf, "the model")));
  put(model, "labels", clone(need(header, "labels", mf, "the model")));
  put(model, "skipped", JsonValue::array());

  JsonObject index;
  put(index, "id", JsonValue::string(id));
  put(index, "dist", JsonValue::string(dist));
  put(index, "display", JsonValue::string(display));
  put(index, "field", JsonValue::string(field));
  put(index, "summary", JsonValue::string(summary));
  put(index, "version", JsonValue::string(version));
  put(index, "topics", JsonValue::array(std::move(index_topics)));
  put(index, "caps", JsonValue::object(std::move(cap_data)));
  put(index, "explain", JsonValue::object(std::move(explain)));

  JsonObject entry;
  put(entry, "id", JsonValue::string(id));
  put(entry, "display", JsonValue::string(display));
  put(entry, "field", JsonValue::string(field));
  put(entry, "summary", JsonValue::string(summary));
  put(entry, "version", JsonValue::string(version));
  put(entry, "topics", JsonValue::array(std::move(catalog_topics)));
  JsonArray catalog;
  catalog.push_back(JsonValue::object(std::move(entry)));

  PackedDocuments docs;
  docs.model = ov::write_json(JsonValue::object(std::move(model)));
  docs.index = ov::write_json(JsonValue::object(std::move(index)));
  docs.catalog = ov::write_json(JsonValue::array(std::move(catalog)));
  docs.capability_count = caps.size();
  return docs;
}

// One C string literal per line of source, every byte outside printable ASCII escaped,
// so the generated file is plain ASCII whatever the documents hold.
void append_literal(std::string& out, std::string_view name, std::string_view text) {
  out += "static const char ";
  out += name;
  out += "[] =\n";
  if (text.empty()) out += "    \"\"";
  constexpr std::size_t kLine = 96;
  for (std::size_t start = 0; start < text.size(); start += kLine) {
    out += "    \"";
    for (unsigned char c : text.substr(start, kLine)) {
      if (c == '"' || c == '\\') {
        out += '\\';
        out += static_cast<char>(c);
      } else if (c >= 0x20 && c < 0x7f && c != '?') {  // '?' would risk trigraphs
        out += static_cast<char>(c);
      } else {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\%03o", c);
        out += buf;
      }
    }
    out += "\"\n";
  }
  out += ";\n\n";
}

}  // namespace

std::variant<PackedDocuments, std::string> pack_documents(const PackSource& model_wide,
                                                          std::span<const PackSource> capabilities) {
  try {
    return pack(model_wide, capabilities);
  } catch (const PackFailure& failure) {
    return failure.message;
  }
}

std::string embed_documents_source(const PackedDocuments& docs) {
  std::string out =
      "// Generated at build time from linear-algebra/data by la-pack-documents; do not edit.\n"
      "#include \"la/builtin_data.hpp\"\n\n"
      "namespace la {\n\n";
  append_literal(out, "kModelDocument", docs.model);
  append_literal(out, "kIndexDocument", docs.index);
  append_literal(out, "kCatalogDocument", docs.catalog);
  out +=
      "std::string_view builtin_model_document() { return {kModelDocument, sizeof kModelDocument - 1}; }\n"
      "std::string_view builtin_index_document() { return {kIndexDocument, sizeof kIndexDocument - 1}; }\n"
      "std::string_view builtin_catalog_document() { return {kCatalogDocument, sizeof kCatalogDocument - 1}; }\n"
      "std::size_t builtin_capability_count() { return " +
      std::to_string(docs.capability_count) +
      "; }\n\n"
      "}  // namespace la\n";
  return out;
}

}  // namespace la

#include "question_routing.hpp"

#include <algorithm>
#include <span>
#include <variant>

#include "capability_page.hpp"
#include "desktop_app.hpp"
#include "la/registration.hpp"
#include "orvane/page_names.hpp"
#include "ov/ascii.hpp"
#include "ov/json_members.hpp"
#include "ov/reader.hpp"
#include "ov/reader_index.hpp"
#include "ov/unicode.hpp"

namespace orvane {

namespace {

using ov::detail::is_ascii_digit;

const ov::JsonValue* member_of_kind(const ov::JsonValue& obj, std::string_view name, ov::JsonValue::Kind kind) {
  const ov::JsonValue* v = obj.find(name);
  return v && v->kind() == kind ? v : nullptr;
}

// The texts of an array member of the answer, in order; nothing where it is absent.
std::vector<std::string> string_members(const ov::JsonValue& answer, std::string_view name) {
  std::vector<std::string> texts;
  if (const ov::JsonValue* list = member_of_kind(answer, name, ov::JsonValue::Kind::Array)) {
    for (const ov::JsonValue& item : list->as_array())
      if (item.is_string()) texts.push_back(item.as_string());
  }
  return texts;
}

// A number as a user types it: a whole number without the ".0" that the reader's JSON
// keeps for a number read as a real one ("n = 4" fills its field as "4", never "4.0").
std::string typed_number_text(const ov::JsonValue& v) {
  const std::string& text = v.number_text();
  if (!text.ends_with(".0")) return text;
  const std::string_view whole = std::string_view(text).substr(0, text.size() - 2);
  const std::size_t sign = !whole.empty() && whole.front() == '-' ? 1 : 0;
  const auto digits = whole.begin() + static_cast<std::ptrdiff_t>(sign);
  if (digits == whole.end() || !std::all_of(digits, whole.end(), is_ascii_digit)) return text;
  return std::string(whole);
}

// The text of one element of a list of plain values.
void append_scalar_text(std::string& out, const ov::JsonValue& v) {
  switch (v.kind()) {
    case ov::JsonValue::Kind::Null: out += "null"; break;
    case ov::JsonValue::Kind::Bool: out += v.as_bool() ? "true" : "false"; break;
    case ov::JsonValue::Kind::Number: out += typed_number_text(v); break;
    case ov::JsonValue::Kind::String: out += v.as_string(); break;
    default: out += ov::write_json(v); break;
  }
}

// Hits of the answer's alternatives that name a capability, in order, score 0.
std::vector<CatalogHit> alternative_hits(const ov::JsonValue& answer) {
  std::vector<CatalogHit> hits;
  const ov::JsonValue* list = member_of_kind(answer, "alternatives", ov::JsonValue::Kind::Array);
  if (!list) return hits;
  for (const ov::JsonValue& element : list->as_array()) {
    if (!element.is_object()) continue;
    const std::string* key = ov::json_string_member(element, "capability");
    if (!key) continue;
    const std::string* name = ov::json_string_member(element, "name");
    hits.push_back(make_catalog_hit(kModelId, *key, name ? std::string_view(*name) : std::string_view(), {}, 0.0f));
  }
  return hits;
}

// The reader's own score for the capability among its 20 best hits for the question.
float routed_score(const WorkerServices& services, const ov::Model& model, std::string_view question,
                   std::string_view key) {
  if (!services.search_capabilities) return 0.0f;
  auto parsed = ov::parse_json_text(services.search_capabilities(model, question, 20));
  const ov::JsonValue* list = std::get_if<ov::JsonValue>(&parsed);
  if (!list || !list->is_array()) return 0.0f;
  for (const ov::JsonValue& element : list->as_array()) {
    if (!element.is_object()) continue;
    const std::string* k = ov::json_string_member(element, "key");
    if (!k || *k != key) continue;
    const ov::JsonValue* score = element.find("score");
    if (score && score->is_number()) {
      if (std::optional<double> d = ov::finite_json_number(*score)) return static_cast<float>(*d);
    }
    return 0.0f;
  }
  return 0.0f;
}

bool same_capability(const CatalogHit& a, const CatalogHit& b) { return a.model_id == b.model_id && a.key == b.key; }

// The page speaks of the values the question named by the question's names: its request
// carries them to the result and the figures, and its header is written in them once.
void name_page(CapabilityPage& page, const QuestionNaming& question) {
  const ov::Model* model = page.registration != nullptr ? &page.registration->accessor() : nullptr;
  page.data.names = page_symbol_names(question, page.data, page.cap_data, model_index(page.data.model), model);
  page.texts_in_names.reset();
  if (!page.data.names.empty())
    page.texts_in_names = page_in_names(page_texts(page.data, page.cap_data, question), page.data.names);
}

}  // namespace

std::pair<std::string, std::string> split_number_unit(std::string_view text) {
  const std::string_view t = ov::trim_white(text);
  const std::size_t n = t.size();
  const std::size_t s = (n > 0 && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
  std::size_t e = s;
  while (e < n && (is_ascii_digit(t[e]) || t[e] == '.')) ++e;
  if (e < n && (t[e] == 'e' || t[e] == 'E') && e > s) {
    std::size_t p = e + 1;
    if (p < n && (t[p] == '+' || t[p] == '-')) ++p;
    if (p < n && is_ascii_digit(t[p])) {
      while (p < n && is_ascii_digit(t[p])) ++p;
      e = p;
    }
  }
  const bool has_digit = std::any_of(t.begin() + static_cast<std::ptrdiff_t>(s),
                                     t.begin() + static_cast<std::ptrdiff_t>(e), is_ascii_digit);
  if (e > s && has_digit && e < n) {
    const std::string_view rest = t.substr(e);
    const bool blank_first = ov::trim_white_start(rest).size() < rest.size();
    const std::string_view unit = ov::trim_white(rest);
    if (blank_first && !unit.empty()) return {std::string(t.substr(0, e)), std::string(unit)};
  }
  return {std::string(t), std::string()};
}

namespace {

// A value's text as a one-line field holds it: a matrix the question wrote over several
// lines ("[[1, 2, 3],\n [4, 5, 6]]") keeps each line break, with the blanks about it, as
// one blank.
std::string on_one_line(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool pending_break = false;
  for (const char c : text) {
    if (c == '\n' || c == '\r') {
      while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
      pending_break = true;
      continue;
    }
    if (pending_break && (c == ' ' || c == '\t')) continue;
    if (pending_break && !out.empty()) out += ' ';
    pending_break = false;
    out += c;
  }
  return out;
}

}  // namespace

std::pair<std::string, std::string> read_value_text(const ov::JsonValue& value) {
  switch (value.kind()) {
    case ov::JsonValue::Kind::Null: return {};
    case ov::JsonValue::Kind::Bool: return {value.as_bool() ? "true" : "false", {}};
    case ov::JsonValue::Kind::Number: return {typed_number_text(value), {}};
    case ov::JsonValue::Kind::Object: return {ov::write_json(value), {}};
    case ov::JsonValue::Kind::String: return split_number_unit(on_one_line(value.as_string()));
    case ov::JsonValue::Kind::Array: break;
  }
  const ov::JsonArray& items = value.as_array();
  const bool nested = std::any_of(items.begin(), items.end(),
                                  [](const ov::JsonValue& v) { return v.is_array() || v.is_object(); });
  if (nested) return {ov::write_json(value), {}};
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ", ";
    append_scalar_text(out, items[i]);
  }
  return {std::move(out), {}};
}

RouteOutcome route_answer(const WorkerServices& services, std::string_view question, const ov::JsonValue& answer) {
  const std::string* key = answer.is_object() ? ov::json_string_member(answer, "capability") : nullptr;
  if (!key) {
    NotRead out;
    if (answer.is_object()) out.candidates = alternative_hits(answer);
    if (out.candidates.empty()) out.candidates = search_catalog(services, question, 6);
    if (out.candidates.size() > 6) out.candidates.resize(6);
    const std::string* outcome = answer.is_object() ? ov::json_string_member(answer, "outcome") : nullptr;
    const std::string* message = answer.is_object() ? ov::json_string_member(answer, "message") : nullptr;
    if (outcome && *outcome == "AMBIGUOUS" && message) {
      out.message = *message;
    } else {
      out.message = std::string(kNotReadMessage);
    }
    return out;
  }

  RoutedQuestion routed;
  routed.question = std::string(question);
  const ov::Model& model = la::linear_algebra_model();
  const std::string* name = ov::json_string_member(answer, "name");
  routed.capability = make_catalog_hit(kModelId, *key, name ? std::string_view(*name) : std::string_view(), {},
                                       routed_score(services, model, question, *key));

  const ov::JsonValue* request = member_of_kind(answer, "request", ov::JsonValue::Kind::Object);
  const ov::JsonValue* inputs = request ? member_of_kind(*request, "inputs", ov::JsonValue::Kind::Object) : nullptr;
  if (!inputs) inputs = member_of_kind(answer, "inputs", ov::JsonValue::Kind::Object);
  const ov::JsonValue* names = member_of_kind(answer, "question_names", ov::JsonValue::Kind::Object);
  if (inputs) {
    for (const ov::JsonMember& m : inputs->as_object().members()) {
      auto [value, unit] = read_value_text(m.second);
      const std::string* name = names ? ov::json_string_member(*names, m.first) : nullptr;
      routed.inputs.push_back({m.first, std::move(value), std::move(unit), name ? *name : std::string()});
    }
  }
  if (names) {
    for (const ov::JsonMember& m : names->as_object().members()) {
      const bool read = inputs != nullptr && inputs->find(m.first) != nullptr;
      if (!read && m.second.is_string()) routed.named_needs.emplace_back(m.first, m.second.as_string());
    }
  }
  if (request) {
    if (const std::string* target = ov::json_string_member(*request, "target")) routed.target = *target;
  }

  for (CatalogHit& hit : alternative_hits(answer)) {
    if (same_capability(hit, routed.capability)) continue;
    if (std::any_of(routed.alternatives.begin(), routed.alternatives.end(),
                    [&](const CatalogHit& kept) { return same_capability(kept, hit); }))
      continue;
    routed.alternatives.push_back(std::move(hit));
  }
  if (routed.alternatives.size() > 6) routed.alternatives.resize(6);

  if (const std::string* outcome = ov::json_string_member(answer, "outcome")) routed.outcome = *outcome;
  const ov::JsonValue* solved = answer.find("answer");
  routed.answered = routed.outcome != "AMBIGUOUS" && solved && !solved->is_null();
  if (const std::string* message = ov::json_string_member(answer, "message")) routed.message = *message;
  routed.needs = string_members(answer, "needs");
  routed.unused_names = string_members(answer, "unused_names");
  routed.unknowns = string_members(answer, "unknowns");
  routed.unused_values = string_members(answer, "unused_values");
  return routed;
}

void prepare_question_reader() { (void)ov::search_capabilities(la::linear_algebra_model(), "energy", 1); }

RouteOutcome route_question(const WorkerServices& services, std::string_view question) {
  const std::string_view q = ov::trim_white(question);
  if (q.empty()) return NotRead{std::string(kBlankQuestionMessage), {}};
  // The reader reads the built model; it never builds it.
  const ov::Model& model = la::linear_algebra_model();
  ov::JsonValue answer;
  if (services.ask) {
    // A failure inside the reader must not take the window down: the question is then
    // simply not read.
    try {
      answer = services.ask(model, q);
    } catch (...) {
      answer = ov::JsonValue();
    }
  }
  return route_answer(services, q, answer);
}

namespace {

// The rows of the question's own capability where another reading needs them: an empty
// field the question speaks of by a name it never gives a value is known only to the own
// reading, and is the same field in another reading that has the same input.
std::vector<FormInput> own_rows_for_needs(const RoutedQuestion& routed, bool own) {
  if (own || routed.named_needs.empty() || routed.capability.model_id != kModelId) return {};
  std::optional<CapabilityPageData> data = build_capability_page_data(routed.capability.key);
  return data ? std::move(data->inputs) : std::vector<FormInput>{};
}

// The values a reading of the question gives a page's rows, each row then holding what
// was read or nothing, and what the question calls each row; nothing when the reading
// fills no row, for another capability than the question's own (its worked example
// stays). `own`: the question's own capability; else `own_rows` are its rows.
std::optional<QuestionNaming> fill_from_question(CapabilityPageData& data, const RoutedQuestion& routed, bool own,
                                                 std::span<const FormInput> own_rows) {
  // The input of this page that is the own reading's input `symbol`.
  const auto same_input = [&](const FormInput& row, std::string_view symbol) {
    if (row.symbol != symbol) return false;
    if (own) return true;
    return std::any_of(own_rows.begin(), own_rows.end(),
                       [&](const FormInput& o) { return o.symbol == symbol && o.meaning == row.meaning; });
  };
  const std::optional<std::string>& target = data.target;
  const auto is_target = [&](const FormInput& row) { return target && row.symbol == *target; };
  const auto read_for = [&](const FormInput& row) -> const ReadInput* {
    for (const ReadInput& in : routed.inputs)
      if (in.symbol == row.symbol) return &in;
    return nullptr;
  };
  std::size_t filled = 0;
  for (const FormInput& row : data.inputs)
    if (!is_target(row) && read_for(row)) ++filled;
  if (filled == 0 && !own) return std::nullopt;
  data.from_question = true;
  QuestionNaming question{{}, routed.unused_names, {}};
  if (own) question.message = routed.message;
  for (FormInput& row : data.inputs) {
    if (is_target(row)) continue;
    if (const ReadInput* in = read_for(row)) {
      if (!row.kind_unit.empty() && row.kind_unit != "1") {
        row.value = in->value;
        row.unit = in->unit;
      } else {
        // A row without a unit field keeps the whole text read: what was split off as a
        // "unit" is the rest of the value ("0 -2; 1 0" is a matrix, not 0 in "-2; 1 0").
        row.value = in->unit.empty() ? in->value : in->value + " " + in->unit;
      }
      if (!in->question_name.empty()) question.named.emplace_back(row.symbol, in->question_name);
    } else {
      row.value.clear();
      // An empty field the question speaks of by a name it never gives a value is
      // called by that name.
      for (const auto& [symbol, name] : routed.named_needs)
        if (same_input(row, symbol)) question.named.emplace_back(row.symbol, name);
    }
  }
  // The unknowns of the system the question writes out name the columns of the matrix it
  // fills, and so the entries of the page's solution.
  const auto matrix = std::find_if(data.inputs.begin(), data.inputs.end(),
                                   [](const FormInput& row) { return row.type == "matrix"; });
  if (matrix != data.inputs.end() && !is_target(*matrix) && read_for(*matrix)) question.unknowns = routed.unknowns;
  return question;
}

void take_target(CapabilityPageData& data, const RoutedQuestion& routed) {
  if (data.target_choice && routed.target &&
      std::any_of(data.inputs.begin(), data.inputs.end(),
                  [&](const FormInput& row) { return row.symbol == *routed.target; }))
    data.target = *routed.target;
}

// The title of a reading's page as the page would show it, filled from the question.
std::string title_in_question_names(const RoutedQuestion& routed, const CatalogHit& hit) {
  if (hit.model_id != kModelId) return hit.title;
  std::optional<CapabilityPage> page = build_capability_page(hit.key, false);
  if (!page) return hit.title;
  take_target(page->data, routed);
  const bool own = same_capability(routed.capability, hit);
  std::optional<QuestionNaming> question;
  if (!page->data.inputs.empty())
    question = fill_from_question(page->data, routed, own, own_rows_for_needs(routed, own));
  if (!question) return hit.title;
  name_page(*page, *question);
  const CapData* shown = shown_cap_data(*page);
  return shown != nullptr && shown != page->cap_data ? shown->name : hit.title;
}

// Every reading's title in the names the question gives its values, once per question.
void name_reading_titles(RoutedQuestion& routed) {
  const auto name = [&](const CatalogHit& hit) {
    std::string title = title_in_question_names(routed, hit);
    if (title != hit.title) routed.named_titles.emplace_back(hit.key, std::move(title));
  };
  name(routed.capability);
  for (const CatalogHit& hit : routed.alternatives) name(hit);
}

}  // namespace

// ---- Putting a routed question on the page ---------------------------------------------

void ask_question(DesktopApp& app, ToolkitContext& ctx) {
  const std::string_view question = ov::trim_white(app.ask_text);
  if (question.empty() || !app.services) return;
  RouteOutcome outcome = route_question(*app.services, question);
  if (auto* not_read = std::get_if<NotRead>(&outcome)) {
    app.routed.reset();
    app.not_understood = std::move(*not_read);
    app.scroll_to_top = true;  // the panel stands at the top of the page, maybe scrolled away
    return;
  }
  app.not_understood.reset();
  app.routed = std::move(std::get<RoutedQuestion>(outcome));
  name_reading_titles(*app.routed);
  const std::string model_id(app.routed->capability.model_id);
  const std::string key = app.routed->capability.key;
  apply_routed_question(app, ctx, model_id, key);
}

const std::string& reading_title(const RoutedQuestion& routed, const CatalogHit& hit) {
  if (hit.model_id == kModelId)
    for (const auto& [key, title] : routed.named_titles)
      if (key == hit.key) return title;
  return hit.title;
}

void apply_routed_question(DesktopApp& app, ToolkitContext& ctx, std::string_view model_id, std::string_view key) {
  if (!app.views.open_capability) return;
  if (!app.routed) {
    app.views.open_capability(app, ctx, model_id, key, true);
    return;
  }
  const RoutedQuestion& routed = *app.routed;
  const bool own = routed.capability.model_id == model_id && routed.capability.key == key;
  app.views.open_capability(app, ctx, model_id, key, false);
  app.question_capability = ModelRef{std::string(model_id), std::string(key)};
  auto* page = std::get_if<CapabilityPage>(&app.page);
  if (!page || page->data.key != key) return;
  CapabilityPageData& data = page->data;

  take_target(data, routed);
  const std::optional<std::string>& target = data.target;
  const auto is_target = [&](const FormInput& row) { return target && row.symbol == *target; };

  bool ready = true;
  std::optional<std::string> missing;
  if (!data.inputs.empty()) {
    std::optional<QuestionNaming> question = fill_from_question(data, routed, own, own_rows_for_needs(routed, own));
    if (!question) {
      start_compute(app, ctx);  // the worked example stays and is computed
      return;
    }
    name_page(*page, *question);
    page->question_form = form_values(data);
    for (const FormInput& row : data.inputs) {
      if (row.required && !is_target(row) && ov::trim_white(row.value).empty()) {
        ready = false;
        missing = row.symbol;
        break;
      }
    }
  } else if (!own) {
    start_compute(app, ctx);
    return;
  }

  if (own) {
    if (routed.answered) {
      start_compute(app, ctx);
    } else {
      app.focus_input = routed.needs.empty() ? missing : std::optional<std::string>(routed.needs.front());
    }
    return;
  }
  if (ready) {
    start_compute(app, ctx);
  } else {
    app.focus_input = missing;
  }
}

}  // namespace orvane

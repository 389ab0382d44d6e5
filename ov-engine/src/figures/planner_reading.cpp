// The planner's reading of one request: the series charts plot by default, the output
// that may shade a chart, the declared inputs, and the numbers of the request that a
// figure may vary (whole numbers, entries of vectors and matrices, whole numbers
// written inside a text). The lists are bounded before anything is sampled.
#include <cmath>
#include <limits>

#include "figure_inputs.hpp"
#include "ov/ascii.hpp"
#include "ov/coerce.hpp"
#include "ov/figure_logic.hpp"
#include "ov/figure_planner.hpp"
#include "ov/text.hpp"

namespace ov {
namespace {

// Turns the model's declarations and the raw request values into two things: the planner context
// and a bounded list of inputs to vary. read_planner_context works in a fixed order, since the
// default series is chosen from the stored outputs and the answer line is built from both.
// read_varied_inputs lets read_one_input sort candidates into three lists, merges them by
// preference, drops numbers that name graph nodes and cuts the rest to the sample budget. Nothing
// here solves anything, and a value that cannot be read is skipped without an error.
constexpr std::size_t kMaxSeries = 3;
// Limit on larger magnitude over smaller: beside a main value of 2, an output of 60 may join and
// one of 61 may not.
constexpr double kCompanionRatio = 30;
constexpr std::size_t kMaxListItems = 400;
// A list with more numbers than this gives no series at all, while a list within it is still
// plotted only up to kMaxEntrySeries entries.
constexpr std::size_t kMaxListNumbers = 6;
constexpr std::size_t kMaxEntrySeries = 4;
constexpr std::size_t kMaxVaried = 10;
// Vector entries and numbers inside texts share these places, and they also count toward
// kMaxVaried.
constexpr std::size_t kMaxEntryVaried = 8;
constexpr std::size_t kVectorEntries = 6;
constexpr std::size_t kMaxVectorLength = 64;
constexpr std::size_t kMatrixEntries = 4;
constexpr std::size_t kMaxMatrixCells = 400;
constexpr std::size_t kMaxTextBytes = 400;
constexpr std::size_t kMaxTextNumbers = 2;
constexpr std::size_t kMaxTextDigits = 6;
constexpr std::size_t kMaxEdgesRead = 200;

using ov::detail::is_ascii_digit;

std::string input_label(const InputInfo& info) { return plain_name(info.meaning, info.symbol); }

// The kind "number" and a kind the model does not know both give the empty unit, so a caller
// cannot tell them apart.
std::string kind_unit(const Model& model, const std::string& kind) {
  if (kind == "number") return {};
  auto it = model.kinds.find(kind);
  return it == model.kinds.end() ? std::string() : it->second.unit;
}

// A double written as the planner's labels write it: whole numbers without a fraction.
std::string plain_number(double x) {
  // The size bound keeps the cast within the integer's range; an infinity passes the trunc test
  // but fails this one, and a NaN fails the first.
  if (std::trunc(x) == x && std::fabs(x) < 1e15) return format_int(static_cast<std::int64_t>(x));
  return format_float_repr(x);
}

// Casting a double that does not fit is undefined in C++, so NaN becomes 0 and values beyond
// either end are clamped.
std::int64_t saturated_int(double x) {
  if (std::isnan(x)) return 0;
  // As a double this literal rounds up to 2^63, the first value that no longer fits, which is why
  // the test is >= and not >.
  if (x >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (x <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(x);
}

// Fills the fields that number and integer inputs have in common; unit, suffix and the integer
// flag are left to the caller.
VariedInput whole_input(const NamedInput& input, const InputInfo& info, double value) {
  VariedInput v;
  v.name = input.name;
  v.value = value;
  v.label = input_label(info);
  v.lower = info.lower;
  v.upper = info.upper;
  return v;
}

// Each candidate carries a copy of the whole list, with entry_index marking the one that varies.
// The index must be below entries.size(), as it is not checked here.
VariedInput entry_input(const NamedInput& input, const InputInfo& info, std::size_t index,
                        const std::vector<double>& entries) {
  VariedInput v;
  v.kind = VariedInput::Kind::Entry;
  v.entry_index = index;
  v.name = input.name;
  v.value = entries[index];
  v.entries = entries;
  v.unit = info.unit;
  return v;
}

// The varied inputs of one request input, each into the list its kind belongs to.
void read_one_input(const NamedInput& input, const InputInfo& info, std::vector<VariedInput>& scalars,
                    std::vector<VariedInput>& entries, std::vector<VariedInput>& matrix_entries) {
  if (info.type == "number" || info.type == "integer") {
    const auto text = figure_input_value_text(input.value);
    if (!text) return;
    auto number = read_leading_number(*text);
    if (!number) return;
    auto& [value, suffix] = *number;
    if (info.type == "number") {
      VariedInput v = whole_input(input, info, value);
      // A suffix written with the value wins over the declared unit. The unit must be set before
      // the next line moves the suffix away.
      v.unit = suffix.empty() ? info.unit : suffix;
      v.suffix = std::move(suffix);
      scalars.push_back(std::move(v));
      return;
    }
    // An integer candidate needs a whole value of at most 1e15 and no suffix; 12.5 is dropped, and
    // so is NaN, because it differs from its own truncation.
    if (!suffix.empty() || std::fabs(value) > 1e15 || std::trunc(value) != value) return;
    VariedInput v = whole_input(input, info, value);
    v.integer = true;
    scalars.push_back(std::move(v));
    return;
  }
  if (info.type == "vector" || info.type == "matrix") {
    if (!info.spec) return;
    const CoerceResult coerced = coerce_input(*info.spec, input.value);
    const auto* value = std::get_if<CoercedValue>(&coerced);
    if (value == nullptr) return;
    if (info.type == "vector") {
      const auto* vec = std::get_if<std::vector<double>>(&value->payload);
      // A vector beyond the length limit gives no candidates, whereas one within it offers its
      // first kVectorEntries entries: 64 entries give 6 candidates, 65 give none.
      if (vec == nullptr || vec->empty() || vec->size() > kMaxVectorLength) return;
      for (std::size_t i = 0; i < vec->size() && i < kVectorEntries; ++i) {
        VariedInput v = entry_input(input, info, i, *vec);
        v.label = "entry " + std::to_string(i + 1) + " of " + input.name;
        entries.push_back(std::move(v));
      }
      return;
    }
    const auto* rows = std::get_if<std::vector<std::vector<double>>>(&value->payload);
    if (rows == nullptr || rows->empty()) return;
    // The position arithmetic below relies on every row being as wide as the first.
    const std::size_t columns = rows->front().size();
    // Dividing the limit avoids an overflow in rows times columns, and the zero test has to come
    // first to protect the division. With 20 columns, 20 rows pass and 21 do not.
    if (columns == 0 || rows->size() > kMaxMatrixCells / columns) return;
    std::vector<double> all;
    all.reserve(rows->size() * columns);
    // Rows are laid end to end, so flat index i means row i / columns and column i % columns. With
    // 3 columns, index 3 is labelled entry (2, 1).
    for (const auto& row : *rows) all.insert(all.end(), row.begin(), row.end());
    for (std::size_t i = 0; i < all.size() && i < kMatrixEntries; ++i) {
      VariedInput v = entry_input(input, info, i, all);
      v.matrix = true;
      v.columns = columns;
      v.label = "entry (" + std::to_string(i / columns + 1) + ", " + std::to_string(i % columns + 1) + ") of " +
                input.name;
      matrix_entries.push_back(std::move(v));
    }
    return;
  }
  if (info.type == "text") {
    const auto text = figure_input_value_text(input.value);
    if (!text || text->size() > kMaxTextBytes) return;
    // Truth values and formulas are read by the truth-table figure; their digits are
    // constants, not quantities.
    if (read_assignment_list(*text) || scan_logic_formula(*text)) return;
    for (const TextNumber& n : whole_numbers_in_text(*text)) {
      VariedInput v;
      v.name = input.name;
      v.value = n.value;
      // The full text is kept with the half-open byte range of the digits, so the number's place
      // in it stays known.
      v.text_template = *text;
      v.span_start = n.start;
      v.span_end = n.end;
      // A digit run carries no sign, so the number it stands for cannot go below 0.
      v.lower = 0.0;
      v.integer = true;
      v.label = "the number " + plain_number(n.value) + " in " + input.name;
      entries.push_back(std::move(v));
    }
  }
}

// Collects distinct node names from the edge lists of the request, in order of first appearance.
// An input that is not an edge list, or that cannot be coerced, adds none.
std::vector<std::string> graph_nodes(std::span<const InputInfo> infos, std::span<const NamedInput> inputs) {
  std::vector<std::string> nodes;
  const auto add = [&](const std::string& name) {
    for (const std::string& n : nodes)
      if (n == name) return;
    nodes.push_back(name);
  };
  for (const NamedInput& input : inputs) {
    const InputInfo* info = find_input_info(infos, input.name);
    if (info == nullptr || info->type != "edges" || !info->spec) continue;
    const CoerceResult coerced = coerce_input(*info->spec, input.value);
    const auto* value = std::get_if<CoercedValue>(&coerced);
    if (value == nullptr) continue;
    const auto* edges = std::get_if<std::vector<Edge>>(&value->payload);
    if (edges == nullptr) continue;
    // The cap also bounds the linear duplicate search in add, to at most 400 names looked up for
    // each input.
    for (std::size_t i = 0; i < edges->size() && i < kMaxEdgesRead; ++i) {
      add((*edges)[i].u);
      add((*edges)[i].v);
    }
  }
  return nodes;
}

}  // namespace

// Prefers a single finite number, joined by companions of similar size. Only when no output is
// such a number does it fall back to the entries of one list; the result may be empty.
std::vector<SeriesRef> default_series_of(std::span<const FigureOutput> outputs, std::string_view primary_symbol) {
  std::vector<SeriesRef> series;
  const FigureOutput* main = nullptr;
  double main_value = 0;
  for (const FigureOutput& out : outputs) {
    auto x = finite_json_number(out.value);
    if (!x) continue;
    // The first finite output holds the place until the primary one turns up. With a = 3, b = 7
    // and primary b, a is taken first and then replaced by b; if b were a text, a would stay.
    if (main == nullptr || (out.symbol == primary_symbol && main->symbol != primary_symbol)) {
      main = &out;
      main_value = *x;
    }
  }
  if (main != nullptr) {
    series.push_back({main->symbol, std::nullopt});
    // An empty unit or "1" does not show that two outputs belong on one axis, so the main output
    // is then plotted alone.
    if (main->unit.empty() || main->unit == "1") return series;
    // Companions share the main output's unit and scale, so one axis shows them all.
    for (const FigureOutput& out : outputs) {
      if (series.size() >= kMaxSeries) break;
      if (&out == main || out.unit != main->unit) continue;
      auto x = finite_json_number(out.value);
      if (!x) continue;
      const double a = std::fabs(*x);
      const double b = std::fabs(main_value);
      // A zero on either side has no usable ratio and keeps the companion out, which also guards
      // the divisions. With a main value of 2, an output of 0.05 gives 40 and is left out.
      if (a > 0 && b > 0 && std::max(a / b, b / a) <= kCompanionRatio) series.push_back({out.symbol, std::nullopt});
    }
    return series;
  }
  // The primary output is tried first and the others follow in their own order, each once.
  std::vector<const FigureOutput*> order;
  for (const FigureOutput& out : outputs)
    if (out.symbol == primary_symbol) {
      order.push_back(&out);
      break;
    }
  for (const FigureOutput& out : outputs)
    if (order.empty() || &out != order.front()) order.push_back(&out);
  for (const FigureOutput* out : order) {
    if (!out->value.is_array()) continue;
    const JsonArray& items = out->value.as_array();
    if (items.empty() || items.size() > kMaxListItems) continue;
    auto numbers = finite_number_list(items);
    // An unsuitable list is passed over, not cut: a primary list of 7 numbers yields to a later
    // list of 3.
    if (!numbers || numbers->empty() || numbers->size() > kMaxListNumbers) continue;
    for (std::size_t i = 0; i < numbers->size() && i < kMaxEntrySeries; ++i) series.push_back({out->symbol, i});
    return series;
  }
  return series;
}

// Takes the first output in order whose value has a short text, or nothing when none qualifies.
std::optional<std::string> shade_output_of(std::span<const FigureOutput> outputs) {
  for (const FigureOutput& out : outputs) {
    if (!short_value_text(out.value)) continue;
    // The second test matches "form" anywhere in the symbol, so "normal_form" and "formula" are
    // both skipped.
    if (out.symbol.ends_with("_exact") || out.symbol.find("form") != std::string::npos) continue;
    return out.symbol;
  }
  return std::nullopt;
}

// A procedure with this key takes precedence over a relation. When neither exists the list is
// empty, and read_varied_inputs then finds nothing to vary.
std::vector<InputInfo> read_input_infos(const Model& model, std::string_view key) {
  std::vector<InputInfo> infos;
  if (const Procedure* procedure = find_procedure(model.procedures, key)) {
    infos.reserve(procedure->inputs.size());
    for (const InputSpec& spec : procedure->inputs) {
      InputInfo info;
      if (spec.min) info.lower = spec.min->value;
      if (spec.max) info.upper = spec.max->value;
      // The copied spec is what later allows vectors, matrices and edge lists to be coerced; infos
      // made from a relation have none.
      info.spec = spec;
      info.symbol = spec.symbol;
      info.meaning = spec.meaning;
      info.type = spec.type.empty() ? "number" : spec.type;
      info.unit = kind_unit(model, spec.kind);
      // A boolean is offered as a choice between two words, so choice readers need no separate
      // case for it.
      info.choices = spec.type == "boolean" ? std::vector<std::string>{"true", "false"} : spec.choices;
      infos.push_back(std::move(info));
    }
    return infos;
  }
  if (const Relation* relation = find_relation(model.relations, key)) {
    for (const RelationSymbol& symbol : relation->symbols) {
      InputInfo info;
      // Either sign gives a lower bound of 0; any other leaves the bound unset.
      if (symbol.sign == "positive" || symbol.sign == "nonnegative") info.lower = 0.0;
      info.symbol = symbol.name;
      info.meaning = symbol.desc;
      info.type = "number";
      info.unit = kind_unit(model, symbol.kind);
      infos.push_back(std::move(info));
    }
  }
  return infos;
}

PlannerContext read_planner_context(const Model& model, std::string_view key, std::string primary_symbol,
                                    std::vector<FigureOutput> outputs, std::span<const NamedInput> inputs) {
  PlannerContext context;
  context.primary_symbol = std::move(primary_symbol);
  // The parameter is empty after this move, so the steps below must read context.outputs.
  context.outputs = std::move(outputs);
  context.default_series = default_series_of(context.outputs, context.primary_symbol);
  context.shade_output = shade_output_of(context.outputs);
  context.answer_line = answer_line(context.outputs, context.primary_symbol, context.default_series);
  context.input_infos = read_input_infos(model, key);
  // This is a view and not a copy: the caller's inputs must outlive the context.
  context.inputs = inputs;
  return context;
}

// Finds runs of digits with their byte ranges, stopping after kMaxTextNumbers accepted ones. In
// "add 12 and 3.5" only 12 is found, at bytes 4 to 6.
std::vector<TextNumber> whole_numbers_in_text(std::string_view text) {
  std::vector<TextNumber> found;
  std::size_t i = 0;
  while (i < text.size() && found.size() < kMaxTextNumbers) {
    if (!is_ascii_digit(text[i])) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < text.size() && is_ascii_digit(text[i])) ++i;
    // Both halves of a decimal are rejected: the 3 of "3.5" by the digit after the dot, the 5 by
    // the dot before it. In "take 12." the 12 counts, as no digit follows.
    const bool in_decimal = (start > 0 && text[start - 1] == '.') ||
                            (i + 1 < text.size() && text[i] == '.' && is_ascii_digit(text[i + 1]));
    // The index already stands past the run, so continuing cannot loop forever, and a rejected run
    // does not use up one of the places.
    if (in_decimal || i - start > kMaxTextDigits) continue;
    double value = 0;
    for (std::size_t k = start; k < i; ++k) value = value * 10 + (text[k] - '0');
    found.push_back({value, start, i});
  }
  return found;
}

// Gives false only for a whole value that equals a node's name in a number or vector input. With
// nodes "1" and "2", a number input of 2 may well name a node, and varying it would not vary a
// quantity.
bool is_not_node_number(std::span<const std::string> graph_nodes, std::span<const InputInfo> infos,
                        const VariedInput& varied) {
  if (std::trunc(varied.value) != varied.value) return true;
  const std::string text = format_int(saturated_int(varied.value));
  bool names_node = false;
  for (const std::string& node : graph_nodes) names_node |= node == text;
  if (!names_node) return true;
  const InputInfo* info = find_input_info(infos, varied.name);
  // Integer, text and matrix inputs are kept even when their number matches a node name.
  return info == nullptr || (info->type != "number" && info->type != "vector");
}

// The order of the result matters: scalars come before vector and text numbers, and both cuts
// remove from the end.
std::vector<VariedInput> read_varied_inputs(std::span<const InputInfo> infos, std::span<const NamedInput> inputs,
                                            std::uint64_t samples_left) {
  std::vector<VariedInput> scalars;
  std::vector<VariedInput> entries;
  std::vector<VariedInput> matrix_entries;
  for (const NamedInput& input : inputs) {
    const InputInfo* info = find_input_info(infos, input.name);
    if (info != nullptr) read_one_input(input, *info, scalars, entries, matrix_entries);
  }
  std::vector<VariedInput> varied = std::move(scalars);
  // With 4 scalars, 6 entries fill the list to 10; with none, at most 8 entries are taken.
  for (std::size_t added = 0; added < entries.size() && added < kMaxEntryVaried && varied.size() < kMaxVaried; ++added)
    varied.push_back(std::move(entries[added]));
  if (varied.size() > kMaxVaried) varied.resize(kMaxVaried);
  // Matrix entries are used only when the request offers nothing else to vary.
  if (varied.empty()) {
    if (matrix_entries.size() > kMaxVaried) matrix_entries.resize(kMaxVaried);
    varied = std::move(matrix_entries);
  }
  // This filter runs after the cuts above, so a dropped candidate is not replaced by one that was
  // cut earlier.
  const std::vector<std::string> nodes = graph_nodes(infos, inputs);
  if (!nodes.empty()) {
    std::vector<VariedInput> kept;
    for (VariedInput& v : varied)
      if (is_not_node_number(nodes, infos, v)) kept.push_back(std::move(v));
    varied = std::move(kept);
  }
  // One candidate is allowed for every ten samples left, and at least one: 35 samples allow 3, and
  // 9 allow 1.
  const std::uint64_t cap = samples_left / 10 == 0 ? 1 : samples_left / 10;
  if (varied.size() > cap) varied.resize(static_cast<std::size_t>(cap));
  return varied;
}

}  // namespace ov

// The planner's short texts: the statement of one output by its plain name, the answer
// line that chart titles quote, the inputs tail every caption ends with and the figure key. All texts
// are plain; they are escaped where they enter a document. Lengths count characters.
#include "ov/figure_planner.hpp"
#include "ov/text.hpp"
#include "ov/utf8.hpp"

namespace ov {
namespace {

constexpr std::size_t kAnswerLineChars = 64;
constexpr std::size_t kPairedChars = 60;      // a list statement and a number fit in one line
constexpr std::size_t kAddedChars = 55;       // a number statement and one more
constexpr std::size_t kAddableFirstChars = 34;
constexpr std::size_t kTailInputs = 8;
constexpr std::size_t kTailValueChars = 28;
constexpr std::size_t kStatedListItems = 400;

std::string joined(const std::string& first, const std::string& second) {
  if (first.empty()) return second;
  if (second.empty()) return first;
  return first + ";  " + second;
}

std::size_t chars(const std::string& s) { return utf8::count(s); }

// The name a statement gives its output: the plain name of its meaning, or for a yes/no
// answer its symbol's words ("positive definite = yes"), since a condition written out
// ("whether x^T A x > 0 ...") reads poorly before "= yes".
std::string statement_name(const FigureOutput& output) {
  if (output.value.is_bool()) return plain_name("", output.symbol);
  return plain_name(output.meaning, output.symbol);
}

}  // namespace

std::string unit_suffix(std::string_view unit) {
  if (unit.empty() || unit == "1") return {};
  std::string out(" ");
  out += unit;
  return out;
}

std::optional<std::string> output_statement(const FigureOutput& output) {
  const JsonValue& value = output.value;
  const std::string name = statement_name(output);
  if (auto x = finite_json_number(value)) return name + " = " + format_shown_digits(*x, 4) + unit_suffix(output.unit);
  if (auto z = complex_from_json(value)) return name + " = " + complex_text(z->first, z->second);
  if (value.is_array()) {
    const JsonArray& items = value.as_array();
    if (!items.empty() && items.size() <= kStatedListItems) {
      if (auto numbers = finite_number_list(items)) {
        std::string text = name + " = [";
        const std::size_t shown = numbers->size() < 4 ? numbers->size() : 4;
        for (std::size_t i = 0; i < shown; ++i) {
          if (i > 0) text += ", ";
          text += format_shown_digits((*numbers)[i], 4);
        }
        // Inside a chart a cut ends in "…"; the rest of the list is written instead when
        // it takes no more room ("[1, 2, 4, 6, 7]", not "[1, 2, 4, 6, …]").
        constexpr std::string_view kCut = ", \u2026";
        std::string rest;
        for (std::size_t i = shown; i < numbers->size() && chars(rest) <= utf8::count(kCut); ++i)
          rest += ", " + format_shown_digits((*numbers)[i], 4);
        text += chars(rest) <= utf8::count(kCut) ? rest : std::string(kCut);
        text += "]";
        return text + unit_suffix(output.unit);
      }
    }
  }
  if (auto text = short_value_text(value)) return name + " = " + *text;
  return std::nullopt;
}

std::vector<std::string> value_lines(std::span<const std::string> labels,
                                     std::span<const std::optional<double>> values, std::size_t start,
                                     std::size_t end) {
  std::vector<std::string> lines;
  for (std::size_t i = start; i < end && i < labels.size() && i < values.size(); ++i)
    lines.push_back(labels[i] + ": " + (values[i] ? format_shown_digits(*values[i], 4) : std::string("no answer")));
  return lines;
}

std::string answer_line(std::span<const FigureOutput> outputs, std::string_view primary_symbol,
                        std::span<const SeriesRef> default_series) {
  if (outputs.empty()) return {};
  const FigureOutput* stated = nullptr;
  for (const FigureOutput& out : outputs)
    if (out.symbol == primary_symbol) {
      if (output_statement(out)) stated = &out;
      break;
    }
  if (stated == nullptr && !default_series.empty() && !default_series.front().index) {
    for (const FigureOutput& out : outputs)
      if (out.symbol == default_series.front().symbol) {
        stated = &out;
        break;
      }
  }
  if (stated == nullptr) stated = &outputs.front();
  const std::string t1 = output_statement(*stated).value_or("");

  std::string line;
  bool paired = false;
  if (!finite_json_number(stated->value)) {
    // A list or text answer reads better beside the first plain number of the answer.
    for (const FigureOutput& out : outputs) {
      if (out.symbol == stated->symbol || !finite_json_number(out.value)) continue;
      if (auto t2 = output_statement(out)) {
        line = chars(t1) + chars(*t2) <= kPairedChars ? joined(t1, *t2) : joined(*t2, t1);
        paired = true;
      }
      break;
    }
  }
  if (!paired) {
    line = t1;
    if (chars(t1) <= kAddableFirstChars) {
      for (const FigureOutput& out : outputs) {
        if (out.symbol == stated->symbol) continue;
        auto t2 = output_statement(out);
        if (!t2) continue;
        if (chars(t1) + chars(*t2) <= kAddedChars) line = joined(t1, *t2);
        break;
      }
    }
  }
  return cut_label(sentence_start(line), kAnswerLineChars);
}

std::string inputs_tail(std::span<const NamedInput> inputs) {
  if (inputs.empty()) return {};
  std::string parts;
  for (std::size_t i = 0; i < inputs.size() && i < kTailInputs; ++i) {
    if (i > 0) parts += ", ";
    const std::string value = figure_input_value_text(inputs[i].value).value_or("(list)");
    parts += inputs[i].name + " = " + truncate_label(value, kTailValueChars);
  }
  return " Your inputs: " + parts + ".";
}

std::string zero_note(const PlannerContext& context) {
  if (context.zero_line.empty()) return {};
  return " " + sentence_start(context.zero_line) + ".";
}

std::string figure_key(std::string_view key) {
  std::string out(key);
  for (char& c : out)
    if (c == '_') c = '-';
  return out;
}

}  // namespace ov

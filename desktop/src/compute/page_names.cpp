/*
 * Chooses the names a page shows for a capability's symbols and rewrites the page's texts,
 * formulas, results and figures in them. page_symbol_names collects the symbols and the wording
 * around them and leaves the choice to ov::SymbolNames. page_texts starts a PageTexts with the
 * heading and labels, while the compute and figure bridges fill in only a result or figures;
 * page_in_names then renames whichever parts are present. Texts must reach it in the model's own
 * symbols, and the explanation is also written there, from its draft.
 */
#include "orvane/page_names.hpp"

#include <cstdint>

#include "ov/ascii.hpp"
#include "ov/explain.hpp"

namespace orvane {

ov::SymbolNames page_symbol_names(const QuestionNaming& question, const CapabilityPageData& data, const CapData* cap,
                                  const ModelIndex* index, const ov::Model* model) {
  ov::PageNaming page;
  // Gives the name the question attached to a symbol, the first if there are several, or an empty
  // string when it gave none.
  const auto name_of = [&](const std::string& symbol) {
    for (const auto& [input, name] : question.named)
      if (input == symbol) return name;
    return std::string();
  };
  for (const FormInput& row : data.inputs) {
    page.symbols.emplace_back(row.symbol, name_of(row.symbol));
    page.texts.push_back(row.meaning);
    // Only rows typed "number" or "integer" are listed as numbers; a row of another type still
    // adds its symbol and meaning.
    if (row.type == "number" || row.type == "integer") page.numbers.push_back(row.symbol);
  }
  page.unused = question.unused;
  page.unknowns = question.unknowns;
  if (cap != nullptr) {
    if (!cap->outputs.empty()) {
      // The first output is taken as the solution, so the order of cap->outputs matters here.
      page.solution = cap->outputs.front().symbol;
      page.solution_meaning = cap->outputs.front().meaning;
    }
    for (const Output& out : cap->outputs) {
      page.symbols.emplace_back(out.symbol, std::string());
      page.texts.push_back(out.meaning);
    }
    page.texts.push_back(cap->name);
    page.texts.push_back(cap->purpose);
    for (const EqRun& run : cap->eq) page.texts.push_back(run.text);
    for (const ov::JsonValue& condition : cap->conditions)
      if (condition.is_string()) page.texts.push_back(condition.as_string());
    // The trees are pointers into `cap`, not copies, so `cap` must stay unchanged until chosen()
    // has run below.
    if (cap->math) page.trees.push_back(&*cap->math);
    for (const std::optional<ov::JsonValue>& tree : cap->cond_math)
      if (tree) page.trees.push_back(&*tree);
  }
  if (index != nullptr) {
    if (auto it = index->explain.find(data.key); it != index->explain.end()) {
      if (it->second.standard) page.texts.push_back(*it->second.standard);
      if (it->second.short_template) page.texts.push_back(*it->second.short_template);
    }
  }
  // A null model, or a key that names no procedure, such as a relation's, simply adds no method
  // texts.
  if (const ov::Procedure* procedure = model != nullptr ? ov::find_procedure(model->procedures, data.key) : nullptr) {
    page.texts.push_back(procedure->name);
    page.texts.push_back(procedure->method);
    page.texts.insert(page.texts.end(), procedure->assumptions.begin(), procedure->assumptions.end());
  }
  return ov::SymbolNames::chosen(page);
}

// Each label starts with the symbol as its name too, so a page without chosen names already shows
// something usable. The untouched symbol is what page_in_names later looks the name up by.
PageTexts page_texts(const CapabilityPageData& data, const CapData* cap, const QuestionNaming& question) {
  PageTexts texts;
  texts.reading = question.message;
  if (cap != nullptr) texts.header = *cap;
  texts.labels.reserve(data.inputs.size());
  for (const FormInput& row : data.inputs) texts.labels.push_back({row.symbol, row.symbol, row.meaning});
  return texts;
}

namespace {

// The reader's message with every quote of the capability's name in the page's names.
std::string title_in_names(std::string_view message, const std::string& title, const ov::SymbolNames& names) {
  // An empty title would be found at every position without moving `at` forward, and the loop
  // below would never end.
  if (title.empty()) return std::string(message);
  const std::string named = names.text(title);
  std::string out;
  std::size_t at = 0;
  // The search runs over the original message and resumes after each quote, so a new name that
  // itself contains the title is not replaced again.
  for (std::size_t found = message.find(title); found != std::string_view::npos; found = message.find(title, at)) {
    out.append(message.substr(at, found - at)).append(named);
    at = found + title.size();
  }
  return out.append(message.substr(at));
}

void name_header(CapData& cap, const ov::SymbolNames& names) {
  cap.name = names.text(cap.name);
  cap.purpose = names.text(cap.purpose);
  // A run is renamed as the formula tree renames the same formula: the symbol before a
  // lowered run is the base of its subscript ("a" + "ik" of a matrix A).
  constexpr std::uint8_t kLowered = 2;
  for (std::size_t i = 0; i < cap.eq.size(); ++i)
    cap.eq[i].text = names.run(cap.eq[i].text, i + 1 < cap.eq.size() && cap.eq[i + 1].style == kLowered);
  // Conditions that are not strings are left as they are; their formula trees are renamed
  // separately below.
  for (ov::JsonValue& condition : cap.conditions)
    if (condition.is_string()) condition = ov::JsonValue::string(names.text(condition.as_string()));
  for (Output& output : cap.outputs) output.meaning = names.text(output.meaning);
  if (cap.math) cap.math = names.math(*cap.math);
  for (std::optional<ov::JsonValue>& tree : cap.cond_math)
    if (tree) tree = names.math(*tree);
}

// The values, units and full texts of the lines stay as computed. The explanation is not touched
// either, since written_explanation has already put the names in it.
void name_result(ComputeResult& result, const ov::SymbolNames& names) {
  result.message = names.text(result.message);
  for (AnswerLine& line : result.lines) {
    line.symbol = names.text(line.symbol);
    line.meaning = names.text(line.meaning);
  }
  result.method = names.text(result.method);
  for (std::string& assumption : result.assumptions) assumption = names.text(assumption);
}

// The line as a closing sentence: "Some entries of L lie below ... rounds to zero."
std::string closing_sentence(std::string line) {
  // An assumption line starts in lower case and has no full stop, so "some entries ..." becomes
  // "Some entries ... ."
  if (!line.empty()) line[0] = ov::detail::ascii_upper(line[0]);
  return line + '.';
}

// Returns the first template that can be used, in the draft's order, which puts the standard one
// before the short one. None is returned when each is empty, unsuitable or cannot be filled.
std::optional<std::string> written_explanation(const ExplanationDraft& draft, const ov::SymbolNames& names) {
  for (const std::string& text : draft.templates) {
    // When the numbers were rounded on reading, a template that speaks of exactness is skipped,
    // not qualified; the remark is added to the others after filling.
    if (text.empty() || (draft.as_read && speaks_of_exactness(text))) continue;
    // The names go into the template before it is filled, so the renaming cannot alter the values
    // put in.
    auto filled = ov::fill_explanation(names.text(text), draft.values);
    if (!filled) continue;
    std::string written = draft.as_read ? said_of_numbers_as_read(*filled) : std::move(*filled);
    if (!draft.below_range.empty()) written += ' ' + closing_sentence(names.text(draft.below_range));
    return written;
  }
  return std::nullopt;
}

}  // namespace

PageTexts page_in_names(PageTexts texts, const ov::SymbolNames& names) {
  // This comes before the early return below because a page without names needs its explanation
  // too. It replaces whatever explanation the result held, with none if no template fits.
  if (texts.result && texts.explanation) texts.result->explanation = written_explanation(*texts.explanation, names);
  texts.explanation.reset();
  if (names.empty()) return texts;
  // Must come before name_header: the message quotes the capability's original name, and once the
  // header is renamed that quote could no longer be found.
  if (texts.reading && texts.header) *texts.reading = title_in_names(*texts.reading, texts.header->name, names);
  if (texts.header) name_header(*texts.header, names);
  for (FormLabel& label : texts.labels) {
    label.name = names.name_of(label.symbol);
    label.meaning = names.text(label.meaning);
  }
  if (texts.result) name_result(*texts.result, names);
  for (BuiltFigure& figure : texts.figures) {
    figure.title = names.text(figure.title);
    figure.caption = names.text(figure.caption);
    figure.svg = names.svg_texts(figure.svg);
  }
  return texts;
}

}  // namespace orvane

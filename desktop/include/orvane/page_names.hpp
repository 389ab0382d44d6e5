// A capability's page in the names a question gives its values: the names of the page's
// symbols, chosen once so that every text the page shows stays true, and the one step
// that puts every text of the page in them (`page_in_names`). The window names the header
// and the form when a question fills the page; the compute bridge names the result and
// the figure bridge the figures by the same step, with the names the page's request
// carries. No view and no figure drawer renames a text of its own.
// Implemented in src/compute/.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "orvane/compute_bridge.hpp"
#include "orvane/figure_bridge.hpp"
#include "orvane/index_documents.hpp"
#include "orvane/page_data.hpp"
#include "ov/model.hpp"
#include "ov/symbol_names.hpp"

namespace orvane {

// What a question says of the values of a page: the name it gives each input's value, or
// the name it speaks of and never gives a value where the input stands for it (input
// symbol, name); the names it gives values the page holds nowhere; the reader's message
// the page shows of it, if any; and the unknowns of the system it writes out where the
// page's matrix is that system's, in the order of the matrix's columns.
struct QuestionNaming {
  std::vector<std::pair<std::string, std::string>> named;
  std::vector<std::string> unused;
  std::optional<std::string> message;
  std::vector<std::string> unknowns{};
};

// The names of a page's symbols (every input of the page and every output of the
// capability), chosen from the question's names against every text the page may show:
// the display data, the inputs' meanings, the explanation templates of `index` and the
// procedure's name, method and assumptions in `model` (either may be null). The unknowns
// of a system name the entries of the capability's first output, its solution.
ov::SymbolNames page_symbol_names(const QuestionNaming& question, const CapabilityPageData& data, const CapData* cap,
                                  const ModelIndex* index, const ov::Model* model);

// One row's label on the form: the input's symbol, the name the page calls it by and
// the input's meaning.
struct FormLabel {
  std::string symbol;
  std::string name;
  std::string meaning;
};

// A result's explanation before it is written: its templates, best first, and the values
// of the computation they take; with `as_read`, a computation of numbers not all read as
// typed, whose explanation is said of the numbers as read and passes over a template that
// speaks of exactness, for it would say so of the typed values it quotes; and the
// answer's line on the numbers it shows below the double range, where it has one, said
// last, so that no conclusion the template draws from a 0 it shows ("a determinant of zero
// means the matrix is singular") stands for a value that is not zero.
struct ExplanationDraft {
  std::vector<std::string> templates;
  ov::JsonValue values;
  bool as_read = false;
  std::string below_range = {};
};

// Every text a capability's page shows, each part where the page has it at the time: the
// reader's message, the header's display data (title, purpose, formula tree and runs,
// conditions, the outputs' meanings), the form's labels, a computed result (message,
// answer lines' symbols and meanings, method, assumptions) with its explanation, and the
// figures drawn for it.
struct PageTexts {
  // The reader's message on the reading card: its own words on the question speak of the
  // question's names already ("the question never gives c a value"); the capability's
  // name it quotes is renamed as the page's title is.
  std::optional<std::string> reading;
  std::optional<CapData> header;
  std::vector<FormLabel> labels;
  std::optional<ComputeResult> result;
  std::optional<ExplanationDraft> explanation;  // written as the result's explanation
  std::vector<BuiltFigure> figures;
};

// The reader's message, header and form labels of a page a question fills, as the reader
// and the capability write them (`cap` may be null).
PageTexts page_texts(const CapabilityPageData& data, const CapData* cap, const QuestionNaming& question);

// The one renaming step: every text of `texts` in the page's names, each renamed whole
// and once. An explanation's template takes the names before the computation's values go
// in, so that no value is renamed; the first template every placeholder of which is
// filled is written. A figure's drawn texts are renamed, its tags and style sheet kept.
PageTexts page_in_names(PageTexts texts, const ov::SymbolNames& names);

}  // namespace orvane

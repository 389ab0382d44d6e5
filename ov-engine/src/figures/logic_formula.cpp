// Logic formulas and assignment lists typed as text. The reader only checks that a text
// is made of the accepted symbols and words and records where the variables are; it
// never parses structure (balance of parentheses, precedence), because the value of a
// formula is always asked of the capability, with constants written into the text.
#include <array>

#include "ov/ascii.hpp"
#include "ov/figure_logic.hpp"
#include "ov/string_lists.hpp"
#include "ov/utf8.hpp"
#include "ov/white_space.hpp"

namespace ov {
namespace {

// Both readers refuse a longer text before looking at its content. The limit counts bytes, so a
// sign such as U+2192 uses three of them.
constexpr std::size_t kMaxTextBytes = 400;
constexpr std::size_t kMaxVariables = 6;
constexpr std::size_t kMaxAssignments = 6;

using detail::ascii_lower;
using detail::ascii_upper;
using detail::is_ascii_letter;
using ov::detail::is_ascii_digit;
// Takes a code point, so callers that hold a plain char cast it to unsigned char first; a signed
// byte above 0x7F would otherwise widen to a huge value.
bool is_word_char(char32_t c) { return is_ascii_letter(c) || is_ascii_digit(c) || c == '_'; }
bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool is_separator(char c) { return is_ascii_space(c) || c == ',' || c == ';'; }

std::string ascii_lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

// Beyond ASCII these are the not, arrow, double arrow, and, or and circled plus signs. "&&" passes
// as two single signs, which is harmless because the scan only asks whether the operator count is
// zero.
bool is_single_operator(char32_t c) {
  switch (c) {
    case '!': case '&': case '^': case '|': case '~':
    case 0x00AC: case 0x2192: case 0x2194: case 0x21D2: case 0x21D4: case 0x2227: case 0x2228: case 0x2295:
      return true;
    default:
      return false;
  }
}

// Expects the word already in lower case; the scan passes a lowered copy, so "AND" and "And" are
// operators too.
bool is_operator_word(std::string_view lower) {
  static constexpr std::array<std::string_view, 9> kWords = {"or",  "and",  "not",  "xor",    "iff",
                                                             "nor", "nand", "xnor", "implies"};
  for (std::string_view w : kWords)
    if (lower == w) return true;
  return false;
}

// The character at byte i without moving; 0 at the end.
char32_t peek(std::string_view text, std::size_t i) {
  if (i >= text.size()) return 0;
  return utf8::next(text, i);
}

}  // namespace

std::optional<FormulaScan> scan_logic_formula(std::string_view text) {
  if (text.size() > kMaxTextBytes) return std::nullopt;
  FormulaScan scan;
  std::size_t operators = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    const char32_t c = utf8::next(text, i);
    if (is_white_space(c) || c == '(' || c == ')') continue;
    if (is_single_operator(c)) {
      ++operators;
    } else if (c == '-' || c == '=') {
      // Only "->" and "=>" pass. The ">" is one byte, so a plain increment steps over it.
      if (peek(text, i) != '>') return std::nullopt;
      ++i;
      ++operators;
    } else if (c == '<') {
      // Matching restarts at the "<" itself. substr clamps at the end of the text, so a cut-off
      // "<-" compares unequal and is refused.
      const std::string_view rest = text.substr(start);
      if (rest.substr(0, 3) != "<->" && rest.substr(0, 3) != "<=>") return std::nullopt;
      i = start + 3;
      ++operators;
    } else if (c == '0' || c == '1') {
      // A lone 0 or 1 is a constant, while "10", "1.5" and "0x" are refused as other kinds of
      // number or name.
      const char32_t next = peek(text, i);
      if (next == '.' || is_ascii_letter(next) || is_ascii_digit(next)) return std::nullopt;
    } else if (is_ascii_letter(c) || c == '_') {
      while (i < text.size() && is_word_char(static_cast<unsigned char>(text[i]))) ++i;
      const std::string_view word = text.substr(start, i - start);
      const std::string lower = ascii_lowered(word);
      if (is_operator_word(lower)) {
        ++operators;
      } else if (lower != "true" && lower != "false") {
        // Offsets are bytes, with the end one past the name. The name keeps its typed case, so "P"
        // and "p" are two variables.
        scan.occurrences.push_back({start, i, std::string(word)});
      }
    } else {
      return std::nullopt;  // another digit, other punctuation, a letter outside ASCII
    }
  }
  for (const VariableOccurrence& o : scan.occurrences) scan.variables.push_back(o.name);
  if (scan.variables.size() <= 20) insertion_sort_strings(scan.variables);
  else sort_strings(scan.variables);
  dedup_strings(scan.variables);
  // The limit applies to distinct names: "p & q | p" has three occurrences but two variables. A
  // lone "p" fails for want of an operator, "1 & 0" for want of a variable.
  if (operators == 0 || scan.variables.empty() || scan.variables.size() > kMaxVariables) return std::nullopt;
  return scan;
}

std::string substitute_formula(std::string_view text, std::span<const VariableOccurrence> occurrences,
                               const std::function<int(std::string_view name)>& bit_of, std::string_view true_text,
                               std::string_view false_text) {
  std::string out;
  out.reserve(text.size() + occurrences.size() * 4);
  std::size_t copied = 0;
  // Occurrences must come from this same text, in rising order without overlap, as the scan
  // records them; otherwise the unsigned start - copied would wrap. With p = 1, q = 0 and the
  // texts "T" and "F", "p -> q" becomes "T -> F". bit_of is asked once per occurrence, and any
  // result but 1 gives the false text.
  for (const VariableOccurrence& o : occurrences) {
    out.append(text.substr(copied, o.start - copied));
    out.append(bit_of(o.name) == 1 ? true_text : false_text);
    copied = o.end;
  }
  out.append(text.substr(copied));
  return out;
}

std::optional<std::vector<Assignment>> read_assignment_list(std::string_view text) {
  if (text.empty() || text.size() > kMaxTextBytes) return std::nullopt;
  std::vector<Assignment> list;
  std::size_t i = 0;
  const auto skip_spaces = [&] {
    while (i < text.size() && is_ascii_space(text[i])) ++i;
  };
  // Each pass reads separators, a name, ":" or "=", and a value. The loop ends only where
  // separators run to the end, so a trailing comma is accepted.
  while (true) {
    while (i < text.size() && is_separator(text[i])) ++i;
    if (i == text.size()) break;
    const std::size_t name_start = i;
    if (!is_ascii_letter(static_cast<unsigned char>(text[i])) && text[i] != '_') return std::nullopt;
    while (i < text.size() && is_word_char(static_cast<unsigned char>(text[i]))) ++i;
    const std::string_view name = text.substr(name_start, i - name_start);
    skip_spaces();
    if (i == text.size() || (text[i] != ':' && text[i] != '=')) return std::nullopt;
    ++i;
    skip_spaces();
    // The whole run of letters and digits is taken before it is compared, so "10" or "truex" is
    // refused instead of being read as "1" or "true".
    const std::size_t value_start = i;
    while (i < text.size() && (is_ascii_letter(static_cast<unsigned char>(text[i])) ||
                               is_ascii_digit(static_cast<unsigned char>(text[i]))))
      ++i;
    const std::string value = ascii_lowered(text.substr(value_start, i - value_start));
    if (value != "true" && value != "false" && value != "1" && value != "0" && value != "t" && value != "f")
      return std::nullopt;
    // A repeated name refuses the whole list, even when both values agree; names differing in case
    // count as different.
    for (const Assignment& a : list)
      if (a.name == name) return std::nullopt;
    if (list.size() == kMaxAssignments) return std::nullopt;
    list.push_back({std::string(name), value_start, i});
    // A value must be followed by a separator or the end, so "p=1)" is refused.
    if (i < text.size() && !is_separator(text[i])) return std::nullopt;
  }
  // Reached with nothing read when the text holds separators alone, such as ", ;".
  if (list.empty()) return std::nullopt;
  return list;
}

// The text must be the one the assignment was read from, since only the value's offsets are
// stored.
bool assignment_is_true(std::string_view text, const Assignment& assignment) {
  const std::string value = ascii_lowered(text.substr(assignment.value_start, assignment.value_end - assignment.value_start));
  return value == "true" || value == "1" || value == "t";
}

std::string rewrite_assignment_list(std::string_view text, std::span<const Assignment> assignments,
                                    std::span<const int> bits) {
  std::string out;
  out.reserve(text.size() + assignments.size() * 4);
  std::size_t copied = 0;
  // Stops at the shorter of the two spans; assignments without a bit keep their typed value
  // through the final append. "p=True, q=0" with bits 0 and 1 becomes "p=False, q=1".
  for (std::size_t k = 0; k < assignments.size() && k < bits.size(); ++k) {
    const Assignment& a = assignments[k];
    const std::string_view old = text.substr(a.value_start, a.value_end - a.value_start);
    const bool bit = bits[k] == 1;
    out.append(text.substr(copied, a.value_start - copied));
    copied = a.value_end;
    if (old == "0" || old == "1") {
      out += bit ? '1' : '0';
      continue;
    }
    std::string word = old.size() == 1 ? (bit ? "t" : "f") : (bit ? "true" : "false");
    // The new word follows the old one's form: "TRUE" gives "FALSE", "True" gives "False", "T"
    // gives "F", and any value starting in lower case gives lower case.
    bool all_upper = !old.empty();
    for (char c : old) all_upper &= c >= 'A' && c <= 'Z';
    if (all_upper) {
      for (char& c : word) c = ascii_upper(c);
    } else if (!old.empty() && old.front() >= 'A' && old.front() <= 'Z') {
      word.front() = ascii_upper(word.front());
    }
    out += word;
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace ov

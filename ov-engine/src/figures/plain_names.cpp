// The plain names that titles and captions give outputs and inputs. A declared meaning is
// written for the capability's page, not for a figure title: it may carry a qualifier
// ("eigenvalues, ascending"), a remark in parentheses, a definition after " = ", a list
// of the entries' names ("D1, ..., Dn"), a condition ("true when ...") or a pronoun that
// points at another output ("its unit eigenvector"). A name keeps the words that say what
// the value is and the formula that belongs to them, and drops the rest, so that
// "The computed {name}" and "{Name} as {input} varies" read as sentences.
#include <unicode/uchar.h>

#include <array>

#include "ov/figures.hpp"
#include "ov/utf8.hpp"

namespace ov {
namespace {

// A word of ordinary text, not a symbol or a formula: letters (at least two, or the
// article "a"), with hyphens and apostrophes inside and digits only in a hyphenated
// word ("1-norm"); each part lower-case or capitalised ("Gauss-Legendre"), never all
// capitals ("AB") or mixed ("Ax").
bool is_word(std::string_view token) {
  if (token == "a") return true;
  std::size_t letters = 0;
  bool hyphen = false, digit = false;
  std::size_t part_letters = 0;  // letters of the current hyphenated part
  for (std::size_t i = 0; i < token.size();) {
    const char32_t c = utf8::next(token, i);
    if (c == '-' || c == '\'') {
      if (c == '-') hyphen = true;
      part_letters = 0;
      continue;
    }
    if (c >= '0' && c <= '9') {
      digit = true;
      continue;
    }
    const auto u = static_cast<UChar32>(c);
    if (!u_isalpha(u)) return false;
    if (u_isupper(u) && part_letters > 0) return false;
    if (!u_isupper(u) && !u_islower(u)) return false;
    ++part_letters;
    ++letters;
  }
  return letters >= 2 && (!digit || hyphen);
}

// A token that only joins the ones beside it: "/", "+", ".", "=", "<=".
bool is_operator(std::string_view token) {
  if (token.empty()) return false;
  for (char c : token)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || static_cast<unsigned char>(c) >= 0x80)
      return false;
  return token.size() <= 2;
}

std::string_view first_token(std::string_view text) { return text.substr(0, text.find(' ')); }

// The word, written in lower case or with a capital at the start of a sentence.
bool is_function_word(std::string_view token, std::string_view lower) {
  return !token.empty() && token.substr(1) == lower.substr(1) && (token[0] == lower[0] || token[0] == lower[0] - 32);
}

std::string_view last_token(std::string_view text) {
  const std::size_t space = text.rfind(' ');
  return space == std::string_view::npos ? text : text.substr(space + 1);
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '.')) text.remove_suffix(1);
  return text;
}

// The symbol as words: "singular_values" -> "singular values".
std::string symbol_words(std::string_view symbol) {
  std::string out(symbol);
  for (char& c : out)
    if (c == '_') c = ' ';
  return out;
}

// "its" and "their" point at another output or at the inputs; on its own a name says "the".
std::string without_pronouns(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view token = text.substr(at, end - at);
    if (!out.empty()) out += ' ';
    out += is_function_word(token, "its") || is_function_word(token, "their") ? std::string_view("the") : token;
    at = end + 1;
  }
  return out;
}

// Where the words that name the value end: at the first qualifier that stands outside
// brackets and bars — ", ", ": ", "; ", " = ", or a closing remark " (...)" after a word.
// A formula-led text keeps its parentheses: they are part of the formula ("u . (v x w)").
std::size_t name_end(std::string_view text, bool word_led) {
  static constexpr std::array<std::string_view, 4> kSeparators = {", ", ": ", "; ", " = "};
  int depth = 0;
  bool in_bars = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '(' || c == '[' || c == '{') {
      if (depth == 0 && !in_bars && word_led && c == '(' && i > 0 && text[i - 1] == ' ') {
        // A remark closes the text or comes before another qualifier; "A (x) B" is a formula.
        int inner = 0;
        std::size_t close = i;
        for (; close < text.size(); ++close) {
          if (text[close] == '(') ++inner;
          if (text[close] == ')' && --inner == 0) break;
        }
        const std::string_view head = text.substr(0, i - 1);
        const std::string_view after = close < text.size() ? text.substr(close + 1) : std::string_view();
        bool closes = after.empty();
        for (std::string_view sep : kSeparators) closes = closes || after.starts_with(sep);
        if (close < text.size() && closes && !is_operator(last_token(head))) return i - 1;
      }
      ++depth;
      continue;
    }
    if (c == ')' || c == ']' || c == '}') {
      if (depth > 0) --depth;
      continue;
    }
    if (c == '|') {
      in_bars = !in_bars;
      continue;
    }
    if (depth > 0 || in_bars || i == 0) continue;
    for (std::string_view sep : kSeparators)
      if (text.substr(i).starts_with(sep)) return i;
  }
  return text.size();
}

// "unique / infinitely many / none" lists the values, not what they are.
bool lists_alternatives(std::string_view text) {
  for (std::size_t at = text.find(" / "); at != std::string_view::npos; at = text.find(" / ", at + 1))
    if (is_word(last_token(text.substr(0, at))) && is_word(first_token(text.substr(at + 3)))) return true;
  return false;
}

// A formula that closes a name and applies to a word ("S(at)" after "spline value")
// writes an input's name as its argument: in a title the word reads as prose ("Spline
// value S(at) as ..."), and the words before it name the value already.
std::string_view without_closing_application(std::string_view name) {
  const std::string_view last = last_token(name);
  if (last.size() == name.size() || last.empty() || last.back() != ')') return name;
  const std::size_t open = last.find('(');
  if (open == 0 || open == std::string_view::npos) return name;
  const std::string_view argument = last.substr(open + 1, last.size() - open - 2);
  if (!is_word(argument) || !is_word(last_token(trimmed(name.substr(0, name.size() - last.size()))))) return name;
  return trimmed(name.substr(0, name.size() - last.size()));
}

}  // namespace

bool opens_with_word(std::string_view text) { return is_word(first_token(text)); }

std::string plain_name(std::string_view meaning, std::string_view symbol) {
  std::string_view text = trimmed(meaning);
  if (text.empty() || text.front() == '[') return symbol_words(symbol);  // "[c0, c1, ...]" names entries
  for (std::string_view condition : {"true when ", "true if ", "True when ", "True if "})
    if (text.starts_with(condition)) return "whether " + std::string(trimmed(text.substr(condition.size())));
  const std::string plain = without_pronouns(text);
  std::string_view name = plain;
  // A formula may open with a one-letter symbol: "x values" names values, "m x n matrix" is a formula.
  const std::string_view first = first_token(name);
  const std::string_view rest = name.size() > first.size() ? name.substr(first.size() + 1) : std::string_view();
  const bool word_led = is_word(first) || (utf8::count(first) == 1 && is_word(first_token(rest)));
  const std::size_t end = name_end(name, word_led);
  const bool list_follows = end < name.size() && name.substr(end).starts_with(", ") &&
                            !is_word(first_token(name.substr(end + 2)));
  name = name.substr(0, end);
  // "the leading principal minors D1, ..., Dn": the entries' names go with their list.
  while (list_follows && name.find(' ') != std::string_view::npos && !is_word(last_token(name)))
    name = trimmed(name.substr(0, name.rfind(' ')));
  name = trimmed(name);
  if (word_led) name = without_closing_application(name);
  if (name.empty() || (word_led && lists_alternatives(name))) return symbol_words(symbol);
  // A capital is kept for a name ("Frobenius norm"); an article or "whether" that opens a
  // meaning written as a sentence is lowered, as the name stands inside one.
  const std::string_view opening = first_token(name);
  for (std::string_view word : {"the", "a", "an", "whether"})
    if (is_function_word(opening, word)) return lowercase_first(name);
  return std::string(name);
}

std::string with_article(std::string_view name) {
  const std::string_view first = first_token(name);
  if (!opens_with_word(name)) return std::string(name);
  if (is_function_word(first, "whether")) return lowercase_first(name);
  if (is_function_word(first, "the") || is_function_word(first, "a") || is_function_word(first, "an"))
    return "the" + std::string(name.substr(first.size()));
  return "the " + std::string(name);
}

std::string sentence_start(std::string_view text) {
  return opens_with_word(text) ? capitalize_first(text) : std::string(text);
}

std::string output_name(std::span<const FigureOutput> outputs, std::string_view symbol) {
  const FigureOutput* out = find_output(outputs, symbol);
  if (out == nullptr) return std::string(symbol);
  return plain_name(out->meaning, out->symbol);
}

std::string series_name(std::span<const FigureOutput> outputs, const SeriesRef& series) {
  if (const std::string* own = entry_symbol(outputs, series)) return *own;
  std::string name = output_name(outputs, series.symbol);
  if (!series.index) return name;
  return "entry " + std::to_string(*series.index + 1) + " of " + with_article(name);
}

}  // namespace ov

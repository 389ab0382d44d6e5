#include "line_breaks.hpp"

#include <algorithm>
#include <iterator>

#include "ov/utf8.hpp"

namespace ov {
namespace svg {
namespace {

// A blank-separated word of the text, with whether it ends inside brackets or bars.
struct Word {
  std::string_view text;
  std::size_t end = 0;  // the byte after it
  bool nested = false;
};

// Signs written between operands: the typed ones, then in UTF-8 the minus, times, dot,
// plus-minus, less or equal, greater or equal, not equal, almost equal and arrow signs.
bool is_operator_sign(std::string_view word) {
  static constexpr std::string_view kSigns[] = {
      "+", "-", "*", "/", "=", "<", ">", "<=", ">=", "!=", "==", ".", "\xE2\x88\x92", "\xC3\x97", "\xC2\xB7",
      "\xC2\xB1", "\xE2\x89\xA4", "\xE2\x89\xA5", "\xE2\x89\xA0", "\xE2\x89\x88", "\xE2\x86\x92"};
  return std::find(std::begin(kSigns), std::end(kSigns), word) != std::end(kSigns);
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// An operand a sign may stand beside: a symbol of one letter ("u", "A", a Greek letter), or a
// word that holds more than letters ("u[2]", "|v|", "x_1", "-0.01", "(u"). A word of two
// letters or more ("vector", "of") is prose.
bool is_operand(std::string_view word) {
  if (word.empty() || is_operator_sign(word)) return false;
  if (utf8::count(word) == 1) return true;
  return std::any_of(word.begin(), word.end(), [](char c) {
    return !is_ascii_letter(c) && static_cast<unsigned char>(c) < 0x80;
  });
}

// Whether the word at k is a sign between operands: one of the signs, a word that opens or
// closes with "=" ("x=", "=2"), or an "x" between two operands, the cross of "u x v" and
// the times of "2 x 3". An operand before "x" ends in no comma, colon or semicolon, which
// close a phrase ("u, x and v").
bool is_sign_at(const std::vector<Word>& words, std::size_t k) {
  const std::string_view w = words[k].text;
  if (is_operator_sign(w) || w.front() == '=' || w.back() == '=') return true;
  if (w != "x" || k == 0 || k + 1 == words.size()) return false;
  const std::string_view before = words[k - 1].text, after = words[k + 1].text;
  if (std::string_view(",;:").find(before.back()) != std::string_view::npos) return false;
  const std::size_t kept = after.find_last_not_of(",;:.");
  return is_operand(before) && kept != std::string_view::npos && is_operand(after.substr(0, kept + 1));
}

// The blank-separated words of the text.
std::vector<Word> words_of(std::string_view text) {
  std::vector<Word> words;
  int depth = 0;
  bool in_bars = false, in_double_bars = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const char c = i < text.size() ? text[i] : ' ';
    if (c == '(' || c == '[' || c == '{') ++depth;
    if ((c == ')' || c == ']' || c == '}') && depth > 0) --depth;
    // Bars inside brackets part what the brackets hold ("[A | b]") and keep nothing apart.
    if (c == '|' && depth == 0) in_bars = !in_bars;
    if (depth == 0 && text.substr(i, 3) == "\xE2\x80\x96") in_double_bars = !in_double_bars;  // a norm's
    if (c != ' ') continue;
    if (i > start) words.push_back({text.substr(start, i - start), i, depth > 0 || in_bars || in_double_bars});
    start = i + 1;
  }
  return words;
}

// Signs of equality and order, which end the expression before them.
bool is_relation_sign(std::string_view word) {
  static constexpr std::string_view kRelations[] = {"=",  "<",  ">", "<=", ">=", "!=", "==", "\xE2\x89\xA4",
                                                    "\xE2\x89\xA5", "\xE2\x89\xA0", "\xE2\x89\x88"};
  return std::find(std::begin(kRelations), std::end(kRelations), word) != std::end(kRelations);
}

}  // namespace
}  // namespace svg

std::vector<std::size_t> phrase_breaks(std::string_view text) {
  const std::vector<svg::Word> words = svg::words_of(text);
  std::vector<std::size_t> breaks;
  for (std::size_t k = 0; k + 1 < words.size(); ++k) {
    if (words[k].nested || svg::is_sign_at(words, k) || svg::is_sign_at(words, k + 1)) continue;
    breaks.push_back(words[k].end);
  }
  return breaks;
}

namespace svg {

std::vector<std::size_t> cut_points(std::string_view text) {
  const std::vector<Word> words = words_of(text);
  std::vector<std::size_t> cuts;
  for (std::size_t k = 0; k + 1 < words.size(); ++k) {
    if (words[k].nested) continue;
    const bool between_phrases = !is_sign_at(words, k) && !is_sign_at(words, k + 1);
    // Before "=" after a phrase ("the iteration converges…") or a compound expression
    // ("sigma_max / sigma_min…"), never after a bare symbol, which alone says nothing ("m…").
    const bool before_relation = is_relation_sign(words[k + 1].text) && !is_sign_at(words, k) &&
                                 (!is_operand(words[k].text) || (k >= 1 && is_sign_at(words, k - 1)));
    if (between_phrases || before_relation) cuts.push_back(words[k].end);
  }
  return cuts;
}

std::vector<std::string> wrap_phrases(std::string_view text, FigureTextStyle style, double room) {
  std::vector<std::string> lines;
  std::string line;
  double width = 0;  // of the line; widths add, a text's being the sum of its advances
  const double blank = figure_text_width(" ", style);
  const auto add = [&](std::string_view phrase) {
    const std::size_t first = phrase.find_first_not_of(' ');
    if (first == std::string_view::npos) return;
    phrase = phrase.substr(first, phrase.find_last_not_of(' ') + 1 - first);
    const double w = figure_text_width(phrase, style);
    if (!line.empty() && width + blank + w > room) {
      lines.push_back(std::move(line));
      line.clear();
    }
    if (!line.empty()) {
      line += ' ';
      width += blank;
    } else {
      width = 0;
    }
    line += phrase;
    width += w;
  };
  std::size_t from = 0;
  for (const std::size_t at : phrase_breaks(text)) {
    add(text.substr(from, at - from));
    from = at + 1;
  }
  add(text.substr(from));
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace svg
}  // namespace ov

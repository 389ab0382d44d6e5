// A question pasted from a homework sheet read without the sheet's own marks: the heading of
// its numbered item ("Problem 3.", "Exercise 2:"), the labels of its parts ("(a)", "b)",
// "1.") and the instructions that only ask for the working ("Justify your answer.").
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ask_steps.hpp"
#include "reader_text.hpp"
#include "ov/reader_words.hpp"

namespace ov::reader_detail {
namespace {

bool is_sheet_mark(const Token& t, std::string_view text) { return t.kind == TokenKind::Punct && t.text == text; }

bool is_small_whole(const Token& t) {
  constexpr double kLargestItem = 999.0;
  return t.kind == TokenKind::Number && t.text.find_first_not_of("0123456789") == std::string::npos &&
         t.value <= kLargestItem;
}

bool is_part_label(const Token& t) {
  return (t.kind == TokenKind::Word && in_word_list(HOMEWORK_PART_LABELS, t.word)) || is_small_whole(t);
}

// Whether a word opens with a capital letter: the first word of a sentence.
bool capitalised(const Token& t) { return t.kind == TokenKind::Word && !t.text.empty() && t.text[0] >= 'A' && t.text[0] <= 'Z'; }

// The token past a heading at `k` ("Problem 3.", "Exercise 2:", "Question 1)"), or `k`.
std::size_t past_heading(std::span<const Token> t, std::size_t k) {
  if (k + 1 >= t.size() || t[k].kind != TokenKind::Word || !in_word_list(HOMEWORK_HEADINGS, t[k].word) ||
      !is_small_whole(t[k + 1]))
    return k;
  std::size_t m = k + 2;
  if (m < t.size() && t[m].kind == TokenKind::Word && t[m].text.size() == 1 && !t[m].spaced) ++m;  // "3a"
  const std::size_t marks = m;
  while (m < t.size() && m - marks < 2 && (is_sheet_mark(t[m], ".") || is_sheet_mark(t[m], ":") || is_sheet_mark(t[m], ")"))) ++m;
  // A heading ends with its mark or its line.
  return m > marks || m == t.size() || t[m].opens_line ? m : k;
}

// The place of a part's label in its series: a letter's, a roman numeral's or a number's,
// each a series of its own ("i" is both the ninth letter and the first numeral).
std::vector<std::pair<int, int>> places_in_series(const Token& label) {
  constexpr std::array<std::string_view, 4> kNumerals = {"i", "ii", "iii", "iv"};
  std::vector<std::pair<int, int>> out;  // (series, place)
  if (label.kind == TokenKind::Number) {
    out.emplace_back(0, static_cast<int>(label.value));
    return out;
  }
  if (label.text.size() == 1 && label.text[0] >= 'a' && label.text[0] <= 'z') out.emplace_back(1, label.text[0] - 'a');
  for (std::size_t k = 0; k < kNumerals.size(); ++k)
    if (label.text == kNumerals[k]) out.emplace_back(2, static_cast<int>(k));
  return out;
}

// Whether the label in parentheses at `k` stands apart ("... (a) u + v", not "det(a)") in a
// series with another so written, the one before it or after it ("Calculate (a) u + v;
// (b) 3u"): the parts of one request, wherever they stand in its sentence.
bool labels_a_part_in_series(std::span<const Token> t, std::size_t k) {
  const auto label_at = [&](std::size_t j) {
    return j + 2 < t.size() && t[j].spaced && is_sheet_mark(t[j], "(") && is_part_label(t[j + 1]) &&
           is_sheet_mark(t[j + 2], ")");
  };
  if (!label_at(k)) return false;
  for (const auto& [series, place] : places_in_series(t[k + 1]))
    for (std::size_t j = 0; j + 2 < t.size(); ++j) {
      if (j == k || !label_at(j)) continue;
      for (const auto& [other_series, other_place] : places_in_series(t[j + 1]))
        if (other_series == series && other_place - place == (j < k ? -1 : 1)) return true;
    }
  return false;
}

// The token past the label of a part at `k` ("(a)", "b)", "(ii)", "1.", "1.)"), or `k`. A
// label in parentheses opens a sentence, stands before one it opens ("... [0, 1, 4]]
// (b) Is A ..."), or stands in a series of such labels; one closed by ")" opens a sentence
// too; one closed by "." ("a. Find", "1. 5x - y = 10"), which a sentence's own last number
// could be, only a line or the question.
std::size_t past_part_label(std::span<const Token> t, std::size_t k, bool sentence_start, bool line_start) {
  // A letter in parentheses that a sign written apart or an "=" follows, an "=" in its
  // clause, is a term of an equation ("(a) - 3(b) = -34"), no label ("(c) - v; (d) u - v").
  const auto term_of_equation = [&](std::size_t after) {
    const bool sign_apart = after + 1 < t.size() && (is_sheet_mark(t[after], "-") || is_sheet_mark(t[after], "+")) &&
                            t[after + 1].spaced;
    if (after >= t.size() || !(is_sheet_mark(t[after], "=") || sign_apart)) return false;
    for (std::size_t m = after; m < t.size() && (m == after || !t[m].opens_line); ++m) {
      if (is_sheet_mark(t[m], "=")) return true;
      if (is_sheet_mark(t[m], ",") || in_punctuation_set(t[m], SENTENCE_PUNCTUATION)) return false;
    }
    return false;
  };
  // Nor is one typed against what follows it ("(6)Y", "(5)C": a coefficient).
  if (k + 2 < t.size() && is_sheet_mark(t[k], "(") && is_part_label(t[k + 1]) && is_sheet_mark(t[k + 2], ")") &&
      !term_of_equation(k + 3) && (k + 3 >= t.size() || t[k + 3].spaced || t[k + 3].opens_line) &&
      (sentence_start || (t[k].spaced && k + 3 < t.size() && capitalised(t[k + 3])) || labels_a_part_in_series(t, k)))
    return k + 3;
  if (!sentence_start || k + 1 >= t.size() || !is_part_label(t[k])) return k;
  if (is_sheet_mark(t[k + 1], ")")) return k + 2;
  if (line_start && is_sheet_mark(t[k + 1], ".")) {
    if (k + 2 < t.size() && is_sheet_mark(t[k + 2], ")")) return k + 3;
    // "1. Find ...", and a line of its own numbered: "1. 5x - y + z = 10".
    if (k + 2 < t.size() && t[k + 2].spaced &&
        (t[k + 2].kind != TokenKind::Punct || is_sheet_mark(t[k + 2], "-") || is_sheet_mark(t[k + 2], "+")))
      return k + 2;
  }
  return k;
}

// The token past an instruction that makes a sentence of its own at `k` ("Justify your
// answer.", "Show your work"), or `k`.
std::size_t past_instruction(std::span<const Token> t, std::size_t k) {
  for (std::string_view phrase : HOMEWORK_INSTRUCTIONS) {
    std::size_t m = k;
    bool same = true;
    for_each_piece(phrase, ' ', [&](std::string_view word) {
      same = same && m < t.size() && t[m].kind == TokenKind::Word && t[m].word == word && (m == k || !t[m].opens_line);
      if (same) ++m;
    });
    if (!same) continue;
    if (m == t.size() || t[m].opens_line) return m;
    if (in_punctuation_set(t[m], END_PUNCTUATION)) return m + 1;
  }
  return k;
}

}  // namespace

std::optional<std::vector<Token>> without_homework_markers(std::span<const Token> t,
                                                           std::vector<std::size_t>* part_starts) {
  std::optional<std::vector<Token>> out;
  std::size_t copied = 0;     // the tokens before it are in `out`
  bool line_dropped = false;  // marks dropped opened a line, which the next token kept opens
  const auto copy_to = [&](std::size_t end) {
    if (copied == end) return;
    const std::size_t first = out->size();
    out->insert(out->end(), t.begin() + static_cast<std::ptrdiff_t>(copied), t.begin() + static_cast<std::ptrdiff_t>(end));
    if (line_dropped) (*out)[first].opens_line = true;
    line_dropped = false;
  };
  for (std::size_t k = 0; k < t.size();) {
    const bool line_start = k == 0 || t[k].opens_line || (out && copied == k);
    const bool sentence_start = line_start || in_punctuation_set(t[k - 1], SENTENCE_PUNCTUATION);
    // Past a sentence's start, only a label in parentheses can stand.
    if (!sentence_start && !is_sheet_mark(t[k], "(")) {
      ++k;
      continue;
    }
    std::size_t past = sentence_start ? past_heading(t, k) : k;
    bool part = false;
    if (past == k) {
      past = past_part_label(t, k, sentence_start, line_start);
      part = past != k;
    }
    if (past == k && sentence_start) past = past_instruction(t, k);
    if (past == k) {
      ++k;
      continue;
    }
    if (!out) out.emplace();
    copy_to(k);
    if (part && part_starts != nullptr) part_starts->push_back(out->size());
    line_dropped = line_dropped || t[k].opens_line;
    copied = k = past;
  }
  if (!out) return std::nullopt;
  copy_to(t.size());
  // Marks alone are the question: "Problem 3." asks nothing else.
  if (out->empty()) {
    if (part_starts != nullptr) part_starts->clear();
    return std::nullopt;
  }
  return out;
}

}  // namespace ov::reader_detail

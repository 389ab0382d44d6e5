// A question pasted from a homework sheet read without the sheet's own marks: the heading of
// its numbered item ("Problem 3.", "Exercise 2:"), the labels of its parts ("(a)", "b)",
// "1."), a reference to where in a course or a text it is from ("Lecture 5, slide 12.",
// "(2018 final, Q3a)") and the instructions that only ask for the working ("Justify your
// answer.").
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

// ---- A reference: where in a course or a text the question is from --------------------

// A year, four digits ("2019" of "the 2019 exam"): the reader takes no year as a value.
bool is_year(const Token& t) {
  constexpr double kFirstYear = 1900.0;
  constexpr double kLastYear = 2099.0;
  return t.kind == TokenKind::Number && t.text.size() == 4 && t.text.find_first_not_of("0123456789") == std::string::npos &&
         t.value >= kFirstYear && t.value <= kLastYear;
}

// Whether a reference's label ends at `k`: a comma goes on to the next, a parenthesis, a
// colon or a stop ends them.
bool reference_label_ends(std::span<const Token> t, std::size_t k) {
  return k == t.size() || is_sheet_mark(t[k], ",") || is_sheet_mark(t[k], ")") || is_sheet_mark(t[k], ":") ||
         is_sheet_mark(t[k], ".");
}

// Whether the word at `k` is a code of letters and a number typed as one ("Q7", "Q3a",
// "HW4") that the question writes nowhere else: no name of a value.
bool is_label_code(std::span<const Token> t, std::size_t k) {
  constexpr std::size_t kMostLetters = 3;
  const std::string& w = t[k].word;
  if (t[k].kind != TokenKind::Word || w.empty()) return false;
  std::size_t letters = 0;
  while (letters < w.size() && w[letters] >= 'a' && w[letters] <= 'z') ++letters;
  std::size_t digits = letters;
  while (digits < w.size() && w[digits] >= '0' && w[digits] <= '9') ++digits;
  if (letters == 0 || letters > kMostLetters || digits == letters) return false;
  if (digits < w.size() && !(digits + 1 == w.size() && w[digits] >= 'a' && w[digits] <= 'z')) return false;
  for (std::size_t j = 0; j < t.size(); ++j)
    if (j != k && t[j].kind == TokenKind::Word && t[j].word == w) return false;
  return true;
}

// The token past the letter of a part in parentheses after its label at `k` ("Q7(b)",
// "3(a)", "2.3 (b)"), perhaps after the word "part" ("Q7 part (b)", "Q7 part b"), or `k`.
std::size_t past_part_letter(std::span<const Token> t, std::size_t k) {
  const auto letter = [&](std::size_t j) {
    return j < t.size() && t[j].kind == TokenKind::Word && is_part_label(t[j]);
  };
  if (k < t.size() && t[k].word == "part" && letter(k + 1)) return k + 2;
  if (k < t.size() && t[k].word == "part") ++k;
  if (k + 2 < t.size() && is_sheet_mark(t[k], "(") && letter(k + 1) && is_sheet_mark(t[k + 2], ")")) return k + 3;
  return k;
}

// One label of a reference at `k`, and the token past it, or `k`: a noun of a part of a
// course or a text with its number ("Lecture 5", "Ex. 2.4", "problem 3a", "Exercises
// 3-6"), a year, perhaps with the text's own word ("2019 exam", "2018 final"), a number
// with its part's letter typed against it ("7(b)"), or a code ("Q7"); a part's letter may
// follow ("Q7(b)", "Q7 part (b)"). `numbered` is set where the label is more than a code.
std::size_t past_reference_label(std::span<const Token> t, std::size_t k, bool& numbered) {
  std::size_t m = k;
  if (t[k].kind == TokenKind::Word) {
    for (std::size_t n = k + 1; n <= k + 2 && n < t.size(); ++n)
      if (reference_noun_before(t, n) == k) m = n;
    if (m != k) {
      ++m;
      if (m + 1 < t.size() && is_sheet_mark(t[m], "-") && !t[m].spaced && t[m + 1].kind == TokenKind::Number &&
          !t[m + 1].spaced)
        m += 2;  // "3-6"
      else if (m < t.size() && t[m].kind == TokenKind::Word && !t[m].spaced && t[m].text.size() == 1)
        ++m;  // "3a"
      numbered = true;
      return past_part_letter(t, m);
    }
    return is_label_code(t, k) ? past_part_letter(t, k + 1) : k;
  }
  // A number with its part's letter typed against it ("7(b)").
  if (is_small_whole(t[k]) && k + 1 < t.size() && !t[k + 1].spaced && past_part_letter(t, k + 1) == k + 4) {
    numbered = true;
    return k + 4;
  }
  if (!is_year(t[k])) return k;
  numbered = true;
  m = k + 1;
  if (m < t.size() && t[m].kind == TokenKind::Word && reference_label_ends(t, m + 1)) ++m;
  return m;
}

// The token past a reference at `k`, or `k`: its labels one after another or apart by
// commas, perhaps after "in" or "from", perhaps in parentheses, and those perhaps holding
// another in parentheses ("Homework 2 problem 5 (page 41):"). A reference in parentheses
// ends with them; one that opens a sentence with its colon or stop, with its line, or
// before the capital that opens the request ("Q7(b) Find ..."), and after "in" or "from"
// also with its comma ("In 2021, ..."). Where it does not open the sentence, it is in
// parentheses and more than codes.
std::size_t past_reference(std::span<const Token> t, std::size_t k, bool sentence_start) {
  std::size_t m = k;
  const bool parenthesised = is_sheet_mark(t[m], "(") && (m == 0 || t[m].spaced);
  if (parenthesised) ++m;
  if (!parenthesised && !sentence_start) return k;
  const bool after_preposition = m < t.size() && (t[m].word == "in" || t[m].word == "from");
  if (after_preposition) ++m;
  if (after_preposition && m < t.size() && t[m].word == "the") ++m;  // "From the 2019 exam:"
  std::size_t labels = 0;
  bool numbered = false;
  while (m < t.size()) {
    const std::size_t past = past_reference_label(t, m, numbered);
    if (past == m) break;
    ++labels;
    m = past;
    if (m < t.size() && is_sheet_mark(t[m], "(") && t[m].spaced) {
      const std::size_t inner = past_reference(t, m, false);
      if (inner != m) m = inner;
    }
    if (m + 1 < t.size() && is_sheet_mark(t[m], ",") && t[m + 1].kind != TokenKind::Punct) {
      bool more = numbered;
      if (past_reference_label(t, m + 1, more) != m + 1) ++m;
    }
  }
  // After "in" or "from" a code alone names a space rather ("In R3, ...").
  if (labels == 0 || (!numbered && (!sentence_start || after_preposition))) return k;
  if (parenthesised) return m < t.size() && is_sheet_mark(t[m], ")") ? m + 1 : k;
  if (m == t.size() || t[m].opens_line || capitalised(t[m])) return m;
  if (is_sheet_mark(t[m], ":") || is_sheet_mark(t[m], ".") || (after_preposition && is_sheet_mark(t[m], ",")))
    return m + 1;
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
    if (past == k) past = past_reference(t, k, sentence_start);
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

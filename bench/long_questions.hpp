// Long questions of several shapes, written out to a given number of characters, so that a
// figure of the time `ask` takes against the length shows whether it grows as the length
// does: lecture text before a naming and a request, the same with formulas, numbers and a
// matrix pasted on lines in its sentences, many namings, a long system, long equations, a
// long pasted matrix, several requests, and a homework sheet pasted whole (the realistic
// questions one after another). Each is the longest question of its shape of at
// most that many characters that stays under the reader's 400 tokens; where the structure
// alone would pass them, prose fills the rest, as it does in a question pasted from notes.
// Kept here so that two builds are timed on the very same questions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "realistic_questions.hpp"
#include "ov/reader.hpp"

namespace bench {

enum class LongShape { Lecture, Notes, Namings, System, LongEquations, PastedMatrix, Requests, Homework };

inline constexpr std::array<LongShape, 8> LONG_SHAPES = {
    LongShape::Lecture,       LongShape::Notes,        LongShape::Namings,  LongShape::System,
    LongShape::LongEquations, LongShape::PastedMatrix, LongShape::Requests, LongShape::Homework};
inline constexpr std::array<std::size_t, 5> LONG_LENGTHS = {250, 500, 1000, 1500, 2000};

inline std::string_view long_shape_name(LongShape shape) {
  switch (shape) {
    case LongShape::Lecture: return "lecture";
    case LongShape::Notes: return "notes";
    case LongShape::Namings: return "namings";
    case LongShape::System: return "system";
    case LongShape::LongEquations: return "long_equations";
    case LongShape::PastedMatrix: return "pasted_matrix";
    case LongShape::Requests: return "requests";
    case LongShape::Homework: return "homework";
  }
  return "";
}

namespace long_questions_detail {

inline constexpr std::string_view LECTURE =
    "Recall from lecture 7 that a matrix is a rectangular array of numbers, that the determinant of a square "
    "matrix tells whether it is invertible, and that swapping two rows changes its sign. ";
inline constexpr std::string_view NAMING_AND_REQUEST =
    "Write A for [[4, 0, 1], [3, 2, 1], [0, 6, 1]]. Find the determinant of A.";

// Sentences of notes that write what a lecture writes: sizes, formulas, a system, vectors,
// numbers and a matrix pasted on lines of its own.
inline constexpr std::array<std::string_view, 6> NOTES = {
    "Recall from lecture 7 that an m x n matrix A has m rows and n columns, and that the entry a_ij sits in row i "
    "and column j. ",
    "A system Ax = b with an invertible A has the one solution x = A^{-1} b, so 2x + y = 3 and x - y = 0 give x = "
    "1. ",
    "With u = (1, 2) and v = (3, 4) the dot product u . v is 11, and the matrix [[1, 3], [2, 4]] holds them as "
    "columns. ",
    "Recall that, for example, the matrix\n[1 2]\n[3 4]\nhas determinant -2.\n",
    "Its entries are real numbers such as 1, 2.5, -3 and 0.75, written row by row. ",
    "The eigenvalues of a triangular matrix are its diagonal entries; the trace is their sum and the determinant "
    "their product. ",
};

inline constexpr std::array<std::string_view, 3> PROSE = {
    "The flows below were measured in the laboratory session of the third week, and each reading was checked "
    "twice by a different student. ",
    "Remember that exact fractions are preferred throughout, since a single rounding error early on can change "
    "the final answer completely. ",
    "Every quantity is expressed in the same units, so no conversion is needed before the computation begins. ",
};

// Sentences taken in turn while the question stays within `budget` characters with `rest`.
inline std::string filled(std::size_t budget, std::size_t rest, std::span<const std::string_view> sentences) {
  std::string out;
  for (std::size_t k = 0;; ++k) {
    const std::string_view next = sentences[k % sentences.size()];
    if (out.size() + next.size() + rest > budget) return out;
    out += next;
  }
}

inline std::string prose_before(std::size_t budget, const std::string& question) {
  return filled(budget, question.size(), PROSE) + question;
}

inline std::string lecture(std::size_t length) {
  const std::string_view tail = NAMING_AND_REQUEST;
  std::string s = filled(length, tail.size(), std::span<const std::string_view>(&LECTURE, 1));
  // The last sentence cut at a word, as a paragraph copied short.
  std::size_t from = 0;
  while (from < LECTURE.size()) {
    std::size_t to = LECTURE.find(' ', from);
    if (to == std::string_view::npos) to = LECTURE.size();
    if (s.size() + (to - from) + 2 + tail.size() > length) break;
    s.append(LECTURE.substr(from, to - from)).push_back(' ');
    from = to + 1;
  }
  if (!s.empty() && !s.ends_with(". ")) {
    while (!s.empty() && (s.back() == ' ' || s.back() == ',')) s.pop_back();
    s += ". ";
  }
  return s + std::string(tail);
}

inline std::vector<std::string> notes(std::size_t length) {
  std::vector<std::string> out;
  // Fewer notes and more prose between them, for the longest to keep under the tokens.
  for (std::size_t prose = 0; prose < 4; ++prose) {
    std::vector<std::string_view> sentences;
    for (std::size_t k = 0; k < NOTES.size(); ++k) {
      sentences.push_back(NOTES[k]);
      for (std::size_t j = 0; j < prose; ++j) sentences.push_back(PROSE[(k + j) % PROSE.size()]);
    }
    out.push_back(filled(length, NAMING_AND_REQUEST.size(), sentences) + std::string(NAMING_AND_REQUEST));
  }
  return out;
}

inline std::vector<std::string> namings(std::size_t) {
  std::vector<std::string> out;
  std::string q;
  for (int k = 1; k < 200; ++k) {
    char naming[96];
    std::snprintf(naming, sizeof naming, "Let u%d = (%d, %d, %d, %d). ", k, 100 + 31 * k % 97, -(10 + 17 * k % 89),
                  200 + 7 * k % 53, 3 * k + 1);
    q += naming;
    if (k >= 2) out.push_back(q + "Find the norm of u2.");
  }
  return out;
}

// m equations in m unknowns, strictly diagonally dominant: x, y, z, w, or x1 ... xm.
inline std::string system_of(std::size_t m) {
  static constexpr std::array<std::string_view, 4> kLetters = {"x", "y", "z", "w"};
  std::string q = "Solve the system ";
  for (std::size_t i = 0; i < m; ++i) {
    if (i > 0) q += ", ";
    bool first = true;
    for (std::size_t j = 0; j < m; ++j) {
      const long c = i == j ? static_cast<long>(m) + 2 : static_cast<long>((i + 2 * j) % 3) - 1;
      if (c == 0) continue;
      if (!first) q += c < 0 ? " - " : " + ";
      else if (c < 0) q += "-";
      if (c != 1 && c != -1) q += std::to_string(c < 0 ? -c : c);
      if (m > 4) q.append("x").append(std::to_string(j + 1));
      else q += kLetters[j];
      first = false;
    }
    q += " = " + std::to_string(i + 1);
  }
  return q + ".";
}

inline std::vector<std::string> long_system(std::size_t length) {
  std::vector<std::string> out;
  for (std::size_t m = 2; m <= 10; ++m) out.push_back(prose_before(length, system_of(m)));
  return out;
}

inline std::vector<std::string> long_equations(std::size_t length) {
  std::vector<std::string> out;
  for (int k = 1; k <= 30; ++k) {
    std::string q = "Solve ";
    for (int i = 0; i < k; ++i) {
      if (i > 0) q += " + ";
      q += std::to_string(i + 2) + ".25x - " + std::to_string(i + 1) + ".5y";
    }
    q += " = " + std::to_string(k) + ".75 and 3x + 4y = 10.";
    out.push_back(prose_before(length, q));
  }
  return out;
}

inline std::vector<std::string> pasted_matrix(std::size_t length) {
  std::vector<std::string> out;
  for (int m = 2; m <= 10; ++m) {
    std::string q = "Find the trace of the matrix\nA =\n";
    for (int i = 0; i < m; ++i) {
      for (int j = 0; j < m; ++j) {
        char entry[32];
        const double v = ((i * 7 + j * 3) % 10 - 4 + (i == j ? 9 : 0)) + 0.125 * ((i + j) % 5);
        std::snprintf(entry, sizeof entry, j == 0 ? "%.3f" : " %.3f", v);
        q += entry;
      }
      q += "\n";
    }
    out.push_back(prose_before(length, q));
  }
  return out;
}

inline std::string requests(std::size_t length) {
  static constexpr std::array<std::string_view, 4> kRequests = {
      "First find the determinant of the matrix A and say what it tells us about invertibility. ",
      "Then compute the trace of the matrix B and compare it with the trace of A, explaining the difference. ",
      "Next compute the rank of the matrix A and explain the result in complete sentences. ",
      "After that, decide whether the matrix B is invertible and give a convincing reason. "};
  constexpr std::string_view kLast = "Finally, find the inverse of A.";
  std::string q = "Let A = [[2, 1], [1, 3]] and B = [[1, 0], [4, 1]]. ";
  for (std::size_t k = 0; q.size() + kRequests[k % 4].size() + kLast.size() <= length; ++k) q += kRequests[k % 4];
  return q + std::string(kLast);
}

// The realistic questions one a line, every 37th in turn, each taken while it fits: every
// question longer by one more of them.
inline std::vector<std::string> homework(std::size_t length) {
  constexpr std::size_t kStride = 37;
  const std::size_t count = std::size(REALISTIC_QUESTIONS);
  std::vector<std::string> out;
  std::string q;
  for (std::size_t k = 0; k < count; ++k) {
    const std::string_view next = REALISTIC_QUESTIONS[k * kStride % count];
    if (q.size() + 1 + next.size() > length) continue;
    if (!q.empty()) q += "\n";
    q += next;
    out.push_back(q);
  }
  return out;
}

}  // namespace long_questions_detail

// The question of `shape` of at most `length` characters, the longest under 395 tokens.
inline std::string long_question(LongShape shape, std::size_t length) {
  namespace d = long_questions_detail;
  std::vector<std::string> candidates;
  switch (shape) {
    case LongShape::Lecture: candidates = {d::lecture(length)}; break;
    case LongShape::Notes: candidates = d::notes(length); break;
    case LongShape::Namings: candidates = d::namings(length); break;
    case LongShape::System: candidates = d::long_system(length); break;
    case LongShape::LongEquations: candidates = d::long_equations(length); break;
    case LongShape::PastedMatrix: candidates = d::pasted_matrix(length); break;
    case LongShape::Requests: candidates = {d::requests(length)}; break;
    case LongShape::Homework: candidates = d::homework(length); break;
  }
  constexpr std::size_t kTokens = 395;
  std::string best;
  for (const std::string& q : candidates)
    if (q.size() <= length && q.size() > best.size() && ov::tokenize_question(q).size() < kTokens) best = q;
  return best;
}

}  // namespace bench

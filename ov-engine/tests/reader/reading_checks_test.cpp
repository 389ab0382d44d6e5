// Reading checks: the asked output and fit, and the doubts about words the capability does
// not cover. On copies of the model's entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ov/reading.hpp"
#include "support/reading_fixture.hpp"

namespace ov {
namespace {

using test::doubts_text;
using test::has_doubt;
using test::read_as;

std::size_t doubts_starting(const Reading& r, std::string_view prefix) {
  return static_cast<std::size_t>(
      std::count_if(r.doubts.begin(), r.doubts.end(), [&](const std::string& d) { return d.starts_with(prefix); }));
}

TEST(ReadingChecks, TargetAndFit) {
  struct Case {
    const char* key;
    const char* question;
    const char* target;
    float fit;
  };
  const Case cases[] = {
      {"matrix_rank", "Find the rank of [[1, 2], [3, 4]].", "rank", 2.5f},           // primary: shared 1 + 1.5
      {"power_iteration", "Find the eigenvector of [[2, 0], [0, 1]].", "eigenvector", 1.0f},  // shared words only
      {"matrix_rank", "Find the trace of [[1, 2], [3, 4]].", "", 0.0f},
      {"matrix_norms", "Find the Frobenius norm of [[1, 2], [3, 4]].", "frobenius", 3.5f},
      {"matrix_norms", "Find the spectral norm of A.", "norm2", 2.0f},
      {"matrix_norms", "Find the 1-norm of A.", "", 0.0f},
  };
  for (const Case& c : cases) {
    const Reading r = read_as(c.key, c.question);
    EXPECT_EQ(r.target.value_or(""), c.target) << c.question;
    EXPECT_FLOAT_EQ(r.fit, c.fit) << c.question;
    EXPECT_EQ(r.score, 0.0f);
    EXPECT_EQ(has_doubt(r, "the question does not name a result this capability gives"), !r.target) << c.question;
  }
}

TEST(ReadingChecks, CompleteReadings) {
  // Questions that say what the capability gives, in its own words, raise no doubt.
  struct Case {
    const char* key;
    const char* question;
  };
  const Case cases[] = {
      {"matrix_rank", "Find the rank of [[1, 2], [3, 4]]."},
      {"power_iteration", "Find the dominant eigenvalue of [[2, 0], [0, 1]] by power iteration."},
      {"matrix_norms", "Find the Frobenius norm of the matrix [[1, 2], [3, 4]]."},
      {"adjugate", "Find the adjugate matrix of [[1, 2], [3, 4]]."},
  };
  for (const Case& c : cases) {
    const Reading r = read_as(c.key, c.question);
    EXPECT_TRUE(r.doubts.empty()) << c.question << " -> " << doubts_text(r);
  }
}

TEST(ReadingChecks, Doubts) {
  struct Case {
    const char* key;
    const char* question;
    const char* doubt;
  };
  const Case cases[] = {
      // "full" tells the dense matrix from the other results that are matrices.
      {"csr_to_dense", "Find the matrix of the CSR arrays data = [1, 2], indices = [0, 1], indptr = [0, 1, 2].",
       "the result is the 'full' one, which the question does not say"},
      {"matrix_rank",
       "Build the dense matrix with 2 columns from the CSR arrays data = [1, 2, 3], indices = [0, 2, 1], "
       "indptr = [0, 2, 3].",
       "the question asks about 'csr', which this capability does not mention"},
      {"matrix_rank", "Compute A + B for A = [[1, 0], [0, 1]] and B = [[2, 3], [4, 5]].",
       "the question asks about '+', which this capability does not mention"},
      {"matrix_rank", "Find the square root of [[1, 2], [3, 4]].",  // arithmetic words
       "the question asks about 'square', which this capability does not mention"},
      // A look-alike is never named, even where the question's words point to it: the user
      // is told the word of this capability the question lacks.
      {"matrix_addition", "Find the difference of A = [[1, 2], [3, 4]] and B = [[0, 1], [1, 0]].",
       "the question does not say 'sum', which names this capability"},
      {"matrix_rank", "Find the trace of [[1, 2], [3, 4]].", "the question does not say 'rank', which names this capability"},
      {"adjugate", "Find x for A = [[1, 2], [3, 4]].", "the asked quantity is written as the symbol 'x'"},
      {"matrix_norms", "Find the matrix-size of A.", "the asked 'matrix-size' is not a word of this capability"},
      {"matrix_inverse", "Verify that A = [[1, 2], [3, 4]] is invertible.",
       "the question does not say which quantity it asks for"},
      {"beam_load", "Find the safety factor stress of the beam with m = 5 kg.", "the asked quantity is the input k"},
      {"matrix_rank", "Find the rank of a basis of [[1, 2], [3, 4]].",
       "the question asks about a result of 'basis', which this capability does not name"},
  };
  for (const Case& c : cases) {
    const Reading r = read_as(c.key, c.question);
    EXPECT_TRUE(has_doubt(r, c.doubt)) << c.question << " -> " << doubts_text(r);
  }
}

TEST(ReadingChecks, WhatIsNotADoubt) {
  // Read as the capability that names it, "csr" is no doubt.
  const Reading csr = read_as("csr_to_dense",
                              "Build the dense matrix with 2 columns from the CSR arrays data = [1, 2, 3], "
                              "indices = [0, 2, 1], indptr = [0, 2, 3].");
  EXPECT_EQ(doubts_starting(csr, "the question asks about"), 0u) << doubts_text(csr);
  // Two abbreviations the capability does not mention still make one doubt.
  const Reading two = read_as("matrix_rank", "Find the rank of A by SVD or QR.");
  EXPECT_EQ(doubts_starting(two, "the question asks about '"), 1u) << doubts_text(two);
  // The word that closes a qualifier before "by" says how the thing is made, not what is
  // asked; a word before it is still looked at.
  const Reading formed = read_as("matrix_rank", "Find the rank of the matrix formed by [[1, 2], [3, 4]].");
  EXPECT_EQ(doubts_starting(formed, "the question asks about a result"), 0u) << doubts_text(formed);
  const Reading basis = read_as("matrix_rank", "Find the rank of a basis formed by [[1, 2], [3, 4]].");
  EXPECT_EQ(doubts_starting(basis, "the question asks about a result of 'basis'"), 1u) << doubts_text(basis);
  // An operator of the formula the capability writes its result in is its own.
  const Reading sum = read_as("matrix_addition", "Compute A + B for A = [[1, 0], [0, 1]] and B = [[2, 3], [4, 5]].");
  EXPECT_EQ(doubts_starting(sum, "the question asks about"), 0u) << doubts_text(sum);
  // An operator after the request sentence's end is not looked at.
  const Reading after = read_as("matrix_rank", "Find the rank of [[1, 2], [3, 4]]. A + B");
  EXPECT_EQ(doubts_starting(after, "the question asks about"), 0u) << doubts_text(after);
  // A word that tells the capability from its twins, said in the question, passes them all.
  const Reading rank = read_as("matrix_rank", "Find the rank of [[1, 2], [3, 4]].");
  EXPECT_EQ(doubts_starting(rank, "the question does not say '"), 0u) << doubts_text(rank);
  // A hyphenated asked word whose parts are words of the capability.
  const Reading hyphen = read_as("matrix_norms", "Find the matrix-norm of A.");
  EXPECT_EQ(doubts_starting(hyphen, "the asked '"), 0u) << doubts_text(hyphen);
  // Where no other capability gives an eigenvalue, "dominant" tells this one from none.
  const Reading eigenvalue = read_as("power_iteration", "Find the eigenvalue of [[2, 0], [0, 1]].");
  EXPECT_EQ(doubts_starting(eigenvalue, "the result is the"), 0u) << doubts_text(eigenvalue);
  // Without a target there is no asked input.
  const Reading no_target = read_as("beam_load", "Find the safety factor of the beam with m = 5 kg.");
  EXPECT_FALSE(no_target.target.has_value());
  EXPECT_EQ(doubts_starting(no_target, "the asked quantity is the input"), 0u) << doubts_text(no_target);
}

TEST(ReadingChecks, TwinsReadTheSameWithoutTheIndexTitles) {
  // A procedure outside the model's own list is compared by its name's words directly.
  const Procedure copy = *find_procedure(test::reading_model().procedures, "matrix_rank");
  for (const char* q : {"Find the trace of [[1, 2], [3, 4]].", "Find the rank of [[1, 2], [3, 4]].",
                        "Find the matrix of [[1, 2], [3, 4]]."}) {
    const Reading own = read_as("matrix_rank", q);
    const Reading outside = read_procedure_candidate(test::reading_model(), test::reading_index(), copy,
                                                     tokenize_question(q));
    EXPECT_EQ(doubts_text(outside), doubts_text(own)) << q;
  }
}

TEST(ReadingChecks, CapabilityWordsReadTheSameWithoutTheIndexFields) {
  // An index entry under another name is not trusted for the capability's own words: they
  // are made from the procedure instead, with the same result.
  ReaderIndex other = test::reading_index();
  for (CapabilityEntry& e : other.capabilities)
    if (e.key == "matrix_rank" || e.key == "matrix_norms") e.name += " (renamed)";
  struct Case {
    const char* key;
    const char* question;
  };
  const Case cases[] = {
      {"matrix_rank", "Find the rank of a basis of [[1, 2], [3, 4]]."},
      {"matrix_rank", "Find the matrix-size of A."},
      {"matrix_rank", "Find the rank of the matrix [[1, 2], [3, 4]]."},
      {"matrix_norms", "Find the matrix-norm of the square matrix A."},
      {"matrix_norms", "Find the spectral norm of the square matrix A."},
      {"matrix_norms", "Find the weight of the norms of A."},
  };
  for (const Case& c : cases) {
    const Procedure& p = *find_procedure(test::reading_model().procedures, c.key);
    const Reading indexed = read_as(c.key, c.question);
    const Reading own = read_procedure_candidate(test::reading_model(), other, p, tokenize_question(c.question));
    EXPECT_EQ(doubts_text(own), doubts_text(indexed)) << c.question;
  }
}

}  // namespace
}  // namespace ov

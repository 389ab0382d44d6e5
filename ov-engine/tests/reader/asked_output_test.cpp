// The request sentence, the asked phrase and its qualifier, and the output a question asks
// for, on small copies of the model's output lists.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ov/reading.hpp"
#include "support/reading_fixture.hpp"

namespace ov {
namespace {

using test::output;
using test::words_text;

TEST(FindRequestSpan, LastRequestWordToSentenceEnd) {
  struct Case {
    const char* question;
    std::size_t start, end;
  };
  const Case cases[] = {
      {"Please compute the rank. Then find the trace of A.", 6, 11},  // "find" .. final "."
      {"rank of A", 0, 3},
      {"What is the rank; then stop", 0, 4},
      {"", 0, 0},
  };
  for (const Case& c : cases) {
    const auto tokens = tokenize_question(c.question);
    EXPECT_EQ(find_request_span(tokens), std::make_pair(c.start, c.end)) << c.question;
  }
}

TEST(ReadTargetPhrase, PhraseAndQualifier) {
  struct Case {
    const char* text;
    std::size_t from;
    const char* phrase;
    const char* qualifier;
  };
  const Case cases[] = {
      {"is the determinant of the matrix A ?", 0, "determinant", "matrix"},
      // Numbers and "%" are passed over before the first word; a connective starts no phrase.
      {"what is 5 % of the total", 1, "of the total", ""},
      {"one two three four five six seven eight nine ten", 0, "one two three four five six seven eight", ""},
      {"the rank of a basis for the column space", 0, "rank", "basis column space"},  // "for" is a filler
      {"the rank of its rows given the data", 0, "rank", "rows"},        // "given" ends the qualifier
      {"the trace's value", 0, "trace value", ""},     // apostrophes removed, a possessive its noun
      {"[[1, 2]] rank", 0, "", ""},                                      // a group ends an empty phrase
      {"rank of", 5, "", ""},                                            // from past the end
  };
  for (const Case& c : cases) {
    const auto tokens = tokenize_question(c.text);
    const TargetPhrase p = read_target_phrase(tokens, c.from, tokens.size());
    EXPECT_EQ(words_text(p.phrase), c.phrase) << c.text;
    EXPECT_EQ(words_text(p.qualifier), c.qualifier) << c.text;
  }
  // The stop index ends both the phrase and the qualifier.
  const auto tokens = tokenize_question("find the norm of the matrix");
  EXPECT_EQ(words_text(read_target_phrase(tokens, 1, 3).phrase), "norm");
  EXPECT_EQ(words_text(read_target_phrase(tokens, 1, 5).qualifier), "");
}

TEST(QuestionTargetPhrase, AfterTheRequestWordOrFromTheStart) {
  struct Case {
    const char* question;
    const char* phrase;
  };
  const Case cases[] = {
      {"Is the matrix invertible?", ""},  // a non-request opener
      {"Adjugate of [[1, 2], [3, 4]]", "adjugate"},
      {"Find the trace of A.", "trace"},
      {"[[1, 2]] rank", ""},
      {"Verify that A is symmetric.", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(words_text(question_target_phrase(tokenize_question(c.question))), c.phrase) << c.question;
}

Procedure norms_procedure() {
  Procedure p;
  p.key = "matrix_norms";
  p.name = "Norms of a matrix";
  p.primary = "frobenius";
  p.outputs = {output("frobenius", "Frobenius norm"), output("norm1", "1-norm: largest absolute column sum"),
               output("norm_inf", "infinity-norm: largest absolute row sum"),
               output("norm2", "spectral norm: the largest singular value")};
  return p;
}

std::string asked(const Procedure& p, const char* question) {
  return find_asked_output(p, tokenize_question(question)).value_or("(none)");
}

TEST(FindAskedOutput, HeadNounSelectsAndOtherWordsBreakTies) {
  const Procedure norms = norms_procedure();
  EXPECT_EQ(asked(norms, "Find the Frobenius norm of [[1, 2], [3, 4]]."), "frobenius");
  EXPECT_EQ(asked(norms, "Find the spectral norm of A"), "norm2");
  // No phrase ("-" after a number ends it): every output shares only "norm".
  EXPECT_EQ(asked(norms, "Find the 1-norm of A"), "(none)");
  // The key word alone: frobenius, norm_inf and norm2 all score 1; the primary answers.
  EXPECT_EQ(asked(norms, "Find the norm of A"), "frobenius");
  EXPECT_EQ(asked(norms, "Compute the infinity-norm of A."), "norm_inf");
}

TEST(FindAskedOutput, ATieNamesThePrimaryWhenItIsTiedAndNothingOtherwise) {
  Procedure p;
  p.name = "Rank of a matrix";
  p.primary = "rank";
  p.outputs = {output("rank", "rank of A"), output("rank_t", "rank of the transpose"), output("size", "rank count")};
  const auto tie = read_asked_output(p, tokenize_question("Find the rank of A."));
  ASSERT_TRUE(tie.has_value());
  EXPECT_EQ(tie->symbol, "rank");
  EXPECT_TRUE(tie->primary_of_tie);
  const auto single = read_asked_output(p, tokenize_question("Find the transpose rank of A."));
  ASSERT_TRUE(single.has_value());
  EXPECT_EQ(single->symbol, "rank_t");
  EXPECT_FALSE(single->primary_of_tie);
  // The rest of the sentence breaks the tie before the primary is taken.
  EXPECT_EQ(asked(p, "Find the rank of A for the transpose."), "rank_t");

  // A tie among outputs that are not the primary names none, and the capability's name
  // ("rank") is not tried after it.
  p.primary = "size";
  p.outputs.back() = output("size", "number of rows");
  EXPECT_EQ(asked(p, "Find the rank of A."), "(none)");
}

TEST(FindAskedOutput, CapabilityNameWhenNoOutputHoldsTheKeyWord) {
  Procedure p;
  p.name = "Adjugate of a matrix";
  p.primary = "adj";
  p.outputs = {output("adj", "the matrix adj(A)"), output("det", "its determinant")};
  EXPECT_EQ(asked(p, "Find the adjugate of [[1, 2], [3, 4]]."), "adj");
  p.primary = "missing";  // no output is the primary, and there are two
  EXPECT_EQ(asked(p, "Find the adjugate of [[1, 2], [3, 4]]."), "(none)");
  p.outputs.pop_back();  // the only output
  EXPECT_EQ(asked(p, "Find the adjugate of [[1, 2], [3, 4]]."), "adj");
  EXPECT_EQ(asked(p, "Find the cofactor of [[1, 2], [3, 4]]."), "(none)");
}

TEST(FindAskedOutput, ShortWordsAndSentenceOverlap) {
  Procedure p;
  p.name = "Solve a system";
  p.outputs = {output("x", "first unknown"), output("y", "second unknown"), output("residual", "residual norm")};
  // "x" is the only asked word, so it is the key word however short.
  EXPECT_EQ(asked(p, "Find x."), "x");
  // Two one-letter asked words: the sentence decides, and it names both equally.
  EXPECT_EQ(asked(p, "Find x y for the system."), "(none)");
  // The sentence's words: x, y and residual each name one output once; "norm" tips it.
  EXPECT_EQ(asked(p, "Find x y and the residual."), "(none)");
  EXPECT_EQ(asked(p, "Find x y and the residual norm."), "residual");
  // No asked words and nothing shared.
  EXPECT_EQ(asked(p, "Is it solvable?"), "(none)");
  Procedure one;
  one.outputs = {output("trace", "sum of the diagonal")};
  EXPECT_EQ(asked(one, "Verify the diagonal sum."), "trace");
  EXPECT_EQ(asked(one, "Verify it."), "(none)");
}

TEST(TargetMeaningWords, NormalisedPhraseOfTheTargetsMeaning) {
  std::vector<Procedure> procedures = {norms_procedure()};
  EXPECT_EQ(target_meaning_words(procedures, "matrix_norms", std::string("norm2")),
            (std::vector<std::string>{"spectral", "norm"}));
  EXPECT_EQ(target_meaning_words(procedures, "matrix_norms", std::nullopt), std::nullopt);
  EXPECT_EQ(target_meaning_words(procedures, "ohms_law", std::string("V")), std::nullopt);
  EXPECT_EQ(target_meaning_words(procedures, "matrix_norms", std::string("nope")), std::nullopt);
  EXPECT_EQ(target_meaning_words(procedures, "matrix_norms", std::string("norm1")), std::nullopt);  // no phrase
}

TEST(WordSets, CollectAndCount) {
  const std::vector<std::string> a = {"norm", "matrix", "norm"};
  const std::vector<std::string> b = {"norm", "vector"};
  EXPECT_EQ(collect_word_set(a).size(), 2u);
  EXPECT_EQ(count_shared_words(collect_word_set(a), collect_word_set(b)), 1u);
  EXPECT_EQ(count_shared_words(collect_word_set(a), WordSet{}), 0u);
}

}  // namespace
}  // namespace ov

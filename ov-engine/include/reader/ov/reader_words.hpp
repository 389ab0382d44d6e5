// The question reader's constant word tables and punctuation sets. Membership is an
// exact, case-sensitive comparison of whole words; each caller brings a word to the form
// it needs first (lower-cased, apostrophes removed, split at "-", normalised).
// Implemented in src/reader/ (word_lists.cpp holds the tests of membership).
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <utility>

namespace ov {

struct Token;

// A word table that answers membership by a binary search: its words, written in any
// order, are sorted by length and then byte for byte when the program is compiled. The
// longer tables are kept so; the short ones are plain arrays, scanned in order.
template <std::size_t N>
class WordTable {
 public:
  consteval WordTable(std::array<std::string_view, N> words) : words_(words) {
    for (std::size_t i = 1; i < N; ++i)
      for (std::size_t j = i; j > 0 && before(words_[j], words_[j - 1]); --j) std::swap(words_[j], words_[j - 1]);
  }

  bool contains(std::string_view word) const {
    std::size_t low = 0, high = N;
    while (low < high) {
      const std::size_t middle = low + (high - low) / 2;
      if (before(words_[middle], word)) low = middle + 1;
      else high = middle;
    }
    return low < N && words_[low] == word;
  }

  constexpr std::size_t size() const { return N; }
  constexpr const std::string_view* begin() const { return words_.data(); }
  constexpr const std::string_view* end() const { return words_.data() + N; }
  constexpr operator std::span<const std::string_view>() const { return words_; }

 private:
  static constexpr bool before(std::string_view a, std::string_view b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  }
  std::array<std::string_view, N> words_;
};

inline constexpr WordTable<110> STOP_WORDS{{
    "a", "an", "the", "of", "in", "on", "at", "to", "for", "and", "or", "is", "are", "was", "were", "be",
    "been", "by", "with", "from", "as", "that", "this", "these", "those", "it", "its", "what", "which", "who",
    "whom", "find", "compute", "calculate", "determine", "given", "give", "using", "use", "how", "does", "do",
    "if", "when", "where", "there", "then", "than", "into", "per", "has", "have", "had", "will", "would",
    "can", "could", "should", "must", "we", "you", "your", "our", "i", "me", "my", "they", "their", "he",
    "she", "his", "her", "them", "so", "such", "each", "any", "all", "some", "about", "after", "before",
    "over", "under", "between", "through", "during", "out", "up", "down", "off", "not", "no", "only", "also",
    "very", "just", "please", "evaluate", "obtain", "get", "whats", "what's", "let", "suppose", "assume",
    "consider", "value", "result", "answer"}};

// Phrases of one or two words that only introduce a question, tried in this order.
struct LeadInPhrase {
  std::array<std::string_view, 2> words;
  std::size_t size;
};
inline constexpr std::array<LeadInPhrase, 19> LEAD_IN_PHRASES = {{
    {{"please", ""}, 1}, {{"can", "you"}, 2}, {{"could", "you"}, 2}, {{"what", "is"}, 2},
    {{"what", "are"}, 2}, {{"what's", ""}, 1}, {{"whats", ""}, 1}, {{"find", ""}, 1},
    {{"compute", ""}, 1}, {{"calculate", ""}, 1}, {{"determine", ""}, 1}, {{"evaluate", ""}, 1},
    {{"give", ""}, 1}, {{"get", ""}, 1}, {{"obtain", ""}, 1}, {{"tell", "me"}, 2},
    {{"work", "out"}, 2}, {{"me", ""}, 1}, {{"the", ""}, 1},
}};

inline constexpr WordTable<30> ARITHMETIC_WORDS{{
    "divided", "divide", "ratio", "times", "plus", "minus", "multiplied", "multiply", "product", "squared",
    "square", "root", "twice", "double", "triple", "half", "adding", "add", "subtract", "subtracting",
    "difference", "quotient", "reciprocal", "inverse", "percent", "percentage", "fraction", "proportion",
    "total", "combined"}};

inline constexpr WordTable<55> CONNECTIVE_WORDS{{
    "given", "with", "when", "if", "where", "using", "that", "which", "whose", "assuming", "for", "from",
    "of", "in", "at", "to", "by", "on", "after", "before", "under", "between", "while", "as", "than", "and",
    "or", "is", "are", "was", "were", "be", "will", "does", "do", "would", "should", "can", "could", "must",
    "has", "have", "had", "about", "around", "over", "across", "among", "within", "per", "versus", "vs",
    "into", "onto", "through"}};

inline constexpr WordTable<50> NON_REQUEST_OPENERS{{
    "verify", "check", "show", "prove", "decide", "test", "confirm", "is", "are", "does", "do", "can",
    "will", "would", "should", "could", "if", "given", "suppose", "assume", "consider", "let", "use",
    "using", "with", "for", "in", "a", "an", "there", "we", "i", "you", "they", "it", "here", "this",
    "that", "these", "those", "imagine", "assess", "tell", "say", "on", "at", "after", "when", "two",
    "three"}};

inline constexpr WordTable<26> LIST_NOUNS{{
    "set", "data", "list", "item", "value", "given", "score", "point", "these", "those", "above", "below",
    "entry", "group", "sample", "number", "series", "result", "figure", "record", "dataset", "reading",
    "following", "collection", "observation", "measurement"}};

inline constexpr WordTable<14> REQUEST_WORDS{{
    "how", "what", "find", "give", "which", "state", "obtain", "compute", "express", "predict", "estimate",
    "evaluate", "calculate", "determine"}};

inline constexpr WordTable<27> NEGATION_AND_DIRECTION_WORDS{{
    "no", "not", "nor", "cant", "dont", "isnt", "wont", "omit", "never", "arent", "except", "ignore",
    "rather", "cannot", "doesnt", "without", "neither", "instead", "neglect", "ignoring", "shouldnt",
    "omitting", "excluding", "clockwise", "neglecting", "anticlockwise", "counterclockwise"}};

inline constexpr WordTable<29> TARGET_FILLER_WORDS{{
    "a", "is", "an", "be", "are", "was", "the", "its", "new", "were", "this", "that", "will", "much",
    "many", "their", "these", "would", "value", "exact", "total", "values", "needed", "required",
    "expected", "resulting", "numerical", "approximate", "corresponding"}};

// Words that open a clause naming values for the rest of the question ("Let A = ...",
// "Given u = ...", "..., where B = ...", "Suppose A = ...").
inline constexpr std::array<std::string_view, 9> VALUE_NAMING_OPENERS = {
    "let", "given", "if", "where", "for", "with", "suppose", "consider", "assume"};
// Nouns of the values a question states, as a count of them is written ("2 vectors").
inline constexpr std::array<std::string_view, 6> VALUE_KIND_NOUNS = {"matrix", "matrices", "vector", "vectors",
                                                                     "point", "points"};
// Words before a space written as a letter's power ("in R^3"), which names no value.
inline constexpr std::array<std::string_view, 5> SPACE_PREPOSITIONS = {"in", "of", "to", "from", "on"};

inline constexpr std::array<std::string_view, 5> TARGET_QUALIFIER_OPENERS = {"of", "in", "for", "about",
                                                                             "around"};

inline constexpr WordTable<10> TARGET_QUALIFIER_FILLER_WORDS{{
    "a", "an", "of", "the", "its", "for", "this", "each", "these", "their"}};

// Words that open a request to apply a method ("Use bisection on ...", "Apply the midpoint
// rule to ...", "Employ the Gauss-Seidel method to solve ..."), which asks for the method's
// result.
inline constexpr std::array<std::string_view, 3> METHOD_REQUEST_WORDS = {"use", "apply", "employ"};
// Words that ask for steps of a method counted out ("Do three iterations of the power
// method ...", "Perform 8 iterations of ..."), which apply it as "use" does.
inline constexpr std::array<std::string_view, 3> STEP_REQUEST_WORDS = {"do", "perform", "run"};
// Numbers written as words, as a question counts steps with them ("three iterations").
inline constexpr std::array<std::string_view, 10> COUNT_WORDS = {"one", "two", "three", "four", "five",
                                                                 "six", "seven", "eight", "nine", "ten"};
// Nouns after which a question names a method by the words before them ("Newton's method",
// "the Jacobi method", "Gauss-Seidel iteration", "the QR algorithm", "Simpson's rule").
inline constexpr std::array<std::string_view, 4> METHOD_NOUNS = {"method", "iteration", "algorithm", "rule"};
// The words that put a method after what it is used on ("by the cofactor expansion method",
// "using Newton's method").
inline constexpr std::array<std::string_view, 4> METHOD_CONNECTIVES = {"by", "using", "via", "with"};
// Those of them that name a method without a method noun ("using cofactor expansion", "by row
// reduction"). What "with" puts at a sentence's end is as often a condition of the result
// ("with multiplicities") as a method.
inline constexpr std::array<std::string_view, 3> NOUNLESS_METHOD_CONNECTIVES = {"by", "using", "via"};
// Words a request names a capability's main result by that the capability's own texts need
// not use: the verb of the act that makes the result ("solve" for a solution, "invert" for
// an inverse, "fit" for a fitted line), another noun for it ("magnitude" for a norm) or the word a question asks its
// size by ("How long is u?" asks for u's length, its norm), each with the word the
// capability names that result by (its main output's symbol) and, for a verb, the object it
// acts on, which a capability's name may say instead ("the Poisson equation", whose
// solution is the main result). All in their normalised forms.
struct ResultWord {
  std::string_view word;
  std::string_view result;
  std::string_view object;  // empty when the result alone tells
};
inline constexpr std::array<ResultWord, 14> RESULT_WORDS = {{
    {"solve", "solution", "equation"},
    {"add", "sum", ""},
    {"subtract", "difference", ""},
    {"invert", "inverse", ""},
    {"project", "projection", ""},
    {"normalize", "unit", ""},
    {"normalise", "unit", ""},
    {"orthonormalize", "orthonormal", ""},
    {"orthonormalise", "orthonormal", ""},
    {"magnitude", "norm", ""},
    {"long", "norm", ""},
    {"integrate", "integral", ""},
    {"fit", "fit", "line"},
    {"scale", "product", "scalar"},
}};
// Words that ask for a vector in a relation to the vectors the question gives ("a unit
// vector orthogonal to u and v", "perpendicular to the plane containing ..."), each with the
// main result of the capability whose result stands so to its inputs: a vector orthogonal
// to two vectors lies along their cross product.
struct RelationWord {
  std::string_view word;
  std::string_view result;
};
inline constexpr std::array<RelationWord, 3> RELATION_WORDS = {{
    {"orthogonal", "cross"},
    {"perpendicular", "cross"},
    {"normal", "cross"},
}};
// The verb that asks for an equation's solution, with that result.
inline constexpr const ResultWord& SOLVE_WORD = RESULT_WORDS[0];
static_assert(SOLVE_WORD.word == "solve");
// Words that call equations written together a system ("the simultaneous equations", "Solve
// simultaneously ..."): said of the equations a reading holds, they name them as
// `SOLVE_WORD.object` does.
inline constexpr std::array<std::string_view, 2> SYSTEM_WORDS = {"simultaneous", "simultaneously"};
// Properties of a value that a result settles, each with the words that name the capability
// computing that result: a unit vector is its own unit vector in its direction, and a
// system is consistent exactly when its number of solutions is not zero.
struct SettledProperty {
  std::string_view property;
  std::string_view settled_by;
};
inline constexpr std::array<SettledProperty, 3> SETTLED_PROPERTIES = {{
    {"unit", "unit vector"},
    {"consistent", "number of solutions"},
    {"inconsistent", "number of solutions"},
}};

// Nouns a question asks for a curve through the points it gives by ("the curve through
// the points ...", "the quadratic through (1, 2), (3, 4) and (5, 2)"), each with the degree
// it says, 0 for none: the polynomial through those points, which the capabilities name by
// CURVE_THROUGH_POINTS, where the degree it says is one less than the points given.
struct CurveNoun {
  std::string_view noun;
  std::size_t degree;
};
inline constexpr std::array<CurveNoun, 5> CURVE_NOUNS = {
    {{"curve", 0}, {"polynomial", 0}, {"parabola", 2}, {"quadratic", 2}, {"cubic", 3}}};
inline constexpr std::array<std::string_view, 2> CURVE_THROUGH_POINTS = {"interpolating", "polynomial"};
// Words by which a capability's method says that it computes its result exactly: that result
// is the one every method gives, so a method the question names for it changes nothing.
// Normalised.
inline constexpr std::array<std::string_view, 2> EXACT_METHOD_WORDS = {"exact", "exactly"};
// The quantities a matrix and its transpose share, by the words that ask for them, each
// the last asked word after the one before it, if any ("the singular values of A^T" are
// those of A; its singular vectors are not), normalised.
inline constexpr std::array<std::array<std::string_view, 2>, 6> TRANSPOSE_SHARED_WORDS = {{{"", "rank"},
                                                                                     {"", "determinant"},
                                                                                     {"", "trace"},
                                                                                     {"", "eigenvalue"},
                                                                                     {"singular", "value"},
                                                                                     {"characteristic", "polynomial"}}};

// Nouns that name a result by its parts, normalised: a capability named "Coefficients of
// the interpolating polynomial" gives that polynomial, which a question asks for whole.
inline constexpr std::array<std::string_view, 1> PART_NOUNS = {"coefficient"};

// Words that open the clause of a yes-or-no question after its verb ("Determine whether
// ...", "Check if ...").
inline constexpr std::array<std::string_view, 2> WHETHER_WORDS = {"whether", "if"};
// Verbs of a check the request closes with ("Find AB, and check that BA is different."): what
// follows them is no part of what is asked.
inline constexpr std::array<std::string_view, 4> CHECK_WORDS = {"check", "verify", "confirm", "show"};

// Words after which a yes-or-no question gives the value it asks about ("Is A positive
// definite, where A = ...?", "... for A = ...").
inline constexpr std::array<std::string_view, 4> VALUE_OPENING_WORDS = {"where", "for", "with", "given"};
// Words that name a property and its opposite, both decided by one truth value: the
// vectors are linearly dependent exactly when the test of independence says false.
inline constexpr std::array<std::array<std::string_view, 2>, 1> OPPOSITE_PROPERTY_WORDS = {{
    {"dependent", "independent"},
}};

// The words by which an input's meaning says that it holds vectors as its rows ("the
// vectors, one per row").
inline constexpr std::string_view ROWS_MEANING = "one per row";

// Words after which a group of two numbers is an interval of x ("over [0, 2]", "on [1, 2]",
// "on the interval [0, 1]").
inline constexpr std::array<std::string_view, 3> INTERVAL_WORDS = {"over", "on", "interval"};
// The words around the two ends of an interval written as numbers ("from 0 to 2",
// "between 1 and 2"): the word before the first end, then the word between the ends.
inline constexpr std::array<std::array<std::string_view, 2>, 2> INTERVAL_END_PHRASES = {{
    {"from", "to"}, {"between", "and"},
}};
// The words an input's meaning names the lower and the upper end of an interval by.
inline constexpr std::array<std::string_view, 2> LOWER_END_WORDS = {"lower", "left"};
inline constexpr std::array<std::string_view, 2> UPPER_END_WORDS = {"upper", "right"};

struct GreekLetterName {
  std::string_view letter;  // one character, UTF-8
  std::string_view name;
};
inline constexpr std::array<GreekLetterName, 12> GREEK_LETTER_NAMES = {{
    {"\u03C3", "sigma"}, {"\u03BC", "mu"}, {"\u00B5", "mu"}, {"\u03BB", "lambda"},
    {"\u03B1", "alpha"}, {"\u03B2", "beta"}, {"\u03C1", "rho"}, {"\u03B8", "theta"},
    {"\u03C9", "omega"}, {"\u03B4", "delta"}, {"\u0394", "delta"}, {"\u03C0", "pi"},
}};

// The words that head a numbered item of a homework sheet ("Problem 3.", "Exercise 2:"), the
// labels of its parts ("(a)", "b)", "(ii)") and the instructions that only ask for the
// working to be shown ("Justify your answer."): none changes what a question asks.
inline constexpr std::array<std::string_view, 6> HOMEWORK_HEADINGS = {"problem", "exercise", "question",
                                                                     "task",    "example",  "part"};
inline constexpr std::array<std::string_view, 12> HOMEWORK_PART_LABELS = {"a", "b", "c",  "d",   "e",  "f",
                                                                         "g", "h", "i", "ii", "iii", "iv"};
inline constexpr std::array<std::string_view, 9> HOMEWORK_INSTRUCTIONS = {
    "justify your answer", "show your work",     "show all work",         "show all your work", "show your working",
    "explain your answer", "explain your reasoning", "give reasons for your answer", "explain"};

// The nouns that name a part of a course or a text, singular and plural: a number right
// after one labels what the question refers to ("lecture 7", "section 2.4", "Exercises
// 3-6", "slide 12", "exam 2"), no value of the problem; so after the noun's abbreviation
// ("Ex. 2.4", "Sec. 3").
inline constexpr WordTable<46> REFERENCE_NOUNS{{
    "lecture",  "lectures",  "lesson",     "lessons",     "chapter",     "chapters",    "section",  "sections",
    "page",     "pages",     "example",    "examples",    "theorem",     "theorems",    "lemma",    "lemmas",
    "exercise", "exercises", "problem",    "problems",    "question",    "questions",   "week",     "weeks",
    "figure",   "figures",   "table",      "tables",      "homework",    "appendix",    "definition", "definitions",
    "slide",    "slides",    "exam",       "exams",       "quiz",        "quizzes",     "midterm",  "midterms",
    "assignment", "assignments", "worksheet", "worksheets", "tutorial",  "tutorials"}};

// Punctuation sets: the characters of each, one after the other.
inline constexpr std::string_view END_PUNCTUATION = ".?!";
inline constexpr std::string_view CLAUSE_PUNCTUATION = ".?!;,";
inline constexpr std::string_view SENTENCE_PUNCTUATION = ".?!;";
inline constexpr std::string_view UNIT_SYMBOL_CHARACTERS = "/^*()\u00B0%-";
inline constexpr std::string_view OPERATOR_CHARACTERS = "/+*|";

// Whether `word` equals an entry byte for byte.
bool in_word_list(std::span<const std::string_view> list, std::string_view word);
template <std::size_t N>
bool in_word_list(const WordTable<N>& list, std::string_view word) {
  return list.contains(word);
}
// Whether the token is punctuation whose character is one of the set's.
bool in_punctuation_set(const Token& token, std::string_view set);

}  // namespace ov

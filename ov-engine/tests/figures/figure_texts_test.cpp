/*
 * Checks the small text helpers behind figure labels, titles, captions and tick marks against
 * exact expected strings. The inputs are built by hand, mostly as tables of cases, and no figure
 * is drawn. The first tests cover shortening text and naming outputs from their meanings, units
 * and symbols; later ones cover varied inputs, complex numbers, titles, measured widths, cutting
 * text to a width, and reading numbers back out of text. The tests share only the two JSON
 * builders below and can run in any order. Most table loops print the input text on a mismatch,
 * since the line number alone would not tell which case failed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ov/figures.hpp"
#include "ov/text.hpp"

namespace ov {
namespace figure_texts_test {

// Takes the numeral as text, so a test can hold a number no double can, such as 1e400, and check
// how the readers treat it.
JsonValue num(const char* text) { return JsonValue::number(text); }
JsonValue str(const char* text) { return JsonValue::string(text); }

// The three dots count toward the limit. With max 10, seven characters are kept: "The sol" plus
// "..." makes 10. With max 9, the six kept are "Alpha " with its space, which is trimmed, so the
// result has only 8. A text of exactly max characters is left whole.
TEST(FigureTexts, TruncateLabelCountsCharactersAndTrimsBeforeTheDots) {
  struct Case {
    const char* text;
    std::size_t max;
    const char* want;
  } cases[] = {
      {"The solution of the system", 10, "The sol..."},
      {"Alpha beta gamma", 9, "Alpha..."},
      {"exactly10!", 10, "exactly10!"},
      {"", 3, ""},
      // Characters, not bytes: five two-byte letters fit in 5.
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 5, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 5, "\xC3\xA9\xC3\xA9..."},
  };
  for (const Case& c : cases) EXPECT_EQ(truncate_label(c.text, c.max), c.want) << c.text;
}

// Only yes/no values and strings of up to 48 characters have a short text. A number gives nullopt
// however short it is, so callers must handle it in another way.
TEST(FigureTexts, ShortValueText) {
  EXPECT_EQ(short_value_text(JsonValue::boolean(true)), "yes");
  EXPECT_EQ(short_value_text(JsonValue::boolean(false)), "no");
  EXPECT_EQ(short_value_text(JsonValue::string(std::string(48, 'a'))), std::string(48, 'a'));
  EXPECT_EQ(short_value_text(JsonValue::string(std::string(49, 'a'))), std::nullopt);
  EXPECT_EQ(short_value_text(num("3")), std::nullopt);
  EXPECT_EQ(short_value_text(JsonValue::null()), std::nullopt);
}

TEST(FigureTexts, OutputLabelMeaningAndValue) {
  // The fields are name, unit, meaning, value and, for the last output, symbols for its entries.
  // "x" appears twice with different units, to show that the first one wins, and "u" has three
  // values but only two symbols.
  const std::vector<FigureOutput> outs = {
      {"det", "1", "determinant of A", num("4")},
      {"x", "m", "solution vector", JsonValue::array({num("1"), num("2")})},
      {"ok", "", "", JsonValue::boolean(true)},
      {"x", "s", "a later x", num("1")},
      {"u", "m", "the solution vector", JsonValue::array({num("1"), num("2"), num("3")}), {"x_1", "x_2"}},
  };
  // The unit "1" marks a plain number and is not written, so no "(1)" follows the label.
  EXPECT_EQ(output_label(outs, SeriesRef{"det", std::nullopt}), "Determinant of A");
  // The index in a SeriesRef counts from zero while the text counts from one: index 1 is "entry
  // 2". The unit is m, from the first "x", not s from the later one.
  EXPECT_EQ(output_label(outs, SeriesRef{"x", 1}), "Solution vector, entry 2 (m)");
  // With an empty meaning the output's name is used instead, and a name that no output has, such
  // as "zeta" below, is still turned into a label rather than an error.
  EXPECT_EQ(output_label(outs, SeriesRef{"ok", std::nullopt}), "Ok");
  EXPECT_EQ(output_label(outs, SeriesRef{"zeta", std::nullopt}), "Zeta");
  EXPECT_EQ(output_name(outs, "x"), "solution vector");
  EXPECT_EQ(output_name(outs, "ok"), "ok");
  EXPECT_EQ(output_name(outs, "nope"), "nope");
  // Inside a sentence the meaning gets an article. For "u", whose meaning already starts with
  // "the", the article is not doubled.
  EXPECT_EQ(series_name(outs, SeriesRef{"x", 1}), "entry 2 of the solution vector");
  // Entries with symbols of their own go by them; one past them by its place.
  EXPECT_EQ(output_label(outs, SeriesRef{"u", 1}), "x_2 (m)");
  EXPECT_EQ(series_name(outs, SeriesRef{"u", 0}), "x_1");
  EXPECT_EQ(series_name(outs, SeriesRef{"u", 2}), "entry 3 of the solution vector");
  EXPECT_EQ(entry_label(outs, SeriesRef{"u", 1}), "x_2");
  // The short form past the symbols is the name with the place counted from one, so index 2 gives
  // "u[3]".
  EXPECT_EQ(entry_label(outs, SeriesRef{"u", 2}), "u[3]");
  EXPECT_EQ(entry_label(outs, SeriesRef{"x", 1}), "x[2]");
  // Follows the limits of short_value_text: the yes/no output has a text, while the number in
  // "det" has none. A missing name and an unknown one both give nullopt.
  EXPECT_EQ(output_value_text(outs, "ok"), "yes");
  EXPECT_EQ(output_value_text(outs, "det"), std::nullopt);
  EXPECT_EQ(output_value_text(outs, std::nullopt), std::nullopt);
  EXPECT_EQ(output_value_text(outs, "nope"), std::nullopt);
}

TEST(FigureTexts, CaseOfFirstCharacterAndWord) {
  EXPECT_EQ(capitalize_first("determinant"), "Determinant");
  EXPECT_EQ(capitalize_first(""), "");
  EXPECT_EQ(capitalize_first("\xC3\x9F" "x"), "SSx");  // full mapping: one letter becomes two
  // Only a word that looks like ordinary prose is lowered. "LU", "A" and "L2" may be symbols,
  // where the case carries meaning, so a capital standing alone or followed by another capital or
  // a digit stays. The accented É shows that letters beyond ASCII are lowered too.
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {
      {"Determinant of A", "determinant of A"},
      {"Euclidean norm", "euclidean norm"},
      {"LU factor", "LU factor"},
      {"A matrix", "A matrix"},
      {"L2 norm", "L2 norm"},
      {"already lower", "already lower"},
      {"", ""},
      {"\xC3\x89nergie totale", "\xC3\xA9nergie totale"},
  };
  for (const Case& c : cases) EXPECT_EQ(lowercase_first_word(c.text), c.want) << c.text;
}

// Only one group goes, and only when it ends the text and has a space before it. "f (a) (b)"
// therefore loses just "(b)", and "f(x)" stays whole because its parentheses are part of the
// expression.
TEST(FigureTexts, StripParenthetical) {
  EXPECT_EQ(strip_parenthetical("Residual norm (2-norm)"), "Residual norm");
  EXPECT_EQ(strip_parenthetical("Norm (x) of y"), "Norm (x) of y");
  EXPECT_EQ(strip_parenthetical("f (a) (b)"), "f (a)");
  EXPECT_EQ(strip_parenthetical("f(x)"), "f(x)");
}

TEST(FigureTexts, VariedInputLabelsAndAxisTitles) {
  VariedInput matrix_entry;
  matrix_entry.kind = VariedInput::Kind::Entry;
  matrix_entry.matrix = true;
  matrix_entry.columns = 3;
  // The index counts from zero along the rows. With 3 columns, 5 / 3 = 1 and 5 % 3 = 2, which
  // counted from one is row 2, column 3. With 0 columns taken as 1, the same index gives row 6,
  // column 1, and nothing is divided by zero.
  matrix_entry.entry_index = 5;
  matrix_entry.name = "A";
  EXPECT_EQ(varied_input_label(matrix_entry), "A[2,3]");
  matrix_entry.columns = 0;  // counts as one column
  EXPECT_EQ(varied_input_label(matrix_entry), "A[6,1]");

  VariedInput vector_entry;
  vector_entry.kind = VariedInput::Kind::Entry;
  vector_entry.name = "b";
  EXPECT_EQ(varied_input_label(vector_entry), "b[1]");

  // When the varied number sits inside a longer text, the input's name alone would suggest that
  // the whole text varies, so the label speaks of the number in it.
  VariedInput in_text;
  in_text.name = "q";
  in_text.text_template = "solve 3 x = 4";
  EXPECT_EQ(varied_input_label(in_text), "the number in q");

  VariedInput whole;
  whole.name = "h";
  whole.label = "step size";
  whole.unit = "m";
  // The short label uses the name, while the axis title uses the descriptive label with a capital
  // and the unit. A unit of "1" is dropped, as in the output labels.
  EXPECT_EQ(varied_input_label(whole), "h");
  EXPECT_EQ(varied_axis_title(whole), "Step size (m)");
  whole.unit = "1";
  EXPECT_EQ(varied_axis_title(whole), "Step size");
}

TEST(FigureTexts, ComplexNumbers) {
  // The sign of the imaginary part becomes the operator between the parts. A zero imaginary part
  // is left out, but a zero real part is written. Each part has four significant digits, so
  // 1.23456 becomes 1.235.
  EXPECT_EQ(complex_text(3, -0.5), "3 - 0.5i");
  EXPECT_EQ(complex_text(0, 2), "0 + 2i");
  EXPECT_EQ(complex_text(1.5, 0), "1.5");
  EXPECT_EQ(complex_text(1.23456, 1e-7), "1.235 + 1e-07i");

  JsonObject ok;
  json_object_insert(ok, "re", num("1"));
  json_object_insert(ok, "im", num("-2.5"));
  // A complex value is an object whose "re" and "im" are both numbers, or a plain number with
  // imaginary part 0. Text is not converted, even when it reads as a number, and 1e400 is refused
  // because it overflows a double.
  EXPECT_EQ(complex_from_json(JsonValue::object(ok)), std::make_optional(std::pair{1.0, -2.5}));
  EXPECT_EQ(complex_from_json(num("4")), std::make_optional(std::pair{4.0, 0.0}));
  JsonObject text_im;
  json_object_insert(text_im, "re", num("1"));
  json_object_insert(text_im, "im", str("2"));
  EXPECT_EQ(complex_from_json(JsonValue::object(text_im)), std::nullopt);
  EXPECT_EQ(complex_from_json(num("1e400")), std::nullopt);
  EXPECT_EQ(complex_from_json(str("3")), std::nullopt);
}

TEST(FigureTexts, ComputedTitle) {
  // A name that already starts with the word "the" cannot follow "The computed", so it gets ", as
  // computed" at its end instead.
  EXPECT_EQ(computed_title("The determinant"), "The determinant, as computed");
  EXPECT_EQ(computed_title("determinant of A"), "The computed determinant of A");
  EXPECT_EQ(computed_title("the rank"), "The rank, as computed");
  EXPECT_EQ(computed_title("LU factor"), "The computed LU factor");
  EXPECT_EQ(computed_title("Frobenius norm"), "The computed Frobenius norm");  // a name keeps its case
  EXPECT_EQ(computed_title("theta"), "The computed theta");  // "the" must be a word of its own
}

// Meanings as capabilities declare them, and the names titles and captions give them.
TEST(FigureTexts, PlainNamesOfMeanings) {
  // The name is the leading phrase of the meaning: what follows a comma, a colon, an equals sign
  // or a closing remark goes. A comma inside brackets does not cut, so "[-1, 1]" survives. The
  // symbol steps in, with underscores as spaces, only when no phrase is left: for an empty
  // meaning, a list of alternatives or a bracketed list of entries.
  struct Case {
    const char* meaning;
    const char* symbol;
    const char* want;
  } cases[] = {
      {"eigenvalues, ascending", "eigenvalues", "eigenvalues"},
      {"eigenvalues: real ones ascending, then complex pairs", "eigenvalues", "eigenvalues"},
      {"first eigenvalue (the smaller real one, or the one with positive imaginary part)", "lambda1",
       "first eigenvalue"},
      {"its unit eigenvector (first largest entry positive)", "eigenvector", "the unit eigenvector"},
      {"dimension of their span", "rank", "dimension of the span"},
      {"the leading principal minors D1, ..., Dn", "leading_minors", "the leading principal minors"},
      {"divided differences f[x0], f[x0,x1], ...: p(t) = c0 + c1 (t - x0)", "coefficients", "divided differences"},
      {"unit lower triangular factor, |l_ij| <= 1", "L", "unit lower triangular factor"},
      {"dimension of the null space = columns - rank", "nullity", "dimension of the null space"},
      {"nodes x_i in [-1, 1], ascending", "nodes", "nodes x_i in [-1, 1]"},
      {"x values (distinct)", "x", "x values"},
      {"1-norm: largest absolute column sum", "norm1", "1-norm"},
      {"Frobenius norm", "frobenius", "Frobenius norm"},
      // Formulas stay whole: their parentheses and bars belong to them.
      {"u . (v x w)", "triple", "u . (v x w)"},
      {"the Kronecker product A (x) B", "kron", "the Kronecker product A (x) B"},
      {"nnz / (rows x columns)", "density", "nnz / (rows x columns)"},
      {"|A - A_k|_2 = sigma_(k+1)", "error2", "|A - A_k|_2"},
      {"tr(A) = sum of a_ii", "trace", "tr(A)"},
      {"2-norm condition number sigma_max / sigma_min", "cond2", "2-norm condition number sigma_max / sigma_min"},
      {"m x n matrix with orthonormal columns", "Q", "m x n matrix with orthonormal columns"},
      {"the rotated vector R(angle) v", "rotated", "the rotated vector R(angle) v"},
      {"the matrix exp(A)", "exponential", "the matrix exp(A)"},
      {"p(x)", "value", "p(x)"},
      // A closing formula applied to an input's name that reads as a word goes.
      {"spline value S(at)", "value", "spline value"},
      {"interpolated value p(at)", "value", "interpolated value"},
      // Conditions, alternatives and lists of entries' names.
      {"true when x^T A x > 0 for every x != 0", "positive_definite", "whether x^T A x > 0 for every x != 0"},
      {"unique / infinitely many / none", "solutions", "solutions"},
      {"[c0, c1, ..., cd], lowest power first", "coefficients", "coefficients"},
      {"", "spectral_radius", "spectral radius"},
  };
  for (const Case& c : cases) EXPECT_EQ(plain_name(c.meaning, c.symbol), c.want) << c.meaning;
}

TEST(FigureTexts, ArticlesAndSentenceStarts) {
  // A leading "a" is replaced by "the" rather than preceded by it. Names that start with a symbol,
  // a formula or "whether" take no article, and the first two keep their case at the start of a
  // sentence, since "P(x)" would be another function.
  struct Case {
    const char* name;
    const char* with_article;
    const char* sentence;
  } cases[] = {
      {"upper limit", "the upper limit", "Upper limit"},
      {"the point", "the point", "The point"},
      {"a square matrix", "the square matrix", "A square matrix"},
      {"Gauss-Legendre estimate", "the Gauss-Legendre estimate", "Gauss-Legendre estimate"},
      {"whether no vector is a combination", "whether no vector is a combination", "Whether no vector is a combination"},
      {"p(x)", "p(x)", "p(x)"},
      {"u . (v x w)", "u . (v x w)", "u . (v x w)"},
      {"x values", "x values", "x values"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(with_article(c.name), c.with_article) << c.name;
    EXPECT_EQ(sentence_start(c.name), c.sentence) << c.name;
  }
}

TEST(FigureTexts, WidthsAreTheFacesAdvances) {
  // DejaVu Sans Mono sets every character 1233/2048 em wide; the proportional faces by
  // character ("i" 569, "W" 2025; bold "W" 2259); "…" is one em in Sans.
  EXPECT_DOUBLE_EQ(figure_text_width("0123456789", kChartTitleStyle), 10 * 1233 * 15 / 2048.0);
  // The expected width is the plain sum of the advances times the font size over 2048: 2594 x 13 /
  // 2048, about 16.47.
  EXPECT_DOUBLE_EQ(figure_text_width("iW", kLegendTextStyle), (569 + 2025) * 13 / 2048.0);
  EXPECT_DOUBLE_EQ(figure_text_width("W", kAxisTitleStyle), 2259 * 15 / 2048.0);
  // These three bytes are one character, the ellipsis. Measuring by bytes would make it several
  // times too wide.
  EXPECT_DOUBLE_EQ(figure_text_width("\xE2\x80\xA6", kLegendTextStyle), 13.0);
  EXPECT_DOUBLE_EQ(figure_text_width("\xE2\x80\xA6", kChartTitleStyle), 1233 * 15 / 2048.0);
  EXPECT_DOUBLE_EQ(figure_text_width("\xCE\xBB", kLegendTextStyle), 13.0);  // not in the tables: one em
  EXPECT_DOUBLE_EQ(figure_text_width("", kLegendTextStyle), 0.0);
}

TEST(FigureTexts, LinesTooWideAreCutBetweenWordsOrAfterValues) {
  // An advance of 1233/2048 em at a size of 2048/1233 is 1, so each room below can be read as a
  // number of characters. The ellipsis takes one of them: in a room of 8, "one, two" would fit
  // alone but not with its ellipsis, so the cut falls after "one".
  const FigureTextStyle mono10{FigureFace::Mono, 2048.0 / 1233};  // one unit per character
  struct Case {
    const char* text;
    double room;
    const char* words;
    const char* values;
  } cases[] = {
      {"fits exactly", 12, "fits exactly", "fits exactly"},
      {"one two three", 10, "one two\u2026", "one two\u2026"},
      {"one, two three", 8, "one\u2026", "one\u2026"},  // the comma goes with the cut
      {"abcdefghij", 5, "abcd\u2026", "abcd\u2026"},
      {"abc", 0.5, "", ""},
      // Words are cut between phrases, never inside an expression, where a phrase fits.
      {"a = yes;  v = [2, 30]", 20, "a = yes\u2026", "a = yes;  v = [2, \u2026]"},
      {"a = yes;  v = [2, 3]", 15, "a = yes\u2026", "a = yes"},  // no lone "…" for a statement
      {"Parallelogram area |u x v| = 6", 25, "Parallelogram area\u2026", "Parallelogram area\u2026"},
      {"condition number s / t = 12.5", 26, "condition number s / t\u2026", "condition number s / t\u2026"},
      {"a = yes;  b = 2;  v = [2, 3]", 16, "a = yes;  b = 2\u2026", "a = yes;  b = 2"},
      {"m = [[1, 2], [3, 4]]", 16, "m = [[1, 2], [3\u2026", "m = [[1, 2], \u2026]"},
      {"v = [10, 20, 30]", 7, "v =\u2026", "v =\u2026"},  // no whole value fits: by words
  };
  for (const Case& c : cases) {
    // Both cutters run on the same text. fit_words ends at a phrase and adds an ellipsis;
    // fit_values drops whole list values and closes the bracket. In a room of 20, "a = yes;  v =
    // [2, …]" is exactly 20 characters. Where no value fits, fit_values falls back on words, and
    // where not even an ellipsis fits, both return an empty text.
    EXPECT_EQ(fit_words(c.text, mono10, c.room), c.words) << c.text << " in " << c.room;
    EXPECT_EQ(fit_values(c.text, mono10, c.room), c.values) << c.text << " in " << c.room;
  }
}

TEST(FigureTexts, SignificantDigitsOfCellsAndTicks) {
  // Rounding comes before the choice of notation: 999.5 to three digits becomes 1000, which needs
  // the exponent form. Ties go to the even digit, so 12345 gives 1.234e+04 and not 1.235e+04.
  // Negative zero keeps its sign.
  struct Case {
    double x;
    int digits;
    const char* want;
  } cases[] = {{1234, 3, "1.23e+03"}, {999.5, 3, "1e+03"}, {0.001234, 3, "0.00123"}, {9999.5, 4, "1e+04"},
               {-0.0, 4, "-0"},       {12345, 4, "1.234e+04"}};
  for (const Case& c : cases) EXPECT_EQ(format_sig_digits(c.x, c.digits), c.want) << c.x;
}

TEST(FigureTexts, ReadLeadingNumber) {
  // The result is the number and the trimmed text after it. An "e" without digits belongs to the
  // rest, so "4e" is 4 and "e". A rest that continues an expression, as in "5/2" or "2^3", refuses
  // the whole text. The typographic minus is accepted; its literal is split because the hex escape
  // would otherwise swallow the "2e3" that follows.
  struct Case {
    const char* text;
    std::optional<double> value;
    const char* rest;
  } cases[] = {
      {"3.5 kg", 3.5, "kg"},
      {"  \xE2\x88\x92" "2e3  ", -2000, ""},
      {"4e", 4, "e"},
      {"1e+", 1, "e+"},
      {"2E-3 m", 0.002, "m"},
      {"+.5", 0.5, ""},
      {"7 apples", 7, "apples"},
      {".", std::nullopt, ""},
      {"abc", std::nullopt, ""},
      {"-", std::nullopt, ""},
      {"- 5", std::nullopt, ""},
      {"", std::nullopt, ""},
      {"1.2.3", std::nullopt, ""},
      {"3 + 4", std::nullopt, ""},
      {"5/2", std::nullopt, ""},
      {"7 (approx)", std::nullopt, ""},
      {"2^3", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    auto got = read_leading_number(c.text);
    if (!c.value) {
      EXPECT_EQ(got, std::nullopt) << c.text;
      continue;
    }
    // ASSERT rather than EXPECT, because the next lines dereference the result.
    ASSERT_TRUE(got) << c.text;
    EXPECT_EQ(got->first, *c.value) << c.text;
    EXPECT_EQ(got->second, c.rest) << c.text;
  }
  // 400 nines exceed the largest double, about 1.8e308. The result is nullopt, not infinity, with
  // or without a unit after it.
  EXPECT_EQ(read_leading_number(std::string(400, '9')), std::nullopt);
  EXPECT_EQ(read_leading_number(std::string(400, '9') + " kg"), std::nullopt);
}

TEST(FigureTexts, InputValueTextAndRecords) {
  EXPECT_EQ(figure_input_value_text(InputValue::text("3 kg")), "3 kg");
  EXPECT_EQ(figure_input_value_text(InputValue::integer(-4)), "-4");
  // A floating input keeps its ".0", which tells it apart from an integer. A JSON boolean is
  // written as false here, not as the "no" of short_value_text, and a JSON number gives no text at
  // all.
  EXPECT_EQ(figure_input_value_text(InputValue::floating(1.0)), "1.0");
  EXPECT_EQ(figure_input_value_text(InputValue::json(JsonValue::boolean(false))), "false");
  EXPECT_EQ(figure_input_value_text(InputValue::json(str("b"))), "b");
  EXPECT_EQ(figure_input_value_text(InputValue::json(num("2"))), std::nullopt);
  EXPECT_EQ(figure_input_value_text(InputValue::json(JsonValue::array())), std::nullopt);

  const std::vector<FigureOutput> outs = {
      {"v", "", "", JsonValue::array({num("1"), num("2"), num("3")})},
      {"w", "", "", JsonValue::array({num("1"), num("2"), num("3"), str("x")})},
      {"u", "", "", JsonValue::array({num("1"), num("2"), num("3"), num("4")})},
      {"big", "", "", num("1e400")},
      {"v", "", "", JsonValue::array({num("1"), num("2"), num("3"), num("9")})},
  };
  EXPECT_EQ(series_value(outs, SeriesRef{"v", 3}), std::nullopt);  // a later "v" is never read
  // The fourth entry of "w" exists but is a string, so it has no value to plot.
  EXPECT_EQ(series_value(outs, SeriesRef{"w", 3}), std::nullopt);
  EXPECT_EQ(series_value(outs, SeriesRef{"u", 3}), 4.0);
  EXPECT_EQ(series_value(outs, SeriesRef{"big", std::nullopt}), std::nullopt);
  const JsonArray mixed = {num("1"), JsonValue::null()};
  const JsonArray fine = {num("1"), num("2.5")};
  // One entry that is not a number spoils the whole list, while an empty list is valid and gives
  // an empty vector. Callers must tell that from nullopt.
  EXPECT_EQ(finite_number_list(mixed), std::nullopt);
  EXPECT_EQ(finite_number_list(fine), (std::vector<double>{1, 2.5}));
  EXPECT_EQ(finite_number_list(JsonArray{}), std::vector<double>{});
}

}  // namespace figure_texts_test
}  // namespace ov

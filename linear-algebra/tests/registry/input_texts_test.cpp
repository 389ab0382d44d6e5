// Vector and matrix inputs as the user types them, through the engine's solve and the
// question reader: an entry or a row left empty between two separators is refused by its
// place, never dropped, and a question's value with one stays in its own input as typed;
// white space, one separator that ends a row or the text, semicolon rows, nested brackets
// and every documented input keep their reading; a number not read as typed is said.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "la/registration.hpp"
#include "la_test_solve.hpp"
#include "la_worked_examples.hpp"
#include "ov/ask.hpp"
#include "ov/engine.hpp"
#include "ov/json.hpp"
#include "ov/model.hpp"

namespace la {
namespace input_texts_test {

using test::SolveInputs;

TEST(InputTexts, AnEmptyEntryOrRowIsRefusedByItsPlace) {
  struct Case {
    const char* key;
    SolveInputs inputs;
    const char* message;
  } cases[] = {
      // Read with the entry dropped this was the dot product of (1, 3) and (4, 5), 19.
      {"dot_product", {{"u", "1, , 3"}, {"v", "4, 5"}}, "u: entry 2 is empty."},
      {"dot_product", {{"u", "1,,3"}, {"v", "4, 5, 6"}}, "u: entry 2 is empty."},
      {"dot_product", {{"u", "1, 2, 3"}, {"v", "[ , 5, 6]"}}, "v: entry 1 is empty."},
      {"vector_norm", {{"v", "3, 4, , "}}, "v: entry 3 is empty."},
      {"vector_norm", {{"v", "[3 4 \t,\n , 12]"}}, "v: entry 3 is empty."},
      {"cross_product", {{"u", "1;;0"}, {"v", "0; 1; 0"}}, "u: entry 2 is empty."},
      {"matrix_vector_product", {{"A", "[[1, 2], [3, 4]]"}, {"x", "5 ,, 6"}}, "x: entry 2 is empty."},
      {"determinant_3x3", {{"A", "[[1, , 0], [2, 3, 1], [0, 1, 1]]"}}, "A: row 1, entry 2 is empty."},
      {"determinant", {{"A", "1 2 0; 2 3 1; 0 1,,"}}, "A: row 3, entry 3 is empty."},
      {"determinant", {{"A", "[1, 2]; [, 4]"}}, "A: row 2, entry 1 is empty."},
      {"determinant", {{"A", "[[1 2] [3 , , 4]]"}}, "A: row 2, entry 2 is empty."},
      // With the row dropped each of these reads as [[1, 2], [3, 4]], determinant -2.
      {"determinant", {{"A", "[[1, 2], [], [3, 4]]"}}, "A: row 2 is empty."},
      {"determinant", {{"A", "1 2; ; 3 4"}}, "A: row 2 is empty."},
      {"determinant", {{"A", "1 2;;3 4"}}, "A: row 2 is empty."},
      {"determinant", {{"A", "[[], [1, 2], [3, 4]]"}}, "A: row 1 is empty."},
      {"matrix_rank", {{"A", "1 2; 3 4;;"}}, "A: row 3 is empty."},
      {"matrix_vector_product", {{"A", "[1, 2]; [ ]; [3, 4]"}, {"x", "5, 6"}}, "A: row 2 is empty."},
  };
  for (const auto& c : cases) {
    const ov::Answer a = test::solve_text(c.key, c.inputs);
    EXPECT_EQ(a.outcome, "INVALID_INPUT") << c.key << " " << c.message;
    EXPECT_EQ(a.message, c.message) << c.key;
  }

  // The same in a JSON list, as a request may give it.
  const auto vector = ov::parse_json_text(R"({"u": [1, "", 3], "v": [4, 5, 6]})");
  const auto matrix = ov::parse_json_text(R"({"A": [[1, 2], [3, ""]]})");
  const auto rows = ov::parse_json_text(R"({"A": [[1, 2], [], [3, 4]]})");
  EXPECT_EQ(test::solve_stored("dot_product", std::get<ov::JsonValue>(vector)).message, "u: entry 2 is empty.");
  EXPECT_EQ(test::solve_stored("determinant", std::get<ov::JsonValue>(matrix)).message, "A: row 2, entry 2 is empty.");
  EXPECT_EQ(test::solve_stored("determinant", std::get<ov::JsonValue>(rows)).message, "A: row 2 is empty.");
}

TEST(InputTexts, NearbyFormsKeepTheirReading) {
  struct Case {
    const char* key;
    SolveInputs inputs;
    const char* output;
    std::vector<double> expected;
  } cases[] = {
      // 1·4 + 2·5 + 3·6
      {"dot_product", {{"u", "1, 2, 3,"}, {"v", "4, 5, 6"}}, "dot", {32}},
      {"dot_product", {{"u", "[1 , 2 , 3 ]"}, {"v", "4;5;6;"}}, "dot", {32}},
      {"dot_product", {{"u", " 1\t2\n3 "}, {"v", "[4, 5, 6, ]"}}, "dot", {32}},
      {"dot_product", {{"u", "1 ,2 ,3"}, {"v", "4 5,6"}}, "dot", {32}},
      // (1, 0, 0) × (0, 1, 0) = (0, 0, 1)
      {"cross_product", {{"u", "1; 0; 0"}, {"v", "[0,1,0,]"}}, "cross", {0, 0, 1}},
      {"matrix_vector_product", {{"A", "[[1, 2,], [3, 4,]]"}, {"x", "5, 6,"}}, "image", {17, 39}},
      // det [[1, 2, 0], [2, 3, 1], [0, 1, 1]] = 1·(3 - 1) - 2·(2 - 0) = -2
      {"determinant", {{"A", "1 2 0; 2 3 1; 0 1 1;"}}, "det", {-2}},
      {"determinant", {{"A", "[1, 2, 0]; [2, 3, 1]; [0, 1, 1];\n"}}, "det", {-2}},
      {"determinant", {{"A", "[[1, 2, 0,] [2, 3, 1,] [0, 1, 1,]]"}}, "det", {-2}},
      {"determinant", {{"A", "1, 2, 0,; 2, 3, 1,; 0, 1, 1,"}}, "det", {-2}},
      {"determinant", {{"A", "[1, 2, 0]; [2, 3, 1]; [0, 1, 1]"}}, "det", {-2}},
      {"determinant", {{"A", "[[1 2 0] [2 3 1] [0 1 1]]"}}, "det", {-2}},
      {"determinant", {{"A", "[[1, 2, 0],\n [2, 3, 1],\n [0, 1, 1]]"}}, "det", {-2}},
      {"determinant_3x3", {{"A", "[[1, 2, 0], [2, 3, 1], [0, 1, 1]]"}}, "det", {-2}},
  };
  for (const auto& c : cases) {
    const ov::Answer a = test::solve_text(c.key, c.inputs);
    EXPECT_EQ(a.outcome, "SOLVED") << c.key << ": " << a.message;
    EXPECT_EQ(test::output_numbers(a, c.output), c.expected) << c.key;
  }
}

// The numbers a text writes, in order: every run of the characters a plain number is
// written with.
std::vector<double> numbers_written(const std::string& text) {
  std::vector<double> out;
  std::string run;
  for (char c : text + " ") {
    if (std::string_view("0123456789.-+eE").find(c) != std::string_view::npos) {
      run.push_back(c);
    } else if (!run.empty()) {
      out.push_back(std::strtod(run.c_str(), nullptr));
      run.clear();
    }
  }
  return out;
}

// The rows a documented matrix text writes: each inner "[...]" of "[[...], [...]]", or
// each piece between ";".
std::vector<std::string> rows_written(const std::string& text) {
  std::vector<std::string> rows;
  if (text.starts_with("[[")) {
    const std::string inner = text.substr(1, text.size() - 2);
    for (std::size_t open = inner.find('['); open != std::string::npos; open = inner.find('[', open + 1))
      rows.push_back(inner.substr(open + 1, inner.find(']', open) - open - 1));
  } else {
    std::size_t start = 0;
    for (std::size_t semi = text.find(';'); ; semi = text.find(';', start)) {
      rows.push_back(text.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
      if (semi == std::string::npos) break;
      start = semi + 1;
    }
  }
  return rows;
}

// Every vector and matrix input of the documented questions, their re-worded checks and
// the worked examples is read as exactly the numbers it writes, row by row.
TEST(InputTexts, DocumentedInputsKeepTheirReading) {
  const ov::Model& model = linear_algebra_model();
  std::size_t seen = 0;
  auto expect_read_as_written = [&](const std::string& key, const std::string& symbol, const ov::InputValue& value) {
    const ov::Procedure* procedure = ov::find_procedure(model.procedures, key);
    ASSERT_NE(procedure, nullptr) << key;
    for (const ov::InputSpec& spec : procedure->inputs) {
      if (spec.symbol != symbol || (spec.type != "vector" && spec.type != "matrix")) continue;
      ASSERT_EQ(value.kind(), ov::InputValue::Kind::Text) << key << " " << symbol;
      const std::string& text = value.as_text();
      const ov::CoerceResult r = ov::coerce_input(spec, value);
      ASSERT_TRUE(std::holds_alternative<ov::CoercedValue>(r)) << key << " " << symbol << " " << text;
      const auto& payload = std::get<ov::CoercedValue>(r).payload;
      ++seen;
      if (spec.type == "vector") {
        EXPECT_EQ(std::get<std::vector<double>>(payload), numbers_written(text)) << key << " " << text;
        continue;
      }
      const auto& matrix = std::get<std::vector<std::vector<double>>>(payload);
      const std::vector<std::string> rows = rows_written(text);
      ASSERT_EQ(matrix.size(), rows.size()) << key << " " << text;
      for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(matrix[i], numbers_written(rows[i])) << key << " " << text;
    }
  };
  for (const ov::JsonValue& form : model.forms) {
    const ov::JsonValue* inputs = form.find("inputs");
    if (inputs == nullptr) continue;
    const std::string& key = form.find("key")->as_string();
    std::vector<const ov::JsonValue*> sources = {inputs};
    if (const ov::JsonValue* checks = form.find("checks")) {
      for (const ov::JsonValue& check : checks->as_array()) sources.push_back(check.find("inputs"));
    }
    for (const ov::JsonValue* source : sources) {
      for (const auto& [symbol, value] : source->as_object().members())
        expect_read_as_written(key, symbol, ov::input_value_from_json(value));
    }
  }
  for (const test::WorkedExample& e : test::worked_examples()) {
    for (const ov::NamedInput& input : e.inputs) expect_read_as_written(e.key, input.name, input.value);
  }
  // The documented questions alone hold two thousand such inputs.
  EXPECT_GT(seen, 2000u);
}

// A value a question types with an empty entry or row is refused by its place as the form
// refuses it, kept as typed in its own input: no other value takes its place, and no
// capability of another size is opened for it.
TEST(InputTexts, AQuestionsValueWithAnEmptyPlaceIsRefusedByItsPlace) {
  struct Refused {
    const char* question;
    const char* key;  // the capability shown
    const char* symbol;
    const char* typed;  // the value of `symbol` as typed
    const char* message;
  } refused[] = {
      // Without its empty entry u would take v's value.
      {"Find the dot product of u = 1, , 3 and v = 4, 5, 6.", "dot_product", "u", "1, , 3", "u: entry 2 is empty."},
      {"Find the dot product of v = 4, 5, 6 and u = 1,,3.", "dot_product", "u", "1, , 3", "u: entry 2 is empty."},
      {"Find the dot product of (1, , 3) and (4, 5, 6).", "dot_product", "u", "1, , 3", "u: entry 2 is empty."},
      {"Find the dot product of [1, 2, 3] and [4, , 6].", "dot_product", "v", "4, , 6", "v: entry 2 is empty."},
      {"Find the dot product of 1, 2, 3, , and 4, 5, 6.", "dot_product", "u", "1, 2, 3, ,", "u: entry 4 is empty."},
      {"Find the norm of the vector 3, 4, 12, , .", "vector_norm", "v", "3, 4, 12, ,", "v: entry 4 is empty."},
      {"Solve Ax = b with A = [[2, 1], [1, 3]] and b = [3, , 5].", "solve_linear_system", "b", "3, , 5",
       "b: entry 2 is empty."},
      // A 3 x 3 matrix, never the 2 x 2 eigenvalue page.
      {"Find the eigenvalues of A = [[1, , 0], [2, 3, 1], [0, 1, 1]].", nullptr, "A", "[[1, , 0], [2, 3, 1], [0, 1, 1]]",
       "A: row 1, entry 2 is empty."},
      {"Find the determinant of the matrix [[1, 2, 3], [4, , 6], [7, 8, 10]].", "determinant_3x3", "A",
       "[[1, 2, 3], [4, , 6], [7, 8, 10]]", "A: row 2, entry 2 is empty."},
      // With the row dropped this reads as the determinant of [[1, 2], [3, 4]], -2.
      {"Find the determinant of [[1, 2], [], [3, 4]].", "determinant", "A", "[[1, 2], [], [3, 4]]", "A: row 2 is empty."},
      {"Find the determinant of A = [[1, 2], , [3, 4]].", "determinant", "A", "[[1, 2], [], [3, 4]]",
       "A: row 2 is empty."},
      {"Use Cramer's rule on [[1, 1, 1], [], [0, 2, 5], [2, 5, -1]] x = (6, -4, 27).", "solve_3x3_system", "A",
       "[[1, 1, 1], [], [0, 2, 5], [2, 5, -1]]", "A: row 2 is empty."},
  };
  for (const Refused& c : refused) {
    const ov::JsonValue a = ov::ask(linear_algebra_model(), c.question);
    ASSERT_EQ(a.find("outcome")->as_string(), "INVALID_INPUT") << c.question << ": " << ov::write_json(a);
    EXPECT_EQ(a.find("message")->as_string(), c.message) << c.question;
    const std::string& key = a.find("capability")->as_string();
    if (c.key != nullptr) {
      EXPECT_EQ(key, c.key) << c.question;
    }
    // A capability that takes the 3 x 3 matrix typed, not the 2 x 2 one.
    EXPECT_NE(key, "eigenvalues_2x2") << c.question;
    const ov::JsonValue* inputs = a.find("inputs");
    ASSERT_NE(inputs->find(c.symbol), nullptr) << c.question;
    EXPECT_EQ(inputs->find(c.symbol)->as_string(), c.typed) << c.question;
    for (const auto& [symbol, value] : inputs->as_object().members()) {
      if (symbol == c.symbol) continue;
      EXPECT_FALSE(value.is_string() && value.as_string() == c.typed) << c.question << ": " << symbol;
    }
  }

  // One separator that ends a list, a row or a matrix keeps the reading of the list.
  struct Answered {
    const char* question;
    double value;
  } answered[] = {
      {"Find the dot product of 1, 2, 3 and 4, 5, 6.", 32},
      {"Find the dot product of 1, 2, 3, and 4, 5, 6.", 32},
      {"Find the dot product of [1, 2, 3,] and [4, 5, 6].", 32},
      {"Find the dot product of u = (1, 2, 3,) and v = (4, 5, 6,).", 32},
      {"Find the norm of the vector 3, 4, 12,.", 13},
      {"Find the norm of the vector 3, 4, 12.", 13},
      {"Find the determinant of [[1, 2,], [3, 4,]].", -2},
  };
  for (const Answered& c : answered) {
    const ov::JsonValue a = ov::ask(linear_algebra_model(), c.question);
    ASSERT_EQ(a.find("outcome")->as_string(), "SOLVED") << c.question << ": " << ov::write_json(a);
    EXPECT_EQ(std::strtod(a.find("answer")->find("value")->number_text().c_str(), nullptr), c.value) << c.question;
  }
}

// A number typed with more digits than a double holds, or past its range, is read as the
// nearest double, and the exact computations take that double's shortest decimal: the
// answer says so in one line, naming the first four such numbers with what each is read as
// and placing the others, and is otherwise the answer to the numbers as read.
TEST(InputTexts, ANumberNotReadAsTypedIsSaidInOneLine) {
  struct Case {
    const char* key;
    SolveInputs typed;
    SolveInputs as_read;  // the numbers written as read; empty where all are read as typed
    const char* line;     // empty where nothing is said
  } cases[] = {
      // det = 1 exactly; read as shown, the determinant is about 2e43.
      {"determinant",
       {{"A", "[[229597567903633782850828186981, -703033156152661811703851921772], "
              "[-703033156152661811703851921772, 2152704068962180445903043498685]]"}},
       {{"A", "[[2.295975679036338e+29, -7.030331561526618e+29], [-7.030331561526618e+29, 2.1527040689621803e+30]]"}},
"entry (1, 1) of A = 229597567903633782850828186981 is read as 2.295975679036338e+29; "
       "entry (1, 2) of A = -703033156152661811703851921772 is read as -7.030331561526618e+29; "
       "entry (2, 1) of A = -703033156152661811703851921772 is read as -7.030331561526618e+29; "
       "entry (2, 2) of A = 2152704068962180445903043498685 is read as 2.1527040689621803e+30"},
      // 2^63 and 2^64 are doubles, but their shortest decimals are other numbers.
      {"determinant", {{"A", "[[9223372036854775808, 1], [1, 1]]"}}, {{"A", "[[9.223372036854776e+18, 1], [1, 1]]"}},
       "entry (1, 1) of A = 9223372036854775808 is read as 9.223372036854776e+18"},
      // Past four numbers the line places the others: nine 20-digit decimals.
      {"matrix_trace",
       {{"A", "[[1.00000000000000000001, 2.00000000000000000001, 3.00000000000000000001], "
              "[4.00000000000000000001, 5.00000000000000000001, 6.00000000000000000001], "
              "[7.00000000000000000001, 8.00000000000000000001, 9.00000000000000000001]]"}},
       {{"A", "[[1, 2, 3], [4, 5, 6], [7, 8, 9]]"}},
       "entry (1, 1) of A = 1.00000000000000000001 is read as 1.0; entry (1, 2) of A = 2.00000000000000000001 is "
       "read as 2.0; entry (1, 3) of A = 3.00000000000000000001 is read as 3.0; entry (2, 1) of A = "
       "4.00000000000000000001 is read as 4.0 (5 more numbers are not read as typed either: entry (2, 2) of A, "
       "entry (2, 3) of A, entry (3, 1) of A, entry (3, 2) of A, entry (3, 3) of A)"},
      {"vector_norm", {{"v", "3, 18446744073709551616"}}, {{"v", "3, 1.8446744073709552e+19"}},
       "entry 2 of v = 18446744073709551616 is read as 1.8446744073709552e+19"},
      {"vector_norm", {{"v", "9007199254740993"}}, {{"v", "9007199254740992"}},
       "entry 1 of v = 9007199254740993 is read as 9007199254740992.0"},
      {"dot_product", {{"u", "1, 0.12345678901234567"}, {"v", "1, 3"}}, {{"u", "1, 0.12345678901234566"}, {"v", "1, 3"}},
       "entry 2 of u = 0.12345678901234567 is read as 0.12345678901234566"},
      {"dot_product", {{"u", "1, 2"}, {"v", "0.12345678901234567890, 3"}}, {{"u", "1, 2"}, {"v", "0.12345678901234568, 3"}},
       "entry 1 of v = 0.12345678901234567890 is read as 0.12345678901234568"},
      {"vector_norm", {{"v", "1e-400, 1"}}, {{"v", "0, 1"}}, "entry 1 of v = 1e-400 is read as 0.0"},
      {"vector_norm", {{"v", "1.2345678e-320"}}, {{"v", "1.2347e-320"}},
       "entry 1 of v = 1.2345678e-320 is read as 1.2347e-320"},
      {"linear_interpolation", {{"x", "0, 1"}, {"y", "0, 3"}, {"at", "1/3"}},
       {{"x", "0, 1"}, {"y", "0, 3"}, {"at", "0.3333333333333333"}},
       "at = 1/3 is read as 0.3333333333333333"},
      {"matrix_power", {{"A", "[[1, 1], [1, 0]]"}, {"k", "3.00000000000000000001"}}, {{"A", "[[1, 1], [1, 0]]"}, {"k", "3"}},
       "k = 3.00000000000000000001 is read as 3"},
      // Read as typed: a double's shortest decimal, with or without trailing zeros, below
      // and past 2^53, and quotients whose double is their own value.
      {"dot_product", {{"u", "0.1, 0.30000000000000004"}, {"v", "1.50000000000000000000, 100000000000000000000000"}}, {}, ""},
      {"vector_norm", {{"v", "9007199254740992, 1e-320, -0.000"}}, {}, ""},
      {"linear_interpolation", {{"x", "0, 1"}, {"y", "0, 3"}, {"at", "1/10"}}, {}, ""},
      {"matrix_power", {{"A", "[[1, 1], [1, 0]]"}, {"k", "3.0"}}, {}, ""},
  };
  const ov::Model& model = linear_algebra_model();
  for (const Case& c : cases) {
    const ov::Answer typed = test::solve_text(c.key, c.typed);
    ASSERT_EQ(typed.outcome, "SOLVED") << c.key << ": " << typed.message;
    const std::vector<std::string>& declared = ov::find_procedure(model.procedures, c.key)->assumptions;
    if (c.as_read.empty()) {
      EXPECT_EQ(typed.assumptions, declared) << c.key;
      continue;
    }
    // The answer of the numbers as read says what the typed one says but the line: the
    // declared assumptions, and a word on the values it shows where one needs it (a norm of
    // 1.2347e-320 lies below the double range).
    const ov::Answer read = test::solve_text(c.key, c.as_read);
    ASSERT_GE(read.assumptions.size(), declared.size()) << c.key;
    EXPECT_TRUE(std::equal(declared.begin(), declared.end(), read.assumptions.begin())) << c.key;
    std::vector<std::string> said = read.assumptions;
    said.push_back(c.line);
    EXPECT_EQ(typed.assumptions, said) << c.key;
    EXPECT_EQ(test::answer_outputs(typed), test::answer_outputs(read)) << c.key;
  }

  // A list given as JSON, as the question reader gives one: the numbers as written there.
  const auto listed = ov::parse_json_text(R"({"v": [0.12345678901234567890, 9007199254740993]})");
  EXPECT_EQ(test::solve_stored("vector_norm", std::get<ov::JsonValue>(listed)).assumptions.back(),
            "entry 1 of v = 0.12345678901234567890 is read as 0.12345678901234568; "
            "entry 2 of v = 9007199254740993 is read as 9007199254740992.0");

  // A refusal says it last: with the digits typed this matrix has determinant 1.
  const ov::Answer refused = test::solve_text("matrix_inverse", {{"A", "[[9007199254740993, 1], [9007199254740992, 1]]"}});
  const ov::Answer refused_as_read = test::solve_text("matrix_inverse", {{"A", "[[9007199254740992, 1], [9007199254740992, 1]]"}});
  ASSERT_EQ(refused.outcome, "INVALID_INPUT");
  EXPECT_EQ(refused.message, refused_as_read.message +
                                 " Entry (1, 1) of A = 9007199254740993 is read as 9007199254740992.0.");
  // A number past the double range stays refused, and only once.
  EXPECT_EQ(test::solve_text("vector_norm", {{"v", "1e400"}}).message,
            "v: 1e400 lies beyond the double range (about 1.8e308).");
}

// A number past the double range is refused by the number typed, whatever input holds it
// and whether a form or a question gave it; one below the range is read as 0.
TEST(InputTexts, ANumberBeyondTheDoubleRangeIsNamedAsTyped) {
  const std::string beyond = " lies beyond the double range (about 1.8e308).";
  const struct {
    const char* question;
    std::string message;
  } asked[] = {
      {"Solve x + y = 1e400, x - y = 0.", "b: 1e400" + beyond},
      {"Solve 1e400 x = 3.", "A: 1e400" + beyond},
      {"Find the norm of (1e400, 1).", "v: 1e400" + beyond},
      {"Find the norm of (-1e400, 1).", "v: -1e400" + beyond},
      {"Scale the vector (1, 2) by 1e400.", "k: 1e400" + beyond},
      {"What is the determinant of [[1e400, 1],[2, 3]]?", "A: 1e400" + beyond},
  };
  for (const auto& c : asked) {
    const ov::JsonValue a = ov::ask(linear_algebra_model(), c.question);
    EXPECT_EQ(a.find("outcome")->as_string(), "INVALID_INPUT") << c.question << ": " << ov::write_json(a);
    EXPECT_EQ(a.find("message")->as_string(), c.message) << c.question;
  }
  const struct {
    const char* key;
    SolveInputs inputs;
    std::string message;
  } typed[] = {
      {"scalar_vector_multiplication", {{"k", "-1e400"}, {"v", "1, 2"}}, "k: -1e400" + beyond},
      {"solve_linear_system", {{"A", "[[1, 1], [1, -1]]"}, {"b", "2e400, 0"}}, "b: 2e400" + beyond},
      {"power_iteration", {{"A", "[[2, 0], [0, 1e999]]"}}, "A: 1e999" + beyond},
  };
  for (const auto& c : typed) EXPECT_EQ(test::solve_text(c.key, c.inputs).message, c.message) << c.key;
  const auto listed = ov::parse_json_text(R"({"v": [1e400, 1]})");
  EXPECT_EQ(test::solve_stored("vector_norm", std::get<ov::JsonValue>(listed)).message, "v: 1e400" + beyond);
  EXPECT_EQ(test::answer_outputs(test::solve_text("vector_norm", {{"v", "1e-400, 1"}})), "norm=1.0; norm1=1.0; norm_inf=1.0");
}

// The line reaches a question's answer: a matrix typed in the question, a list the reader
// gives as JSON, a lone number, a polynomial written out, the ends of an interval and a
// system of equations.
TEST(InputTexts, AQuestionsNumberNotReadAsTypedIsSaid) {
  const struct {
    const char* question;
    const char* line;
  } cases[] = {
      {"Find the determinant of [[229597567903633782850828186981, -703033156152661811703851921772], "
       "[-703033156152661811703851921772, 2152704068962180445903043498685]].",
"entry (1, 1) of A = 229597567903633782850828186981 is read as 2.295975679036338e+29; "
       "entry (1, 2) of A = -703033156152661811703851921772 is read as -7.030331561526618e+29; "
       "entry (2, 1) of A = -703033156152661811703851921772 is read as -7.030331561526618e+29; "
       "entry (2, 2) of A = 2152704068962180445903043498685 is read as 2.1527040689621803e+30"},
      {"Find the norm of (0.12345678901234567890, 1).",
       "entry 1 of v = 0.12345678901234567890 is read as 0.12345678901234568"},
      // A lone number, named and unnamed.
      {"Use Newton's method on x^2 - 2 with x0 = 1.00000000000000000001.",
       "x0 = 1.00000000000000000001 is read as 1.0"},
      {"Use Newton's method on x^2 - 2 starting from 1.00000000000000000001.",
       "x0 = 1.00000000000000000001 is read as 1.0"},
      // A polynomial's coefficient, its sign written apart or with the number, and an end of
      // an interval, in words and as a group.
      {"Use Newton's method on x^2 - 2.00000000000000000001 with x0 = 1.",
       "entry 3 of coefficients = -2.00000000000000000001 is read as -2.0"},
      {"Use Newton's method on x^3 -2.00000000000000000001 from x0 = 1.",
       "entry 4 of coefficients = -2.00000000000000000001 is read as -2.0"},
      {"Use bisection on x^2 - 2 from 1 to 2.00000000000000000001.", "b = 2.00000000000000000001 is read as 2.0"},
      {"Use bisection on x^2 - 2 on the interval [1, 2.00000000000000000001].",
       "b = 2.00000000000000000001 is read as 2.0"},
      // A system of equations written out: a coefficient and a right-hand side.
      {"Solve 2.00000000000000000001x + y = 3, x - y = 0.10000000000000000001.",
       "entry (1, 1) of A = 2.00000000000000000001 is read as 2.0; entry 2 of b = 0.10000000000000000001 is read as "
       "0.1"},
  };
  for (const auto& c : cases) {
    const ov::JsonValue a = ov::ask(linear_algebra_model(), c.question);
    ASSERT_EQ(a.find("outcome")->as_string(), "SOLVED") << c.question << ": " << ov::write_json(a);
    const ov::JsonValue* assumptions = a.find("answer")->find("assumptions");
    ASSERT_NE(assumptions, nullptr) << c.question;
    EXPECT_EQ(assumptions->as_array().back().as_string(), c.line) << c.question;
  }
}

}  // namespace input_texts_test
}  // namespace la

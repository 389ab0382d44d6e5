// Vector and matrix inputs as the user types them, through the engine's solve and the
// question reader: an entry or a row left empty between two separators is refused by its
// place, never dropped, and a question's value with one stays in its own input as typed;
// white space, one separator that ends a row or the text, semicolon rows, nested brackets
// and every documented input keep their reading.
#include <gtest/gtest.h>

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

}  // namespace input_texts_test
}  // namespace la

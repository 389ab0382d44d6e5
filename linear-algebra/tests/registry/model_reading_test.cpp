// Procedure readings over the built-in model: questions read as its capabilities get the
// values, needs, asked outputs and doubts the reader promises, and every documented
// question read as every capability gives a well-formed reading.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "la/registration.hpp"
#include "ov/convert.hpp"
#include "ov/json.hpp"
#include "ov/reader_index.hpp"
#include "ov/reading.hpp"

namespace la {
namespace {

const ov::Model& model() { return linear_algebra_model(); }
const ov::ReaderIndex& model_index() { return *ov::get_reader_index(model()); }

ov::Reading read_as(std::string_view key, std::string_view question) {
  const ov::Procedure* p = ov::find_procedure(model().procedures, key);
  if (p == nullptr) {
    ADD_FAILURE() << "no capability " << key;
    return ov::Reading{};
  }
  return ov::read_procedure_candidate(model(), model_index(), *p, ov::tokenize_question(question));
}

std::string inputs_text(const ov::Reading& r) {
  std::string out;
  for (const ov::NamedInput& in : r.inputs) {
    if (!out.empty()) out += " ";
    out += in.name + "=";
    switch (in.value.kind()) {
      case ov::InputValue::Kind::Text: out += "'" + in.value.as_text() + "'"; break;
      case ov::InputValue::Kind::Int: out += std::to_string(in.value.as_int()) + "i"; break;
      case ov::InputValue::Kind::Float: out += ov::format_json_float(in.value.as_float()); break;
      case ov::InputValue::Kind::Json: out += ov::write_json(in.value.as_json()); break;
    }
  }
  return out;
}

std::string joined(const std::vector<std::string>& list, const char* separator = " | ") {
  std::string out;
  for (const std::string& s : list) out += (out.empty() ? "" : separator) + s;
  return out;
}

std::size_t doubt_count(const ov::Reading& r, std::string_view doubt) {
  return static_cast<std::size_t>(std::count(r.doubts.begin(), r.doubts.end(), doubt));
}

TEST(ModelReading, AskedPhraseAndOutput) {
  const auto tokens = ov::tokenize_question("is the determinant of the matrix A ?");
  const ov::TargetPhrase p = ov::read_target_phrase(tokens, 0, tokens.size());
  EXPECT_EQ(p.phrase, std::vector<std::string>{"determinant"});
  EXPECT_EQ(p.qualifier, std::vector<std::string>{"matrix"});

  const ov::Procedure* norms = ov::find_procedure(model().procedures, "matrix_norms");
  ASSERT_NE(norms, nullptr);
  auto asked = [&](const char* q) { return ov::find_asked_output(*norms, ov::tokenize_question(q)).value_or("-"); };
  EXPECT_EQ(asked("Find the Frobenius norm of [[1, 2], [3, 4]]."), "frobenius");
  EXPECT_EQ(asked("Find the spectral norm of A"), "norm2");
  EXPECT_EQ(asked("Find the 1-norm of A"), "-");
}

TEST(ModelReading, ValuesIntoInputs) {
  struct Case {
    const char* key;
    const char* question;
    const char* inputs;
    const char* needs;
    std::uint64_t unplaced;
  };
  const Case cases[] = {
      {"matrix_addition", "Compute A + B for A = [[1, 0], [0, 1]] and B = [[2, 3], [4, 5]].",
       "A=[[1,0],[0,1]] B=[[2,3],[4,5]]", "", 0},
      {"adjugate", "Find the adjugate of A = [[1, 2], [3, 4]] with b = [1, 2].", "A=[[1,2],[3,4]]", "", 1},
      {"vector_subtraction", "Find the difference of the vectors [5, 3] and [2, 7].", "u=[5,3] v=[2,7]", "", 0},
      {"vector_addition", "Add the vectors (1, 2, 3) and (4, 5, 6).", "u=[1,2,3] v=[4,5,6]", "", 0},
      // A matrix typed as the forms take it is read as they read it.
      {"power_iteration", "Find the dominant eigenvalue of [4 1; 2 3] by the power method.", "A=[[4,1],[2,3]]", "", 0},
      {"polynomial_evaluation", "Evaluate the polynomial [1, 0, -1] at 3.", "coefficients=[1,0,-1] x=3.0", "", 0},
      {"midpoint_rule", "Use the midpoint rule for [1, 0] with a = 0, b = 2 and 4.", "coefficients=[1,0] a=0.0 b=2.0",
       "n", 1},
      {"midpoint_rule", "Use the midpoint rule on [1, 0] from a = 0 to b = 1 with 2.5 subintervals.",
       "coefficients=[1,0] a=0.0 b=1.0", "n", 1},
      {"midpoint_rule", "Use the midpoint rule on [1, 0] from a = 0 to b = 1 with 4 subintervals.",
       "coefficients=[1,0] a=0.0 b=1.0 n=4i", "", 0},
      {"matrix_vector_product", "Multiply the matrix [[1, 2], [3, 4]] by the vector (5, 6).", "A=[[1,2],[3,4]] x=[5,6]",
       "", 0},
  };
  for (const Case& c : cases) {
    const ov::Reading r = read_as(c.key, c.question);
    EXPECT_EQ(inputs_text(r), c.inputs) << c.question;
    EXPECT_EQ(joined(r.needs, " "), c.needs) << c.question;
    EXPECT_EQ(r.unplaced, c.unplaced) << c.question;
  }
}

TEST(ModelReading, Doubts) {
  const ov::Reading twice = read_as("adjugate", "Find the adjugate of A = [[1, 2], [3, 4]] if A = [[1, 0], [0, 1]].");
  EXPECT_EQ(doubt_count(twice, "A is given twice, as [[1, 2], [3, 4]] and [[1, 0], [0, 1]]"), 1u) << joined(twice.doubts);

  const ov::Reading dot = read_as("dot_product", "Find the dot product of the vectors [5, 3] and [2, 7].");
  EXPECT_EQ(doubt_count(dot, "which list is which is not clear from the words before them"), 1u)
      << joined(dot.doubts);
  // The operands of a difference go in the order the question names them.
  const ov::Reading sub = read_as("vector_subtraction", "Find the difference of the vectors [5, 3] and [2, 7].");
  EXPECT_EQ(doubt_count(sub, "which list is which is not clear from the words before them"), 0u)
      << joined(sub.doubts);
  EXPECT_EQ(inputs_text(sub), "u=[5,3] v=[2,7]");

  const ov::Reading pairs = read_as("vector_addition", "Add the vectors (1, 2, 3) and (4, 5, 6).");
  EXPECT_EQ(doubt_count(pairs, "points written as triples are read only by a documented form"), 1u)
      << joined(pairs.doubts);

  const ov::Reading loose = read_as("power_iteration", "Find the dominant eigenvalue of [4 1; 2 x] by the power method.");
  EXPECT_EQ(doubt_count(loose, "a list that is not a list of numbers"), 1u);

  const ov::Reading plain = read_as("power_iteration", "Find the eigenvalue of [[2, 1], [1, 2]].");
  EXPECT_EQ(plain.target.value_or(""), "eigenvalue");
  EXPECT_EQ(doubt_count(plain, "the result is the 'dominant' one, which the question does not say"), 1u)
      << joined(plain.doubts);

  const char* csr =
      "Build the dense matrix with 2 columns from the CSR arrays data = [1, 2, 3], indices = [0, 2, 1], "
      "indptr = [0, 2, 3].";
  const std::string csr_doubt = "the question asks about 'csr', which this capability does not mention";
  EXPECT_EQ(doubt_count(read_as("matrix_rank", csr), csr_doubt), 1u) << joined(read_as("matrix_rank", csr).doubts);
  const ov::Reading dense = read_as("csr_to_dense", csr);
  EXPECT_EQ(doubt_count(dense, csr_doubt), 0u);
  EXPECT_EQ(inputs_text(dense), "data=[1,2,3] indices=[0,2,1] indptr=[0,2,3] ncols=2i");

  const ov::Reading none = read_as("matrix_rank", "Find the trace of [[1, 2], [3, 4]].");
  EXPECT_FALSE(none.target.has_value());
  EXPECT_EQ(none.fit, 0.0f);
  EXPECT_EQ(doubt_count(none, "the question does not name a result this capability gives"), 1u);
}

// A value of a size its capability declares it is not made for (a 2 x 2 matrix, a vector
// of 3 entries, "2 or 3 entries") is a doubt that names the input and both sizes, and a
// value of another form (a vector for a matrix) one that names both forms; a limit ("up
// to 10 x 10") and an input that declares no size give none.
TEST(ModelReading, ASizeTheCapabilityIsNotMadeForIsADoubt) {
  struct Case {
    const char* key;
    const char* question;
    const char* doubt;  // "" when no size is refused
  };
  const Case cases[] = {
      {"eigenvalues_2x2", "Find the eigenvalues of the matrix [[1, 2, 0], [0, 3, 0], [2, -4, 2]].",
       "A must be 2 x 2, but the question's matrix is 3 x 3"},
      {"eigenvalues_2x2", "Find the eigenvalues of the matrix [[4, 1], [2, 3]].", ""},
      {"determinant_3x3", "Find the determinant of [[1, 2], [3, 4]].",
       "A must be 3 x 3, but the question's matrix is 2 x 2"},
      {"determinant_2x2", "Find the determinant of [[1, 2], [3]].",
       "A must be 2 x 2, but the rows of the question's matrix differ in length"},
      {"determinant", "Find the determinant of [[1, 2, 0], [0, 3, 0], [2, -4, 2]].", ""},
      // The matrix times the unknown: the vector after "=" is b, and A has the wrong size.
      {"solve_2x2_system", "Solve [[1, 2, 3], [4, 5, 6], [7, 8, 10]] x = (1, 2, 3) by Cramer's rule.",
       "A must be 2 x 2, but the question's matrix is 3 x 3"},
      {"cross_product", "Find the cross product of u = (1, 2) and v = (3, 4, 5).",
       "u must have 3 entries, but the question's vector has 2"},
      {"rotate_vector_2d", "Rotate v = (1, 2, 3) by 90 degrees.",
       "v must have 2 entries, but the question's vector has 3"},
      {"parallelogram_area", "Find the area of the parallelogram spanned by u = (1, 2, 3, 4) and v = (1, 0, 1).",
       "u must have 2 or 3 entries, but the question's vector has 4"},
      {"dot_product", "Find the dot product of u = (1, 2, 3, 4) and v = (1, 0, 0, 1).", ""},
      // The form of a value: a list of numbers named as the matrix A, rows named as a vector.
      {"matrix_addition", "Find the sum of A = (1, 2, 3) and B = (4, 5, 6).",
       "A must be a matrix, but the question's value is a vector"},
      {"dot_product", "Find the dot product of u = [[1, 2]] and v = (3, 4).",
       "u must be a vector, but the question's value is a matrix"},
  };
  for (const Case& c : cases) {
    const ov::Reading r = read_as(c.key, c.question);
    if (*c.doubt != '\0') {
      EXPECT_EQ(doubt_count(r, c.doubt), 1u) << c.question << " -> " << joined(r.doubts);
      continue;
    }
    for (const std::string& d : r.doubts)
      EXPECT_TRUE(d.find(" must be ") == std::string::npos && d.find(" must have ") == std::string::npos)
          << c.question << " -> " << d;
  }
}

// A look-alike that refuses the stated value by what it declares of its input (another
// size, a symmetric matrix for one that is not) tells nothing apart from this capability;
// one that takes the value still asks the question for a word that does.
TEST(ModelReading, ALookAlikeThatRefusesTheValueTellsNothingApart) {
  const char* general = "Find the eigenvalues of the matrix [[1, 2, 0], [0, 3, 0], [2, -4, 2]].";
  const char* symmetric = "Find the eigenvalues of the matrix [[2, 1, 0], [1, 2, 1], [0, 1, 2]].";
  const ov::Reading taken = read_as("general_eigenvalues", general);
  EXPECT_TRUE(taken.complete()) << joined(taken.doubts);
  EXPECT_EQ(doubt_count(read_as("general_eigenvalues", symmetric),
                        "the question does not say 'algorithm', which names this capability"),
            1u);
  EXPECT_EQ(doubt_count(read_as("symmetric_eigenvalues", general),
                        "the question does not say 'jacobi', which names this capability"),
            1u)
      << joined(read_as("symmetric_eigenvalues", general).doubts);
}

// A look-alike whose result is a more particular one than the question asks, in the words
// its name gives it ("Dominant eigenvalue", "Smallest eigenvalue"), or that gives no result
// the question names, tells nothing apart: the general eigenvalues of a named matrix that
// is not symmetric read completely. Such a capability's own reading does not name the
// quantity asked, nor does one that names no result or lacks an asked word.
TEST(ModelReading, ALookAlikeThatComputesAnotherQuantityTellsNothingApart) {
  const char* named = "Find the eigenvalues of A = [[4, 1, 2], [0, 3, 1], [0, 0, 5]].";
  const ov::Reading general = read_as("general_eigenvalues", named);
  EXPECT_TRUE(general.complete()) << joined(general.doubts);
  EXPECT_TRUE(general.names_target);
  const ov::Reading power = read_as("power_iteration", named);
  EXPECT_FALSE(power.names_target);
  EXPECT_EQ(doubt_count(power, "the result is the 'dominant' one, which the question does not say"), 1u)
      << joined(power.doubts);
  EXPECT_FALSE(read_as("inverse_iteration", named).names_target);
  // A question that says the look-alike's own method still asks which one it means.
  const ov::Reading by_power =
      read_as("general_eigenvalues", "Find the eigenvalues of A = [[4, 1, 2], [0, 3, 1], [0, 0, 5]] by the power method.");
  EXPECT_FALSE(by_power.complete()) << joined(by_power.doubts);
  // A symmetric matrix: the symmetric capability takes it, so the general one still asks.
  EXPECT_FALSE(read_as("general_eigenvalues", "Find the eigenvalues of A = [[2, 1, 0], [1, 2, 1], [0, 1, 2]].")
                   .complete());

  struct Case {
    const char* key;
    const char* question;
    bool names_target;
  } cases[] = {
      {"general_eigenvalues", "Find the eigenvalues of the 3x3 matrix [[2, 0, 0], [1, 3, 0], [4, 5, 6]]", true},
      {"determinant_3x3", "Find the eigenvalues of the 3x3 matrix [[2, 0, 0], [1, 3, 0], [4, 5, 6]]", false},
      // "positive definite" names the symbol positive_definite of the test; it only describes
      // the square root's input and the polar factor P.
      {"positive_definiteness", "Is [[2, 1], [1, 2]] positive definite?", true},
      {"matrix_square_root", "Is [[2, 1], [1, 2]] positive definite?", false},
      {"polar_decomposition", "Is [[2, 1], [1, 2]] positive definite?", false},
      {"cross_product", "Find the cross product of u = (1, 2, 3, 4) and v = (0, 1, 0, 1).", true},
      {"dot_product", "Find the cross product of u = (1, 2, 3, 4) and v = (0, 1, 0, 1).", false},
      // Documented as "the vector product" and "the scalar product" however named.
      {"cross_product", "Find the vector product of u = [2, -1, 0] and v = [1, 3, 2].", true},
      {"dot_product", "What is the scalar product of u=(1,-2,3) and v=(0,2,1)?", true},
      {"triple_scalar_product", "What is the scalar product of u=(1,-2,3) and v=(0,2,1)?", false},
      // "coefficients" right before the value it describes names no result of the
      // interpolating polynomial.
      {"interpolating_polynomial",
       "Use Newton's method on the polynomial with coefficients c = [1, 0, -2] starting at x0 = 1.", false},
      // The 2 x 2 eigenvalues have no word for a symmetric matrix; the symmetric ones do.
      {"eigenvalues_2x2", "Find the eigenvalues of the symmetric matrix [[1, 2], [3, 4]] in problem 7.", false},
      {"symmetric_eigenvalues", "Find the eigenvalues of the symmetric matrix [[1, 2], [3, 4]] in problem 7.", true},
  };
  for (const Case& c : cases) {
    const ov::Reading r = read_as(c.key, c.question);
    EXPECT_EQ(r.names_target, c.names_target) << c.key << ": " << c.question << " -> " << joined(r.doubts);
  }
}

// A name the question gives a value is a clue for placing it: a value named as no input of
// the capability is placed as a value without a name would be (the B of "the eigenvalues of
// B = [[...]]", the p and q of a dot product), unless the capability writes that name for
// its own result; a name inside the asked phrase is no word of it. A quantity written in the
// formula of an output places the names and numbers it writes where the formula writes the
// inputs ("n" and "6" of "A^n" and "A^6" for the "k" of "A^k", "p" and "q" of "p·q" for the
// "u" and "v" of "u . v"), and a number written as the formula's own ("-1" of "A^-1") is
// none of its values.
TEST(ModelReading, NamesAndFormulasPlaceTheValues) {
  struct Case {
    const char* key;
    const char* question;
    const char* inputs;
    std::uint64_t unplaced;
    const char* target;  // "-" for none
  };
  const Case cases[] = {
      {"eigenvalues_2x2", "Determine the eigenvalues of B = [[5, 4], [1, 2]].", "A=[[5,4],[1,2]]", 0, "lambda1"},
      {"positive_definiteness", "Is B = [[2, 3], [3, 4]] positive definite?", "A=[[2,3],[3,4]]", 0,
       "positive_definite"},
      {"dot_product", "Find the dot product of p = (1, 2) and q = (3, 4).", "u=[1,2] v=[3,4]", 0, "dot"},
      {"matrix_power", "Compute A^n for A = [[1, 1], [1, 0]] and n = 6.", "A=[[1,1],[1,0]] k=6.0", 0, "power"},
      {"matrix_power", "Compute A^6 for A = [[1, 1], [1, 0]].", "A=[[1,1],[1,0]] k=6.0", 0, "power"},
      {"dot_product", "Calculate p\u00B7q for p = [2, -1, 3] and q = [4, 0, -2].", "u=[2,-1,3] v=[4,0,-2]", 0, "dot"},
      {"cross_product", "What is u \u00D7 v for u = (1, 0, 0) and v = (0, 1, 0)?", "u=[1,0,0] v=[0,1,0]", 0, "cross"},
      {"matrix_inverse", "Find A^-1 where A = [[4, 7], [2, 6]].", "A=[[4,7],[2,6]]", 0, "inverse"},
      {"matrix_transpose", "Find A^T for A = [[1, 2], [3, 4]].", "A=[[1,2],[3,4]]", 0, "transpose"},
      // No formula: a power with an exponent the inverse's formula does not write, a
      // polynomial's variable that names no value (the polynomial and its interval are
      // values no input of the power takes), a side of an equation.
      {"matrix_power", "Find A^-1 where A = [[4, 7], [2, 6]].", "A=[[4,7],[2,6]] k=-1.0", 0, "power"},
      {"matrix_power", "Integrate x^4 on [-2, 1] by Gaussian quadrature.", "", 2, "-"},
      {"vector_addition", "Solve x + y = 3, x - y = 1.", "", 2, "-"},
      // x is the unknown of the system's own result ("the solution vector x"), which "Solve" asks for.
      {"solve_linear_system", "Solve it with A = [[4, 1], [2, 5]] and x = (6, 12).", "A=[[4,1],[2,5]]", 1, "solution"},
  };
  for (const Case& c : cases) {
    const ov::Reading r = read_as(c.key, c.question);
    EXPECT_EQ(inputs_text(r), c.inputs) << c.question;
    EXPECT_EQ(r.unplaced, c.unplaced) << c.question;
    EXPECT_EQ(r.target.value_or("-"), c.target) << c.question;
  }
}

// The "+" of "A + B" is the sum's own formula; every other capability is asked about it.
TEST(ModelReading, PlusIsADoubtForEveryCapabilityButTheSum) {
  const auto tokens = ov::tokenize_question("Compute A + B for A = [[1, 0], [0, 1]] and B = [[2, 3], [4, 5]].");
  const std::string plus = "the question asks about '+', which this capability does not mention";
  for (const ov::Procedure& p : model().procedures) {
    const ov::Reading r = ov::read_procedure_candidate(model(), model_index(), p, tokens);
    const bool sum = p.key == "matrix_addition";
    EXPECT_EQ(doubt_count(r, plus), sum ? 0u : 1u) << p.key << ": " << joined(r.doubts);
    EXPECT_EQ(r.complete(), sum) << p.key;
  }
}

// Every documented question read as every capability: inputs are the capability's own, in
// declared order, never also needed; doubts are clauses without a final period.
TEST(ModelReading, EveryFormAsEveryCapability) {
  std::size_t readings = 0;
  std::size_t own_complete = 0;
  for (const ov::JsonValue& form : model().forms) {
    const ov::JsonValue* q = form.find("q");
    if (q == nullptr || !q->is_string()) continue;
    const auto tokens = ov::tokenize_question(q->as_string());
    const ov::JsonValue* key = form.find("key");
    for (const ov::Procedure& p : model().procedures) {
      const ov::Reading r = ov::read_procedure_candidate(model(), model_index(), p, tokens);
      ++readings;
      ASSERT_EQ(r.key, p.key);
      std::size_t next = 0;
      for (const ov::NamedInput& in : r.inputs) {
        while (next < p.inputs.size() && p.inputs[next].symbol != in.name) ++next;
        ASSERT_LT(next, p.inputs.size()) << p.key << " " << in.name << " in " << q->as_string();
        ++next;
        EXPECT_EQ(std::count(r.needs.begin(), r.needs.end(), in.name), 0) << p.key;
      }
      for (const std::string& d : r.doubts) {
        ASSERT_FALSE(d.empty());
        EXPECT_NE(d.back(), '.') << d;
        EXPECT_FALSE(d[0] >= 'A' && d[0] <= 'Z' && d.size() > 1 && d[1] != ' ') << d;
      }
      if (r.target) {
        EXPECT_TRUE(std::any_of(p.outputs.begin(), p.outputs.end(),
                                [&](const ov::OutputSpec& o) { return o.symbol == *r.target; }));
      } else {
        EXPECT_EQ(r.fit, 0.0f);
      }
      if (key != nullptr && key->is_string() && key->as_string() == p.key && r.complete()) ++own_complete;
    }
  }
  EXPECT_EQ(readings, model().forms.size() * model().procedures.size());
  // Many documented questions read completely as their own capability without a template.
  EXPECT_GT(own_complete, 0u);
  RecordProperty("own_complete", static_cast<int>(own_complete));
}

}  // namespace
}  // namespace la

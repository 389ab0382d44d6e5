// The compressed sparse forms asked through the engine's solve: a matrix to CSR and CSC
// arrays, CSR arrays to the dense matrix, and the CSR matrix-vector product; the
// structural checks of the compressed forms handed wrong arrays.
#include <gtest/gtest.h>

#include <string>

#include "procedures/systems/systems_procedures.hpp"
#include "systems_test_support.hpp"

namespace la {
namespace {

using namespace la::systems_test;

// Three rows with five nonzero entries out of nine, so the density is 5/9 = 0.5555555555555556.
// Read by rows the values are 1, 2, 3, 4, 5; read by columns they are 1, 4, 5, 2, 3. The indices
// 0,2,2,0,1 and the pointers 0,2,3,5 come out equal in both readings, so for this matrix data
// alone tells the row form from the column form. The 3 by 2 matrices below separate the two by the
// length of indptr: 4 entries by rows, 3 by columns.
const char* const kExample = "[[1, 0, 2], [0, 0, 3], [4, 5, 0]]";

TEST(SystemsSparse, SolvedResults) {
  // Row i owns the stored entries from indptr[i] up to, but not including, indptr[i + 1]. In the
  // last case indptr 0,1,1,3 gives row 0 the value 2 at column 1, so 2 * 2 = 4; row 1 owns nothing
  // and gives 0; row 2 owns -1 at column 0 and 4 at column 2, so -1 * 1 + 4 * 3 = 11.
  const SolvedCase cases[] = {
      {"csr_format", {{"A", kExample}},
       "data=[1.0,2.0,3.0,4.0,5.0]; indices=[0,2,2,0,1]; indptr=[0,2,3,5]; nnz=5; density=0.5555555555555556"},
      {"csc_format", {{"A", kExample}},
       "data=[1.0,4.0,5.0,2.0,3.0]; indices=[0,2,2,0,1]; indptr=[0,2,3,5]; nnz=5; density=0.5555555555555556"},
      {"csr_format", {{"A", "[[0, 7], [0, 0], [8, 0]]"}}, "data=[7.0,8.0]; indices=[1,0]; indptr=[0,1,1,2]; nnz=2; density=0.3333333333333333"},
      {"csc_format", {{"A", "[[0, 7], [0, 0], [8, 0]]"}}, "data=[8.0,7.0]; indices=[2,0]; indptr=[0,1,2]; nnz=2; density=0.3333333333333333"},
      {"csr_format", {{"A", "[[0, 0], [0, 0], [0, 0]]"}}, "data=[]; indices=[]; indptr=[0,0,0,0]; nnz=0; density=0.0"},
      {"csc_format", {{"A", "[[0, 0], [0, 0], [0, 0]]"}}, "data=[]; indices=[]; indptr=[0,0,0]; nnz=0; density=0.0"},
      {"csr_format", {{"A", "[[5]]"}}, "data=[5.0]; indices=[0]; indptr=[0,1]; nnz=1; density=1.0"},
      {"csc_format", {{"A", "[[5]]"}}, "data=[5.0]; indices=[0]; indptr=[0,1]; nnz=1; density=1.0"},
      // -0.0 is a zero and is not stored; the tiniest nonzero is.
      {"csr_format", {{"A", "[[-0.0, 1e-300]]"}}, "data=[1e-300]; indices=[1]; indptr=[0,1]; nnz=1; density=0.5"},
      // A symmetric matrix has the same arrays in both forms.
      {"csr_format", {{"A", "[[2, 0, 1], [0, 3, 0], [1, 0, 4]]"}},
       "data=[2.0,1.0,3.0,1.0,4.0]; indices=[0,2,1,0,2]; indptr=[0,2,3,5]; nnz=5; density=0.5555555555555556"},
      {"csc_format", {{"A", "[[2, 0, 1], [0, 3, 0], [1, 0, 4]]"}},
       "data=[2.0,1.0,3.0,1.0,4.0]; indices=[0,2,1,0,2]; indptr=[0,2,3,5]; nnz=5; density=0.5555555555555556"},
      {"csr_to_dense", {{"data", "1, 2, 3"}, {"indices", "0, 2, 1"}, {"indptr", "0, 2, 3"}, {"ncols", "3"}},
       "dense=[[1.0,0.0,2.0],[0.0,3.0,0.0]]"},
      // Indices arrive as floats; whole ones are accepted.
      {"csr_to_dense", {{"data", "1, 2, 3"}, {"indices", "0.0, 2.0, 1.0"}, {"indptr", "0, 2, 3"}, {"ncols", "3"}},
       "dense=[[1.0,0.0,2.0],[0.0,3.0,0.0]]"},
      // Repeated positions are summed, exactly: 1/10 + 2/10 is 3/10.
      {"csr_to_dense", {{"data", "1, 2"}, {"indices", "0, 0"}, {"indptr", "0, 2"}, {"ncols", "1"}}, "dense=[[3.0]]"},
      {"csr_to_dense", {{"data", "0.1, 0.2"}, {"indices", "0, 0"}, {"indptr", "0, 2"}, {"ncols", "1"}}, "dense=[[0.3]]"},
      // Unsorted indices within a row are read as given; an empty row stays zero.
      {"csr_to_dense", {{"data", "5, 6"}, {"indices", "1, 0"}, {"indptr", "0, 0, 2"}, {"ncols", "2"}}, "dense=[[0.0,0.0],[6.0,5.0]]"},
      // No stored values at all: rows of zeros.
      {"csr_to_dense", {{"data", "[]"}, {"indices", "[]"}, {"indptr", "0, 0"}, {"ncols", "2"}}, "dense=[[0.0,0.0]]"},
      {"sparse_matvec", {{"data", "[]"}, {"indices", "[]"}, {"indptr", "0, 0, 0"}, {"x", "4"}}, "product=[0.0,0.0]"},
      {"sparse_matvec", {{"data", "1, 2, 3"}, {"indices", "0, 2, 1"}, {"indptr", "0, 2, 3"}, {"x", "1, 1, 1"}}, "product=[3.0,3.0]"},
      // A column without stored entries contributes nothing; one entry per row.
      {"sparse_matvec", {{"data", "1, 2, 3"}, {"indices", "0, 2, 1"}, {"indptr", "0, 2, 3"}, {"x", "1, 1, 1, 1"}}, "product=[3.0,3.0]"},
      {"sparse_matvec", {{"data", "1, 2, 3"}, {"indices", "0, 1, 2"}, {"indptr", "0, 3"}, {"x", "1, 1, 1"}}, "product=[6.0]"},
      {"sparse_matvec", {{"data", "0.1, 0.2"}, {"indices", "0, 1"}, {"indptr", "0, 2"}, {"x", "1, 1"}}, "product=[0.3]"},
      {"sparse_matvec", {{"data", "1, 2"}, {"indices", "0, 0"}, {"indptr", "0, 2"}, {"x", "5"}}, "product=[15.0]"},
      {"sparse_matvec", {{"data", "2, -1, 4"}, {"indices", "1, 0, 2"}, {"indptr", "0, 1, 1, 3"}, {"x", "1, 2, 3"}},
       "product=[4.0,0.0,11.0]"},
  };
  for (const SolvedCase& c : cases) expect_solved(c);
}

// Fifty is the largest accepted number of rows, of columns, of ncols and of entries in x. Refusals
// asks the same inputs with 51, so the two tests together fix the limit from both sides and have
// to change together.
TEST(SystemsSparse, LargestSizesAreAccepted) {
  // The text of 50 ones separated by commas; as 50 equal rows it makes a matrix without a single
  // zero, so 2500 values are stored, the most that the size limit allows.
  const std::string row50 = repeated("1", 50);
  EXPECT_EQ(solve_text("csr_format", {{"A", matrix_rows(row50, 50)}}).outcome, "SOLVED");
  EXPECT_EQ(solve_text("csc_format", {{"A", matrix_rows(row50, 50)}}).outcome, "SOLVED");
  // indptr of 51 entries: 50 empty rows.
  const ov::Answer dense = solve_text("csr_to_dense", {{"data", "7"}, {"indices", "49"}, {"indptr", "0, " + repeated("1", 50)}, {"ncols", "50"}});
  // A failed solve has to stop the test here, because the next line reads the first output without
  // looking whether there is one.
  ASSERT_EQ(dense.outcome, "SOLVED") << dense.message;
  // The number of rows is one less than the length of indptr: 51 pointers give 50 rows. The
  // pointers are 0, 1, 1, ..., so row 0 owns the value 7 in the last column, 49, and the rows
  // after it own nothing.
  EXPECT_EQ(dense.values[0].value.as_array().size(), 50u);
  // No ncols is given for the product: the length of x is the column count, so index 49 needs an x
  // of at least 50 entries, which is also the most that x may have.
  EXPECT_EQ(solve_text("sparse_matvec", {{"data", "7"}, {"indices", "49"}, {"indptr", "0, 1"}, {"x", repeated("1", 50)}}).outcome, "SOLVED");
}

// The expected message is the procedure's name with a colon, then the clause. The prefixes are
// kept apart from the clauses because csr_to_dense and sparse_matvec share the same clauses under
// different names.
TEST(SystemsSparse, Refusals) {
  const std::string csr = "Compressed sparse row (CSR) form of a matrix: ";
  const std::string csc = "Compressed sparse column (CSC) form of a matrix: ";
  const std::string dense = "Dense matrix from CSR arrays: ";
  const std::string product = "Sparse matrix times vector (CSR): ";
  // One clause answers several faults: an index that is fractional, negative or too large, a
  // fractional pointer, and more than 50 rows. For sparse_matvec the ncols in the text is the
  // length of x, so x = "1, 1" makes the index 2 too large.
  const std::string index = "every index must be a whole number from 0 to ncols - 1 (at most 50 rows).";
  // This clause covers a first pointer other than 0, a pointer smaller than the one before it, a
  // last pointer that differs from the number of values, and indices and data of different
  // lengths.
  const std::string inconsistent =
      "inconsistent CSR arrays: indptr must start at 0, never decrease and end at len(data) = len(indices).";
  // Data stays at three values and the default indices fit it, so with indptr "0, 2, 3" and ncols
  // "3" the arrays would be the sound matrix solved above. A case that changes one argument is
  // therefore refused for that argument.
  auto arrays = [](const char* indptr, const char* ncols, const char* indices = "0, 2, 1") -> SolveInputs {
    return {{"data", "1, 2, 3"}, {"indices", indices}, {"indptr", indptr}, {"ncols", ncols}};
  };
  // With ncols 2 the index 2 is already out of range, since the last column is 1. The pointers 0,
  // 2, 4 end at 4 while there are three values. The case with the pointers 0, 2, 4 and ncols 1 has
  // both faults at once and so fixes which one is reported.
  const RefusedCase cases[] = {
      {"csr_format", {{"A", matrix_rows("1", 51)}}, csr + "A may have at most 50 rows and columns."},
      {"csc_format", {{"A", matrix_rows(repeated("1", 51), 1)}}, csc + "A may have at most 50 rows and columns."},
      {"csr_format", {{"A", "[[1, 0], [2]]"}}, ""},
      {"csr_to_dense", arrays("0, 2, 3", "2"), dense + index},
      {"csr_to_dense", arrays("0, 2, 3", "3", "0, 1.5, 1"), dense + index},
      {"csr_to_dense", arrays("0, 2, 3", "3", "0, -1, 1"), dense + index},
      {"csr_to_dense", arrays("0, 1.5, 3", "3"), dense + index},
      {"csr_to_dense", arrays("1, 2, 3", "3"), dense + inconsistent},
      {"csr_to_dense", arrays("0, 3, 2, 3", "3"), dense + inconsistent},
      {"csr_to_dense", arrays("0, 2, 4", "3"), dense + inconsistent},
      {"csr_to_dense", arrays("0, 2, 3", "3", "0, 2"), dense + inconsistent},
      // Inconsistent arrays are named before an index out of range.
      {"csr_to_dense", arrays("0, 2, 4", "1"), dense + inconsistent},
      {"csr_to_dense", {{"data", "1"}, {"indices", "0"}, {"indptr", "0"}, {"ncols", "1"}}, dense + "indptr needs at least 2 entries."},
      // indptr of 52 entries: 51 rows.
      {"csr_to_dense", {{"data", "7"}, {"indices", "0"}, {"indptr", "0, " + repeated("1", 51)}, {"ncols", "1"}}, dense + index},
      {"csr_to_dense", arrays("0, 2, 3", "51"), ""},
      {"csr_to_dense", arrays("0, 2, 3", "0"), ""},
      {"sparse_matvec", {{"data", "1, 2, 3"}, {"indices", "0, 2, 1"}, {"indptr", "0, 2, 3"}, {"x", "1, 1"}}, product + index},
      {"sparse_matvec", {{"data", "1, 2, 3"}, {"indices", "0, 2, 1"}, {"indptr", "0, 2, 2"}, {"x", "1, 1, 1"}}, product + inconsistent},
      {"sparse_matvec", {{"data", "1"}, {"indices", "0"}, {"indptr", "0, 1"}, {"x", repeated("1", 51)}}, product + "x allows at most 50 entries."},
  };
  for (const RefusedCase& c : cases) expect_refused(c);
}

// The bodies are called directly, so values that the declared input bounds would stop first, such
// as a boolean or infinite ncols, reach the bodies' own validation. A refusal at this level is the
// bare clause, without the procedure's name and the closing period that solve adds.
TEST(SystemsSparse, BodyResultsAndRefusals) {
  const ScriptValue empty = L({});
  // The same clause is expected for a number out of range and for a value of the wrong kind.
  // Several cases carry a second fault to fix the order of the tests: data comes before ncols, and
  // ncols comes before the consistency of the arrays.
  const std::string ncols = "ncols must be a whole number from 1 to 50";
  struct Case {
    const char* what;
    // Filled while the array is initialised, so the bodies have already run when the loop below
    // starts to compare.
    ScriptResult result;
    std::string expected;  // the repr of the Dict, or the refusal's text
  } cases[] = {
      {"no stored values", csr_to_dense_body(empty, empty, floats({0, 0}), I(2)), "{'dense': [[0.0, 0.0]]}"},
      {"ncols 50", csr_to_dense_body(floats({1}), floats({49}), floats({0, 1}), I(50)), "{'dense': [[" + repeated("0.0", 49) + ", 1.0]]}"},
      {"ncols 51", csr_to_dense_body(empty, empty, floats({0, 0}), I(51)), ncols},
      {"ncols 0", csr_to_dense_body(empty, empty, floats({0, 0}), I(0)), ncols},
      {"a fractional ncols", csr_to_dense_body(empty, empty, floats({0, 0}), D(2.5)), ncols},
      {"a boolean ncols", csr_to_dense_body(empty, empty, floats({0, 0}), ScriptValue::from_bool(true)), ncols},
      {"an infinite ncols", csr_to_dense_body(empty, empty, floats({0, 0}), D(kInf)), ncols},
      {"a text ncols", csr_to_dense_body(empty, empty, floats({0, 0}), S("2")), ncols},
      {"the column count is named before the arrays", csr_to_dense_body(floats({1}), empty, floats({1, 0}), I(0)), ncols},
      {"data is tested first", csr_to_dense_body(floats({kNaN}), S("x"), empty, I(0)), "data must contain finite real numbers"},
      {"nested indices", csr_to_dense_body(empty, L({empty}), empty, I(1)), "indices must be a list of numbers"},
      {"an empty x comes before the arrays", sparse_matvec_body(empty, empty, empty, empty), "x needs at least 1 entries"},
      {"a zero-length row gives 0.0", sparse_matvec_body(floats({2}), floats({0}), floats({0, 0, 1}), floats({3})),
       "{'product': [0.0, 6.0]}"},
      {"an Int entry is stored as a Float", csr_format_body(L({ints({0, 3})})),
       "{'data': [3.0], 'indices': [1], 'indptr': [0, 1], 'nnz': 1, 'density': 0.5}"},
  };
  for (const Case& c : cases) {
    // Both outcomes become text before the comparison. A body that wrongly accepts its input then
    // shows its result in the failure message, and value() is not asked of a failed result.
    const std::string got = c.result.ok() ? repr(c.result.value()) : error_text(c.result);
    EXPECT_EQ(got, c.expected) << c.what;
    if (!c.result.ok()) {
      // The text alone is not enough: a refusal has to be an error of kind Value as well.
      EXPECT_EQ(c.result.error().kind(), ov::ErrorKind::Value) << c.what;
    }
  }
}

// The compressed-form checks test the structure first and then the values.
TEST(SystemsSparse, ChecksCatchWrongArrays) {
  // The checks take the inputs as a Dict and read the matrix from its entry A. These are the rows
  // of kExample as lists of Floats.
  const ScriptValue A = dict({{"A", L({floats({1, 0, 2}), floats({0, 0, 3}), floats({4, 5, 0})})}});
  // Builds a result Dict with the five entries that the format bodies return, so that each case
  // below can spoil one of them and leave the others sound. The parameters are taken by value and
  // moved on, so a caller's own values stay usable.
  auto form = [](ScriptValue data, ScriptValue indices, ScriptValue indptr, ScriptValue nnz, double density) {
    return dict({{"data", std::move(data)}, {"indices", std::move(indices)}, {"indptr", std::move(indptr)}, {"nnz", std::move(nnz)},
                 {"density", D(density)}});
  };
  // Computed rather than typed, so the sound forms reach a density difference of exactly 0.
  const double five_ninths = 5.0 / 9;
  const ScriptValue row_form = form(floats({1, 2, 3, 4, 5}), ints({0, 2, 2, 0, 1}), ints({0, 2, 3, 5}), I(5), five_ninths);
  // Differs from row_form in the order of data alone. Each form is therefore structurally sound
  // under the other check, which has to find the fault by comparing values.
  const ScriptValue column_form = form(floats({1, 4, 5, 2, 3}), ints({0, 2, 2, 0, 1}), ints({0, 2, 3, 5}), I(5), five_ninths);
  struct Case {
    const char* what;
    double residual;
    // A structural fault gives the full residual 1.0, while a sound structure gives the largest
    // difference over the largest entry of A. With 5.5 in place of 5 that is 0.5 / 5 = 0.1, so the
    // scale comes from A and not from the result. The matrix [[0, 2]] stored as 1 and 1 at the
    // same position adds up to the right value, so it is the repeated index that has to fail; in
    // the unsorted row, likewise, the order alone is wrong.
    double expected;
  } cases[] = {
      {"the row form under its own check", residual(check_csr_format(A, row_form)), 0.0},
      {"the column form under its own check", residual(check_csc_format(A, column_form)), 0.0},
      // Sound arrays of the transpose: the largest difference 2 over the scale 5.
      {"the row form under the column check", residual(check_csc_format(A, row_form)), 0.4},
      {"the column form under the row check", residual(check_csr_format(A, column_form)), 0.4},
      {"a stored zero", residual(check_csr_format(A, form(floats({1, 2, 3, 4, 0}), ints({0, 2, 2, 0, 1}), ints({0, 2, 3, 5}), I(5), five_ninths))), 1.0},
      {"indptr one entry short", residual(check_csr_format(A, form(floats({1, 2, 3, 4, 5}), ints({0, 2, 2, 0, 1}), ints({0, 2, 5}), I(5), five_ninths))), 1.0},
      {"indptr starting at 1", residual(check_csr_format(A, form(floats({1, 2, 3, 4, 5}), ints({0, 2, 2, 0, 1}), ints({1, 2, 3, 5}), I(5), five_ninths))), 1.0},
      {"indptr decreasing", residual(check_csr_format(A, form(floats({1, 2, 3, 4, 5}), ints({0, 2, 2, 0, 1}), ints({0, 4, 3, 5}), I(5), five_ninths))), 1.0},
      {"an index equal to the inner count", residual(check_csr_format(A, form(floats({1, 2, 3, 4, 5}), ints({0, 3, 2, 0, 1}), ints({0, 2, 3, 5}), I(5), five_ninths))), 1.0},
      {"a negative index", residual(check_csr_format(A, form(floats({1, 2, 3, 4, 5}), ints({0, -1, 2, 0, 1}), ints({0, 2, 3, 5}), I(5), five_ninths))), 1.0},
      {"unsorted within the first row", residual(check_csr_format(A, form(floats({2, 1, 3, 4, 5}), ints({2, 0, 2, 0, 1}), ints({0, 2, 3, 5}), I(5), five_ninths))), 1.0},
      {"one position stored twice", residual(check_csr_format(dict({{"A", L({floats({0, 2})})}}), form(floats({1, 1}), ints({1, 1}), ints({0, 2}), I(2), 1.0))), 1.0},
      {"indices and data of different lengths", residual(check_csr_format(A, form(floats({1, 2, 3, 4, 5}), ints({0, 2, 2, 0}), ints({0, 2, 3, 5}), I(5), five_ninths))), 1.0},
      {"nnz one too many", residual(check_csr_format(A, form(floats({1, 2, 3, 4, 5}), ints({0, 2, 2, 0, 1}), ints({0, 2, 3, 5}), I(6), five_ninths))), 1.0},
      {"a wrong density", residual(check_csr_format(A, form(floats({1, 2, 3, 4, 5}), ints({0, 2, 2, 0, 1}), ints({0, 2, 3, 5}), I(5), 0.5))), 0.05555555555555558},
      {"one value off by 0.5 against the scale 5", residual(check_csr_format(A, form(floats({1, 2, 3, 4, 5.5}), ints({0, 2, 2, 0, 1}), ints({0, 2, 3, 5}), I(5), five_ninths))), 0.1},
      {"the zero matrix with empty arrays", residual(check_csc_format(dict({{"A", L({floats({0, 0})})}}), form(floats({}), ints({}), ints({0, 0, 0}), I(0), 0.0))), 0.0},
      {"no nnz at all", residual(check_csr_format(A, dict({{"data", floats({1})}}))), 1.0},
  };
  // Compared to within a few units in the last place, because quotients such as 2 / 5 and 5/9 -
  // 0.5 are rounded.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.residual, c.expected) << c.what;
}

// Both builders of the compressed row inputs re-run their body and compare.
TEST(SystemsSparse, RerunChecksCatchWrongResults) {
  // The build functions take the inputs as the engine holds them after coercion, not as a Dict.
  // These arrays stand for [[1, 0, 2], [0, 3, 0]], the matrix that the re-run body has to produce.
  ov::CoercedInputs arrays;
  arrays["data"] = coerced_vector({1, 2, 3});
  arrays["indices"] = coerced_vector({0, 2, 1});
  arrays["indptr"] = coerced_vector({0, 2, 3});
  arrays["ncols"] = ov::CoercedValue{std::int64_t{3}};
  EXPECT_EQ(built_residual(csr_to_dense_build_result(dict({{"dense", L({floats({1, 0, 2}), floats({0, 3, 0})})}}), arrays)), 0.0);
  // The entry 4 stands where 3 is right. The difference 1 is divided by the larger value 4, which
  // gives 0.25; divided by 3 it would be 0.333.
  EXPECT_DOUBLE_EQ(built_residual(csr_to_dense_build_result(dict({{"dense", L({floats({1, 0, 2}), floats({0, 4, 0})})}}), arrays)), 0.25);
  // One row instead of two: a wrong shape gives the full residual 1.0, although the row that is
  // present is right.
  EXPECT_EQ(built_residual(csr_to_dense_build_result(dict({{"dense", L({floats({1, 0, 2})})}}), arrays)), 1.0);

  // A copy, so that the inputs of csr_to_dense stay as they were. The product has no ncols input
  // and takes x in its place.
  ov::CoercedInputs product = arrays;
  product.erase("ncols");
  // With x all ones each product entry is the sum of its row: 1 + 2 = 3 and 3.
  product["x"] = coerced_vector({1, 1, 1});
  EXPECT_EQ(built_residual(sparse_matvec_build_result(dict({{"product", floats({3, 3})}}), product)), 0.0);
  // The difference 3 over the larger value 6 gives 0.5, by the same scale as for the dense matrix.
  EXPECT_DOUBLE_EQ(built_residual(sparse_matvec_build_result(dict({{"product", floats({3, 6})}}), product)), 0.5);
  // The additional entry is 0 and the first two are right, so the wrong length itself has to give
  // 1.0.
  EXPECT_EQ(built_residual(sparse_matvec_build_result(dict({{"product", floats({3, 3, 0})}}), product)), 1.0);
}

}  // namespace
}  // namespace la

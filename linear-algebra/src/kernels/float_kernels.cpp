/*
 * Computes dot products, norms, transposes and matrix products at two levels. One level takes
 * script values: it reads Lists and Tuples in place, collects other iterables, and forms products
 * under the script's rules, with failures leaving through OV_TRY. The other works on plain doubles
 * in spans and DoubleMatrix, with helpers that divide a vector by a power of two and return the
 * exponent needed to undo it. The levels meet in euclidean_length and in fsum_doubles, which takes
 * a whole list of terms in one call. Term buffers are scratch, reused between calls to save
 * allocations.
 */
#include "la/float_kernels.hpp"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cfloat>
#include <climits>
#include <cstdint>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "kernels/exact_support.hpp"
#include "la/input_parsing.hpp"
#include "la/own_scale.hpp"
#include "la/wide_double.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "ov/compare.hpp"
#include "ov/math.hpp"
#include "ov/ops.hpp"

namespace la {

using ov::ScriptError;
using ov::Tag;
using ov::ValueVec;

namespace {

// Bounds the recursion of to_float_nested. The outermost list has depth 0, so 256 nested lists
// convert and a 257th is an error.
constexpr int kMaxNesting = 256;

// The items of an iterable: a List's or Tuple's own items, or a collected snapshot.
class Items {
 public:
  // A List or Tuple is borrowed, not copied, so v must outlive the result and keep its items in
  // place. Other values are collected into owned_, and a failure to iterate goes to the caller.
  static ov::ScriptResultOf<Items> of(const ScriptValue& v) {
    Items it;
    if (const ValueVec* items = sequence_items(v)) {
      it.view_ = items;
      return it;
    }
    it.owned_ = OV_TRY(ov::value_iter_collect(v));
    it.view_ = nullptr;
    return it;
  }
  // Chooses the source at each call. A stored pointer to owned_ would still point into the old
  // object after an Items is moved, as happens when one is returned or pushed into a vector.
  const ValueVec& get() const { return view_ ? *view_ : owned_; }

 private:
  const ValueVec* view_ = nullptr;
  ValueVec owned_;
};

// One charged product, as a double for the sum that follows.
ov::ScriptResultOf<double> product_term(const ScriptValue& a, const ScriptValue& b) {
  // Two Floats skip the general operator, so their step is charged by hand. Other operands are
  // multiplied as script values first and converted to double only afterwards.
  if (a.is(Tag::Float) && b.is(Tag::Float)) {
    OV_TRY(ov::charge_step());
    return a.as_float() * b.as_float();
  }
  const ScriptValue p = OV_TRY(ov::op_mul(a, b));
  return ov::value_to_float(p);
}

// Forms every product first (each failing product ends the kernel), then sums once.
ov::ScriptResultOf<double> sum_of_products(const ValueVec& left, const ValueVec& right, std::vector<double>& terms) {
  terms.clear();
  // Items beyond the shorter operand are ignored without an error: lengths 3 and 2 give two
  // products.
  const std::size_t n = std::min(left.size(), right.size());
  for (std::size_t k = 0; k < n; ++k) terms.push_back(OV_TRY(product_term(left[k], right[k])));
  return ov::fsum_doubles(terms);
}

// The euclidean_length of Float entries, one step charged per entry. Nothing when an
// entry is not a Float (the plain products then decide) or when no entry is finite and
// non-zero.
ov::ScriptResultOf<std::optional<double>> scaled_root_sum_of_squares(const std::vector<const ValueVec*>& parts,
                                                                      std::vector<double>& terms) {
  terms.clear();
  bool any_nonzero = false;
  for (const ValueVec* part : parts) {
    for (const ScriptValue& x : *part) {
      // Leaves before any step is charged, so the caller's fallback starts its own charging
      // afresh. The terms gathered so far stay behind in the buffer, and the fallback has to clear
      // them.
      if (!x.is(Tag::Float) || !std::isfinite(x.as_float())) return std::optional<double>();
      terms.push_back(x.as_float());
      any_nonzero = any_nonzero || terms.back() != 0.0;
    }
  }
  if (!any_nonzero) return std::optional<double>();
  OV_TRY(charge_steps(terms.size()));
  // The buffer is both input and scratch, so its entries are replaced by their scaled squares.
  return std::optional<double>(euclidean_length(terms, terms));
}

// zip(*rows): column j holds the j-th item of every row, up to the shortest row.
ov::ScriptResultOf<std::vector<ValueVec>> columns_of(const ValueVec& rows) {
  std::vector<Items> collected;
  collected.reserve(rows.size());
  // SIZE_MAX is the neutral start for the minimum below. With no rows nothing would lower it, so
  // that case starts at 0 and gives no columns.
  std::size_t n = rows.empty() ? 0 : SIZE_MAX;
  for (const ScriptValue& row : rows) {
    // Each row is collected once and kept, since building the columns goes back to every row for
    // each j.
    collected.push_back(OV_TRY(Items::of(row)));
    n = std::min(n, collected.back().get().size());
  }
  std::vector<ValueVec> columns(n);
  for (std::size_t j = 0; j < n; ++j) {
    columns[j].reserve(collected.size());
    for (const Items& row : collected) columns[j].push_back(row.get()[j]);
  }
  return columns;
}

ov::ScriptResultOf<std::int64_t> length_of(const ScriptValue& v) {
  const ScriptValue n = OV_TRY(ov::builtin_len(v));
  return n.as_int();
}

// Rebuilds the nesting with fresh lists, so a Tuple comes back as a List and an empty one stays
// empty. Whatever is not a List or Tuple counts as a leaf and must be accepted by builtin_float.
ScriptResult to_float_nested(const ScriptValue& x, int depth) {
  if (const ValueVec* items = sequence_items(x)) {
    if (depth >= kMaxNesting) return ScriptError::other("results nested too deeply to convert");
    ValueVec out;
    out.reserve(items->size());
    for (const ScriptValue& item : *items) out.push_back(OV_TRY(to_float_nested(item, depth + 1)));
    return ov::value_new_list(std::move(out));
  }
  return ov::builtin_float(x);
}

}  // namespace

// Gives e with 2^e <= largest < 2^(e+1), so that dividing by 2^e brings the largest magnitude into
// [1, 2): 12.0 gives 3, and 12 / 8 = 1.5. An empty or all-zero span, or one holding an infinity,
// gives 0, which means no scaling.
int unit_scale_exponent(std::span<const double> x) {
  double largest = 0.0;
  for (double v : x) {
    const double a = std::fabs(v);
    if (largest < a) largest = a;  // passes over a NaN
  }
  return largest > 0.0 && std::isfinite(largest) ? std::ilogb(largest) : 0;
}

// Accepts integers below 2^53 in magnitude, and fractions that are multiples of 1/256 below 2^22.
// So 0.375 passes (0.375 * 256 = 96) and 0.1 does not (25.6). NaN and the infinities fail the
// comparisons.
bool typed_as_double(double x) {
  if (x == std::trunc(x)) return std::fabs(x) < 0x1p53;
  const double scaled = x * 256.0;
  return scaled == std::trunc(scaled) && std::fabs(scaled) < 0x1p30;
}

// Divides by 2^exponent, despite the name. A subnormal has lost significant bits, so it is scaled
// from its shortest decimal and rounded at the new size: 5e-324 with exponent -1074 gives about
// 1.012, where ldexp would give exactly 1.
double decimal_times_power_of_two(double x, int exponent) {
  if (!is_subnormal(x)) return std::ldexp(x, -exponent);
  return ov::rational_to_float(times_power_of_two(shortest_decimal_rational(x), -static_cast<long>(exponent)));
}

// Scales in place and returns e, so v * 2^e leads back to the old size. The exponent must be taken
// before the loop overwrites the entries it depends on.
int decimals_to_unit_size(std::span<double> x) {
  const int e = unit_scale_exponent(x);
  for (double& v : x) v = decimal_times_power_of_two(v, e);
  return e;
}

bool has_subnormal(std::span<const double> x) { return std::any_of(x.begin(), x.end(), is_subnormal); }

double runtime_hypot(double x, double y) { return ov::complex_abs(x, y); }

// Differs from decimals_to_unit_size in its treatment of subnormals: here their binary value is
// shifted as it stands.
int scale_to_unit_size(std::span<double> x) {
  const int e = unit_scale_exponent(x);
  for (double& v : x) v = std::ldexp(v, -e);
  return e;
}

// Unlike unit_scale_exponent, this passes over infinities, so {inf, 4} gives 4. A result of 0
// means that no entry is both finite and non-zero.
double largest_finite_magnitude(std::span<const double> x) {
  double largest = 0.0;
  for (double v : x) {
    const double a = std::fabs(v);
    if (largest < a && std::isfinite(a)) largest = a;
  }
  return largest;
}

// Leaves x alone while its largest exponent lies in [0, top). Smaller values are brought up to
// exponent 0, larger ones down to top - 1. With top = 10, a largest entry of 2^-3 gives -3, 100
// gives 0, and 2^12 gives 3, which scales it to 2^9.
int kernel_scale_exponent(std::span<const double> x, int top) {
  const double largest = largest_finite_magnitude(x);
  if (largest == 0.0) return 0;
  const int e = std::ilogb(largest);
  if (e < 0) return e;
  return e >= top ? e - (top - 1) : 0;
}

int scale_to_kernel_size(std::span<double> x, int top) {
  const int e = kernel_scale_exponent(x, top);
  for (double& v : x) v = std::ldexp(v, -e);
  return e;
}

// The spread alone would not exclude subnormals: {2^-1074, 2^-1073} has a spread of just 1.
bool within_unit_scaling_range(std::span<const double> x) {
  return !has_subnormal(x) && exponent_spread(x) <= kUnitScalingSpread;
}

// Distance between the largest and smallest binary exponents: {8, 0.5, 0} gives 3 - (-1) = 4.
// Zeros and non-finite entries are skipped because ilogb returns extreme markers for them. If
// nothing is left, low stays above high and the result is 0.
int exponent_spread(std::span<const double> x) {
  int low = INT_MAX, high = INT_MIN;
  for (double v : x) {
    if (v == 0.0 || !std::isfinite(v)) continue;
    low = std::min(low, std::ilogb(v));
    high = std::max(high, std::ilogb(v));
  }
  return low <= high ? high - low : 0;
}

// Squares entries scaled to at most 2 in magnitude, so that {3e200, 4e200} does not overflow, then
// scales the root back. For {3, 4}, e is 2, the squares are 0.5625 and 1, the root of 1.5625 is
// 1.25, and 1.25 * 4 = 5. The scratch needs at least x.size() slots and may be x's own storage,
// since each entry is read before its slot is written.
double euclidean_length(std::span<const double> x, std::span<double> scratch) {
  // No finite scale: a NaN or an infinity goes through the plain formula unscaled.
  const int e = unit_scale_exponent(x);
  const std::span<double> squares = scratch.first(x.size());
  if (ov::kLeastNormalExponent <= e && e <= -ov::kLeastNormalExponent) {
    // 2^-e and 2^e are normal doubles: multiplying by them rounds as ldexp does, and
    // costs a multiplication.
    const double down = std::bit_cast<double>(static_cast<std::uint64_t>(1023 - e) << 52);
    const double up = std::bit_cast<double>(static_cast<std::uint64_t>(1023 + e) << 52);
    for (std::size_t i = 0; i < x.size(); ++i) {
      const double scaled = x[i] * down;
      squares[i] = scaled * scaled;
    }
    return std::sqrt(ov::fsum_doubles(squares)) * up;
  }
  // At the ends of the range one of the two factors is not a normal double: for e = -1074, 2^1074
  // would overflow. ldexp applies the shift without forming the factor.
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double scaled = std::ldexp(x[i], -e);
    squares[i] = scaled * scaled;
  }
  return std::ldexp(std::sqrt(ov::fsum_doubles(squares)), e);
}

double euclidean_length(std::span<const double> x, std::vector<double>& terms) {
  // Resizing to the same size keeps the data, so x may be terms itself.
  terms.resize(x.size());
  // The explicit span selects the overload above; passing terms itself would call this function
  // again without end.
  return euclidean_length(x, std::span<double>(terms));
}

double euclidean_length(std::span<const double> x) {
  // Up to 16 entries use the stack and need no allocation. Longer input resizes spill before the
  // span over it is taken.
  double scratch[16];
  std::vector<double> spill;
  const std::span<double> t =
      x.size() <= 16 ? std::span<double>(scratch, x.size()) : (spill.resize(x.size()), std::span<double>(spill));
  return euclidean_length(x, t);
}

namespace {

// The products x_i y_i into `terms`, then their correctly rounded sum.
double dot_into(std::span<const double> x, std::span<const double> y, std::span<double> terms) {
  // The size of terms sets the count, so x and y must each hold at least that many entries.
  for (std::size_t i = 0; i < terms.size(); ++i) terms[i] = x[i] * y[i];
  return ov::fsum_doubles(terms);
}

}  // namespace

// Each product is rounded to a double before the sum, so only the addition is free of accumulated
// error. Entries beyond the shorter operand are ignored.
double rounded_dot(std::span<const double> x, std::span<const double> y, std::vector<double>& terms) {
  terms.resize(std::min(x.size(), y.size()));
  return dot_into(x, y, std::span<double>(terms));
}

// a b exactly as p + e: Dekker's product on Veltkamp's halves, exact where no half or
// partial product leaves the normal range.
void two_product(double a, double b, double& p, double& e) {
  constexpr double kSplit = 134217729.0;  // 2^27 + 1
  p = a * b;
  double t = kSplit * a;
  const double a_high = t - (t - a), a_low = a - a_high;
  t = kSplit * b;
  const double b_high = t - (t - b), b_low = b - b_high;
  e = ((a_high * b_high - p) + a_high * b_low + a_low * b_high) + a_low * b_low;
}

// a + b exactly as s + e (Knuth's sum).
void two_sum(double a, double b, double& s, double& e) {
  s = a + b;
  const double z = s - a;
  e = (a - (s - z)) + (b - z);
}


// Keeps a running rounded sum and gathers the rounding errors of every product and addition beside
// it, adding them back at the end. With y all ones, {2^53, 1, -2^53} leaves sum at 0 and errors at
// 1, so the result is 1 where a plain loop gives 0. No term buffer is needed.
double compensated_dot(std::span<const double> x, std::span<const double> y) {
  const std::size_t n = std::min(x.size(), y.size());
  double sum = 0.0, errors = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    double product = 0.0, product_error = 0.0, sum_error = 0.0;
    two_product(x[i], y[i], product, product_error);
    // sum is both operand and result, which works because two_sum takes its operands by value.
    two_sum(sum, product, sum, sum_error);
    errors += sum_error + product_error;
  }
  return sum + errors;
}

double rounded_dot(std::span<const double> x, std::span<const double> y) {
  const std::size_t n = std::min(x.size(), y.size());
  double terms[16];
  std::vector<double> spill;
  return dot_into(x, y, n <= 16 ? std::span<double>(terms, n) : (spill.resize(n), std::span<double>(spill)));
}

// Copies at most r * c values, drops any surplus and fills the rest with zeros: three values for a
// 2 by 2 matrix leave the last entry 0.
DoubleMatrix::DoubleMatrix(std::size_t r, std::size_t c, std::span<const double> values) : rows(r), cols(c) {
  entries.assign(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(std::min(values.size(), r * c)));
  entries.resize(r * c, 0.0);
}

DoubleMatrix DoubleMatrix::identity(std::size_t n) {
  DoubleMatrix I(n, n);
  for (std::size_t i = 0; i < n; ++i) I(i, i) = 1.0;
  return I;
}

DoubleMatrix nan_matrix(std::size_t rows, std::size_t cols) {
  DoubleMatrix out(rows, cols);
  std::fill(out.entries.begin(), out.entries.end(), std::numeric_limits<double>::quiet_NaN());
  return out;
}

double frobenius_norm(const DoubleMatrix& a) {
  std::vector<double> terms;
  return euclidean_length(a.entries, terms);
}

// Largest column sum of magnitudes: [[1, -2], [3, 4]] has column sums 4 and 6, so the norm is 6. A
// matrix without columns gives 0.
double one_norm(const DoubleMatrix& a) {
  std::vector<double> column(a.rows);
  double norm = 0.0;
  for (std::size_t j = 0; j < a.cols; ++j) {
    for (std::size_t i = 0; i < a.rows; ++i) column[i] = std::fabs(a(i, j));
    norm = std::max(norm, ov::fsum_doubles(column));
  }
  return norm;
}

DoubleMatrix transpose(const DoubleMatrix& a) { return transposed_into(a, DoubleMatrix(a.cols, a.rows)); }

ov::ScriptResultOf<DoubleMatrix> read_double_matrix(const ScriptValue& m) {
  const ValueVec* rows = sequence_items(m);
  if (!rows) return ScriptError::type("expected a list of rows");
  DoubleMatrix out;
  out.rows = rows->size();
  // Has to come before rows->front(), which requires at least one row.
  if (out.rows == 0) return out;
  const ValueVec* first = sequence_items(rows->front());
  if (!first) return ScriptError::type("expected a list of rows");
  out.cols = first->size();
  out.entries.reserve(out.rows * out.cols);
  for (const ScriptValue& row : *rows) {
    const ValueVec* items = sequence_items(row);
    if (!items) return ScriptError::type("expected a list of rows");
    // The first row fixes the width, and a longer or shorter row is an index error. columns_of, by
    // contrast, cuts ragged rows to the shortest.
    if (items->size() != out.cols) return ScriptError::index();
    for (const ScriptValue& x : *items) out.entries.push_back(OV_TRY(ov::value_to_float(x)));
  }
  return out;
}

ScriptValue double_matrix_value(const DoubleMatrix& m) {
  ValueVec rows;
  rows.reserve(m.rows);
  for (std::size_t i = 0; i < m.rows; ++i) rows.push_back(ov::value_new_float_list(m.row(i)));
  return ov::value_new_list(std::move(rows));
}

// Flattens one level only: [1, [2, 3]] gives 1, 2, 3. A list nested deeper is handed to
// builtin_float as an entry.
ov::ScriptResultOf<std::vector<double>> flat_numbers(const ScriptValue& x) {
  std::vector<double> numbers;
  const Items rows = OV_TRY(Items::of(x));
  for (const ScriptValue& row : rows.get()) {
    if (!sequence_items(row)) {
      numbers.push_back(OV_TRY(ov::builtin_float(row)).as_float());
      continue;
    }
    for (const ScriptValue& entry : *sequence_items(row)) numbers.push_back(OV_TRY(ov::builtin_float(entry)).as_float());
  }
  return numbers;
}

// Multiplies by 2^exponent, the opposite sign convention to decimal_times_power_of_two: 3.0 with
// exponent 2 gives 12.0. Bare numbers and rows may be mixed, and Tuple rows come back as Lists.
ScriptResult scale_by_power_of_two(const ScriptValue& x, int exponent) {
  const Items rows = OV_TRY(Items::of(x));
  ValueVec out;
  out.reserve(rows.get().size());
  for (const ScriptValue& row : rows.get()) {
    if (!sequence_items(row)) {
      out.push_back(ScriptValue::from_float(std::ldexp(OV_TRY(ov::builtin_float(row)).as_float(), exponent)));
      continue;
    }
    std::vector<double> entries;
    entries.reserve(sequence_items(row)->size());
    for (const ScriptValue& entry : *sequence_items(row)) {
      entries.push_back(std::ldexp(OV_TRY(ov::builtin_float(entry)).as_float(), exponent));
    }
    out.push_back(ov::value_new_float_list(entries));
  }
  return ov::value_new_list(std::move(out));
}

ScriptResult compute_float_dot(const ScriptValue& u, const ScriptValue& v) {
  const Items a = OV_TRY(Items::of(u));
  // Both operands are collected before the first product, so a failure to iterate v comes before
  // any multiplication error.
  const Items b = OV_TRY(Items::of(v));
  std::vector<double> terms;
  return ScriptValue::from_float(OV_TRY(sum_of_products(a.get(), b.get(), terms)));
}

ScriptResult compute_euclidean_norm(const ScriptValue& v) {
  const Items a = OV_TRY(Items::of(v));
  std::vector<double> terms;
  const std::optional<double> scaled = OV_TRY(scaled_root_sum_of_squares({&a.get()}, terms));
  if (scaled) return ScriptValue::from_float(*scaled);
  // Reached for entries that are not all finite Floats, and for empty or all-zero input.
  // sum_of_products clears terms itself, so leftovers from the scaled attempt do no harm.
  return ScriptValue::from_float(std::sqrt(OV_TRY(sum_of_products(a.get(), a.get(), terms))));
}

ScriptResult compute_frobenius_norm(const ScriptValue& A) {
  const Items rows = OV_TRY(Items::of(A));
  std::vector<Items> entries;
  std::vector<const ValueVec*> parts;
  // Required for correctness, not just speed: parts keeps pointers into entries, and a
  // reallocation would leave those to collected rows dangling.
  entries.reserve(rows.get().size());
  for (const ScriptValue& row : rows.get()) {
    entries.push_back(OV_TRY(Items::of(row)));
    parts.push_back(&entries.back().get());
  }
  std::vector<double> terms;
  const std::optional<double> scaled = OV_TRY(scaled_root_sum_of_squares(parts, terms));
  if (scaled) return ScriptValue::from_float(*scaled);
  // The products are pushed directly here, without sum_of_products to clear the buffer, so entries
  // left by the scaled attempt would otherwise join the sum.
  terms.clear();
  for (const ValueVec* part : parts)
    for (const ScriptValue& x : *part) terms.push_back(OV_TRY(product_term(x, x)));
  return ScriptValue::from_float(std::sqrt(ov::fsum_doubles(terms)));
}

ScriptResult multiply_float_matrices(const ScriptValue& A, const ScriptValue& B) {
  const Items b_rows = OV_TRY(Items::of(B));
  // B is turned into columns once and reused for every row of A. Mismatched shapes raise no error:
  // a row of three against columns of two uses two products.
  const std::vector<ValueVec> columns = OV_TRY(columns_of(b_rows.get()));
  const Items a_rows = OV_TRY(Items::of(A));
  std::vector<double> terms, out_row;
  ValueVec result;
  result.reserve(a_rows.get().size());
  for (const ScriptValue& row : a_rows.get()) {
    const Items entries = OV_TRY(Items::of(row));
    out_row.clear();
    for (const ValueVec& column : columns) out_row.push_back(OV_TRY(sum_of_products(entries.get(), column, terms)));
    result.push_back(ov::value_new_float_list(out_row));
  }
  return ov::value_new_list(std::move(result));
}

// Moves the items over unconverted, so they keep their script types. Ragged rows are cut to the
// shortest: [[1, 2, 3], [4, 5]] gives [[1, 4], [2, 5]].
ScriptResult transpose_matrix(const ScriptValue& A) {
  const Items rows = OV_TRY(Items::of(A));
  std::vector<ValueVec> columns = OV_TRY(columns_of(rows.get()));
  ValueVec result;
  result.reserve(columns.size());
  for (ValueVec& column : columns) result.push_back(ov::value_new_list(std::move(column)));
  return ov::value_new_list(std::move(result));
}

ScriptResult get_value_shape(const ScriptValue& x) {
  const std::int64_t n = OV_TRY(length_of(x));
  // An empty list is false, which keeps front() below from being called without items, and its
  // shape is (0,). Only the first row is measured: [[1, 2], [3, 4]] gives (2, 2), and later rows
  // are not compared with it.
  if (ov::value_is_true(x)) {
    const ValueVec* items = sequence_items(x);
    // Only a List or Tuple is subscripted here; other sized kinds have no first row.
    if (items && sequence_items(items->front())) {
      const std::int64_t m = OV_TRY(length_of(items->front()));
      return ov::value_new_tuple({ScriptValue::from_int(n), ScriptValue::from_int(m)});
    }
  }
  return ov::value_new_tuple({ScriptValue::from_int(n)});
}

ScriptResult convert_to_float_nested(const ScriptValue& x) { return to_float_nested(x, 0); }

ov::ScriptResultOf<DoubleMatrix> multiply_rounded_matrices(const DoubleMatrix& a, const DoubleMatrix& b) {
  if (a.cols != b.rows) {
    // Builds with assertions stop here; with NDEBUG the caller gets a matrix of the expected shape
    // filled with NaN.
    assert(false && "DoubleMatrix operands of different shapes");
    return nan_matrix(a.rows, b.cols);
  }
  const std::size_t k = a.cols;
  // The columns of b as rows, so that each entry is a rounded_dot of two rows.
  const DoubleMatrix bt = transpose(b);
  DoubleMatrix out(a.rows, b.cols);
  std::vector<double> terms;
  for (std::size_t i = 0; i < a.rows; ++i) {
    for (std::size_t j = 0; j < b.cols; ++j) out(i, j) = rounded_dot(a.row(i), bt.row(j), terms);
    // Charges one step per product once the row is done: a 2 by 3 times a 3 by 4 matrix charges 12
    // per row, 24 in all. A failed charge abandons the partly filled result.
    for (std::size_t c = 0; c < b.cols * k; ++c) OV_TRY(ov::charge_step());
  }
  return out;
}

}  // namespace la

// Construction, release, truth, identity and numeric conversions of script values.
#include <cmath>
#include <cstring>
#include <limits>

#include "ov/boxes.hpp"
#include "ov/double_range.hpp"
#include "ov/exact.hpp"
#include "ov/mpf.hpp"
#include "ov/sym_value.hpp"
#include "ov/value.hpp"

namespace ov {

std::string_view error_kind_name(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::Value: return "Value";
    case ErrorKind::ZeroDivision: return "ZeroDivision";
    case ErrorKind::Overflow: return "Overflow";
    case ErrorKind::Type: return "Type";
    case ErrorKind::Key: return "Key";
    case ErrorKind::Index: return "Index";
    case ErrorKind::Unsupported: return "Unsupported";
    case ErrorKind::Other: return "Other";
  }
  // Reached only by a value outside the listed kinds. With no default in the switch, a compiler
  // can warn when a new kind has no case.
  return "Other";
}

// Int and BigInt share one name, so a script cannot tell from it where an integer outgrew 64 bits.
std::string_view tag_name(Tag t) {
  switch (t) {
    case Tag::None: return "NoneType";
    case Tag::Bool: return "bool";
    case Tag::Int:
    case Tag::BigInt: return "int";
    case Tag::Float: return "float";
    case Tag::Complex: return "complex";
    case Tag::Fraction: return "Fraction";
    case Tag::Str: return "str";
    case Tag::List: return "list";
    case Tag::Tuple: return "tuple";
    case Tag::Dict: return "dict";
    case Tag::Set: return "set";
    case Tag::Function: return "function";
    case Tag::Pattern: return "Pattern";
    case Tag::Match: return "Match";
    case Tag::Expr: return "Expr";
    case Tag::Poly: return "Poly";
    case Tag::Mpf: return "mpf";
    case Tag::Absent: return "absent";
  }
  return "unknown";
}

// The tag alone picks the type to delete, so it must match the box the value was built with. Set
// shares the List case because value_new_set allocates a ListBox. Call this only while the value
// holds a box.
void ScriptValue::release_box() {
  Box* b = p_.ref.box;
  switch (tag_) {
    case Tag::BigInt: delete static_cast<BigIntBox*>(b); break;
    case Tag::Fraction: delete static_cast<FractionBox*>(b); break;
    case Tag::Str: delete static_cast<StrBox*>(b); break;
    case Tag::List:
    case Tag::Set: delete static_cast<ListBox*>(b); break;
    case Tag::Tuple: delete static_cast<TupleBox*>(b); break;
    case Tag::Dict: delete static_cast<DictBox*>(b); break;
    default: delete static_cast<OpaqueBox*>(b); break;
  }
}

// ---- Borrow state --------------------------------------------------------------------

ScriptResultOf<BorrowGuard> borrow_read(BorrowState& s) {
  // The count is the number of readers, 0 when free and -1 under a writer. Readers may overlap, so
  // only a negative count refuses another one.
  if (s.count < 0) return ScriptError::other("a container was read while it was being changed");
  ++s.count;
  return BorrowGuard(s, false);
}

ScriptResultOf<BorrowGuard> borrow_write(BorrowState& s) {
  // A writer needs the count at exactly 0: any reader, or another writer, makes the change fail
  // before anything is touched.
  if (s.count != 0) return ScriptError::other("a container was changed while it was being read");
  s.count = -1;
  return BorrowGuard(s, true);
}

// ---- Construction --------------------------------------------------------------------

ScriptValue value_new_str(std::string_view utf8) { return value_new_owned_str(std::string(utf8)); }

ScriptValue value_new_owned_str(std::string utf8) {
  auto* box = new StrBox;
  box->text = std::move(utf8);
  // The length is read from the box after the move has filled it, and is also kept in the value,
  // where str_view reads it. The text must therefore not change length after this.
  return ScriptValue::adopt_box(Tag::Str, box, box->text.size());
}

ScriptValue value_new_list(ValueVec items) {
  auto* box = new ListBox;
  box->items = std::move(items);
  return ScriptValue::adopt_box(Tag::List, box);
}

// Nothing here looks for duplicates: the caller must pass items that are already distinct. They
// keep the given order.
ScriptValue value_new_set(ValueVec distinct_items) {
  auto* box = new ListBox;
  box->items = std::move(distinct_items);
  return ScriptValue::adopt_box(Tag::Set, box);
}

ScriptValue value_new_tuple(ValueVec items) {
  auto* box = new TupleBox;
  box->items = std::move(items);
  return ScriptValue::adopt_box(Tag::Tuple, box);
}

// Keys are not checked for duplicates. Lookup by subscript takes the first equal key, so a later
// pair with the same key would never be found that way.
ScriptValue value_new_dict(std::vector<ValuePair> pairs) {
  auto* box = new DictBox;
  box->pairs = std::move(pairs);
  return ScriptValue::adopt_box(Tag::Dict, box);
}

ScriptValue value_new_float_list(std::span<const double> xs) {
  ValueVec items;
  items.reserve(xs.size());
  for (double x : xs) items.push_back(ScriptValue::from_float(x));
  return value_new_list(std::move(items));
}

// The view borrows the box's text without copying it, so it must not outlive the box. v must be a
// Str.
std::string_view str_view(const ScriptValue& v) {
  return std::string_view(v.box_as<StrBox>().text.data(), v.str_len());
}

std::size_t container_size(const ScriptValue& v) {
  switch (v.tag()) {
    case Tag::List:
    case Tag::Set: return list_box(v).items.size();
    case Tag::Tuple: return tuple_box(v).items.size();
    case Tag::Dict: return dict_box(v).pairs.size();
    // Str lands here too and gives 0; its length comes from str_len() instead.
    default: return 0;
  }
}

// ---- Exact numbers -------------------------------------------------------------------

ExactInt exact_int_from_i64(std::int64_t i) {
  // GMP's constructors take long, not int64_t. Where long has 32 bits the cast below would cut the
  // value, so such a platform must not compile.
  static_assert(sizeof(long) == 8, "GMP's long must hold an int64");
  return ExactInt(static_cast<long>(i));
}

std::optional<std::int64_t> exact_int_to_i64(const ExactInt& n) {
  // mpz_get_si would silently keep only the low bits of a larger number, so the range is tested
  // first. -2^63 still fits; 2^63 gives nothing.
  if (!mpz_fits_slong_p(n.get_mpz_t())) return std::nullopt;
  return static_cast<std::int64_t>(mpz_get_si(n.get_mpz_t()));
}

std::uint64_t exact_int_bit_length(const ExactInt& n) {
  // mpz_sizeinbase answers 1 for zero, hence the separate case. The sign is ignored: 255 and -255
  // both give 8, 256 gives 9.
  if (sgn(n) == 0) return 0;
  return mpz_sizeinbase(n.get_mpz_t(), 2);
}

// Anything that fits 64 bits becomes an Int, so a BigInt made here is never zero or small.
// value_is_true and value_to_i64 rely on that when they answer for BigInt without looking at the
// number.
ScriptValue exact_int_to_value(ExactInt n) {
  if (auto small = exact_int_to_i64(n)) return ScriptValue::from_int(*small);
  auto* box = new BigIntBox;
  box->value = std::move(n);
  return ScriptValue::adopt_box(Tag::BigInt, box);
}

ScriptValue new_fraction_value(Rational r) {
  // GMP expects rationals in lowest terms with a positive denominator, so 2/-4 is stored as -1/2.
  // The denominator must not be zero. A whole result stays a Fraction: 4/2 becomes 2/1.
  r.canonicalize();
  auto* box = new FractionBox;
  box->value = std::move(r);
  return ScriptValue::adopt_box(Tag::Fraction, box);
}

namespace {

// Magnitude >> shift (shift may be negative for a left shift).
ExactInt shifted(const ExactInt& m, std::int64_t left) {
  ExactInt out;
  // A positive left multiplies by 2^left; a negative one drops that many low bits, rounding down.
  // For 5, left 1 gives 10 and left -1 gives 2.
  if (left >= 0) mpz_mul_2exp(out.get_mpz_t(), m.get_mpz_t(), static_cast<mp_bitcnt_t>(left));
  else mpz_fdiv_q_2exp(out.get_mpz_t(), m.get_mpz_t(), static_cast<mp_bitcnt_t>(-left));
  return out;
}

}  // namespace

double rational_to_float(const Rational& r) { return quotient_to_float(r.get_num(), r.get_den()); }

// Divides in integers and rounds once, to nearest with ties to even. The sign is taken from n
// alone, so d must be positive. For 1/3, s is 56 and q has 55 bits, which makes e -2, drop 2 and
// the final exponent -54.
double quotient_to_float(const ExactInt& n, const ExactInt& d) {
  if (sgn(n) == 0) return 0.0;
  const bool negative = sgn(n) < 0;
  ExactInt an = abs(n);
  // Scale so that the quotient has 55 or 56 significant bits: enough for 53 bits,
  // a rounding bit and a sticky decision made from the remainder.
  const std::int64_t s = static_cast<std::int64_t>(exact_int_bit_length(d)) + 55 -
                         static_cast<std::int64_t>(exact_int_bit_length(an));
  // Only one side is scaled up, whichever keeps both whole, so no bit of n or d is lost before the
  // division.
  ExactInt num = s >= 0 ? shifted(an, s) : an;
  ExactInt den = s >= 0 ? ExactInt(d) : shifted(d, -s);
  ExactInt q, rem;
  mpz_tdiv_qr(q.get_mpz_t(), rem.get_mpz_t(), num.get_mpz_t(), den.get_mpz_t());
  const std::int64_t qbits = static_cast<std::int64_t>(exact_int_bit_length(q));
  // e is the exponent of the quotient's leading bit: |n/d| lies in [2^e, 2^(e+1)).
  const std::int64_t e = qbits - s - 1;
  const double zero = negative ? -0.0 : 0.0;
  if (e < kHalfSubnormalExponent) return zero;
  std::int64_t p = 53;
  // subnormal: fewer significant bits, those from 2^e down to 2^-1074
  if (e < kLeastNormalExponent) p = e - kLeastSubnormalExponent + 1;
  // q has 55 or 56 bits and p is at most 53, so at least two bits are dropped. At e = -1075 p is
  // 0: kept starts at 0 and the rounding below alone chooses between zero and 2^-1074.
  const std::int64_t drop = qbits - p;
  ExactInt kept = shifted(q, -drop);
  if (drop > 0) {
    ExactInt dropped = q - shifted(kept, drop);
    ExactInt half = shifted(ExactInt(1), drop - 1);
    int c = cmp(dropped, half);
    // Dropped bits equal to half are a real tie only when the division left no remainder; any
    // remainder puts the quotient above it. A real tie rounds up only if kept is odd.
    bool up = c > 0 || (c == 0 && (sgn(rem) != 0 || mpz_odd_p(kept.get_mpz_t())));
    if (up) kept += 1;
  }
  // kept has at most 54 bits, so it converts exactly; ldexp is exact for representable
  // results and gives an infinity past the largest double.
  const double mant = static_cast<double>(mpz_get_ui(kept.get_mpz_t()));
  // The last kept bit weighs 2^(e - p + 1), which is 2^-1074 for every subnormal. If rounding
  // carried kept up to 2^p, the same exponent still holds.
  const int exp2 = static_cast<int>(e - p + 1);
  double out = std::ldexp(mant, exp2);
  return negative ? -out : (out == 0.0 ? zero : out);
}

// Unlike quotient_to_float, which returns an infinity, this reports a magnitude past the largest
// double as an overflow error.
ScriptResultOf<double> exact_int_to_float(const ExactInt& n) {
  if (auto small = exact_int_to_i64(n)) return static_cast<double>(*small);
  const std::uint64_t bits = exact_int_bit_length(n);
  const std::uint64_t dropped = bits > 64 ? bits - 64 : 0;
  // Refuses more than 1088 bits early, before shifting, and keeps dropped small enough for the int
  // cast. Smaller overflows are caught by the isinf test.
  if (dropped > 1024) return ScriptError::overflow();
  ExactInt mag = abs(n);
  ExactInt top = shifted(mag, -static_cast<std::int64_t>(dropped));
  std::uint64_t top64 = mpz_get_ui(top.get_mpz_t());
  // A sticky bit keeps the rounding of the 64-bit conversion honest about the rest.
  if (dropped > 0 && mpz_scan1(mag.get_mpz_t(), 0) < dropped) top64 |= 1;
  double x = std::ldexp(static_cast<double>(top64), static_cast<int>(dropped));
  if (std::isinf(x)) return ScriptError::overflow();
  return sgn(n) < 0 ? -x : x;
}

// The result is exact, with no rounding. For 0.5 the mantissa is 2^52 and exp2 is -53, and
// 2^52/2^53 reduces to 1/2. -0.0 becomes plain 0.
ScriptResultOf<Rational> float_to_rational(double x) {
  if (std::isnan(x)) return ScriptError::value("cannot convert NaN to integer ratio");
  if (std::isinf(x)) return ScriptError::overflow();
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  const bool negative = bits >> 63;
  const std::uint64_t frac = bits & ((std::uint64_t{1} << 52) - 1);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  std::uint64_t mant = biased == 0 ? frac : frac | (std::uint64_t{1} << 52);
  // Each step of the biased exponent above the subnormals doubles the spacing 2^-1074.
  int exp2 = biased == 0 ? kLeastSubnormalExponent : kLeastSubnormalExponent + (biased - 1);
  Rational r;
  ExactInt m;
  mpz_set_ui(m.get_mpz_t(), mant);
  if (negative) m = -m;
  if (exp2 >= 0) {
    r = Rational(shifted(m, exp2), 1);
  } else {
    ExactInt den;
    mpz_setbit(den.get_mpz_t(), static_cast<mp_bitcnt_t>(-exp2));
    r = Rational(m, den);
  }
  r.canonicalize();
  return r;
}

std::optional<Rational> value_to_rational(const ScriptValue& v) {
  switch (v.tag()) {
    case Tag::Bool: return Rational(v.as_bool() ? 1 : 0);
    case Tag::Int: return Rational(exact_int_from_i64(v.as_int()));
    case Tag::BigInt: return Rational(bigint_of(v));
    case Tag::Fraction: return fraction_of(v);
    // Float is left out although float_to_rational could convert it: only kinds that are already
    // exact give a rational.
    default: return std::nullopt;
  }
}

// ---- Tests and conversions -----------------------------------------------------------

ScriptResultOf<std::int64_t> value_to_i64(const ScriptValue& v) {
  switch (v.tag()) {
    case Tag::Bool: return std::int64_t{v.as_bool() ? 1 : 0};
    case Tag::Int: return v.as_int();
    // A BigInt is an integer, only too large, so it gets Unsupported and not the Type error. A
    // Float is refused even when whole, such as 2.0.
    case Tag::BigInt: return ScriptError::unsupported("an integer beyond 64 bits");
    default: return ScriptError::type("an integer is required");
  }
}

bool value_is_true(const ScriptValue& v) {
  switch (v.tag()) {
    case Tag::None:
    case Tag::Absent: return false;
    case Tag::Bool: return v.as_bool();
    case Tag::Int: return v.as_int() != 0;
    case Tag::Float: return v.as_float() != 0.0;  // NaN != 0 holds
    case Tag::Complex: return v.as_complex().re != 0.0 || v.as_complex().im != 0.0;
    // True without a look at the number, since exact_int_to_value never boxes a zero.
    case Tag::BigInt: return true;
    case Tag::Fraction: return sgn(fraction_of(v)) != 0;
    case Tag::Str: return v.str_len() != 0;
    case Tag::List:
    case Tag::Set:
    case Tag::Tuple:
    case Tag::Dict: return container_size(v) != 0;
    case Tag::Expr:
    case Tag::Poly: return sym_value_is_true(v);
    case Tag::Mpf: return mpf_is_true(v);  // NaN and infinities are true
    default: return true;  // Function, Pattern, Match
  }
}

// Different tags are never identical, so True is not 1. Equal Ints count as identical only from -5
// to 256: 256 passes, 257 fails even against itself. Kinds not listed, Float among them, always
// give false.
bool value_is(const ScriptValue& a, const ScriptValue& b) {
  if (a.tag() != b.tag()) return false;
  switch (a.tag()) {
    case Tag::None: return true;
    case Tag::Bool: return a.as_bool() == b.as_bool();
    case Tag::Int: return a.as_int() == b.as_int() && a.as_int() >= -5 && a.as_int() <= 256;
    case Tag::Str:
    case Tag::List:
    case Tag::Tuple:
    case Tag::Dict:
    case Tag::Set: return a.box() == b.box();
    default: return false;
  }
}

// A Bool turns into an Int, so True gives 1. Fraction, Expr and Mpf have no real part here and get
// the Type error.
ScriptResult value_real(const ScriptValue& v) {
  switch (v.tag()) {
    case Tag::Bool: return ScriptValue::from_int(v.as_bool() ? 1 : 0);
    case Tag::Int:
    case Tag::BigInt:
    case Tag::Float: return v;
    case Tag::Complex: return ScriptValue::from_float(v.as_complex().re);
    default: return ScriptError::type("object has no attribute 'real'");
  }
}

ScriptResult value_imag(const ScriptValue& v) {
  switch (v.tag()) {
    case Tag::Bool:
    case Tag::Int:
    case Tag::BigInt: return ScriptValue::from_int(0);
    case Tag::Float: return ScriptValue::from_float(0.0);
    case Tag::Complex: return ScriptValue::from_float(v.as_complex().im);
    default: return ScriptError::type("object has no attribute 'imag'");
  }
}

// Range failures differ by kind: a BigInt too large for a double is an error, while a Fraction or
// Mpf becomes an infinity. An Int beyond 2^53 may be rounded.
ScriptResultOf<double> value_to_float(const ScriptValue& v) {
  switch (v.tag()) {
    case Tag::Bool: return v.as_bool() ? 1.0 : 0.0;
    case Tag::Int: return static_cast<double>(v.as_int());
    case Tag::BigInt: return exact_int_to_float(bigint_of(v));
    case Tag::Float: return v.as_float();
    case Tag::Fraction: return rational_to_float(fraction_of(v));
    case Tag::Expr: return sym_value_to_float(v);
    case Tag::Mpf: return mpf_to_f64(mpf_of(v));
    default: return ScriptError::type("a number is required");
  }
}

std::optional<Complex> value_to_complex(const ScriptValue& v) {
  if (v.is(Tag::Complex)) return v.as_complex();
  switch (v.tag()) {
    case Tag::Bool:
    case Tag::Int:
    case Tag::BigInt:
    case Tag::Float:
    case Tag::Fraction:
    case Tag::Expr:
    case Tag::Mpf: {
      auto f = value_to_float(v);
      // The reason is dropped: a BigInt that overflows a double looks to the caller just like a
      // value that is no number.
      if (!f.ok()) return std::nullopt;
      return Complex{f.value(), 0.0};
    }
    default: return std::nullopt;
  }
}

// ---- Variable cells ------------------------------------------------------------------

ScriptResult cell_get(const CellRef& cell) {
  auto guard = OV_TRY(borrow_read(cell->borrow));
  (void)guard;
  // An absent value marks a variable not yet assigned; reading it is an error of kind Other with
  // this text, not a None.
  if (cell->value.is_absent()) return ScriptError::other("NameError");
  return cell->value;
}

// Fails while the cell is borrowed, for reading or writing, and then leaves the old value in
// place.
ScriptStatus cell_set(const CellRef& cell, ScriptValue v) {
  auto guard = OV_TRY(borrow_write(cell->borrow));
  (void)guard;
  cell->value = std::move(v);
  return Ok{};
}

}  // namespace ov

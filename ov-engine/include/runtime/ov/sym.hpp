// Symbolic expressions: immutable trees of shared nodes over exact rationals, built
// only through the canonical builders, so that equal expressions are equal trees.
// Implemented in src/symbolic/.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ov/exact.hpp"
#include "ov/result.hpp"

namespace ov {

// The variant's number is its rank in the total order of expressions.
enum class SymKind : std::uint8_t {
  Number = 0,
  Pi = 1,
  E = 2,
  Symbol = 3,
  Add = 4,
  Mul = 5,
  Pow = 6,
  Func = 7,
  ComplexInfinity = 8,
  NaN = 9,
};

// Numbered in the order that sym_expr_cmp uses.
enum class SymFunction : std::uint8_t {
  Sin = 0, Cos, Tan, Sec, Csc, Cot, Asin, Acos, Atan, Sinh, Cosh, Tanh, Exp, Log, Abs,
};
std::string_view sym_function_name(SymFunction f);

struct SymNode;

// A shared reference to an immutable node. Copying takes one more (non-atomic)
// reference; nothing below a node is ever copied or changed.
class SymExpr {
 public:
  SymExpr() = default;  // empty handle: only a placeholder, never an expression
  inline SymExpr(const SymExpr& o);
  SymExpr(SymExpr&& o) noexcept : n_(std::exchange(o.n_, nullptr)) {}
  SymExpr& operator=(SymExpr o) noexcept {
    std::swap(n_, o.n_);
    return *this;
  }
  inline ~SymExpr();

  explicit operator bool() const { return n_ != nullptr; }
  inline SymKind kind() const;
  bool is(SymKind k) const { return kind() == k; }
  // Number payload; Symbol name; children (Add terms, Mul factors, Pow [base, exponent],
  // Func [argument]); function kind; depth (1 for a leaf).
  inline const Rational& number() const;
  inline const std::string& name() const;
  inline std::span<const SymExpr> args() const;
  const SymExpr& base() const { return args()[0]; }
  const SymExpr& exponent() const { return args()[1]; }
  const SymExpr& arg() const { return args()[0]; }
  inline SymFunction function() const;
  inline std::uint32_t depth() const;
  const SymNode* node() const { return n_; }

  // Leaves and raw nodes. The raw builders store exactly what they are given; every
  // other Part of the system builds through sym_add_terms, sym_mul_factors, sym_pow
  // and sym_apply_function.
  static SymExpr number(Rational r);
  static SymExpr integer(long i);
  static SymExpr pi();
  static SymExpr e();
  static SymExpr zoo();
  static SymExpr nan();
  static SymExpr symbol(std::string_view name);
  static SymExpr raw_add(std::vector<SymExpr> terms);
  static SymExpr raw_mul(std::vector<SymExpr> factors);
  static SymExpr raw_pow(SymExpr base, SymExpr exponent);
  static SymExpr raw_func(SymFunction f, SymExpr argument);

 private:
  explicit SymExpr(SymNode* adopt) : n_(adopt) {}
  static SymExpr make(SymKind kind, std::vector<SymExpr> args, SymFunction f = SymFunction::Sin);
  static void release(SymNode* n);  // frees a node whose count reached zero
  SymNode* n_ = nullptr;
};

struct SymNode {
  std::uint32_t refs = 1;
  SymKind kind = SymKind::Number;
  SymFunction function = SymFunction::Sin;
  std::uint32_t depth = 1;
  Rational number;          // Number
  std::string name;         // Symbol
  std::vector<SymExpr> args;  // Add, Mul, Pow, Func
};

inline SymExpr::SymExpr(const SymExpr& o) : n_(o.n_) {
  if (n_) ++n_->refs;
}
inline SymExpr::~SymExpr() {
  if (n_ && --n_->refs == 0) release(n_);
}
inline SymKind SymExpr::kind() const { return n_->kind; }
inline const Rational& SymExpr::number() const { return n_->number; }
inline const std::string& SymExpr::name() const { return n_->name; }
inline std::span<const SymExpr> SymExpr::args() const { return n_->args; }
inline SymFunction SymExpr::function() const { return n_->function; }
inline std::uint32_t SymExpr::depth() const { return n_->depth; }

// Expressions deeper than this are refused where the runtime makes them, so that every
// recursive pass over a tree stays within a small stack.
inline constexpr std::uint32_t kSymMaxDepth = 1000;
// The runtime's cap on the size of an exact integer result, in bits.
inline constexpr std::uint64_t kExactBitCap = 4194304;

// ---- Order, equality, inspection ---------------------------------------------------------
int sym_expr_cmp(const SymExpr& a, const SymExpr& b);  // -1, 0 or 1
bool sym_expr_eq(const SymExpr& a, const SymExpr& b);
inline SymExpr sym_expr_clone(const SymExpr& e) { return e; }
bool sym_is_one(const SymExpr& e);
bool sym_is_zero(const SymExpr& e);
bool sym_is_number(const SymExpr& e, long value);
// Free symbols in depth-first order of first occurrence (names not yet in the list).
void sym_free_symbols(const SymExpr& e, std::vector<std::string>& names);
bool sym_is_constant(const SymExpr& e);
bool sym_contains_symbol(const SymExpr& e, std::string_view name);

// ---- Sums and products -------------------------------------------------------------------
SymExpr sym_add_terms(std::vector<SymExpr> terms);
SymExpr sym_mul_factors(std::vector<SymExpr> factors);
SymExpr sym_mul2(SymExpr a, SymExpr b);
SymExpr sym_add2(SymExpr a, SymExpr b);
SymExpr sym_sub2(SymExpr a, SymExpr b);
std::pair<Rational, SymExpr> sym_split_coefficient(const SymExpr& term);
SymExpr sym_scale_term(const Rational& c, SymExpr rest);

// ---- Powers and functions ----------------------------------------------------------------
SymExpr sym_pow(SymExpr base, SymExpr exponent);
SymExpr sym_apply_function(SymFunction f, SymExpr argument);
SymExpr sym_neg(SymExpr e);
SymExpr sym_div(SymExpr a, SymExpr b);

// ---- Text and numeric value --------------------------------------------------------------
std::string format_sym_expr(const SymExpr& e);
// Value of a symbol, or nothing.
using SymLookup = std::function<std::optional<double>(std::string_view)>;
// The expression evaluated in doubles; nothing when a symbol has no value, a function
// leaves its domain, or the value is not finite.
std::optional<double> sym_expr_to_float(const SymExpr& e, const SymLookup& lookup = {});

// ---- Expansion, integration, substitution ------------------------------------------------
SymExpr sym_expand(const SymExpr& e);
SymExpr sym_expand_product(const SymExpr& a, const SymExpr& b);
ScriptResultOf<SymExpr> sym_integrate(const SymExpr& e, std::string_view x);
SymExpr integrate_coeff_list(std::span<const SymExpr> coeffs, std::string_view x);
SymExpr sym_subs(const SymExpr& e, std::string_view x, const SymExpr& value);

}  // namespace ov

// The shared boxes behind the non-inline kinds of ScriptValue, and the borrow state
// that guards a container against being changed while one of its own reads runs.
// Implemented in src/value/.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "ov/exact.hpp"
#include "ov/value.hpp"

namespace ov {

// 0 when free, n > 0 while n readers hold it, -1 while one writer holds it.
struct BorrowState {
  std::int32_t count = 0;
};

// Releases the borrow it holds when it goes out of scope.
class BorrowGuard {
 public:
  BorrowGuard(BorrowState& s, bool write) : s_(&s), write_(write) {}
  BorrowGuard(BorrowGuard&& o) noexcept : s_(std::exchange(o.s_, nullptr)), write_(o.write_) {}
  BorrowGuard(const BorrowGuard&) = delete;
  BorrowGuard& operator=(const BorrowGuard&) = delete;
  BorrowGuard& operator=(BorrowGuard&&) = delete;
  ~BorrowGuard() {
    if (!s_) return;
    if (write_) s_->count = 0;
    else --s_->count;
  }

 private:
  BorrowState* s_;
  bool write_;
};

ScriptResultOf<BorrowGuard> borrow_read(BorrowState& s);
ScriptResultOf<BorrowGuard> borrow_write(BorrowState& s);

struct BigIntBox : Box {
  ExactInt value;  // always outside the signed 64-bit range
};

struct FractionBox : Box {
  Rational value;  // lowest terms, positive denominator
};

struct StrBox : Box {
  std::string text;
};

// List and Set share this layout; a Set keeps its items distinct by value_eq.
struct ListBox : Box {
  BorrowState borrow;
  ValueVec items;
};

struct TupleBox : Box {
  ValueVec items;
};

struct DictBox : Box {
  BorrowState borrow;
  std::vector<ValuePair> pairs;  // insertion order
};

// Boxes whose payload belongs to a later module (closures, patterns, matches,
// expressions, polynomials, arbitrary-precision floats) are released through this.
struct OpaqueBox : Box {
  virtual ~OpaqueBox() = default;
};

// A function value of the procedure code: its captured environment lives in the
// derived object; a call never changes it.
struct ScriptClosure : OpaqueBox {
  virtual ScriptResult call(std::span<const ScriptValue> args) const = 0;
};

template <class F>
struct LambdaClosure final : ScriptClosure {
  explicit LambdaClosure(F f) : fn(std::move(f)) {}
  ScriptResult call(std::span<const ScriptValue> args) const override { return fn(args); }
  F fn;
};

// A Function value from any callable taking std::span<const ScriptValue>.
template <class F>
ScriptValue value_new_function(F fn) {
  return ScriptValue::adopt_box(Tag::Function, new LambdaClosure<F>(std::move(fn)));
}

// Intrusive, non-atomic shared pointer for Box-derived objects that are not values
// themselves (variable cells, and nodes of later modules).
template <class T>
class Ref {
 public:
  Ref() = default;
  explicit Ref(T* adopt) : p_(adopt) {}  // takes over the initial reference
  Ref(const Ref& o) : p_(o.p_) {
    if (p_) ++p_->refs;
  }
  Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  Ref& operator=(Ref o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~Ref() {
    if (p_ && --p_->refs == 0) delete p_;
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

template <class T, class... Args>
Ref<T> make_ref(Args&&... args) {
  return Ref<T>(new T(std::forward<Args>(args)...));
}

// A variable shared between a procedure body and its closures.
struct VariableCell : Box {
  BorrowState borrow;
  ScriptValue value = ScriptValue::absent();
};
using CellRef = Ref<VariableCell>;

inline CellRef cell_new() { return make_ref<VariableCell>(); }
ScriptResult cell_get(const CellRef& cell);
ScriptStatus cell_set(const CellRef& cell, ScriptValue v);

// Box accessors for the common containers.
inline ListBox& list_box(const ScriptValue& v) { return v.box_as<ListBox>(); }
inline TupleBox& tuple_box(const ScriptValue& v) { return v.box_as<TupleBox>(); }
inline DictBox& dict_box(const ScriptValue& v) { return v.box_as<DictBox>(); }
inline const ExactInt& bigint_of(const ScriptValue& v) { return v.box_as<BigIntBox>().value; }
inline const Rational& fraction_of(const ScriptValue& v) { return v.box_as<FractionBox>().value; }

}  // namespace ov

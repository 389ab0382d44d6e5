// ScriptValue: the runtime's one dynamic value. A one-byte tag and a 16-byte payload;
// None, Bool, Int, Float and Complex live inline, every other kind holds one reference
// to a shared box whose count is a plain integer (values never leave their thread).
// Implemented in src/value/.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ov/result.hpp"

namespace ov {

enum class Tag : std::uint8_t {
  None = 0,
  Bool = 1,
  Int = 2,
  BigInt = 3,
  Float = 4,
  Complex = 5,
  Fraction = 6,
  Str = 7,
  List = 8,
  Tuple = 9,
  Dict = 10,
  Set = 11,
  Function = 12,
  Pattern = 13,
  Match = 14,
  Expr = 15,
  Poly = 16,
  Mpf = 17,
  Absent = 255,  // "no value" in a slot that may hold one; never an operand
};

// Header of every shared box: an intrusive, non-atomic reference count.
struct Box {
  std::uint32_t refs = 1;
};

constexpr bool tag_is_boxed(Tag t) {
  return t == Tag::BigInt || (t >= Tag::Fraction && t <= Tag::Mpf);
}

struct Complex {
  double re;
  double im;
};

class ScriptValue {
 public:
  ScriptValue() : tag_(Tag::None) { p_.i = 0; }
  ~ScriptValue() {
    if (tag_is_boxed(tag_) && --p_.ref.box->refs == 0) release_box();
  }
  ScriptValue(const ScriptValue& o) : p_(o.p_), tag_(o.tag_) {
    if (tag_is_boxed(tag_)) ++p_.ref.box->refs;
  }
  ScriptValue(ScriptValue&& o) noexcept : p_(o.p_), tag_(o.tag_) { o.tag_ = Tag::None; }
  ScriptValue& operator=(const ScriptValue& o) {
    ScriptValue copy(o);
    swap(copy);
    return *this;
  }
  ScriptValue& operator=(ScriptValue&& o) noexcept {
    ScriptValue moved(std::move(o));
    swap(moved);
    return *this;
  }
  void swap(ScriptValue& o) noexcept {
    std::swap(p_, o.p_);
    std::swap(tag_, o.tag_);
  }

  // Inline kinds.
  static ScriptValue none() { return ScriptValue(); }
  static ScriptValue absent() {
    ScriptValue v;
    v.tag_ = Tag::Absent;
    return v;
  }
  static ScriptValue from_bool(bool b) {
    ScriptValue v;
    v.tag_ = Tag::Bool;
    // Written as the whole word (its low byte is the bool): a one-byte store into a
    // zeroed word stalls the copy that follows, which would make every comparison
    // result cost twice an addition.
    v.p_.i = b;
    return v;
  }
  static ScriptValue from_int(std::int64_t i) {
    ScriptValue v;
    v.tag_ = Tag::Int;
    v.p_.i = i;
    return v;
  }
  static ScriptValue from_float(double f) {
    ScriptValue v;
    v.tag_ = Tag::Float;
    v.p_.f = f;
    return v;
  }
  static ScriptValue from_complex(double re, double im) {
    ScriptValue v;
    v.tag_ = Tag::Complex;
    v.p_.c = {re, im};
    return v;
  }
  // Takes over one reference to a box of the given boxed kind.
  static ScriptValue adopt_box(Tag tag, Box* box, std::uint64_t len = 0) {
    ScriptValue v;
    v.tag_ = tag;
    v.p_.ref = {box, len};
    return v;
  }

  Tag tag() const { return tag_; }
  bool is(Tag t) const { return tag_ == t; }
  bool is_absent() const { return tag_ == Tag::Absent; }
  bool is_none() const { return tag_ == Tag::None; }

  bool as_bool() const { return p_.b; }
  std::int64_t as_int() const { return p_.i; }
  double as_float() const { return p_.f; }
  Complex as_complex() const { return p_.c; }
  Box* box() const { return p_.ref.box; }
  template <class B>
  B& box_as() const {
    return *static_cast<B*>(p_.ref.box);
  }
  // Byte length of a Str, kept in the value itself.
  std::uint64_t str_len() const { return p_.ref.len; }

 private:
  void release_box();  // out of line: runs the box's destructor

  union Payload {
    bool b;
    std::int64_t i;
    double f;
    Complex c;
    struct {
      Box* box;
      std::uint64_t len;
    } ref;
  } p_;
  Tag tag_;
};

static_assert(sizeof(ScriptValue) <= 24, "ScriptValue must stay compact");

using ScriptResult = ScriptResultOf<ScriptValue>;
using ValueVec = std::vector<ScriptValue>;
using ValuePair = std::pair<ScriptValue, ScriptValue>;

// ---- Construction (never fails) ------------------------------------------------------

ScriptValue value_new_str(std::string_view utf8);
ScriptValue value_new_owned_str(std::string utf8);
ScriptValue value_new_list(ValueVec items);
ScriptValue value_new_tuple(ValueVec items);
ScriptValue value_new_dict(std::vector<ValuePair> pairs);
ScriptValue value_new_set(ValueVec distinct_items);  // caller guarantees no two items are value_eq
ScriptValue value_new_float_list(std::span<const double> xs);
inline ScriptValue value_clone(const ScriptValue& v) { return v; }

// ---- Tests and conversions -----------------------------------------------------------

ScriptResultOf<std::int64_t> value_to_i64(const ScriptValue& v);
bool value_is_true(const ScriptValue& v);
bool value_is(const ScriptValue& a, const ScriptValue& b);
ScriptResult value_real(const ScriptValue& v);
ScriptResult value_imag(const ScriptValue& v);
ScriptResultOf<double> value_to_float(const ScriptValue& v);
std::optional<Complex> value_to_complex(const ScriptValue& v);

// Text of a Str value (valid while the value lives).
std::string_view str_view(const ScriptValue& v);

// Number of items (List, Tuple, Set) or pairs (Dict) without taking a borrow.
std::size_t container_size(const ScriptValue& v);

// Name of a kind for messages and debugging ("int", "str", "list", ...).
std::string_view tag_name(Tag t);

}  // namespace ov

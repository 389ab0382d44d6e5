// Equality, ordering and iteration of script values.
// Implemented in src/value/ (compare.cpp, iter.cpp, sort.cpp).
#pragma once

#include <optional>

#include "ov/value.hpp"

namespace ov {

enum class Ordering : signed char { Less = -1, Equal = 0, Greater = 1 };

// == of the procedure code; never fails.
bool value_eq(const ScriptValue& a, const ScriptValue& b);
// Three-way order, or the Part's Type/Unsupported errors.
ScriptResultOf<Ordering> value_order(const ScriptValue& a, const ScriptValue& b);
// Exact comparison of two real numbers; nullopt when a NaN took part (unordered).
ScriptResultOf<std::optional<Ordering>> exact_real_cmp(const ScriptValue& a, const ScriptValue& b);

// Items of an iterable, copied (a snapshot).
ScriptResultOf<ValueVec> value_iter_collect(const ScriptValue& v);

// One iteration: a List is walked live by index, anything else over a snapshot.
class ScriptValueIter {
 public:
  ScriptValueIter() = default;
  static ScriptValueIter live(ScriptValue list);
  static ScriptValueIter snapshot(ValueVec items);

 private:
  friend ScriptValue value_iter_next(ScriptValueIter& it);
  ScriptValue list_;  // live form when this is a List
  ValueVec items_;    // snapshot form
  std::size_t cursor_ = 0;
};

ScriptResultOf<ScriptValueIter> value_iter(const ScriptValue& v);
// The next item, or an absent value when the iteration is over.
ScriptValue value_iter_next(ScriptValueIter& it);

// Stable sort by value_order. A failed comparison stores its error in *error
// (replacing an earlier one) and counts as not Less; the sort still runs to its end.
void sort_values_stable(ValueVec& items, std::optional<ScriptError>* error);

ScriptResult builtin_reversed(const ScriptValue& v);
ScriptResult builtin_enumerate(const ScriptValue& v, std::int64_t start);

}  // namespace ov

// Stable sorting by value_order. The comparison can fail and need not be consistent
// (NaN, mixed kinds), so the sort is written out: a library sort given such a
// comparator may read out of bounds. Here every step only moves items between
// positions it owns, whatever the comparisons answer.
#include <algorithm>
#include <optional>
#include <utility>

#include "ov/compare.hpp"

namespace ov {
namespace {

constexpr std::size_t kInsertionSortMax = 20;

// x orders before y. A failed comparison is stored (replacing an earlier one) and
// counts as not Less.
bool orders_less(const ScriptValue& x, const ScriptValue& y, std::optional<ScriptError>* error) {
  auto r = value_order(x, y);
  if (!r.ok()) {
    if (error) *error = std::move(r).error();
    return false;
  }
  return r.value() == Ordering::Less;
}

// Moves items[tail] left past every earlier item (down to begin) before which it orders Less.
void insert_tail_by_order(ValueVec& items, std::size_t begin, std::size_t tail, std::optional<ScriptError>* error) {
  std::size_t j = tail;
  while (j > begin && orders_less(items[tail], items[j - 1], error)) --j;
  if (j == tail) return;
  ScriptValue moving = std::move(items[tail]);
  for (std::size_t k = tail; k > j; --k) items[k] = std::move(items[k - 1]);
  items[j] = std::move(moving);
}

void insertion_sort(ValueVec& items, std::size_t begin, std::size_t end, std::optional<ScriptError>* error) {
  for (std::size_t i = begin + 1; i < end; ++i) insert_tail_by_order(items, begin, i, error);
}

// Merges the sorted runs [lo, mid) and [mid, hi) through buffer. Taking from the right
// run only when it orders strictly before the left keeps equal items in order.
void merge_runs(ValueVec& items, ValueVec& buffer, std::size_t lo, std::size_t mid, std::size_t hi,
                std::optional<ScriptError>* error) {
  std::size_t i = lo, j = mid, out = lo;
  while (i < mid && j < hi) {
    if (orders_less(items[j], items[i], error)) buffer[out++] = std::move(items[j++]);
    else buffer[out++] = std::move(items[i++]);
  }
  while (i < mid) buffer[out++] = std::move(items[i++]);
  while (j < hi) buffer[out++] = std::move(items[j++]);
  for (std::size_t k = lo; k < hi; ++k) items[k] = std::move(buffer[k]);
}

}  // namespace

void sort_values_stable(ValueVec& items, std::optional<ScriptError>* error) {
  const std::size_t n = items.size();
  if (n <= kInsertionSortMax) {
    insertion_sort(items, 0, n, error);
    return;
  }
  // Bottom-up: runs of the insertion size first, then merges of doubling width.
  for (std::size_t lo = 0; lo < n; lo += kInsertionSortMax) {
    insertion_sort(items, lo, std::min(lo + kInsertionSortMax, n), error);
  }
  ValueVec buffer(n);
  for (std::size_t width = kInsertionSortMax; width < n; width *= 2) {
    for (std::size_t lo = 0; lo + width < n; lo += 2 * width) {
      merge_runs(items, buffer, lo, lo + width, std::min(lo + 2 * width, n), error);
    }
  }
}

}  // namespace ov

// Private: the stable sort behind sorted() and sort_values_stable. Its comparison can
// fail and need not be consistent (NaN, mixed kinds), so the sort is written out: a
// library sort given such a comparator may read out of bounds. Here every step only
// moves items between positions it owns, whatever the comparisons answer.
#pragma once

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "ov/compare.hpp"

namespace ov {

// value_order(a, b) is `wanted`. A failed comparison is stored in *error (replacing an
// earlier one; no slot keeps nothing) and counts as false.
bool value_order_is(const ScriptValue& a, const ScriptValue& b, Ordering wanted, std::optional<ScriptError>* error);

namespace detail {

inline constexpr std::size_t kInsertionSortMax = 20;

// Moves items[tail] left past every earlier item (down to begin) that it orders before.
template <class T, class Less>
void insert_tail(std::vector<T>& items, std::size_t begin, std::size_t tail, Less& less) {
  std::size_t j = tail;
  while (j > begin && less(items[tail], items[j - 1])) --j;
  if (j == tail) return;
  T moving = std::move(items[tail]);
  for (std::size_t k = tail; k > j; --k) items[k] = std::move(items[k - 1]);
  items[j] = std::move(moving);
}

// Merges the sorted runs [lo, mid) and [mid, hi) through buffer. Taking from the right
// run only when it orders strictly before the left keeps equal items in order.
template <class T, class Less>
void merge_runs(std::vector<T>& items, std::vector<T>& buffer, std::size_t lo, std::size_t mid, std::size_t hi,
                Less& less) {
  std::size_t i = lo, j = mid, out = lo;
  while (i < mid && j < hi) {
    if (less(items[j], items[i])) buffer[out++] = std::move(items[j++]);
    else buffer[out++] = std::move(items[i++]);
  }
  while (i < mid) buffer[out++] = std::move(items[i++]);
  while (j < hi) buffer[out++] = std::move(items[j++]);
  for (std::size_t k = lo; k < hi; ++k) items[k] = std::move(buffer[k]);
}

}  // namespace detail

// Stable sort by `less`: insertion sort of short runs, then bottom-up merges of doubling
// width.
template <class T, class Less>
void stable_sort_by(std::vector<T>& items, Less less) {
  const std::size_t n = items.size();
  const std::size_t run = detail::kInsertionSortMax;
  for (std::size_t lo = 0; lo < n; lo += run) {
    const std::size_t end = std::min(lo + run, n);
    for (std::size_t i = lo + 1; i < end; ++i) detail::insert_tail(items, lo, i, less);
  }
  if (n <= run) return;
  std::vector<T> buffer(n);
  for (std::size_t width = run; width < n; width *= 2) {
    for (std::size_t lo = 0; lo + width < n; lo += 2 * width) {
      detail::merge_runs(items, buffer, lo, lo + width, std::min(lo + 2 * width, n), less);
    }
  }
}

}  // namespace ov

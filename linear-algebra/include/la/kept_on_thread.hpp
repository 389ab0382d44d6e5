// What a computation found for the last input it was asked about on this thread, kept so
// that the next question about the same input is answered at once. A body and then the
// check of the same answer ask the costliest exact computations (the characteristic
// polynomial, its Sturm chain, the proof of its roots, the eigenvectors of the exact
// entries) of the same input, one after the other, on one thread.
#pragma once

#include <algorithm>
#include <optional>
#include <utility>

namespace la {

// One entry: the last key and what was found for it. A site keeps one as a thread_local,
// so that threads never share it.
template <class Key, class Value>
class KeptOnThread {
 public:
  // What was kept for `key`, or nothing when the last key was another.
  const Value* find(const Key& key) const { return kept_ && kept_->first == key ? &kept_->second : nullptr; }
  // The same, to be added to (a value that gathers answers about one key).
  Value* find(const Key& key) { return kept_ && kept_->first == key ? &kept_->second : nullptr; }
  // The same for a key given as a range of its elements (a span of a vector key), so that
  // a look-up copies nothing.
  template <class Range>
  Value* find_elements(const Range& key) {
    return kept_ && std::ranges::equal(kept_->first, key) ? &kept_->second : nullptr;
  }

  // Keeps `value` for `key` in place of whatever was kept, and hands it back.
  Value& keep(Key key, Value value) {
    kept_.emplace(std::move(key), std::move(value));
    return kept_->second;
  }

 private:
  std::optional<std::pair<Key, Value>> kept_;
};

}  // namespace la

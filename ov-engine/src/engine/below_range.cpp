#include "ov/below_range.hpp"

#include <algorithm>
#include <vector>

namespace ov {
namespace {

constexpr std::string_view kBelowRange = " below the double range (about 2.2e-308)";

std::string joined(const std::vector<std::string_view>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text;
}

}  // namespace

std::optional<std::string> below_range_line(std::initializer_list<ShownNumbers> shown) {
  // "entries of L" and "entries of U" are said together as "entries of L and U".
  constexpr std::string_view kEntriesOf = "entries of ";
  std::vector<std::string_view> single, entries_of, others;
  bool all_zero = true;  // every single number named is a 0 shown for a nonzero value
  for (const ShownNumbers& s : shown) {
    const bool below = s.rounded_to_zero || std::any_of(s.values.begin(), s.values.end(), shown_below_range);
    if (!below) continue;
    if (s.one_number) {
      single.push_back(s.phrase);
      all_zero = all_zero && s.rounded_to_zero;
    } else if (s.phrase.starts_with(kEntriesOf)) {
      entries_of.push_back(s.phrase.substr(kEntriesOf.size()));
    } else {
      others.push_back(s.phrase);
    }
  }
  if (single.empty() && entries_of.empty() && others.empty()) return std::nullopt;
  const std::string range(kBelowRange);
  if (entries_of.empty() && others.empty()) {
    // Single numbers shown as 0 are said to be no zeros in so many words: a determinant
    // shown as 0 is otherwise read as singular.
    const bool one = single.size() == 1;
    if (all_zero) {
      return joined(single) + (one ? " is not zero: it lies" : " are not zero: they lie") + range +
             (one ? " and is shown as its nearest double, 0" : " and are shown as their nearest doubles, 0");
    }
    if (one) return joined(single) + " lies" + range + ": it is shown as its nearest double";
  }
  std::vector<std::string_view> plural(others);
  const std::string entries = std::string(kEntriesOf) + joined(entries_of);
  if (!entries_of.empty()) plural.insert(plural.begin(), entries);
  const std::string some = plural.empty() ? std::string() : "some " + joined(plural);
  std::vector<std::string_view> named(single);
  if (!some.empty()) named.push_back(some);
  return joined(named) + " lie" + range + ": each is shown as its nearest double, 0 where it rounds to zero";
}

bool is_below_range_line(std::string_view assumption) { return assumption.find(kBelowRange) != std::string_view::npos; }

}  // namespace ov

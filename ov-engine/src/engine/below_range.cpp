#include "ov/below_range.hpp"

#include <algorithm>
#include <vector>

namespace ov {
namespace {

constexpr std::string_view kBelowRange = " below the double range (about 2.2e-308)";
constexpr std::string_view kEntriesOf = "entries of ";
constexpr std::string_view kOneNotZero = " is not zero: it lies";
constexpr std::string_view kSomeNotZero = " are not zero: they lie";
constexpr std::string_view kZeroWhereRounded = ", 0 where it rounds to zero";

std::string joined(const std::vector<std::string_view>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text;
}

// The outputs the line names in one clause: single numbers, outputs of entries ("entries
// of L" and "entries of U" said together as "entries of L and U") and other lists.
struct Named {
  std::vector<std::string_view> single, entries_of, others;
  bool all_zero = true;  // every single number named is a 0 shown for a nonzero value

  void add(const ShownNumbers& s) {
    if (s.one_number) {
      single.push_back(s.phrase);
      all_zero = all_zero && s.rounded_to_zero;
    } else if (s.phrase.starts_with(kEntriesOf)) {
      entries_of.push_back(s.phrase.substr(kEntriesOf.size()));
    } else {
      others.push_back(s.phrase);
    }
  }
  bool empty() const { return single.empty() && entries_of.empty() && others.empty(); }
  bool only_singles() const { return entries_of.empty() && others.empty(); }

  // "the residual and some entries of the solution and singular values"
  std::string subject() const {
    std::vector<std::string_view> plural(others);
    const std::string entries = std::string(kEntriesOf) + joined(entries_of);
    if (!entries_of.empty()) plural.insert(plural.begin(), entries);
    const std::string some = plural.empty() ? std::string() : "some " + joined(plural);
    std::vector<std::string_view> named(single);
    if (!some.empty()) named.push_back(some);
    return joined(named);
  }
};

// Of numbers each shown as the double nearest its exact value.
std::string nearest_clause(const Named& n) {
  const std::string range(kBelowRange);
  if (n.only_singles()) {
    // Single numbers shown as 0 are said to be no zeros in so many words: a determinant
    // shown as 0 is otherwise read as singular.
    const bool one = n.single.size() == 1;
    if (n.all_zero) {
      return joined(n.single) + std::string(one ? kOneNotZero : kSomeNotZero) + range +
             (one ? " and is shown as its nearest double, 0" : " and are shown as their nearest doubles, 0");
    }
    if (one) return joined(n.single) + " lies" + range + ": it is shown as its nearest double";
  }
  return n.subject() + " lie" + range + ": each is shown as its nearest double" + std::string(kZeroWhereRounded);
}

// Of subnormals a method in doubles formed: true of them whatever their error.
std::string fewer_digits_clause(const Named& n) {
  const std::string range(kBelowRange);
  if (n.only_singles() && n.single.size() == 1) {
    return n.subject() + " lies" + range + ", where a double keeps fewer of its digits";
  }
  return n.subject() + " lie" + range + ", where a double keeps fewer of their digits";
}

}  // namespace

std::optional<std::string> below_range_line(std::initializer_list<ShownNumbers> shown) {
  Named nearest, formed;
  for (const ShownNumbers& s : shown) {
    const bool subnormal = std::any_of(s.values.begin(), s.values.end(), is_subnormal);
    if (s.nearest && (subnormal || s.rounded_to_zero)) {
      nearest.add(s);
    } else if (!s.nearest && subnormal) {
      formed.add(s);
    }
  }
  if (nearest.empty() && formed.empty()) return std::nullopt;
  std::string line;
  if (!nearest.empty()) line = nearest_clause(nearest);
  if (!formed.empty()) line += (line.empty() ? "" : "; ") + fewer_digits_clause(formed);
  return line;
}

bool is_below_range_line(std::string_view assumption) { return assumption.find(kBelowRange) != std::string_view::npos; }

bool says_zero_shown_for_nonzero(std::string_view line) {
  return says_one_number_not_zero(line) || line.find(kSomeNotZero) != std::string_view::npos ||
         line.find(kZeroWhereRounded) != std::string_view::npos;
}

bool says_one_number_not_zero(std::string_view line) { return line.find(kOneNotZero) != std::string_view::npos; }

}  // namespace ov

// Lists of texts in byte order.
#include "ov/string_lists.hpp"

#include <algorithm>
#include <utility>

namespace ov {

// Bytes compare as unsigned, so the lead byte 0xC3 of an accented letter sorts after "z" (0x7A);
// as a signed char it would be negative and sort before it. A text that is a prefix of another
// comes first.
bool bytes_less(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

void sort_strings(std::vector<std::string>& list) {
  std::stable_sort(list.begin(), list.end(), [](const std::string& a, const std::string& b) { return bytes_less(a, b); });
}

void insertion_sort_strings(std::vector<std::string>& list) {
  for (std::size_t i = 1; i < list.size(); ++i)
    for (std::size_t j = i; j > 0 && bytes_less(list[j], list[j - 1]); --j) std::swap(list[j], list[j - 1]);
}

// std::unique drops only neighbouring repeats, so equal texts must already stand side by side.
void dedup_strings(std::vector<std::string>& list) { list.erase(std::unique(list.begin(), list.end()), list.end()); }

}  // namespace ov

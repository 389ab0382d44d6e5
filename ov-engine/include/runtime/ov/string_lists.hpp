// Lists of texts in byte order: the order the question reader's vocabulary and the
// figures' variable lists are kept in, compared as unsigned bytes so that a UTF-8 text
// sorts after every ASCII one whatever the platform's char signedness.
// Implemented in src/text/string_lists.cpp.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ov {

bool bytes_less(std::string_view a, std::string_view b);
// Stable sort in byte order.
void sort_strings(std::vector<std::string>& list);
// The same order by insertion, cheaper for the short lists of one capability or formula.
void insertion_sort_strings(std::vector<std::string>& list);
// Drops repeats that stand next to each other (after sorting: all repeats).
void dedup_strings(std::vector<std::string>& list);

}  // namespace ov

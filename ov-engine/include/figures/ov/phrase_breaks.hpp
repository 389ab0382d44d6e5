// Where a text a figure writes may go on to a new line: only between phrases, never inside
// an expression it writes. Not inside brackets or bars ("[0.1, 0.2]", "|u x v|"), and not
// beside a sign between operands ("u + v", "u x v", "|u x v| / 2", "ad - bc", "= -0.01"),
// so that no line ends or begins in the middle of a formula and no line reads as a formula
// it is not ("v = -0.01" under "Entry 1 of the vector u x"). The figures set their own
// texts by this rule, and the window sets a figure's title and caption by it.
// Implemented in src/figures/.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace ov {

// The byte offsets of the blanks of `text` where a line may break, in order.
std::vector<std::size_t> phrase_breaks(std::string_view text);

}  // namespace ov

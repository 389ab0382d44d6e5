// Private: the texts of a page read as the renaming of symbol_names.cpp reads them, for
// the choice of its names (name_choice.cpp). Implemented in symbol_names.cpp.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "ov/json.hpp"

namespace ov::symbol_texts {

// The letters and words the texts and formula trees use for something else than the
// symbols, once each: "I" of "[A | I]", "x" of "written out in x", the index letters of
// "a_ij", and y beside the variable x of a function ("p(x)"), which a y would read as the
// value of. An article ("a matrix"), the "x" of "10 x 10" and a quoted value are none.
std::vector<std::string> words_used_otherwise(std::span<const std::string> symbols, std::span<const std::string> texts,
                                              std::span<const JsonValue* const> trees);

}  // namespace ov::symbol_texts

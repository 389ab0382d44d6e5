// The asked output of a procedure reading and the checks of the question's words.
// (The checks come in a later change.)
#include "reader/reading_state.hpp"

namespace ov::reader_detail {

void check_reading(ReadingState&) {}

}  // namespace ov::reader_detail

// The values a question states without a name: lists, free numbers and choice words.
// (Placement comes in the next change; until then such values stay unread.)
#include "reader/reading_state.hpp"

namespace ov::reader_detail {

void collect_and_place_lists(ReadingState&) {}
void place_free_numbers(ReadingState&) {}
void read_choice_inputs(ReadingState&) {}

}  // namespace ov::reader_detail

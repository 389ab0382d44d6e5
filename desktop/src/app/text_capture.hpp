// A record of the texts the window drew in one frame, for tests that check what a user
// reads without looking at pixels. Off (a null pointer) in the program.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text_fit.hpp"

namespace orvane {

// Where drawn texts go while a test captures them, one line each; GUI thread only.
inline std::string* text_capture = nullptr;

// A no-break space reads as a blank and is noted as one, so that a test finds a text by the
// blanks it is written with wherever the window keeps a line from breaking there.
inline void note_drawn_text(std::string_view text) {
  if (!text_capture) return;
  for (std::size_t at = 0;;) {
    const std::size_t space = text.find(kNoBreakSpace, at);
    text_capture->append(text.substr(at, space - at));
    if (space == std::string_view::npos) break;
    text_capture->push_back(' ');
    at = space + kNoBreakSpace.size();
  }
  text_capture->push_back('\n');
}

}  // namespace orvane

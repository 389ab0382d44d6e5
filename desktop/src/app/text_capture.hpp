// A record of the texts the window drew in one frame, for tests that check what a user
// reads without looking at pixels. Off (a null pointer) in the program.
#pragma once

#include <string>
#include <string_view>

namespace orvane {

// Where drawn texts go while a test captures them, one line each; GUI thread only.
inline std::string* text_capture = nullptr;

inline void note_drawn_text(std::string_view text) {
  if (text_capture) {
    text_capture->append(text);
    text_capture->push_back('\n');
  }
}

}  // namespace orvane

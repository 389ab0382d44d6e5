// Trimming of Unicode white space at both ends of a UTF-8 text.
#pragma once

#include <string_view>

namespace orvane {

// `text` without the White_Space characters at its ends (tab to carriage return, space,
// next line, no-break space, the Ogham mark, the typographic spaces U+2000 to U+200A,
// the line and paragraph separators, narrow no-break space, medium mathematical space
// and the ideographic space).
std::string_view trim_text(std::string_view text);
// Only the leading white space removed.
std::string_view trim_text_start(std::string_view text);

}  // namespace orvane

// Unicode White_Space at the ends of a UTF-8 text, by the Unicode character database: tab
// to carriage return, space, next line, no-break space, the Ogham space mark, the spaces
// U+2000 to U+200A, the line and paragraph separators, the narrow no-break space, the
// medium mathematical space and the ideographic space; not the zero-width space, and not
// the separators U+001C to U+001F. A cut or ill-formed character is never white space.
// Implemented in src/text/unicode_text.cpp.
#pragma once

#include <string_view>

namespace ov {

// `text` without the White_Space at its two ends, or at its start only.
std::string_view trim_white(std::string_view text);
std::string_view trim_white_start(std::string_view text);

}  // namespace ov

// Fitting a text into the room the window gives it: cut to a number of characters, broken
// into lines only at blanks or between the items of a list, or ended with "…" where one
// line must hold it. Widths are measured with the glyph advances of a Dear ImGui font.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct ImFont;

namespace orvane {

// `text` whole when it has at most `max_characters` characters (UTF-8 characters, not
// bytes); otherwise its first `max_characters` characters followed by `mark`.
std::string cut_text(std::string_view text, std::size_t max_characters, std::string_view mark);

// One line of a text broken to a width: the line is text[begin, end) and the next line
// starts at `next` (after the blanks, the no-break space or the newline the line ended at).
struct TextLine {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t next = 0;
};

// The line of `text` that starts at `begin`, as wide as fits in `width` drawn with `font`
// at `size` points. A line ends at a newline, else before the last blank run that lets it
// fit, else (a line without blanks, such as "[1,2,3,…]") after the last "," or ";" that
// fits, else before the last no-break space that fits; only a line with none of them is cut
// where the width ends. So a number is never broken while a blank or a list separator is
// at hand, nor a word while a no-break space is. A line holds at least one character.
TextLine next_text_line(std::string_view text, std::size_t begin, float width, const ImFont& font, float size);

// The width of `text` drawn with `font` at `size` points, newlines not counted.
float text_width(std::string_view text, const ImFont& font, float size);

// How many bytes of `text` to keep so that they, followed by "…", fit in `width`: the whole
// size when the whole text fits without a mark; otherwise the longest start that fits with
// the mark, without the blanks it would end on.
std::size_t ellipsis_cut(std::string_view text, float width, const ImFont& font, float size);

inline constexpr std::string_view kEllipsis = "\u2026";
// Drawn as a blank, and no line is broken at it.
inline constexpr std::string_view kNoBreakSpace = "\u00A0";

}  // namespace orvane

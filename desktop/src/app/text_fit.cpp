#include "text_fit.hpp"

#include <imgui.h>
#include <imgui_internal.h>

namespace orvane {

namespace {

bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

bool is_blank(unsigned int c) { return c == ' ' || c == '\t'; }

constexpr unsigned int kNoBreakSpaceCode = 0xA0;

// The character at `i` and its length in bytes, as Dear ImGui reads it when it draws.
unsigned int char_at(std::string_view text, std::size_t i, std::size_t& length) {
  const unsigned char byte = static_cast<unsigned char>(text[i]);
  if (byte < 0x80) {
    length = 1;
    return byte;
  }
  unsigned int c = 0;
  const int n = ImTextCharFromUtf8(&c, text.data() + i, text.data() + text.size());
  length = n > 0 ? static_cast<std::size_t>(n) : 1;
  return c;
}

// The advance of one character as Dear ImGui measures it; a carriage return takes no room.
float advance(const ImFont& font, unsigned int c, float scale) {
  if (c == '\r') return 0.0f;
  return font.GetCharAdvance(static_cast<ImWchar>(c)) * scale;
}

float scale_of(const ImFont& font, float size) { return font.FontSize > 0.0f ? size / font.FontSize : 1.0f; }

}  // namespace

std::string cut_text(std::string_view text, std::size_t max_characters, std::string_view mark) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (is_continuation(text[i])) continue;
    if (characters == max_characters) {
      std::string out;
      out.reserve(i + mark.size());
      out.append(text.substr(0, i));
      out.append(mark);
      return out;
    }
    ++characters;
  }
  return std::string(text);
}

TextLine next_text_line(std::string_view text, std::size_t begin, float width, const ImFont& font, float size) {
  const float scale = scale_of(font, size);
  // The last places where the line could end: before a blank run, after a list separator
  // (used only on a line without blanks), and before a no-break space (used only on a line
  // with neither); npos while there is none.
  constexpr std::size_t kNone = std::string_view::npos;
  std::size_t blank_end = kNone, blank_next = kNone, item_end = kNone, joined_end = kNone;
  float x = 0.0f;
  std::size_t i = begin;
  while (i < text.size()) {
    std::size_t length = 1;
    const unsigned int c = char_at(text, i, length);
    if (c == '\n') return {begin, i, i + 1};
    if (is_blank(c)) {
      // Blanks may hang past the edge; the line can end before them once it holds
      // something.
      const std::size_t run = i;
      while (i < text.size() && is_blank(static_cast<unsigned char>(text[i]))) {
        x += advance(font, static_cast<unsigned char>(text[i]), scale);
        ++i;
      }
      if (run > begin) {
        blank_end = run;
        blank_next = i;
      }
      continue;
    }
    if (c == kNoBreakSpaceCode && i > begin) joined_end = i;
    const float w = advance(font, c, scale);
    if (x + w > width && i > begin) {
      if (blank_end != kNone) return {begin, blank_end, blank_next};
      if (item_end != kNone) {
        // A no-break space after the separator is not drawn at the next line's start.
        const bool joined = text.substr(item_end).starts_with(kNoBreakSpace);
        return {begin, item_end, item_end + (joined ? kNoBreakSpace.size() : 0)};
      }
      if (joined_end != kNone) return {begin, joined_end, joined_end + kNoBreakSpace.size()};
      return {begin, i, i};
    }
    x += w;
    i += length;
    if (c == ',' || c == ';') item_end = i;
  }
  return {begin, text.size(), text.size()};
}

float text_width(std::string_view text, const ImFont& font, float size) {
  const float scale = scale_of(font, size);
  float x = 0.0f;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 1;
    const unsigned int c = char_at(text, i, length);
    if (c != '\n') x += advance(font, c, scale);
    i += length;
  }
  return x;
}

std::size_t ellipsis_cut(std::string_view text, float width, const ImFont& font, float size) {
  if (text_width(text, font, size) <= width) return text.size();
  const float room = width - text_width(kEllipsis, font, size);
  const float scale = scale_of(font, size);
  float x = 0.0f;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 1;
    const unsigned int c = char_at(text, i, length);
    x += advance(font, c, scale);
    if (x > room) break;
    i += length;
    if (!is_blank(c)) kept = i;
  }
  return kept;
}

}  // namespace orvane

// How wide a figure text is set, and how a line too wide for its room is shortened. The
// widths are the advance widths of the faces the desktop renders figures with (DejaVu
// Sans, Sans Bold and Sans Mono 2.37), in units of 1/2048 em; kerning only narrows a
// line, so a sum of advances never underestimates it. Bold monospace is the regular face
// emboldened, which keeps its advances.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "line_breaks.hpp"
#include "ov/figures.hpp"
#include "ov/utf8.hpp"

namespace ov {
namespace {

constexpr double kUnitsPerEm = 2048;
constexpr std::uint16_t kMonoAdvance = 1233;
// A character outside the tables is taken as one em wide: no face here sets one wider
// in the texts figures write, so such a line is never underestimated.
constexpr std::uint16_t kUnknownAdvance = 2048;
constexpr std::uint16_t kEllipsisSans = 2048;
constexpr char32_t kEllipsis = 0x2026;
constexpr std::string_view kEllipsisText = "\xE2\x80\xA6";

// Advances of U+0020 to U+007E.
constexpr std::array<std::uint16_t, 95> kSans = {
    651,  821,  942,  1716, 1303, 1946, 1597, 563,  799,  799,  1024, 1716, 651,  739,  651,  690,  1303, 1303, 1303,
    1303, 1303, 1303, 1303, 1303, 1303, 1303, 690,  690,  1716, 1716, 1716, 1087, 2048, 1401, 1405, 1430, 1577, 1294,
    1178, 1587, 1540, 604,  604,  1343, 1141, 1767, 1532, 1612, 1235, 1612, 1423, 1300, 1251, 1499, 1401, 2025, 1403,
    1251, 1403, 799,  690,  799,  1716, 1024, 1024, 1255, 1300, 1126, 1300, 1260, 721,  1300, 1298, 569,  569,  1186,
    569,  1995, 1298, 1253, 1300, 1300, 842,  1067, 803,  1298, 1212, 1675, 1212, 1212, 1075, 1303, 690,  1303, 1716};
constexpr std::array<std::uint16_t, 95> kSansBold = {
    713,  934,  1067, 1716, 1425, 2052, 1786, 627,  936,  936,  1071, 1716, 778,  850,  778,  748,  1425, 1425, 1425,
    1425, 1425, 1425, 1425, 1425, 1425, 1425, 819,  819,  1716, 1716, 1716, 1188, 2048, 1585, 1561, 1503, 1700, 1399,
    1399, 1681, 1714, 762,  762,  1587, 1305, 2038, 1714, 1741, 1501, 1741, 1577, 1475, 1397, 1663, 1585, 2259, 1579,
    1483, 1485, 936,  748,  936,  1716, 1024, 1024, 1382, 1466, 1214, 1466, 1389, 891,  1466, 1458, 702,  702,  1362,
    702,  2134, 1458, 1407, 1466, 1466, 1010, 1219, 979,  1458, 1335, 1892, 1321, 1335, 1192, 1458, 748,  1458, 1716};

std::uint16_t advance(char32_t c, FigureFace face) {
  if (c >= 0x20 && c <= 0x7E) {
    if (face == FigureFace::Mono) return kMonoAdvance;
    return (face == FigureFace::Sans ? kSans : kSansBold)[c - 0x20];
  }
  if (c == kEllipsis) return face == FigureFace::Mono ? kMonoAdvance : kEllipsisSans;
  return kUnknownAdvance;
}

double em(FigureTextStyle style) { return style.size / kUnitsPerEm; }

// The longest start of the text that ends at a cut the caller allows and, followed by
// the closing text the cut asks for, fits the room; empty when none does.
// `cut_at(text, i, open, close)` tells whether a cut may fall before byte i and writes its
// closing text into `close`; `open` holds the closing brackets still owed at i.
template <class CutAt>
std::string longest_fitting_start(std::string_view text, FigureTextStyle style, double room, CutAt cut_at) {
  const double scale = em(style);
  double width = 0;  // of text[0, i)
  std::size_t best = 0;
  std::string best_close, close;
  bool found = false;
  std::vector<char> open;
  for (std::size_t i = 0; i < text.size();) {
    close.clear();
    if (i > 0 && cut_at(text, i, open, close) && width + figure_text_width(close, style) <= room) {
      best = i;
      best_close = close;
      found = true;
    }
    const char32_t c = utf8::next(text, i);
    if (c == '[' || c == '(') open.push_back(c == '[' ? ']' : ')');
    if ((c == ']' || c == ')') && !open.empty()) open.pop_back();
    width += advance(c, style.face) * scale;
    if (width > room) break;
  }
  if (!found) return {};
  std::string out(text.substr(0, best));
  out += best_close;
  return out;
}

std::string closing(const std::vector<char>& open) { return std::string(open.rbegin(), open.rend()); }

}  // namespace

double figure_text_width(std::string_view text, FigureTextStyle style) {
  std::uint32_t units = 0;
  for (std::size_t i = 0; i < text.size();) units += advance(utf8::next(text, i), style.face);
  return units * em(style);
}

std::string fit_words(std::string_view text, FigureTextStyle style, double room) {
  if (figure_text_width(text, style) <= room) return std::string(text);
  // Before a blank, or before the comma, semicolon or colon that ends a word.
  const auto between_words = [](std::string_view t, std::size_t i, const std::vector<char>&, std::string& close) {
    const bool mark = t[i] == ',' || t[i] == ';' || t[i] == ':';
    const bool word_ends = t[i] == ' ' ? std::string_view(" ,;:").find(t[i - 1]) == std::string_view::npos
                                       : mark && i + 1 < t.size() && t[i + 1] == ' ';
    if (!word_ends) return false;
    close = kEllipsisText;
    return true;
  };
  // Between phrases first, so that the words kept end no expression halfway ("|u x…").
  const std::vector<std::size_t> breaks = svg::cut_points(text);
  const auto between_phrases = [&](std::string_view t, std::size_t i, const std::vector<char>& open,
                                   std::string& close) {
    const std::size_t blank = t[i] == ' ' ? i : i + 1;
    return std::binary_search(breaks.begin(), breaks.end(), blank) && between_words(t, i, open, close);
  };
  std::string phrases = longest_fitting_start(text, style, room, between_phrases);
  if (!phrases.empty()) return phrases;
  std::string words = longest_fitting_start(text, style, room, between_words);
  if (!words.empty()) return words;
  // One long word: cut between characters.
  const auto anywhere = [](std::string_view t, std::size_t i, const std::vector<char>&, std::string& close) {
    if (t[i - 1] == ' ') return false;
    close = kEllipsisText;
    return true;
  };
  return longest_fitting_start(text, style, room, anywhere);
}

std::string fit_values(std::string_view text, FigureTextStyle style, double room) {
  if (figure_text_width(text, style) <= room) return std::string(text);
  // After a whole list item ("[2, …]") or a whole statement ("ok = yes"): statements
  // left out leave no mark, since a "…" alone would stand for a statement it does not
  // begin to show.
  const auto after_value = [](std::string_view t, std::size_t i, const std::vector<char>& open, std::string& close) {
    const std::string_view rest = t.substr(i);
    if (!open.empty() && rest.substr(0, 2) == ", ") {
      close = ", ";
      close += kEllipsisText;
      close += closing(open);
      return true;
    }
    if (open.empty() && rest.substr(0, 1) == ";") {
      close.clear();
      return true;
    }
    return false;
  };
  std::string values = longest_fitting_start(text, style, room, after_value);
  return values.empty() ? fit_words(text, style, room) : values;
}

}  // namespace ov

// A question's line breaks on one line and back: the Ask box holds one line, so a question
// pasted over several lines shows each break as a mark, and the reader reads that mark as
// the break it stands for. The two texts are then one reading, whichever path brought the
// question.
#include <string>
#include <string_view>

#include "ov/ask.hpp"
#include "ov/unicode.hpp"

namespace ov {
namespace {

// The length of the line break that starts at byte k (CR LF counts as one), or 0. The
// breaks are those that end a line: LF, VT, FF, CR, NEL, LS and PS.
std::size_t line_break_at(std::string_view text, std::size_t k) {
  const char c = text[k];
  if (c == '\r') return k + 1 < text.size() && text[k + 1] == '\n' ? 2 : 1;
  if (c == '\n' || c == '\v' || c == '\f') return 1;
  const std::string_view rest = text.substr(k);
  if (rest.starts_with("\u0085")) return 2;
  if (rest.starts_with("\u2028") || rest.starts_with("\u2029")) return 3;
  return 0;
}

// The text with each line break written as `line_break` and each tab as a blank.
std::string with_breaks_as(std::string_view text, std::string_view line_break) {
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t k = 0; k < text.size();) {
    if (const std::size_t n = line_break_at(text, k)) {
      out += line_break;
      k += n;
    } else if (text.substr(k).starts_with(kLineBreakMark)) {
      out += line_break;
      k += kLineBreakMark.size();
    } else {
      out += text[k] == '\t' ? ' ' : text[k];
      ++k;
    }
  }
  return out;
}

}  // namespace

std::string question_on_one_line(std::string_view text) { return with_breaks_as(text, kLineBreakMark); }

std::string question_as_written(std::string_view text) {
  // A plain one-line question, the most common kind, is read as it is.
  if (text.find_first_of("\t\n\v\f\r\xC2\xE2") == std::string_view::npos) return std::string(trim_white(text));
  return std::string(trim_white(with_breaks_as(text, "\n")));
}

}  // namespace ov

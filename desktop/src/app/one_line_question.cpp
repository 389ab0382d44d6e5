#include "one_line_question.hpp"

#include <imgui.h>

#include <vector>

#include "ov/unicode.hpp"

namespace orvane {
namespace {

bool is_break(char c) { return c == '\n' || c == '\r'; }

// Whether the text after its last sentence or clause end holds an "=" outside brackets:
// an equation or a naming ends there.
bool ends_an_equation(std::string_view text) {
  int depth = 0;
  bool equation = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '(' || c == '[' || c == '{') {
      ++depth;
    } else if (c == ')' || c == ']' || c == '}') {
      --depth;
    } else if (c == '=' && depth <= 0) {
      equation = true;
    } else if ((c == '.' || c == ';' || c == '?' || c == '!') && depth <= 0 && i + 1 < text.size() &&
               text[i + 1] == ' ') {
      equation = false;  // a new sentence or clause begins
    }
  }
  return equation;
}

// How many brackets the text leaves open.
int open_brackets(std::string_view text) {
  int depth = 0;
  for (char c : text) {
    if (c == '(' || c == '[' || c == '{') ++depth;
    if (c == ')' || c == ']' || c == '}') --depth;
  }
  return depth;
}

// Whether a line holds only numbers apart by blanks, two or more: a row of a matrix pasted
// one row a line.
bool is_number_row(std::string_view line) {
  std::size_t numbers = 0;
  bool in_number = false;
  bool digit = false;
  for (const char c : line) {
    if (c == ' ' || c == '\t') {
      if (in_number && !digit) return false;
      in_number = false;
      continue;
    }
    if (!in_number) {
      in_number = true;
      digit = false;
      ++numbers;
    }
    if (c >= '0' && c <= '9') digit = true;
    else if (c != '.' && c != '-' && c != '+' && c != 'e' && c != 'E') return false;
  }
  return numbers >= 2 && (!in_number || digit);
}

}  // namespace

std::string question_on_one_line(std::string_view text) {
  if (text.find_first_of("\n\r\t") == std::string_view::npos) return std::string(text);
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !is_break(text[i])) continue;
    lines.push_back(text.substr(start, i - start));
    if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // Each line loses its blanks at a break; the text's own ends are kept.
  const auto trim_end = [](std::string_view line) {
    const std::string_view t = ov::trim_white(line);
    return line.substr(0, t.empty() ? 0 : static_cast<std::size_t>(t.data() + t.size() - line.data()));
  };
  std::string out;
  bool lead = false;  // the text opens with a break: a blank keeps it apart from what stands before
  bool row_before = false;  // the line before is a row of numbers
  for (std::size_t k = 0; k < lines.size(); ++k) {
    std::string_view line = lines[k];
    if (k > 0) line = ov::trim_white_start(line);
    if (k + 1 < lines.size()) line = trim_end(line);
    if (ov::trim_white(line).empty()) {
      if (out.empty()) lead = true;
      continue;
    }
    // Rows of numbers, one a line, are the rows of a matrix as the forms write it: "1 2; 3 4".
    const bool row = is_number_row(line);
    if (!out.empty()) {
      const char last = out.back();
      const bool clause_ended = last == '.' || last == ',' || last == ':' || last == ';' || last == '?' ||
                                last == '!' || last == '(' || last == '[' || last == '{';
      if (row) out += row_before ? "; " : " ";
      else out += !clause_ended && open_brackets(out) <= 0 && ends_an_equation(out) ? "; " : " ";
    } else if (lead) {
      out += ' ';
    }
    row_before = row;
    out += line;
  }
  const bool trail = is_break(text.back());
  if (trail && !out.empty() && out.back() != ' ') out += ' ';
  if (out.empty()) out = " ";
  for (char& c : out)
    if (c == '\t') c = ' ';
  return out;
}

OneLinePaste::OneLinePaste() {
  ImGuiIO& io = ImGui::GetIO();
  get_ = io.GetClipboardTextFn;
  data_ = io.ClipboardUserData;
  io.GetClipboardTextFn = &OneLinePaste::pasted;
  io.ClipboardUserData = this;
}

OneLinePaste::~OneLinePaste() {
  ImGuiIO& io = ImGui::GetIO();
  io.GetClipboardTextFn = get_;
  io.ClipboardUserData = data_;
}

const char* OneLinePaste::pasted(void* self) {
  auto* paste = static_cast<OneLinePaste*>(self);
  const char* text = paste->get_ ? paste->get_(paste->data_) : nullptr;
  if (text == nullptr) return nullptr;
  paste->text_ = question_on_one_line(text);
  return paste->text_.c_str();
}

}  // namespace orvane

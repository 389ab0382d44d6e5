// The Ask box is one line: a question pasted from a sheet, or given on the command line,
// with its equations on lines of their own keeps each line break as a separator the
// question reader reads, never as nothing ("...methods.x+y-z=-83x-y+z=-4").
#pragma once

#include <string>
#include <string_view>

namespace orvane {

// The text on one line. A line break becomes "; " after a line that ends an equation or a
// naming ("x + y = 3", "Let A = [[1, 2], [3, 4]]"), for the reader takes the two apart
// there, and a blank elsewhere: after a sentence or a clause ends (". , : ; ? !"), inside
// brackets (a matrix written over lines) and within running words. The blanks about a
// break and empty lines go; a tab is a blank. A text without either is returned as it is.
std::string question_on_one_line(std::string_view text);

// While one lives, what the toolkit pastes is on one line; made around the Ask box alone.
class OneLinePaste {
 public:
  OneLinePaste();
  ~OneLinePaste();
  OneLinePaste(const OneLinePaste&) = delete;
  OneLinePaste& operator=(const OneLinePaste&) = delete;

 private:
  static const char* pasted(void* self);
  const char* (*get_)(void*) = nullptr;
  void* data_ = nullptr;
  std::string text_;
};

}  // namespace orvane

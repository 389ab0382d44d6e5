// The Ask box is one line: a question pasted from a sheet with its equations or a matrix's
// rows on lines of their own keeps each line break as the mark the question reader reads as
// that break (ov::question_on_one_line), never as nothing ("...methods.x+y-z=-83x-y+z=-4").
#pragma once

#include <string>

namespace orvane {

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

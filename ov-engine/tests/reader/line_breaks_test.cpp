// A question's line breaks on the Ask box's one line and back: the one-line text keeps each
// break as a mark, and the reader reads the question it was made from.
#include <gtest/gtest.h>

#include <string>

#include "ov/ask.hpp"

namespace ov {
namespace {

TEST(LineBreaks, TheMarkAndEveryBreakReadAsALineOfItsOwn) {
  const struct {
    const char* text;
    const char* written;
  } cases[] = {
      {"A =\u21B5[1, 2]\u21B5[-1, 2]\u21B5Find det(A).", "A =\n[1, 2]\n[-1, 2]\nFind det(A)."},
      {"Solve:\r\n 2x + y = 4\r x - y = -1\r\n", "Solve:\n 2x + y = 4\n x - y = -1"},
      {"A =\v1 2\f3 4\u00855 6\u20287 8\u2029Find det A.", "A =\n1 2\n3 4\n5 6\n7 8\nFind det A."},
      {"Solve by Jacobi:\u21B5\u21B51.\t5x - y = 4", "Solve by Jacobi:\n\n1. 5x - y = 4"},
      // A mark or a break at either end is white space there, as a blank is.
      {"\u21B5\r\n  Find the trace of [[5]] \u21B5", "Find the trace of [[5]]"},
      {" Find  the trace of [[5]] ", "Find  the trace of [[5]]"},
      {"\u21B5", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(question_as_written(c.text), c.written) << c.text;
}

// Whatever the question, the reader reads its one-line text as the question itself.
TEST(LineBreaks, TheOneLineTextReadsAsTheQuestion) {
  for (const char* text : {"A =\n[1, 2]\n[-1, 2]\nFind det(A).", "Solve:\r\n 2x + y = 4\r\n x - y = -1\r\n",
                           "x\ry\u2028z\u0085w\vv\fu", "\t1\t2\n\n3\t4\t", "a \u21B5 b\n", "\r\n\r\n", "\xE2\x86",
                           "one line"}) {
    const std::string line = question_on_one_line(text);
    EXPECT_EQ(line.find_first_of("\n\r\t\v\f"), std::string::npos) << text;
    EXPECT_EQ(question_as_written(line), question_as_written(text)) << text;
  }
}

}  // namespace
}  // namespace ov

// A pull reader over JSON text for the strict readers of the index documents. Unlike
// the engine's JSON reader, which keeps the later of two equal member names, it hands
// every member to its caller in order, so that a record can refuse a key given twice,
// and it reads records straight from the text without building a tree first.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "ov/json.hpp"

namespace orvane::detail {

// The first fault of a document; thrown and caught inside the index readers only.
struct ReadFailure {
  std::string description;
};

class JsonCursor {
 public:
  explicit JsonCursor(std::string_view text) : text_(text) {}

  // Ends the reading with `what` and the line and column of the current position.
  [[noreturn]] void fail(std::string_view what) const;
  // "expected {what}, found {the next value's type}".
  [[noreturn]] void fail_type(std::string_view what);

  // The first character of the next token (blanks skipped); '\0' at the end.
  char peek();
  bool next_is_null();
  void read_null();

  std::string read_string(std::string_view what);
  // The decimal text of a number, exactly as written.
  std::string read_number(std::string_view what);
  void skip_value();
  // The next value as the engine's JSON value.
  ov::JsonValue capture_value();

  // Object and array walks: `first` starts true and is kept by the caller.
  void begin_object(std::string_view what);
  bool next_member(bool& first, std::string& key);
  void begin_array(std::string_view what);
  bool next_element(bool& first);

  // Only blanks may follow the top-level value.
  void finish();

 private:
  void skip_blanks();
  void expect(char c, std::string_view what);
  void skip_value_at(int depth);
  void skip_number();

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace orvane::detail

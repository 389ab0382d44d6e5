// The JSON reader and writer on any bytes. Besides not crashing:
// - a text that reads, written and read again, gives an equal value and the same text;
// - a text that does not read gives an error with a description and a line and column
//   that lie inside the text (the column may point one past a line's last character).
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "fuzz_check.hpp"
#include "ov/json.hpp"

namespace {

using ov::fuzz::check;

// Characters (UTF-8 lead bytes and ASCII bytes) of each line, to bound an error's column.
std::size_t chars_on_line(std::string_view text, std::size_t line) {
  std::size_t current = 1, count = 0;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\n') {
      if (current == line) return count;
      ++current;
      continue;
    }
    if (current == line && (c & 0xC0) != 0x80) ++count;
  }
  return current == line ? count : 0;
}

void check_error(std::string_view text, const ov::JsonError& e) {
  check(!e.description.empty(), "a JSON error has a description");
  std::size_t lines = 1;
  for (char c : text) lines += c == '\n';
  check(e.line >= 1 && e.line <= lines, "a JSON error's line lies inside the text", e.text());
  check(e.column >= 1 && e.column <= chars_on_line(text, e.line) + 1, "a JSON error's column lies inside its line",
        e.text());
  const std::string where = " at line " + std::to_string(e.line) + " column " + std::to_string(e.column);
  check(e.text() == e.description + where, "a JSON error's text names its line and column", e.text());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = ov::fuzz::as_text(data, size);
  auto parsed = ov::parse_json_text(text);
  if (auto* error = std::get_if<ov::JsonError>(&parsed)) {
    check_error(text, *error);
    return 0;
  }
  const ov::JsonValue& value = std::get<ov::JsonValue>(parsed);
  const std::string written = ov::write_json(value);
  auto reread = ov::parse_json_text(written);
  if (auto* error = std::get_if<ov::JsonError>(&reread)) {
    ov::fuzz::fail("written JSON reads back", error->text() + " in " + written);
  }
  const ov::JsonValue& again = std::get<ov::JsonValue>(reread);
  check(ov::fuzz::json_equal(value, again), "written JSON reads back as an equal value", written);
  check(ov::write_json(again) == written, "written JSON, read and written again, is the same text", written);
  return 0;
}

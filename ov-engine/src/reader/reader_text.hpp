// Private: small text helpers shared by the reader's files.
#pragma once

#include <string>
#include <string_view>

namespace ov::reader_detail {

// "[" + text + "]", built without the temporaries that make g++ warn.
inline std::string in_brackets(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('[');
  out.append(text);
  out.push_back(']');
  return out;
}

}  // namespace ov::reader_detail

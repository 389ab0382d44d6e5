// Texts joined with the separator between each two; empty texts keep their place.
// Inline, one of the text helpers of src/text/.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace ov::detail {

inline std::string join_texts(std::span<const std::string> parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

}  // namespace ov::detail

// Shared between the files of the regular-expression module.
#pragma once

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ov/regex.hpp"

namespace ov::re_detail {

// The pattern in PCRE2's syntax, or "re.error: bad escape (end of pattern)".
ScriptResultOf<std::string> translate_pattern(std::string_view pattern, bool multi_line);

// PCRE2's text for an error code.
std::string engine_message(int code);

// This thread's match context: the limits that keep a pathological pattern from
// holding the thread (backtracking steps, nesting depth, heap for backtracking frames).
pcre2_match_context* match_context();

// The step limit of one search, and a second context of this thread with the same depth
// and heap limits but a step limit of the caller's choice (for searches that share one
// budget).
std::uint32_t match_step_limit();
pcre2_match_context* match_context_with_limit(std::uint32_t step_limit);

}  // namespace ov::re_detail

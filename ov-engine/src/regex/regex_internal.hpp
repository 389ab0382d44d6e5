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

// The step limit of one search, and this thread's match context with the limits that
// keep a pathological pattern from holding the thread (the depth and heap limits fixed,
// the step limit of the caller's choice, for searches that share one budget) and the
// function PCRE2 calls at callouts, with its data.
std::uint32_t match_step_limit();
pcre2_match_context* match_context_with(std::uint32_t step_limit, int (*callout)(pcre2_callout_block*, void*),
                                        void* callout_data);

}  // namespace ov::re_detail

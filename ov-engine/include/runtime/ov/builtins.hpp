// The built-in functions the procedure code calls directly, the call of a function value
// and the substring test. An optional argument left out arrives as an absent value.
// Implemented in src/builtins/.
#pragma once

#include <span>
#include <string_view>

#include "ov/value.hpp"

namespace ov {

ScriptResult builtin_len(const ScriptValue& x);
// sum(iterable, start): exact while integers last, then compensated float summation.
ScriptResult builtin_sum(const ScriptValue& iterable, const ScriptValue& start);
// The correctly rounded float sum of the items.
ScriptResult builtin_fsum(const ScriptValue& iterable);
// The correctly rounded sum of doubles, for the float kernels.
double fsum_doubles(std::span<const double> xs);
ScriptResult builtin_zip(std::span<const ScriptValue> iterables);
ScriptResult builtin_sorted(const ScriptValue& iterable, bool reverse);
ScriptResult builtin_sorted_key(const ScriptValue& iterable, const ScriptValue& key, bool reverse);
// min or max over the arguments, or over the items of a single argument.
ScriptResult builtin_min_max(std::span<const ScriptValue> values, bool is_max);
ScriptResult builtin_min_max_key(const ScriptValue& iterable, const ScriptValue& key, bool is_max);
ScriptResult builtin_abs(const ScriptValue& x);
ScriptResult builtin_int(const ScriptValue& x);
ScriptResult builtin_float(const ScriptValue& x);
// complex(x) or complex(re, im).
ScriptResult builtin_complex(std::span<const ScriptValue> args);
ScriptResult builtin_set(const ScriptValue& iterable);
ScriptResult call_function_value(const ScriptValue& f, std::span<const ScriptValue> args);
// True when needle occurs in text as a contiguous byte run; the empty needle always does.
bool str_contains(std::string_view needle, std::string_view text);
// text with every occurrence of the character c replaced by `replacement` (which may be
// empty): the question reader drops apostrophes from words with it.
std::string replace_char_in_str(std::string_view text, char32_t c, std::string_view replacement);

}  // namespace ov

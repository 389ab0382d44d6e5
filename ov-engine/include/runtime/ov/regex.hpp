// Regular expressions of the script dialect, compiled by PCRE2 in UTF mode and kept in a
// per-thread cache; Pattern and Match values and the services that turn the pieces of an
// edge list into engine inputs.
// Implemented in src/regex/.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ov/boxes.hpp"
#include "ov/value.hpp"

struct pcre2_real_code_8;  // PCRE2's compiled pattern (8-bit code units)

namespace ov {

class InputValue;

// Flag bits a pattern may be compiled with.
inline constexpr std::uint64_t kReIgnoreCase = 2;
inline constexpr std::uint64_t kReMultiLine = 8;
inline constexpr std::uint64_t kReDotAll = 16;
inline constexpr std::uint64_t kReVerbose = 64;

struct RegexGroupName {
  std::string name;
  std::uint64_t group;
};

// The payload of a Pattern value; never changed after it is built.
struct PatternBox final : OpaqueBox {
  PatternBox() = default;
  PatternBox(const PatternBox&) = delete;
  PatternBox& operator=(const PatternBox&) = delete;
  ~PatternBox() override;

  pcre2_real_code_8* search_form = nullptr;
  pcre2_real_code_8* match_form = nullptr;      // anchored at the start
  pcre2_real_code_8* fullmatch_form = nullptr;  // anchored at both ends
  pcre2_real_code_8* end_form = nullptr;        // anchored at the end only
  std::string text;                             // the pattern as the caller wrote it
  std::vector<RegexGroupName> group_names;      // increasing group number
  std::uint64_t flags = 0;
  std::uint64_t group_count = 0;  // capturing groups, group 0 not counted
};
using PatternRef = Ref<PatternBox>;

struct MatchSpan {
  bool present = false;
  std::uint64_t start = 0;  // byte offsets into the subject
  std::uint64_t end = 0;
};

// The payload of a Match value: spans of groups 0..group_count over a shared subject.
struct MatchBox final : OpaqueBox {
  std::vector<MatchSpan> spans;
  std::vector<RegexGroupName> group_names;
  ScriptValue subject;  // the Str that was searched, shared rather than copied
};

inline PatternBox& pattern_box(const ScriptValue& v) { return v.box_as<PatternBox>(); }
inline MatchBox& match_box(const ScriptValue& v) { return v.box_as<MatchBox>(); }

// The Pattern compiled from a pattern text and flags (every caller of this system passes
// 0); a repeated compile on the same thread returns the cached Pattern.
ScriptResultOf<PatternRef> re_compile(std::string_view pattern, std::uint64_t flags);
ScriptValue value_new_pattern(PatternRef pattern);

// "search", "match" or (any other name) "fullmatch" over the whole subject Str:
// a Match value, or None when nothing matches.
ScriptResult re_call(const PatternBox& pattern, std::string_view operation, const ScriptValue& subject);
ScriptResult re_findall(const PatternBox& pattern, const ScriptValue& subject);
ScriptResult re_split(const PatternBox& pattern, const ScriptValue& subject);

// groups([default]) and groupdict([default]).
ScriptResult match_method(const MatchBox& match, std::string_view name, std::span<const ScriptValue> args);
// m[i] and m['name']: the group's text, or None when it took no part.
ScriptResult match_get_group(const MatchBox& match, const ScriptValue& subscript);
// A group's text as a new Str, or None when it took no part.
ScriptValue match_group_value(const MatchBox& match, std::size_t group);
// Start and end of a group counted in characters (code points) of the subject; (0, 0)
// for a group that took no part.
std::pair<std::uint64_t, std::uint64_t> match_char_span(const MatchBox& match, std::size_t group);

// ---- Edge-list services ----------------------------------------------------------------

// The items of a JSON array (or the keys of a JSON object) as engine inputs; nothing for
// any other input.
std::optional<std::vector<InputValue>> json_array_to_inputs(const InputValue& input);
// Each Str as a Text; every other value (the None of a group that took no part) is left out.
std::vector<InputValue> values_to_inputs(std::span<const ScriptValue> values);

struct InputCursor {
  std::span<const InputValue> items;
  std::size_t next = 0;
};
// The next item as a row: a text gives its characters, an array its items. Nothing at the
// end, or when the item is neither (then *failed is set and the iteration stops).
std::optional<std::vector<InputValue>> next_item_as_list(InputCursor& cursor, bool* failed);

}  // namespace ov

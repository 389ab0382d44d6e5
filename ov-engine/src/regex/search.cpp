// Searching with a compiled Pattern: one match, all matches, splitting, and the groups
// of a Match.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>

#include "regex_internal.hpp"

namespace ov {

namespace {

using re_detail::engine_message;

struct MatchDataFree {
  void operator()(pcre2_match_data* md) const { pcre2_match_data_free(md); }
};
using MatchData = std::unique_ptr<pcre2_match_data, MatchDataFree>;

ScriptError limit_error() { return ScriptError::other("re.error: " + engine_message(PCRE2_ERROR_MATCHLIMIT)); }

// Reads the outcome of one pcre2_match: true on a match (spans in md), false on none.
ScriptResultOf<bool> read_outcome(int rc, pcre2_match_data* md) {
  if (rc == PCRE2_ERROR_NOMATCH) return false;
  if (rc < 0) return ScriptError::other("re.error: " + engine_message(rc));
  const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
  // \K can in principle put a start after its end; such a span cannot be cut from a text.
  if (ov[0] > ov[1]) return ScriptError::other("re.error: match start after its end");
  return true;
}

// The budget of one call. PCRE2 counts its steps per start position and restarts the
// count at each, so one unanchored search over n characters can cost n times the step
// limit, and a call that searches many times (findall, split) repeats that once per
// match. Two bounds keep the whole call to about one search's limit:
// - Steps. PCRE2 does not report the steps a try took, so each search runs under a small
//   limit per start position. A start that runs out of it is tried again, from where it
//   ran out, under doubling limits: each failed try is charged its limit, and the start
//   that then ends is charged the last failed limit (at least half its cost), after which
//   the search goes on at the next start under the small limit again. Starts that end
//   within the small limit are not charged, so cheap searches pass however many there
//   are; their cost is bounded by the small limit times the subject's length.
// - Time. PCRE2's step count leaves out work that grows with the pattern: the scanning
//   inside a repeat (a{0,1500} scans up to 1500 characters per counted step), and the
//   backtracking through a group repeated up to n times, which PCRE2 compiles as n
//   nested copies, so that one counted step of (|x){0,1500} costs over a microsecond.
//   The call ends once it has searched for kCallTime, checked before every try and, in
//   a try, at the start positions as the search reaches them. A retry spends all its
//   steps at one start, so its pace tells how long the next, larger try there will
//   take: a try that would run past the end of kCallTime gets only the steps that fit
//   (and, running out of them, ends the call), since PCRE2 cannot be stopped inside one
//   start.
// Either way the call ends with the error of a single search past its limit.
// What the search form's start callout reports to the budget of its call.
struct StartWatch {
  std::chrono::steady_clock::time_point deadline;
  std::size_t latest = 0;   // the start position of the latest try
  std::size_t retried = 0;  // the start being retried under a raised limit, or kNoStart
  std::uint64_t starts = 0;
};

constexpr std::size_t kNoStart = static_cast<std::size_t>(-1);

class CallBudget {
  using Clock = std::chrono::steady_clock;

 public:
  ScriptResultOf<bool> search(const pcre2_code* code, std::string_view subject, std::size_t start,
                              std::uint32_t options, pcre2_match_data* md) {
    std::size_t from = start;
    std::uint64_t limit = kFirstLimit;
    std::uint64_t previous = 0;  // the last failed limit of the start being retried
    bool paced = false;          // the last try was a retry that ran out of its steps
    Clock::time_point tried_at;  // when the last try began
    for (;;) {
      const Clock::time_point now = Clock::now();
      if (remaining_ == 0 || now > watch_.deadline) return limit_error();
      bool last = limit >= remaining_;
      if (last) limit = remaining_;
      if (paced) {
        // At the last try's pace, `limit` steps take spent * limit / previous.
        const auto spent = static_cast<std::uint64_t>(std::chrono::nanoseconds(now - tried_at).count());
        const auto left = static_cast<std::uint64_t>(std::chrono::nanoseconds(watch_.deadline - now).count());
        if (spent > 0 && spent * limit > left * previous) {
          const std::uint64_t fits = previous * left / spent;
          // Fewer steps than the last try would only repeat it and run out again.
          if (fits <= previous) return limit_error();
          limit = fits;
          last = true;
        }
      }
      tried_at = now;
      watch_.latest = from;
      watch_.retried = previous == 0 ? kNoStart : from;
      // "Not empty at the start" speaks of the caller's start, not of a later one.
      const std::uint32_t try_options = from == start ? options : options & ~PCRE2_NOTEMPTY_ATSTART;
      const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), from,
                                 try_options, md, re_detail::match_context_with(static_cast<std::uint32_t>(limit), &CallBudget::on_start, &watch_));
      if (rc == PCRE2_ERROR_MATCHLIMIT) {
        remaining_ -= limit;
        if (last) return limit_error();
        paced = previous != 0;
        previous = limit;
        limit *= kGrowth;
        from = watch_.latest;
        options |= PCRE2_NO_UTF_CHECK;
        continue;
      }
      remaining_ -= std::min<std::uint64_t>(remaining_, previous == 0 ? 1 : previous);
      if (rc == kRetriedStartEnded) {
        // The retried start ended without a match: on to the next under the small limit.
        from = watch_.latest;
        limit = kFirstLimit;
        previous = 0;
        paced = false;
        options |= PCRE2_NO_UTF_CHECK;
        continue;
      }
      if (rc == kOutOfTime) return limit_error();
      return read_outcome(rc, md);
    }
  }

 private:
  static constexpr std::uint64_t kFirstLimit = 100;
  static constexpr std::uint64_t kGrowth = 2;
  static constexpr std::chrono::milliseconds kCallTime{500};
  // What the watch returns to end a search early; PCRE2 hands it back from pcre2_match.
  static constexpr int kRetriedStartEnded = PCRE2_ERROR_CALLOUT;
  static constexpr int kOutOfTime = PCRE2_ERROR_CALLOUT - 1000;

  // Called by PCRE2 at the start callout of the search form, once per start position it
  // tries (and at any callout the pattern itself holds, which changes nothing here).
  static int on_start(pcre2_callout_block* block, void* data) {
    auto* watch = static_cast<StartWatch*>(data);
    const std::size_t at = block->start_match;
    watch->latest = at;
    if (watch->retried != kNoStart && at > watch->retried) return kRetriedStartEnded;
    // Reading the clock at every start would cost more than many cheap tries.
    if ((++watch->starts & 63) == 0 && std::chrono::steady_clock::now() > watch->deadline) return kOutOfTime;
    return 0;
  }

  std::uint64_t remaining_ = re_detail::match_step_limit();
  StartWatch watch_{Clock::now() + kCallTime};
};

std::vector<MatchSpan> read_spans(pcre2_match_data* md, std::uint64_t group_count) {
  const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
  const std::uint32_t pairs = pcre2_get_ovector_count(md);
  std::vector<MatchSpan> spans(group_count + 1);
  for (std::uint64_t g = 0; g <= group_count && g < pairs; ++g) {
    const PCRE2_SIZE s = ov[2 * g];
    const PCRE2_SIZE e = ov[2 * g + 1];
    if (s == PCRE2_UNSET || e == PCRE2_UNSET || s > e) continue;
    spans[g] = {true, s, e};
  }
  return spans;
}

MatchData new_match_data(const pcre2_code* code) {
  MatchData md(pcre2_match_data_create_from_pattern(code, nullptr));
  return md;
}

// Every non-overlapping match of the search form, left to right. After an empty match
// the next try is at the same place but must not be empty there; failing that, the
// search moves on by one character.
ScriptResultOf<std::vector<std::vector<MatchSpan>>> all_matches(const PatternBox& p, std::string_view subject) {
  MatchData md = new_match_data(p.search_form);
  if (!md) return ScriptError::other("re.error: out of memory for match data");
  std::vector<std::vector<MatchSpan>> found;
  CallBudget budget;
  std::size_t start = 0;
  std::uint32_t options = 0;
  bool checked = false;  // the UTF-8 check of the subject is done once
  while (start <= subject.size()) {
    const std::uint32_t check = checked ? PCRE2_NO_UTF_CHECK : 0;
    const bool hit = OV_TRY(budget.search(p.search_form, subject, start, options | check, md.get()));
    checked = true;
    if (!hit) {
      if (options == 0) break;
      // The empty match at `start` had no non-empty alternative: step one character.
      ++start;
      while (start < subject.size() && (static_cast<unsigned char>(subject[start]) & 0xC0) == 0x80) ++start;
      options = 0;
      continue;
    }
    found.push_back(read_spans(md.get(), p.group_count));
    const MatchSpan whole = found.back()[0];
    options = 0;
    if (whole.start == whole.end) {
      if (whole.end == subject.size()) break;
      options = PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED;
    }
    start = whole.end;
  }
  return found;
}

ScriptValue span_text(std::string_view subject, const MatchSpan& span) {
  return value_new_str(subject.substr(span.start, span.end - span.start));
}

}  // namespace

ScriptResult re_call(const PatternBox& pattern, std::string_view operation, const ScriptValue& subject) {
  const pcre2_code* code = operation == "search" ? pattern.search_form
                           : operation == "match" ? pattern.match_form
                                                  : pattern.fullmatch_form;
  MatchData md = new_match_data(code);
  if (!md) return ScriptError::other("re.error: out of memory for match data");
  CallBudget budget;
  const bool hit = OV_TRY(budget.search(code, str_view(subject), 0, 0, md.get()));
  if (!hit) return ScriptValue::none();
  auto* box = new MatchBox;
  box->spans = read_spans(md.get(), pattern.group_count);
  box->group_names = pattern.group_names;
  box->subject = subject;
  return ScriptValue::adopt_box(Tag::Match, box);
}

ScriptResult re_findall(const PatternBox& pattern, const ScriptValue& subject) {
  const std::string_view text = str_view(subject);
  const auto matches = OV_TRY(all_matches(pattern, text));
  ValueVec items;
  items.reserve(matches.size());
  auto group_text = [&](const std::vector<MatchSpan>& spans, std::size_t g) {
    return spans[g].present ? span_text(text, spans[g]) : value_new_str("");
  };
  for (const auto& spans : matches) {
    if (pattern.group_count == 0) {
      items.push_back(group_text(spans, 0));
    } else if (pattern.group_count == 1) {
      items.push_back(group_text(spans, 1));
    } else {
      ValueVec groups;
      groups.reserve(pattern.group_count);
      for (std::size_t g = 1; g <= pattern.group_count; ++g) groups.push_back(group_text(spans, g));
      items.push_back(value_new_tuple(std::move(groups)));
    }
  }
  return value_new_list(std::move(items));
}

ScriptResult re_split(const PatternBox& pattern, const ScriptValue& subject) {
  const std::string_view text = str_view(subject);
  const auto matches = OV_TRY(all_matches(pattern, text));
  ValueVec items;
  std::uint64_t pos = 0;
  for (const auto& spans : matches) {
    items.push_back(value_new_str(text.substr(pos, spans[0].start - pos)));
    for (std::size_t g = 1; g <= pattern.group_count; ++g)
      items.push_back(spans[g].present ? span_text(text, spans[g]) : ScriptValue::none());
    pos = spans[0].end;
  }
  items.push_back(value_new_str(text.substr(pos)));
  return value_new_list(std::move(items));
}

ScriptValue match_group_value(const MatchBox& match, std::size_t group) {
  const MatchSpan& span = match.spans[group];
  if (!span.present) return ScriptValue::none();
  return span_text(str_view(match.subject), span);
}

ScriptResult match_method(const MatchBox& match, std::string_view name, std::span<const ScriptValue> args) {
  const bool is_groups = name == "groups";
  if (!is_groups && name != "groupdict") return ScriptError::unsupported("Match." + std::string(name));
  const ScriptValue fallback = args.empty() || args[0].is_absent() ? ScriptValue::none() : args[0];
  auto group_or_default = [&](std::size_t g) {
    return match.spans[g].present ? match_group_value(match, g) : fallback;
  };
  if (is_groups) {
    ValueVec items;
    items.reserve(match.spans.size());
    for (std::size_t g = 1; g < match.spans.size(); ++g) items.push_back(group_or_default(g));
    return value_new_tuple(std::move(items));
  }
  std::vector<ValuePair> pairs;
  pairs.reserve(match.group_names.size());
  for (const auto& named : match.group_names) {
    if (named.group >= match.spans.size()) continue;
    pairs.emplace_back(value_new_str(named.name), group_or_default(named.group));
  }
  return value_new_dict(std::move(pairs));
}

ScriptResult match_get_group(const MatchBox& match, const ScriptValue& subscript) {
  if (subscript.is(Tag::Str)) {
    const std::string_view name = str_view(subscript);
    for (const auto& named : match.group_names)
      if (named.name == name && named.group < match.spans.size()) return match_group_value(match, named.group);
    return ScriptError::index();
  }
  if (subscript.is(Tag::Int)) {
    const std::int64_t g = subscript.as_int();
    if (g < 0 || static_cast<std::uint64_t>(g) >= match.spans.size()) return ScriptError::index();
    return match_group_value(match, static_cast<std::size_t>(g));
  }
  return ScriptError::index();
}

}  // namespace ov

namespace ov {

std::pair<std::uint64_t, std::uint64_t> match_char_span(const MatchBox& match, std::size_t group) {
  if (group >= match.spans.size() || !match.spans[group].present) return {0, 0};
  const std::string_view text = str_view(match.subject);
  auto chars_before = [&](std::uint64_t byte_end) {
    std::uint64_t n = 0;
    for (std::uint64_t i = 0; i < byte_end; ++i)
      if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++n;
    return n;
  };
  return {chars_before(match.spans[group].start), chars_before(match.spans[group].end)};
}

}  // namespace ov

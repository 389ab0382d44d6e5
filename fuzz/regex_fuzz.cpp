// The regular-expression module on any pattern and subject: the bytes before the first
// NUL are the pattern, the rest the subject (the pattern itself when there is no NUL).
// Besides not crashing:
// - no single call (compile, search, match, fullmatch, findall, split) works for longer
//   than a second of processor time;
// - a match's spans lie inside the subject and start before they end; a fullmatch ends
//   at the subject's end, and a match or fullmatch starts at its start (unless \K
//   moved the start).
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

#include "fuzz_check.hpp"
#include "ov/regex.hpp"
#include "ov/value.hpp"

namespace {

using ov::fuzz::check;
constexpr double kLongestCallSeconds = 1.0;

// The processor time of this thread: a loaded machine stretches the wall-clock time of a
// call but not the work it does.
double thread_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <class Call>
auto timed(const char* what, std::string_view pattern, Call call) {
  const double started = thread_seconds();
  auto result = call();
  check(thread_seconds() - started <= kLongestCallSeconds, what, pattern);
  return result;
}

void check_match(const ov::ScriptResult& r, std::string_view op, std::size_t subject_size, std::string_view pattern) {
  if (!r.ok() || r.value().is_none()) return;
  const ov::MatchBox& m = ov::match_box(r.value());
  check(!m.spans.empty() && m.spans[0].present, "a match has group 0", pattern);
  for (const ov::MatchSpan& span : m.spans) {
    if (!span.present) continue;
    check(span.start <= span.end && span.end <= subject_size, "a group's span lies inside the subject", pattern);
  }
  if (op == "fullmatch") check(m.spans[0].end == subject_size, "a fullmatch ends at the end", pattern);
  // \K moves the reported start past the text matched before it.
  if (op != "search" && pattern.find("\\K") == std::string_view::npos) {
    check(m.spans[0].start == 0, "a match or fullmatch starts at the start", pattern);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view all = ov::fuzz::as_text(data, size);
  const std::size_t nul = all.find('\0');
  const std::string_view pattern = all.substr(0, nul);
  const std::string_view subject_text = nul == std::string_view::npos ? pattern : all.substr(nul + 1);
  // Every Str of the program holds UTF-8; the subject comes from one.
  if (!ov::fuzz::valid_utf8(subject_text)) return 0;

  auto compiled = timed("compiling takes under a second", pattern, [&] { return ov::re_compile(pattern, 0); });
  if (!compiled.ok()) return 0;
  const ov::PatternBox& p = *compiled.value();
  const ov::ScriptValue subject = ov::value_new_str(subject_text);
  for (const char* op : {"search", "match", "fullmatch"}) {
    auto r = timed("a search takes under a second", pattern, [&] { return ov::re_call(p, op, subject); });
    check_match(r, op, subject_text.size(), pattern);
  }
  (void)timed("findall takes under a second", pattern, [&] { return ov::re_findall(p, subject); });
  (void)timed("split takes under a second", pattern, [&] { return ov::re_split(p, subject); });
  return 0;
}

// Compiling patterns, and the per-thread cache that makes a repeated compile free.
#include <algorithm>
#include <random>
#include <string>
#include <unordered_map>

#include "regex_internal.hpp"

namespace ov {

PatternBox::~PatternBox() {
  pcre2_code_free(search_form);
  pcre2_code_free(match_form);
  pcre2_code_free(fullmatch_form);
  pcre2_code_free(end_form);
}

ScriptValue value_new_pattern(PatternRef pattern) {
  PatternBox* box = pattern.get();
  ++box->refs;  // the value takes its own reference; `pattern` releases the caller's
  return ScriptValue::adopt_box(Tag::Pattern, box);
}

namespace re_detail {

std::string engine_message(int code) {
  PCRE2_UCHAR buffer[256];
  const int n = pcre2_get_error_message(code, buffer, sizeof buffer);
  if (n < 0) return "error " + std::to_string(code);
  return std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
}

namespace {

// Limits per search. The step count bounds backtracking time (well under a second), the
// depth and heap limits bound the memory PCRE2 takes for its backtracking frames.
constexpr std::uint32_t kMatchLimit = 5'000'000;
constexpr std::uint32_t kDepthLimit = 1'000'000;
constexpr std::uint32_t kHeapLimitKiB = 128 * 1024;

struct MatchContextOwner {
  pcre2_match_context* context = nullptr;
  MatchContextOwner() {
    context = pcre2_match_context_create(nullptr);
    if (context == nullptr) return;  // PCRE2 then runs with its own defaults
    pcre2_set_match_limit(context, kMatchLimit);
    pcre2_set_depth_limit(context, kDepthLimit);
    pcre2_set_heap_limit(context, kHeapLimitKiB);
  }
  ~MatchContextOwner() { pcre2_match_context_free(context); }
  MatchContextOwner(const MatchContextOwner&) = delete;
  MatchContextOwner& operator=(const MatchContextOwner&) = delete;
};

}  // namespace

std::uint32_t match_step_limit() { return kMatchLimit; }

pcre2_match_context* match_context_with(std::uint32_t step_limit, int (*callout)(pcre2_callout_block*, void*),
                                        void* callout_data) {
  thread_local MatchContextOwner owner;
  if (owner.context != nullptr) {
    pcre2_set_match_limit(owner.context, step_limit);
    pcre2_set_callout(owner.context, callout, callout_data);
  }
  return owner.context;
}

}  // namespace re_detail

namespace {

using namespace re_detail;

struct CacheKey {
  std::string text;
  std::uint64_t flags;
  bool operator==(const CacheKey&) const = default;
};

// A keyed hash: the keys are drawn once per thread, so the layout of one thread's
// table says nothing about another's.
struct CacheHash {
  std::uint64_t k0, k1;
  std::size_t operator()(const CacheKey& key) const {
    std::uint64_t h = k0 ^ (key.flags * 0x9e3779b97f4a7c15ULL);
    for (unsigned char c : key.text) h = (h ^ c) * 0x100000001b3ULL;
    h ^= k1;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return static_cast<std::size_t>(h);
  }
};

class RegexCache {
 public:
  RegexCache() : map_(16, make_hash()) {}
  PatternRef find(const CacheKey& key) const {
    auto it = map_.find(key);
    return it == map_.end() ? PatternRef() : it->second;
  }
  void store(CacheKey key, PatternRef pattern) { map_.insert_or_assign(std::move(key), std::move(pattern)); }

 private:
  static CacheHash make_hash() {
    std::random_device rd;
    auto draw = [&rd] { return (std::uint64_t{rd()} << 32) | rd(); };
    return CacheHash{draw(), draw()};
  }
  std::unordered_map<CacheKey, PatternRef, CacheHash> map_;
};

RegexCache& regex_cache() {
  thread_local RegexCache cache;
  return cache;
}

ScriptResultOf<pcre2_code*> compile_form(const std::string& text) {
  int code = 0;
  PCRE2_SIZE offset = 0;
  // UCP: \w, \d, \s and case folding follow Unicode, as the script dialect's text
  // patterns do. \C could split a character and leave a span inside one: refused.
  const std::uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_NEVER_BACKSLASH_C;
  pcre2_code* compiled = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), options, &code,
                                       &offset, nullptr);
  if (compiled == nullptr) return ScriptError::other("re.error: " + engine_message(code));
  return compiled;
}

std::vector<RegexGroupName> read_group_names(const pcre2_code* code) {
  std::uint32_t count = 0;
  std::uint32_t entry_size = 0;
  PCRE2_SPTR table = nullptr;
  pcre2_pattern_info(code, PCRE2_INFO_NAMECOUNT, &count);
  pcre2_pattern_info(code, PCRE2_INFO_NAMEENTRYSIZE, &entry_size);
  pcre2_pattern_info(code, PCRE2_INFO_NAMETABLE, &table);
  std::vector<RegexGroupName> names;
  names.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const PCRE2_SPTR entry = table + std::size_t{i} * entry_size;
    const std::uint64_t group = (std::uint64_t{entry[0]} << 8) | entry[1];
    names.push_back({std::string(reinterpret_cast<const char*>(entry + 2)), group});
  }
  // PCRE2 orders its table by name; the payload lists groups by number.
  std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.group < b.group; });
  return names;
}

}  // namespace

ScriptResultOf<PatternRef> re_compile(std::string_view pattern, std::uint64_t flags) {
  CacheKey key{std::string(pattern), flags};
  if (PatternRef hit = regex_cache().find(key)) return hit;

  constexpr std::uint64_t kKnown = kReIgnoreCase | kReMultiLine | kReDotAll | kReVerbose;
  if ((flags & ~kKnown) != 0) return ScriptError::unsupported("re flags " + std::to_string(flags));
  std::string prefix;
  if (flags != 0) {
    prefix = "(?";
    if (flags & kReIgnoreCase) prefix += 'i';
    if (flags & kReMultiLine) prefix += 'm';
    if (flags & kReDotAll) prefix += 's';
    if (flags & kReVerbose) prefix += 'x';
    prefix += ')';
  }
  const std::string body = OV_TRY(translate_pattern(pattern, (flags & kReMultiLine) != 0));
  // In verbose mode a trailing comment would swallow the closing parenthesis of the
  // anchored forms; a newline ends the comment and is itself ignored there.
  const std::string close = (flags & kReVerbose) ? "\n)" : ")";

  PatternRef box = make_ref<PatternBox>();
  // The search form opens with a callout, which PCRE2 calls at each start position it
  // tries: the budget of a call learns there where a search ran out of steps.
  box->search_form = OV_TRY(compile_form(prefix + "(?C)" + body));
  box->match_form = OV_TRY(compile_form(prefix + "\\A(?:" + body + close));
  box->fullmatch_form = OV_TRY(compile_form(prefix + "\\A(?:" + body + close + "\\z"));
  box->end_form = OV_TRY(compile_form(prefix + "(?:" + body + close + "\\z"));
  box->text = std::move(key.text);
  box->group_names = read_group_names(box->search_form);
  box->flags = flags;
  std::uint32_t captures = 0;
  pcre2_pattern_info(box->search_form, PCRE2_INFO_CAPTURECOUNT, &captures);
  box->group_count = captures;

  regex_cache().store(CacheKey{box->text, flags}, box);
  return box;
}

}  // namespace ov

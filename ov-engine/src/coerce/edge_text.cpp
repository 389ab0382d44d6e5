// Edge-list texts are read with three fixed patterns: a separator between edges, the
// dash form "A-B 4" and the space form "A B 4", each of which must match a whole piece.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>

#include "coerce/edge_text.hpp"
#include "lib/unicode_text.hpp"
#include "ov/text.hpp"

namespace ov::detail {
namespace {

struct CodeFree {
  void operator()(pcre2_code* c) const { pcre2_code_free(c); }
};
struct MatchDataFree {
  void operator()(pcre2_match_data* m) const { pcre2_match_data_free(m); }
};
using Code = std::unique_ptr<pcre2_code, CodeFree>;
using MatchData = std::unique_ptr<pcre2_match_data, MatchDataFree>;

constexpr std::string_view kSeparator = R"([;,]\s*)";
constexpr std::string_view kDashForm = R"(\s*([^\s\-–]+)\s*[-–]\s*([^\s\-–]+)(?:\s+([-+−]?[\d.]+(?:[eE][-+]?\d+)?))?\s*)";
constexpr std::string_view kSpaceForm = R"(\s*(\S+)\s+(\S+)(?:\s+([-+−]?[\d.]+(?:[eE][-+]?\d+)?))?\s*)";

Code compile(std::string_view pattern) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  return Code(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), PCRE2_UTF | PCRE2_UCP,
                            &error, &offset, nullptr));
}

// Compiled once per thread.
struct EdgePatterns {
  Code separator = compile(kSeparator);
  Code dash = compile(kDashForm);
  Code space = compile(kSpaceForm);
  bool ok() const { return separator && dash && space; }
};

const EdgePatterns& patterns() {
  thread_local const EdgePatterns p;
  return p;
}

// The groups of a whole-text match that took part, or nothing when it does not match.
// A matching failure other than "no match" is reported as an error.
enum class Fit { Match, NoMatch, Error };

Fit full_match(const pcre2_code* code, std::string_view text, std::vector<InputValue>& groups) {
  MatchData md(pcre2_match_data_create_from_pattern(code, nullptr));
  if (!md) return Fit::Error;
  int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0,
                       PCRE2_ANCHORED | PCRE2_ENDANCHORED, md.get(), nullptr);
  if (rc == PCRE2_ERROR_NOMATCH) return Fit::NoMatch;
  if (rc < 0) return Fit::Error;
  const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.get());
  const std::uint32_t count = pcre2_get_ovector_count(md.get());
  std::uint32_t capture_count = 0;
  pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &capture_count);
  for (std::uint32_t g = 1; g <= capture_count && g < count; ++g) {
    if (ov[2 * g] == PCRE2_UNSET) continue;
    groups.push_back(InputValue::text(std::string(text.substr(ov[2 * g], ov[2 * g + 1] - ov[2 * g]))));
  }
  return Fit::Match;
}

}  // namespace

std::variant<EdgeRows, CoerceFailure> read_edge_text_rows(std::string_view symbol, std::string_view text) {
  const EdgePatterns& p = patterns();
  if (!p.ok()) return CoerceFailure{};
  const std::string_view t = trim_white(text);

  MatchData md(pcre2_match_data_create_from_pattern(p.separator.get(), nullptr));
  if (!md) return CoerceFailure{};
  EdgeRows rows;
  std::size_t start = 0;
  for (;;) {
    std::string_view piece;
    int rc = pcre2_match(p.separator.get(), reinterpret_cast<PCRE2_SPTR>(t.data()), t.size(), start, 0, md.get(),
                         nullptr);
    std::size_t next = t.size();
    bool last = false;
    if (rc == PCRE2_ERROR_NOMATCH) {
      piece = t.substr(start);
      last = true;
    } else if (rc < 0) {
      return CoerceFailure{};
    } else {
      const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.get());
      piece = t.substr(start, ov[0] - start);
      next = ov[1];
    }
    std::string_view trimmed = trim_white(piece);
    if (!trimmed.empty()) {
      std::vector<InputValue> row;
      Fit fit = full_match(p.dash.get(), piece, row);
      if (fit == Fit::NoMatch) fit = full_match(p.space.get(), piece, row);
      if (fit == Fit::Error) return CoerceFailure{};
      if (fit == Fit::NoMatch) {
        return CoerceFailure{std::string(symbol) + ": cannot read the edge " + repr_str(trimmed) +
                             "; write 'A-B 4' or 'A B 4'"};
      }
      rows.push_back(std::move(row));
    }
    if (last) break;
    start = next;
  }
  return rows;
}

}  // namespace ov::detail

// Query words expanded against the vocabulary (equal, prefix, one or two edits), and
// capabilities scored by the expanded words.
#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "ov/reader_index.hpp"
#include "ov/string_lists.hpp"
#include "ov/unicode_text.hpp"

namespace ov {
namespace {

// Levenshtein distance of a and b when it is at most `limit`; limit + 1 otherwise.
std::size_t bounded_distance(std::span<const char32_t> a, std::span<const char32_t> b, std::size_t limit) {
  // Both rows have room for kEditCompareChars characters plus the empty prefix, so b must be no
  // longer than that; expand_query_word cuts both words before calling.
  std::size_t prev[kEditCompareChars + 1];
  std::size_t row[kEditCompareChars + 1];
  for (std::size_t j = 0; j <= b.size(); ++j) prev[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    std::size_t smallest = i;
    for (std::size_t j = 0; j < b.size(); ++j) {
      const std::size_t sub = prev[j] + (a[i - 1] == b[j] ? 0 : 1);
      row[j + 1] = std::min({prev[j + 1] + 1, row[j] + 1, sub});
      smallest = std::min(smallest, row[j + 1]);
    }
    // No later cell can be smaller than the smallest of this row, since each step adds zero or
    // more, so the distance is already known to pass the limit.
    if (smallest > limit) return limit + 1;
    std::copy(row, row + b.size() + 1, prev);
  }
  return prev[b.size()];
}

}  // namespace

// Counts decoded characters, not bytes, towards n; a sequence that fails to decode becomes one
// U+FFFD and counts as one.
std::vector<char32_t> take_char_codes(std::string_view text, std::size_t n) {
  std::vector<char32_t> out;
  std::size_t i = 0;
  while (i < text.size() && out.size() < n) {
    const std::int32_t c = detail::next_scalar(text, i);
    out.push_back(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
  }
  return out;
}

std::vector<std::size_t> range_inclusive_to_vec(std::size_t start, std::size_t end) {
  std::vector<std::size_t> out;
  if (end < start) return out;
  out.reserve(end - start + 1);
  // The end is tested after the push, not as v <= end, which would always hold for the largest
  // std::size_t and never stop the loop.
  for (std::size_t v = start;; ++v) {
    out.push_back(v);
    if (v == end) break;
  }
  return out;
}

// The weights rank the kinds of match: equal 1, prefix 0.85 or 0.7, one edit 0.65, two edits 0.5.
// Each vocabulary entry is added at most once, under the first kind that fits.
std::vector<WordExpansion> expand_query_word(std::span<const std::string> vocabulary, std::string_view word,
                                             bool partial) {
  std::vector<WordExpansion> out;
  if (vocabulary.empty()) return out;
  const std::size_t n = detail::count_scalars(word);
  const std::size_t allowed = n < 7 ? 1 : 2;
  const float prefix_weight = partial ? 0.85f : 0.7f;
  std::vector<char32_t> a;
  // Shorter words leave the loop before the edit comparison, so they need no decoding.
  if (n >= 4) a = take_char_codes(word, kEditCompareChars);
  for (const std::string& v : vocabulary) {
    if (v == word) {
      out.push_back({v, 1.0f});
      continue;
    }
    if (n <= 1) continue;
    const bool begins = v.size() >= word.size() && v.compare(0, word.size(), word) == 0;
    // Short words get no edit matching: "ma" reaches "matrix" only when partial, "mat" reaches it
    // either way.
    if (n <= 3) {
      if (begins && (n == 3 || partial)) out.push_back({v, prefix_weight});
      continue;
    }
    if (begins) {
      out.push_back({v, prefix_weight});
      continue;
    }
    // The vocabulary word's first 40 characters, decoded without allocating.
    std::array<char32_t, kEditCompareChars> b_chars;
    std::size_t b_size = 0;
    for (std::size_t pos = 0; pos < v.size() && b_size < kEditCompareChars;) {
      const std::int32_t ch = detail::next_scalar(v, pos);
      b_chars[b_size++] = ch < 0 ? U'\uFFFD' : static_cast<char32_t>(ch);
    }
    const std::span<const char32_t> b(b_chars.data(), b_size);
    // The lengths' difference is a lower bound on the edit distance, so a larger gap rules the
    // word out cheaply. The subtraction is ordered because the sizes are unsigned.
    const std::size_t gap = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    if (gap > allowed) continue;
    const std::size_t d = bounded_distance(a, b, allowed);
    // Distance 0 can occur here for unequal words that differ only past the cut, and counts as one
    // edit. With one edit allowed, a 2 means over the limit, hence the second test of `allowed`.
    if (d <= 1) out.push_back({v, 0.65f});
    else if (d == 2 && allowed >= 2) out.push_back({v, 0.5f});
  }
  if (out.size() > 1)
    std::stable_sort(out.begin(), out.end(), [](const WordExpansion& x, const WordExpansion& y) {
      if (x.weight != y.weight) return x.weight > y.weight;
      return bytes_less(x.word, y.word);
    });
  // Cutting after the sort keeps the heaviest expansions, with ties settled by byte order.
  if (out.size() > kMaxWordExpansions) out.resize(kMaxWordExpansions);
  return out;
}

std::vector<ScoredCapability> score_capabilities_by_words(const ReaderIndex& index,
                                                          std::span<const std::vector<WordExpansion>> query) {
  std::vector<ScoredCapability> result;
  if (index.capabilities.empty() || query.empty()) return result;
  // Each expansion's word weight, looked up once.
  std::vector<std::vector<float>> word_weight(query.size());
  for (std::size_t g = 0; g < query.size(); ++g) {
    word_weight[g].reserve(query[g].size());
    for (const WordExpansion& x : query[g]) {
      auto it = index.word_weights.find(x.word);
      // Kept parallel to query[g], so word_weight[g][k] belongs to query[g][k]; a word without a
      // weight gets 0 and adds nothing.
      word_weight[g].push_back(it == index.word_weights.end() ? 0.0f : it->second);
    }
  }
  // Per query word, each capability's best product over the word's expansions and the
  // fields holding them; the largest field weight gives the largest product.
  const std::size_t n = index.capabilities.size();
  std::vector<float> total(n, 0.0f);
  std::vector<float> best(n);
  for (std::size_t g = 0; g < query.size(); ++g) {
    // Cleared for each query word, so expansions of one word compete while different words add up:
    // products 3.0 and 2.1 for one word add 3.0, not 5.1.
    std::fill(best.begin(), best.end(), 0.0f);
    for (std::size_t k = 0; k < query[g].size(); ++k) {
      const WordExpansion& x = query[g][k];
      auto it = index.postings.find(x.word);
      if (it == index.postings.end()) continue;
      for (const auto& [i, field_weight] : it->second) best[i] = std::max(best[i], field_weight * x.weight * word_weight[g][k]);
    }
    for (std::size_t i = 0; i < n; ++i) total[i] = total[i] + best[i];
  }
  // Capabilities that matched nothing are dropped here, so the title bonus below only raises ones
  // already found.
  for (std::size_t i = 0; i < n; ++i)
    if (total[i] > 0.0f) result.push_back({i, total[i]});
  std::unordered_set<std::string_view> exact;
  for (const auto& g : query)
    for (const WordExpansion& x : g)
      if (x.weight >= 1.0f) exact.insert(x.word);
  if (!exact.empty()) {
    for (ScoredCapability& sc : result) {
      const TitleWords& t = index.titles[sc.index];
      // Written as a negation so that a NaN weight is skipped along with zero, before the
      // division.
      if (!(t.weight > 0.0f)) continue;
      float covered = 0.0f;
      for (const std::string& w : t.words) {
        if (!exact.contains(w)) continue;
        auto it = index.word_weights.find(w);
        covered = covered + (it == index.word_weights.end() ? 0.0f : it->second);
      }
      // Only exact words earn this: with covered 1.5 and a title weight of 3, the score rises by
      // 2.
      sc.score = sc.score + (4.0f * covered) / t.weight;
    }
  }
  // Sorted after the bonus, which can change the order; equal scores fall back to the key.
  std::stable_sort(result.begin(), result.end(), [&](const ScoredCapability& x, const ScoredCapability& y) {
    if (x.score != y.score) return x.score > y.score;
    return bytes_less(index.capabilities[x.index].key, index.capabilities[y.index].key);
  });
  return result;
}

}  // namespace ov

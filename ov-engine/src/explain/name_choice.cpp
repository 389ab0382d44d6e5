// The names of a page, chosen once from the question's names so that every text the page
// shows stays true: each value the question names is called by that name wherever the
// page's texts can say it, and no name of the question is given to another value.
#include <algorithm>
#include <string_view>

#include "ov/ascii.hpp"
#include "ov/symbol_names.hpp"
#include "symbol_texts.hpp"

namespace ov {
namespace {

bool among(std::span<const std::string> names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Letters a fresh name never takes, for they stand for something on their own: the
// identity, a transpose, Euler's number, the imaginary unit and indices, letters that read
// as 0 or 1, and the unknowns and coordinates x, y, z.
bool standing_letter(char c) { return std::string_view("IOTeijlo" "xyz").find(c) != std::string_view::npos; }

// A name of a letter followed by digits or nothing ("u", "A", "x0"): the names a symbol
// may take instead of its own, never a word ("at").
bool letter_name(std::string_view name) {
  return !name.empty() && detail::is_ascii_letter(static_cast<unsigned char>(name[0])) &&
         std::all_of(name.begin() + 1, name.end(), [](char c) { return detail::is_ascii_digit(c); });
}

// The names a symbol may be called by instead of its own, in order: for a letter name, the
// next letters of its case, the digits kept ("u" -> "v", "w", ...; "A" -> "B", ...); none
// for any other name.
std::vector<std::string> fresh_names(std::string_view symbol) {
  std::vector<std::string> out;
  if (!letter_name(symbol)) return out;
  const std::string_view digits = symbol.substr(1);
  const char first = symbol[0] >= 'a' ? 'a' : 'A';
  constexpr int kLetters = 26;
  for (int step = 1; step < kLetters; ++step) {
    const char c = static_cast<char>(first + (symbol[0] - first + step) % kLetters);
    if (!standing_letter(c)) out.push_back(c + std::string(digits));
  }
  return out;
}

bool same_case(std::string_view a, std::string_view b) {
  return !a.empty() && !b.empty() && (a[0] >= 'a') == (b[0] >= 'a');
}

}  // namespace

SymbolNames SymbolNames::chosen(const PageNaming& page) {
  std::vector<std::string> own, asked;
  for (const auto& [symbol, name] : page.symbols) {
    if (symbol.empty() || among(own, symbol)) continue;
    own.push_back(symbol);
    asked.push_back(name);
  }
  const std::vector<std::string> used = symbol_texts::words_used_otherwise(own, page.texts, page.trees);
  // Every name the question gives a value.
  std::vector<std::string> question(page.unused.begin(), page.unused.end());
  for (const std::string& name : asked)
    if (!name.empty()) question.push_back(name);
  const auto asked_of = [&](const std::string& name) { return std::count(asked.begin(), asked.end(), name); };

  // x and y as symbols of one page are the axes of its data points ("x values", "y
  // values"): a question's "at x = 1.5" is a point on that axis, not another value, so
  // neither is given to another symbol nor taken from its own.
  const bool axes = among(own, "x") && among(own, "y");
  const auto axis = [&](const std::string& name) { return axes && (name == "x" || name == "y"); };
  // The question's names, where the texts stay true under them: a name the texts use for
  // something else would make them false ("Gauss-Jordan elimination on [I | I]"), and one
  // the question gives two symbols would make two values one.
  std::vector<std::string> name = own;
  for (std::size_t i = 0; i < own.size(); ++i) {
    const std::string& q = asked[i];
    if (!q.empty() && q != own[i] && !among(used, q) && !axis(q) && asked_of(q) == 1) name[i] = q;
  }
  // A symbol still called by its own name while the question gives that name another value
  // takes a name the question does not use.
  std::vector<std::string> taken = question;
  for (std::size_t i = 0; i < own.size(); ++i)
    if (name[i] != own[i]) taken.push_back(name[i]);
  std::vector<std::size_t> displaced;
  for (std::size_t i = 0; i < own.size(); ++i)
    if (name[i] == own[i] && asked[i] != own[i] && among(taken, own[i]) && !axis(own[i])) displaced.push_back(i);
  if (!displaced.empty()) {
    std::vector<std::string> in_use = question;
    for (std::size_t i = 0; i < own.size(); ++i)
      if (std::find(displaced.begin(), displaced.end(), i) == displaced.end()) in_use.push_back(name[i]);
    // A name a rename left free first: the question's v put into u frees u for the v it
    // displaced, as if the question had named both.
    std::vector<std::string> freed;
    for (std::size_t i = 0; i < own.size(); ++i)
      if (name[i] != own[i] && !among(in_use, own[i]) && !among(used, own[i]) && letter_name(own[i]))
        freed.push_back(own[i]);
    for (std::size_t i : displaced) {
      const auto free_name = [&](const std::string& candidate) {
        return !among(in_use, candidate) && !among(used, candidate) && !among(own, candidate);
      };
      auto it = std::find_if(freed.begin(), freed.end(),
                             [&](const std::string& f) { return !among(in_use, f) && same_case(f, own[i]); });
      if (it != freed.end()) {
        name[i] = *it;
      } else {
        const std::vector<std::string> fresh = fresh_names(own[i]);
        const auto found = std::find_if(fresh.begin(), fresh.end(), free_name);
        if (found == fresh.end()) continue;  // no name left: it keeps its own
        name[i] = *found;
      }
      in_use.push_back(name[i]);
    }
  }
  std::vector<std::pair<std::string, std::string>> pairs;
  pairs.reserve(own.size());
  for (std::size_t i = 0; i < own.size(); ++i) pairs.emplace_back(own[i], name[i]);
  return SymbolNames(std::move(pairs));
}

}  // namespace ov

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
// next letters of its case, then the letters before it, nearest first, the digits kept
// ("u" -> "v", "w", "t", ...; "x" -> "w", "v", ...; "A" -> "B", ...); none for any other
// name. Letters past the end never wrap round to "a", which reads as the article.
std::vector<std::string> fresh_names(std::string_view symbol) {
  std::vector<std::string> out;
  if (!letter_name(symbol)) return out;
  const std::string_view digits = symbol.substr(1);
  const char last = symbol[0] >= 'a' ? 'z' : 'Z';
  const char first = symbol[0] >= 'a' ? 'a' : 'A';
  const auto offer = [&](char c) {
    if (!standing_letter(c)) out.push_back(c + std::string(digits));
  };
  for (char c = static_cast<char>(symbol[0] + 1); c <= last; ++c) offer(c);
  for (char c = static_cast<char>(symbol[0] - 1); c >= first; --c) offer(c);
  return out;
}

bool same_case(std::string_view a, std::string_view b) {
  return !a.empty() && !b.empty() && (a[0] >= 'a') == (b[0] >= 'a');
}

// The letter the texts of a system write its unknowns by as one vector, beside the matrix
// ("Ax = b", "the solution vector x").
constexpr std::string_view kUnknownVector = "x";

// The letters a solution's meaning lists for its entries at its end, "the solution (x, y,
// z)"; nothing where it lists none.
std::vector<std::string> listed_letters(std::string_view meaning) {
  const std::size_t open = meaning.rfind('(');
  if (!meaning.ends_with(')') || open == std::string_view::npos) return {};
  std::vector<std::string> out;
  const std::string_view list = meaning.substr(open + 1, meaning.size() - open - 2);
  for (std::size_t at = 0; at <= list.size();) {
    const std::size_t comma = std::min(list.find(", ", at), list.size());
    const std::string_view letter = list.substr(at, comma - at);
    if (letter.size() != 1 || !detail::is_ascii_letter(static_cast<unsigned char>(letter[0]))) return {};
    out.emplace_back(letter);
    at = comma + 2;
  }
  return out;
}

// x_1, ..., x_n: the entries of the vector x, where the solution's meaning names it ("the
// solution vector x"); nothing where the solution is no such vector.
std::vector<std::string> vector_entries(const PageNaming& page) {
  if (!page.solution_meaning.ends_with(" " + std::string(kUnknownVector))) return {};
  std::vector<std::string> out;
  for (std::size_t k = 1; k <= page.unknowns.size(); ++k) out.push_back(std::string(kUnknownVector) + "_" + std::to_string(k));
  return out;
}

// The index of a name of the vector x's entries, typed ("x2", "x_2") or in subscript
// digits ("x₂"); 0 for any other name.
unsigned index_of_entry_name(std::string_view name) {
  if (!name.starts_with(kUnknownVector)) return 0;
  name.remove_prefix(kUnknownVector.size());
  if (name.starts_with('_')) name.remove_prefix(1);
  constexpr std::string_view kSubscriptLead = "\xE2\x82";
  unsigned index = 0;
  std::size_t digits = 0;
  for (std::size_t k = 0; k < name.size(); ++digits) {
    unsigned digit = 0;
    if (detail::is_ascii_digit(static_cast<unsigned char>(name[k]))) {
      digit = static_cast<unsigned>(name[k] - '0');
      ++k;
    } else if (name.substr(k, 2) == kSubscriptLead && k + 2 < name.size() &&
               static_cast<unsigned char>(name[k + 2]) >= 0x80 && static_cast<unsigned char>(name[k + 2]) <= 0x89) {
      digit = static_cast<unsigned char>(name[k + 2]) - 0x80u;
      k += 3;
    } else {
      return 0;
    }
    index = index * 10 + digit;
  }
  return digits > 0 ? index : 0;
}

// Whether the question names the entries of x out of their places ("Solve for x2, x1: ..."
// puts x2 first): the texts' x_1 would then be another entry than the question's x1.
bool entries_of_x_out_of_place(std::span<const std::string> unknowns) {
  for (std::size_t k = 0; k < unknowns.size(); ++k) {
    const unsigned index = index_of_entry_name(unknowns[k]);
    if (index != 0 && index != k + 1) return true;
  }
  return false;
}

}  // namespace

SymbolNames SymbolNames::chosen(const PageNaming& page) {
  std::vector<std::string> own, asked;
  for (const auto& [symbol, name] : page.symbols) {
    if (symbol.empty() || among(own, symbol)) continue;
    own.push_back(symbol);
    asked.push_back(name);
  }
  // x and y as symbols of one page are the axes of its data points ("x values", "y
  // values"): a question's "at x = 1.5" is a point on that axis, not another value, so
  // neither is given to another symbol nor taken from its own.
  const bool axes = among(own, "x") && among(own, "y");
  // The unknowns of a system the question writes out are its names of the solution's
  // entries; the vector x the texts write beside the matrix is a value of the page too.
  // These symbols are the texts' own letters for the unknowns: a rename frees none of them
  // for another value.
  std::vector<EntrySymbols> entries;
  std::vector<std::string> unknowns_own;
  std::vector<std::string> figures_entries;  // the entries' symbols only a figure writes (x_1)
  if (!page.unknowns.empty()) {
    std::vector<std::string> symbols = listed_letters(page.solution_meaning);
    if (symbols.size() != page.unknowns.size()) {
      symbols = vector_entries(page);
      figures_entries = symbols;
      if (!among(own, kUnknownVector)) {
        own.emplace_back(kUnknownVector);
        asked.emplace_back();
        unknowns_own.emplace_back(kUnknownVector);
      }
    }
    for (std::size_t k = 0; k < symbols.size(); ++k) {
      if (among(own, symbols[k])) continue;
      own.push_back(symbols[k]);
      asked.push_back(page.unknowns[k]);
      unknowns_own.push_back(symbols[k]);
    }
    if (!symbols.empty() && !page.solution.empty()) entries.push_back(EntrySymbols{page.solution, std::move(symbols)});
  }
  const std::vector<std::string> used = symbol_texts::words_used_otherwise(own, page.texts, page.trees);
  // The letters the texts write only as the entries of the page's matrices (a_ij of A): the
  // uses the texts keep once those letters are read as symbols of their own.
  std::vector<std::string> with_entry_letters = own;
  for (const std::string& symbol : own)
    if (symbol.size() == 1 && symbol[0] >= 'A' && symbol[0] <= 'Z' &&
        !among(own, std::string(1, detail::ascii_lower(symbol[0]))))
      with_entry_letters.emplace_back(1, detail::ascii_lower(symbol[0]));
  const std::vector<std::string> used_but_entries =
      with_entry_letters.size() == own.size()
          ? used
          : symbol_texts::words_used_otherwise(with_entry_letters, page.texts, page.trees);
  const auto used_for = [&](const std::string& symbol, const std::string& name) {
    const bool number = among(page.numbers, symbol) && among(with_entry_letters, name) && !among(own, name);
    return among(number ? used_but_entries : used, name);
  };
  // Every name the question gives a value.
  std::vector<std::string> question(page.unused.begin(), page.unused.end());
  question.insert(question.end(), page.unknowns.begin(), page.unknowns.end());
  // Entries of x the question names out of their places leave x to them: the vector the
  // texts write beside the matrix takes another name.
  if (entries_of_x_out_of_place(page.unknowns)) question.emplace_back(kUnknownVector);
  for (const std::string& name : asked)
    if (!name.empty()) question.push_back(name);
  const auto asked_of = [&](const std::string& name) { return std::count(asked.begin(), asked.end(), name); };

  const auto axis = [&](const std::string& name) { return axes && (name == "x" || name == "y"); };
  // The question's names, where the texts stay true under them: a name the texts use for
  // something else would make them false ("Gauss-Jordan elimination on [I | I]"), and one
  // the question gives two symbols would make two values one. An unknown's name for an
  // entry x_k is taken whatever else the texts write with its letter (p of the search
  // directions p_k): no text but a figure's writes x_k.
  std::vector<std::string> name = own;
  for (std::size_t i = 0; i < own.size(); ++i) {
    const std::string& q = asked[i];
    const bool true_texts = among(figures_entries, own[i]) || (!used_for(own[i], q) && !axis(q));
    if (!q.empty() && q != own[i] && true_texts && asked_of(q) == 1) name[i] = q;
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
      if (name[i] != own[i] && !among(in_use, own[i]) && !among(used, own[i]) && letter_name(own[i]) &&
          !among(unknowns_own, own[i]))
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
  return SymbolNames(std::move(pairs), std::move(entries));
}

}  // namespace ov

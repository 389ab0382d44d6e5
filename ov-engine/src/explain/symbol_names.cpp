// Texts in the names a question gives the symbols. A text is read as runs of ASCII
// letters, digits and "_" (its tokens) between everything else, which stays as it is;
// each token is renamed at most once, from the table of the symbols as they were, so that
// renames never chain. A token is renamed
//   - whole, when it is a symbol ("A", "x0", "slope_start");
//   - by its parts between "_" ("u_1", "rank_A", "proj_v", "sigma_(k+1)");
//   - by its letter before digits ("x1", "a11") or its symbol after digits ("2n");
//   - as symbols written side by side, when it holds a capital ("AB", "Ax", "kA");
//   - as an entry of a renamed matrix, a lower-case letter with a subscript ("a_ij" of
//     A, which is "b_ij" once A is called B, and "(M1)_ij" once it is called M1).
#include "ov/symbol_names.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

#include "ov/ascii.hpp"
#include "symbol_texts.hpp"

namespace ov {
namespace {

using Entry = SymbolNames::Entry;
using detail::ascii_lower;
using detail::is_ascii_digit;
using detail::is_ascii_letter;

bool is_token_char(char c) { return is_ascii_letter(static_cast<unsigned char>(c)) || is_ascii_digit(c) || c == '_'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool all_digits(std::string_view t) { return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return is_ascii_digit(c); }); }
bool all_letters(std::string_view t) {
  return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return is_ascii_letter(static_cast<unsigned char>(c)); });
}

// A symbol spelt as an ordinary word ("basis", "at", "coefficients"): in prose it is
// mostly that word.
bool reads_as_word(std::string_view symbol) {
  return symbol.size() >= 2 && std::all_of(symbol.begin(), symbol.end(), is_lower);
}

bool renamed(const Entry& e) { return e.name != e.symbol; }

const Entry* find_entry(std::span<const Entry> entries, std::string_view symbol) {
  for (const Entry& e : entries)
    if (e.symbol == symbol) return &e;
  return nullptr;
}

// The renamed symbol whose entries the lower-case letter names: "a" of a matrix "A",
// unless "a" is a symbol of its own.
const Entry* matrix_of_entry(std::span<const Entry> entries, char letter) {
  if (!is_lower(letter) || find_entry(entries, std::string_view(&letter, 1)) != nullptr) return nullptr;
  const char upper = detail::ascii_upper(letter);
  const Entry* e = find_entry(entries, std::string_view(&upper, 1));
  return e != nullptr && renamed(*e) ? e : nullptr;
}

// Whether the entries of a renamed matrix take its name's letter in lower case: a name of
// one letter that, in lower case, no other value is called by ("b_ij" of a matrix B
// beside a vector b would read as the vector's) and no index is ("i_ji" of a matrix I).
bool entries_by_letter(std::span<const Entry> entries, const Entry& matrix) {
  if (matrix.name.size() != 1 || !is_ascii_letter(static_cast<unsigned char>(matrix.name[0]))) return false;
  const std::string lower(1, ascii_lower(matrix.name[0]));
  if (std::string_view("ijk").find(lower[0]) != std::string_view::npos) return false;
  return std::none_of(entries.begin(), entries.end(),
                      [&](const Entry& e) { return &e != &matrix && e.name == lower; });
}

// The letter that names the entries of a renamed matrix: its name's letter in lower case,
// or else the name in parentheses ("(M1)_ij").
std::string entry_letter(std::span<const Entry> entries, const Entry& matrix) {
  if (entries_by_letter(entries, matrix)) return std::string(1, ascii_lower(matrix.name[0]));
  return "(" + matrix.name + ")";
}

// The unknowns a formula writes beside a matrix ("Ax", "Az") without their being inputs;
// not "y", which would take the word "By" for B y.
const Entry* unknown(std::string_view token) {
  static const Entry kUnknowns[] = {{"x", "x"}, {"z", "z"}};
  for (const Entry& e : kUnknowns)
    if (token.starts_with(e.symbol)) return &e;
  return nullptr;
}

// Symbols written side by side ("AB", "Ax", "kA"): the token as two or more symbols that
// do not read as words, or unknowns, longest first; false when it is not made of them.
bool split_product(std::span<const Entry> entries, std::string_view token, std::vector<const Entry*>& parts) {
  if (token.empty()) return parts.size() >= 2;
  const auto try_part = [&](const Entry& e) {
    parts.push_back(&e);
    if (split_product(entries, token.substr(e.symbol.size()), parts)) return true;
    parts.pop_back();
    return false;
  };
  for (const Entry& e : entries)
    if (!reads_as_word(e.symbol) && token.starts_with(e.symbol) && try_part(e)) return true;
  const Entry* x = unknown(token);
  return x != nullptr && find_entry(entries, x->symbol) == nullptr && try_part(*x);
}

std::optional<std::vector<const Entry*>> product_parts(std::span<const Entry> entries, std::string_view token) {
  constexpr std::size_t kLongestProduct = 12;
  if (token.size() > kLongestProduct || std::none_of(token.begin(), token.end(), is_upper)) return std::nullopt;
  std::vector<const Entry*> parts;
  if (!split_product(entries, token, parts)) return std::nullopt;
  if (std::none_of(parts.begin(), parts.end(), [](const Entry* e) { return renamed(*e); })) return std::nullopt;
  return parts;
}

// The factors written side by side again, in their names; a name longer than one
// character is set apart by a dot, so that "M1·N" does not read as one name.
std::string product_text(const std::vector<const Entry*>& parts) {
  const bool apart = std::any_of(parts.begin(), parts.end(), [](const Entry* e) { return e->name.size() > 1; });
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0 && apart) out += "\u00B7";
    out += parts[i]->name;
  }
  return out;
}

// Words that follow a symbol as its verb or its partner ("A is square", "a and b"),
// never a noun after the article.
bool follows_a_symbol(std::string_view word) {
  static constexpr std::array<std::string_view, 34> kWords = {
      "is",   "are",  "has",  "have",  "and",   "or",   "times", "in",     "with", "by",     "itself", "becomes",
      "must", "can",  "was",  "were",  "will",  "to",   "of",    "on",     "at",   "from",   "than",   "as",
      "adj",  "det",  "tr",   "minus", "plus",  "over", "equals", "gives", "holds", "maps"};
  return std::find(kWords.begin(), kWords.end(), word) != kWords.end();
}

// The token of letters, digits and "_" that ends at `end` or starts at `start`.
std::string_view token_before(std::string_view text, std::size_t end) {
  std::size_t start = end;
  while (start > 0 && is_token_char(text[start - 1])) --start;
  return text.substr(start, end - start);
}
std::string_view token_after(std::string_view text, std::size_t start) {
  std::size_t end = start;
  while (end < text.size() && is_token_char(text[end])) ++end;
  return text.substr(start, end - start);
}

// Whether a sentence begins where the token stands.
bool opens_sentence(std::string_view text, std::size_t start) {
  std::size_t i = start;
  while (i > 0 && text[i - 1] == ' ') --i;
  if (i == 0) return true;
  const char c = text[i - 1];
  return c == '.' || c == '!' || c == '?' || c == ':' || c == '"';
}

// "a" before a word, or "A" before a lower-case word at a sentence's opening, that is
// not the verb or partner of a symbol: the article.
bool is_article(std::string_view text, std::size_t start, std::size_t end) {
  if (end + 1 >= text.size() || text[end] != ' ') return false;
  const std::string_view word = token_after(text, end + 1);
  if (word.size() < 2 || !all_letters(word) || follows_a_symbol(word)) return false;
  if (text[start] == 'a') return true;
  return is_lower(word[0]) && opens_sentence(text, start);
}

enum class TokenKind { Number, Letter, Other };

TokenKind kind_of(std::span<const Entry> entries, std::string_view token) {
  if (all_digits(token)) return TokenKind::Number;
  if (token.size() != 1 || !all_letters(token) || find_entry(entries, token) != nullptr) return TokenKind::Other;
  return TokenKind::Letter;
}

// The "x" of "10 x 10" and "m x n": between two numbers, or two letters that are no
// symbols. Between words it is the symbol ("the x values").
bool is_times_sign(std::span<const Entry> entries, std::string_view text, std::size_t start, std::size_t end) {
  if (start < 2 || end + 1 >= text.size() || text[start - 1] != ' ' || text[end] != ' ') return false;
  const TokenKind before = kind_of(entries, token_before(text, start - 1));
  const TokenKind after = kind_of(entries, token_after(text, end + 1));
  return before == after && before != TokenKind::Other;
}

// A symbol that reads as a word stands as the symbol where it is indexed or assigned
// ("basis[2]", "degree = 3"), a function's argument ("R(angle)"), the value an entry is
// taken of ("entry (1, 2) of vectors") or the value a sweep runs ("as degree runs from").
bool stands_as_value(std::string_view text, std::size_t start, std::size_t end) {
  if (end < text.size() && text[end] == '[') return true;
  std::size_t i = end;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && text[i] == '=' && (i + 1 == text.size() || text[i + 1] != '=')) return true;
  if (start >= 2 && text[start - 1] == '(' && is_token_char(text[start - 2]) && end < text.size() && text[end] == ')')
    return true;
  const std::string_view before = text.substr(0, start);
  if (before.ends_with(" of ") && before.size() > 4) {
    const char c = before[before.size() - 5];
    if (c == ')' || is_ascii_digit(c)) return true;
  }
  return text.substr(end).starts_with(" runs from ");
}

// Whether a symbol met in prose stands there as the symbol.
bool stands_as_symbol(std::span<const Entry> entries, std::string_view text, std::size_t start, std::size_t end) {
  const std::string_view token = text.substr(start, end - start);
  if (reads_as_word(token)) return stands_as_value(text, start, end);
  if ((token == "a" || token == "A") && is_article(text, start, end)) return false;
  if (token == "x" && is_times_sign(entries, text, start, end)) return false;
  return true;
}

// A part of a token between "_": a symbol that does not read as a word, or at the head
// of a subscripted token the entry letter of a renamed matrix.
std::string renamed_part(std::span<const Entry> entries, std::string_view part, bool subscripted) {
  if (const Entry* e = find_entry(entries, part); e != nullptr && !reads_as_word(part)) return e->name;
  if (subscripted && part.size() == 1)
    if (const Entry* matrix = matrix_of_entry(entries, part[0])) return entry_letter(entries, *matrix);
  return std::string(part);
}

// A token that is no symbol of its own, renamed by its pieces; nothing when it stays.
std::optional<std::string> renamed_pieces(std::span<const Entry> entries, std::string_view token) {
  if (token.find('_') != std::string_view::npos) {
    std::string out;
    std::size_t at = 0;
    for (bool first = true;; first = false) {
      const std::size_t bar = token.find('_', at);
      const std::string_view part = token.substr(at, bar == std::string_view::npos ? std::string_view::npos : bar - at);
      if (!first) out += '_';
      out += renamed_part(entries, part, first && bar != std::string_view::npos);
      if (bar == std::string_view::npos) break;
      at = bar + 1;
    }
    if (out == token) return std::nullopt;
    return out;
  }
  // A letter with digits after it: "x1" of a symbol x, "a11" of a matrix A; or with an
  // index letter ("xn", "xi"), unless the two make a word.
  std::size_t letters = 0;
  while (letters < token.size() && is_ascii_letter(static_cast<unsigned char>(token[letters]))) ++letters;
  if (token.size() == 2 && letters == 2 && std::string_view("ijkmn").find(token[1]) != std::string_view::npos &&
      find_entry(entries, token.substr(1)) == nullptr && token != "an" && token != "am" && token != "in") {
    const Entry* e = find_entry(entries, token.substr(0, 1));
    if (e != nullptr && renamed(*e) && e->name.size() == 1) return e->name + token[1];
    return std::nullopt;
  }
  if (letters == 1 && all_digits(token.substr(1))) {
    const Entry* e = find_entry(entries, token.substr(0, 1));
    if (e != nullptr && renamed(*e) && e->name.size() == 1) return e->name + std::string(token.substr(1));
    if (const Entry* matrix = matrix_of_entry(entries, token[0])) return entry_letter(entries, *matrix) + std::string(token.substr(1));
    return std::nullopt;
  }
  // A symbol after digits: "2n", and "2·k1" where the name is longer than a letter.
  std::size_t digits = 0;
  while (digits < token.size() && is_ascii_digit(token[digits])) ++digits;
  if (digits > 0) {
    const Entry* e = find_entry(entries, token.substr(digits));
    if (e == nullptr || !renamed(*e) || reads_as_word(e->symbol)) return std::nullopt;
    return std::string(token.substr(0, digits)) + (e->name.size() > 1 ? "\u00B7" : "") + e->name;
  }
  if (auto parts = product_parts(entries, token)) return product_text(*parts);
  return std::nullopt;
}

// The length of a placeholder "{in:A}" at `at`; 0 when none starts there.
std::size_t placeholder_length(std::string_view text, std::size_t at) {
  std::size_t i = at + 1;
  while (i < text.size() && is_lower(text[i])) ++i;
  if (i == at + 1 || i >= text.size() || text[i] != ':') return 0;
  const std::size_t name = ++i;
  while (i < text.size() && is_token_char(text[i])) ++i;
  if (i == name || i >= text.size() || text[i] != '}') return 0;
  return i + 1 - at;
}

// The length of a quoted value 'x' at `at`, a quote that opens a text or follows a blank
// or an opening bracket (an apostrophe or a prime, "Newton's", "S''(x0)", quotes
// nothing); 0 when none starts there.
std::size_t quoted_length(std::string_view text, std::size_t at) {
  if (at > 0 && std::string_view(" ([{").find(text[at - 1]) == std::string_view::npos) return 0;
  const std::size_t close = text.find('\'', at + 1);
  if (close == std::string_view::npos || close == at + 1) return 0;
  if (close + 1 < text.size() && is_token_char(text[close + 1])) return 0;
  return close + 1 - at;
}

// Whether the token at `start` ends a word after an apostrophe ("Newton's", "don't"): part
// of that word, never a symbol.
bool after_apostrophe(std::string_view text, std::size_t start) {
  return start >= 2 && text[start - 1] == '\'' && is_ascii_letter(static_cast<unsigned char>(text[start - 2]));
}

// The length of an entity "&amp;" at `at`; 0 when none starts there.
std::size_t entity_length(std::string_view text, std::size_t at) {
  std::size_t i = at + 1;
  while (i < text.size() && i - at <= 8 && (is_token_char(text[i]) || text[i] == '#')) ++i;
  if (i == at + 1 || i >= text.size() || text[i] != ';') return 0;
  return i + 1 - at;
}

// The length of a run kept as written at `at` (a placeholder, a quoted value, an entity);
// 0 when none starts there.
std::size_t kept_length(std::string_view text, std::size_t at) {
  switch (text[at]) {
    case '{': return placeholder_length(text, at);
    case '\'': return quoted_length(text, at);
    case '&': return entity_length(text, at);
    default: return 0;
  }
}

void append_renamed_text(std::span<const Entry> entries, std::string_view text, std::string& out) {
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const std::size_t kept = kept_length(text, i);
    if (kept > 0) {
      out.append(text.substr(i, kept));
      i += kept;
      continue;
    }
    if (!is_token_char(c)) {
      out += c;
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && is_token_char(text[end])) ++end;
    const std::string_view token = text.substr(i, end - i);
    // A symbol that keeps its name is renamed only in its parts ("rank_A").
    const Entry* e = find_entry(entries, token);
    if (after_apostrophe(text, i)) {
      out += token;
    } else if (e != nullptr && renamed(*e)) {
      out += stands_as_symbol(entries, text, i, end) ? std::string_view(e->name) : token;
    } else if (e != nullptr && token.find('_') == std::string_view::npos) {
      out += token;
    } else if (auto pieces = renamed_pieces(entries, token)) {
      out += *pieces;
    } else {
      out += token;
    }
    i = end;
  }
}

// ---- Formula trees ------------------------------------------------------------------

JsonValue leaf(std::string tag, std::string text) {
  return JsonValue::array({JsonValue::string(std::move(tag)), JsonValue::string(std::move(text))});
}

// A name in a formula: "x0" as x with the subscript 0, any other name as one leaf.
JsonValue name_node(const std::string& tag, const std::string& name) {
  std::size_t letters = 0;
  while (letters < name.size() && is_ascii_letter(static_cast<unsigned char>(name[letters]))) ++letters;
  if (letters > 0 && all_digits(std::string_view(name).substr(letters)))
    return JsonValue::array({JsonValue::string("_"), leaf(tag, name.substr(0, letters)), leaf("n", name.substr(letters))});
  return leaf(tag, name);
}

bool has_subscript(const JsonValue& node) {
  return node.is_array() && !node.as_array().empty() && node.as_array()[0].is_string() &&
         node.as_array()[0].as_string() == "_";
}

JsonValue in_parentheses(JsonValue node) {
  return JsonValue::array({JsonValue::string("g"),
                           JsonValue::array({leaf("r", "("), std::move(node), leaf("r", ")")})});
}

std::optional<JsonValue> renamed_symbol_leaf(std::span<const Entry> entries, const std::string& tag,
                                             const std::string& text) {
  if (const Entry* e = find_entry(entries, text)) {
    if (!renamed(*e)) return std::nullopt;
    return name_node(tag, e->name);
  }
  auto parts = product_parts(entries, text);
  if (!parts) return std::nullopt;
  JsonArray group;
  for (const Entry* e : *parts) group.push_back(name_node(tag, e->name));
  return JsonValue::array({JsonValue::string("g"), JsonValue::array(std::move(group))});
}

JsonValue renamed_tree(std::span<const Entry> entries, const JsonValue& node, int depth);

JsonValue renamed_children(std::span<const Entry> entries, const JsonValue& list, int depth) {
  JsonArray out;
  out.reserve(list.as_array().size());
  for (const JsonValue& item : list.as_array()) out.push_back(renamed_tree(entries, item, depth + 1));
  return JsonValue::array(std::move(out));
}

// A node is an array opening with its tag; an array opening with anything else is a list
// of nodes (a group's members, a matrix's rows).
JsonValue renamed_tree(std::span<const Entry> entries, const JsonValue& node, int depth) {
  constexpr int kDeepest = 64;
  if (!node.is_array() || node.as_array().empty() || depth > kDeepest) return node;
  const JsonArray& items = node.as_array();
  if (!items[0].is_string()) return renamed_children(entries, node, depth);
  const std::string& tag = items[0].as_string();
  if (items.size() == 2 && items[1].is_string()) {
    const std::string& text = items[1].as_string();
    if (tag == "i" || tag == "k") return renamed_symbol_leaf(entries, tag, text).value_or(node);
    if (tag == "t" || tag == "r") {
      std::string out;
      append_renamed_text(entries, text, out);
      return leaf(tag, std::move(out));
    }
    return node;
  }
  JsonArray out;
  out.reserve(items.size());
  out.push_back(items[0]);
  for (std::size_t k = 1; k < items.size(); ++k) {
    const JsonValue& item = items[k];
    const bool base = k == 1 && (tag == "_" || tag == "^_");
    const std::string* base_tag = base && item.is_array() && item.as_array().size() == 2 &&
                                          item.as_array()[0].is_string() && item.as_array()[1].is_string() &&
                                          item.as_array()[1].as_string().size() == 1
                                      ? &item.as_array()[0].as_string()
                                      : nullptr;
    if (base_tag != nullptr && (*base_tag == "i" || *base_tag == "k")) {
      // The base of a subscript: an entry letter ("a" of a_ij, a column a_j), or a symbol
      // whose name carries a subscript of its own, set in parentheses.
      const std::string& letter = item.as_array()[1].as_string();
      if (const Entry* matrix = matrix_of_entry(entries, letter[0])) {
        out.push_back(entries_by_letter(entries, *matrix) ? leaf(*base_tag, entry_letter(entries, *matrix))
                                                          : in_parentheses(name_node(*base_tag, matrix->name)));
        continue;
      }
      JsonValue renamed = renamed_tree(entries, item, depth + 1);
      out.push_back(has_subscript(renamed) ? in_parentheses(std::move(renamed)) : std::move(renamed));
      continue;
    }
    out.push_back(item.is_array() ? renamed_tree(entries, item, depth + 1) : item);
  }
  return JsonValue::array(std::move(out));
}

// ---- The words texts use for something else ------------------------------------------

// Whether the token at [start, end) is the variable of a function: "p(x)", or "written out
// in x".
bool function_variable(std::string_view text, std::size_t start, std::size_t end) {
  if (start >= 2 && text[start - 1] == '(' && is_token_char(text[start - 2]) && end < text.size() && text[end] == ')')
    return true;
  return text.substr(0, start).ends_with(" in ");
}

// A letter or word a text uses for something else than the page's symbols.
void note_use(std::string_view word, std::vector<std::string>& used) {
  if (!word.empty() && std::find(used.begin(), used.end(), word) == used.end()) used.emplace_back(word);
}

// The variable x of a function a text writes ("p(x)"), even where x is a symbol of the page
// too (the data of an interpolation): no other value takes its name, nor y, the value such
// a function's x goes with.
void note_function_variable(std::vector<std::string>& used) {
  note_use("x", used);
  note_use("y", used);
}

// What a token no symbol is speaks of besides itself: the parts between "_" ("x_i"), the
// letters before digits ("x1", "a11"), a letter with an index letter ("xn"), a symbol
// after digits ("2n") and the unknowns written beside symbols ("Ax").
void note_token(std::span<const Entry> entries, std::string_view token, bool function_x, std::vector<std::string>& used) {
  if (function_x && token == "x") note_function_variable(used);
  if (find_entry(entries, token) != nullptr) return;
  note_use(token, used);
  if (token.find('_') != std::string_view::npos) {
    for (std::size_t at = 0; at <= token.size();) {
      const std::size_t bar = std::min(token.find('_', at), token.size());
      const std::string_view part = token.substr(at, bar - at);
      if (find_entry(entries, part) == nullptr) note_use(part, used);
      at = bar + 1;
    }
    return;
  }
  std::size_t letters = 0;
  while (letters < token.size() && is_ascii_letter(static_cast<unsigned char>(token[letters]))) ++letters;
  const bool indexed = token.size() == 2 && letters == 2 && std::string_view("ijkmn").find(token[1]) != std::string_view::npos;
  if ((letters > 0 && letters < token.size() && all_digits(token.substr(letters))) || indexed) {
    const std::string_view head = token.substr(0, indexed ? 1 : letters);
    if (find_entry(entries, head) == nullptr) note_use(head, used);
    return;
  }
  std::size_t digits = 0;
  while (digits < token.size() && is_ascii_digit(token[digits])) ++digits;
  if (digits > 0 && digits < token.size() && find_entry(entries, token.substr(digits)) == nullptr) {
    note_use(token.substr(digits), used);
    return;
  }
  std::vector<const Entry*> parts;
  if (std::any_of(token.begin(), token.end(), is_upper) && split_product(entries, token, parts))
    for (const Entry* part : parts)
      if (find_entry(entries, part->symbol) == nullptr) note_use(part->symbol, used);
}

void note_text(std::span<const Entry> entries, std::string_view text, std::vector<std::string>& used) {
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const std::size_t kept = kept_length(text, i);
    if (kept > 0 || !is_token_char(c)) {
      i += std::max<std::size_t>(kept, 1);
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && is_token_char(text[end])) ++end;
    const std::string_view token = text.substr(i, end - i);
    const bool article = (token == "a" || token == "A") && is_article(text, i, end);
    const bool times = token == "x" && is_times_sign(entries, text, i, end);
    if (!article && !times && !after_apostrophe(text, i))
      note_token(entries, token, function_variable(text, i, end), used);
    i = end;
  }
}

bool is_leaf(const JsonValue& node, std::string_view tag, std::string_view text = {}) {
  if (!node.is_array() || node.as_array().size() != 2) return false;
  const JsonArray& items = node.as_array();
  return items[0].is_string() && items[1].is_string() && items[0].as_string() == tag &&
         (text.empty() || items[1].as_string() == text);
}

void note_tree(std::span<const Entry> entries, const JsonValue& node, int depth, std::vector<std::string>& used) {
  constexpr int kDeepest = 64;
  if (!node.is_array() || node.as_array().empty() || depth > kDeepest) return;
  const JsonArray& items = node.as_array();
  if (items.size() == 2 && items[0].is_string() && items[1].is_string()) {
    const std::string& tag = items[0].as_string();
    if (tag == "i" || tag == "k") note_token(entries, items[1].as_string(), false, used);
    else if (tag == "t" || tag == "r") note_text(entries, items[1].as_string(), used);
    return;
  }
  for (std::size_t k = items[0].is_string() ? 1 : 0; k < items.size(); ++k) {
    // "p", "(", "x", ")" side by side in a group: the variable of a function.
    if (k >= 2 && is_leaf(items[k], "i", "x") && is_leaf(items[k - 1], "r", "(") && is_leaf(items[k - 2], "i"))
      note_function_variable(used);
    note_tree(entries, items[k], depth + 1, used);
  }
}

}  // namespace

SymbolNames::SymbolNames(std::vector<std::pair<std::string, std::string>> names, std::vector<EntrySymbols> entries)
    : entry_symbols_(std::move(entries)) {
  for (auto& [symbol, name] : names) {
    if (symbol.empty() || find_entry(entries_, symbol) != nullptr) continue;
    entries_.push_back(Entry{symbol, name.empty() ? symbol : std::move(name)});
  }
  for (const EntrySymbols& list : entry_symbols_)
    if (find_entry(entries_, list.symbol) == nullptr) entries_.push_back(Entry{list.symbol, list.symbol});
  // A name that two values would share keeps both values apart by their own symbols;
  // keeping a symbol may make its name clash with another's, so until nothing changes.
  for (;;) {
    std::vector<Entry*> clashing;
    for (Entry& e : entries_) {
      if (!renamed(e)) continue;
      const bool shared = std::any_of(entries_.begin(), entries_.end(), [&](const Entry& other) {
        return &other != &e && (other.name == e.name || (!renamed(other) && other.symbol == e.name));
      });
      if (shared) clashing.push_back(&e);
    }
    if (clashing.empty()) break;
    for (Entry* e : clashing) e->name = e->symbol;
  }
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const Entry& a, const Entry& b) { return a.symbol.size() > b.symbol.size(); });
  renamed_ = std::any_of(entries_.begin(), entries_.end(), renamed);
}

SymbolNames SymbolNames::from_json(const JsonValue* names) {
  if (names == nullptr || !names->is_object()) return {};
  std::vector<std::pair<std::string, std::string>> pairs;
  std::vector<EntrySymbols> entries;
  for (const JsonMember& m : names->as_object().members()) {
    if (m.second.is_string()) {
      pairs.emplace_back(m.first, m.second.as_string());
      continue;
    }
    const JsonValue* name = m.second.is_object() ? m.second.find("name") : nullptr;
    const JsonValue* list = m.second.is_object() ? m.second.find("entries") : nullptr;
    if (name == nullptr || !name->is_string() || list == nullptr || !list->is_array()) continue;
    pairs.emplace_back(m.first, name->as_string());
    EntrySymbols& symbols = entries.emplace_back(EntrySymbols{m.first, {}});
    for (const JsonValue& entry : list->as_array())
      if (entry.is_string()) symbols.entries.push_back(entry.as_string());
  }
  return SymbolNames(std::move(pairs), std::move(entries));
}

JsonValue SymbolNames::to_json() const {
  JsonValue out = JsonValue::object();
  for (const Entry& e : entries_) {
    const auto listed = std::find_if(entry_symbols_.begin(), entry_symbols_.end(),
                                     [&](const EntrySymbols& s) { return s.symbol == e.symbol; });
    if (listed == entry_symbols_.end()) {
      if (renamed_) json_object_insert(out.as_object(), e.symbol, JsonValue::string(e.name));
      continue;
    }
    JsonValue named = JsonValue::object();
    json_object_insert(named.as_object(), "name", JsonValue::string(e.name));
    JsonArray symbols;
    for (const std::string& entry : listed->entries) symbols.push_back(JsonValue::string(entry));
    json_object_insert(named.as_object(), "entries", JsonValue::array(std::move(symbols)));
    json_object_insert(out.as_object(), e.symbol, std::move(named));
  }
  return out;
}

const std::string& SymbolNames::name_of(const std::string& symbol) const {
  const Entry* e = find_entry(entries_, symbol);
  return e != nullptr ? e->name : symbol;
}

std::string SymbolNames::text(std::string_view text) const {
  if (!renamed_) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  append_renamed_text(entries_, text, out);
  return out;
}

std::string SymbolNames::svg_texts(std::string_view svg) const {
  if (!renamed_) return std::string(svg);
  std::string out;
  out.reserve(svg.size() + 16);
  for (std::size_t i = 0; i < svg.size();) {
    if (svg[i] == '<') {
      const std::size_t close = svg.find('>', i);
      std::size_t end = close == std::string_view::npos ? svg.size() : close + 1;
      // A style sheet is no text of the drawing: its class names ("k", "s2") would read
      // as symbols.
      if (svg.substr(i).starts_with("<style")) end = std::min(svg.find("</style>", end), svg.size());
      out.append(svg.substr(i, end - i));
      i = end;
      continue;
    }
    const std::size_t open = std::min(svg.find('<', i), svg.size());
    append_renamed_text(entries_, svg.substr(i, open - i), out);
    i = open;
  }
  return out;
}

JsonValue SymbolNames::math(const JsonValue& tree) const {
  if (!renamed_) return tree;
  return renamed_tree(entries_, tree, 0);
}

std::string SymbolNames::run(std::string_view text, bool before_subscript) const {
  std::size_t start = text.size();
  while (start > 0 && is_token_char(text[start - 1])) --start;
  if (!renamed_ || !before_subscript || start == text.size()) return this->text(text);
  std::string out;
  append_renamed_text(entries_, text.substr(0, start), out);
  const std::string_view base = text.substr(start);
  if (const Entry* matrix = base.size() == 1 ? matrix_of_entry(entries_, base[0]) : nullptr) {
    out += entry_letter(entries_, *matrix);
  } else if (const Entry* e = find_entry(entries_, base); e != nullptr && renamed(*e)) {
    std::size_t letters = 0;
    while (letters < e->name.size() && is_ascii_letter(static_cast<unsigned char>(e->name[letters]))) ++letters;
    const bool subscripted = letters > 0 && letters < e->name.size() && all_digits(std::string_view(e->name).substr(letters));
    out += subscripted ? "(" + e->name + ")" : e->name;
  } else {
    append_renamed_text(entries_, base, out);
  }
  return out;
}

namespace symbol_texts {

std::vector<std::string> words_used_otherwise(std::span<const std::string> symbols, std::span<const std::string> texts,
                                              std::span<const JsonValue* const> trees) {
  std::vector<Entry> entries;
  entries.reserve(symbols.size());
  for (const std::string& symbol : symbols) entries.push_back(Entry{symbol, symbol});
  std::vector<std::string> used;
  for (const std::string& text : texts) note_text(entries, text, used);
  for (const JsonValue* tree : trees)
    if (tree != nullptr) note_tree(entries, *tree, 0, used);
  return used;
}

}  // namespace symbol_texts

}  // namespace ov

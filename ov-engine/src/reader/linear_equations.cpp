// A system of linear equations written out, read into the coefficient matrix and the
// right-hand side of Ax = b. Every capability of linear systems takes these two inputs, so
// one reader serves them all: solving a system, classifying it, or running a named
// iteration on it ("Use the Jacobi method to solve 10x + y + z = 12, ...").
#include "linear_equations.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

#include "naming.hpp"
#include "reader_text.hpp"
#include "reading_state.hpp"
#include "ov/ascii.hpp"
#include "ov/number_text.hpp"
#include "ov/reader_words.hpp"

namespace ov::reader_detail {
namespace {

// Each digit of the index written after an unknown's letter, in turn, passed to `digit` as
// its value: typed ("x12", "x_12") or in subscript digits ("x₁₂", each the three bytes E2 82
// 80 to E2 82 89). The number of digits, 0 for a letter alone; nothing for any other ending.
template <typename Digit>
std::optional<std::size_t> for_each_index_digit(std::string_view after_letter, Digit digit) {
  constexpr std::string_view kSubscriptLead = "\xE2\x82";
  std::size_t count = 0;
  if (after_letter.starts_with(kSubscriptLead)) {
    for (std::size_t k = 0; k < after_letter.size(); k += 3, ++count) {
      const auto last = static_cast<unsigned char>(k + 2 < after_letter.size() ? after_letter[k + 2] : 0);
      if (after_letter.substr(k, 2) != kSubscriptLead || last < 0x80 || last > 0x89) return std::nullopt;
      digit(static_cast<unsigned>(last - 0x80));
    }
    return count;
  }
  if (after_letter.starts_with('_')) {
    after_letter.remove_prefix(1);
    if (after_letter.empty()) return std::nullopt;
  }
  for (const char c : after_letter) {
    if (!detail::is_ascii_digit(static_cast<unsigned char>(c))) return std::nullopt;
    digit(static_cast<unsigned>(c - '0'));
    ++count;
  }
  return count;
}

}  // namespace

bool is_unknown_name(std::string_view text) {
  constexpr std::size_t kLongestTyped = 4;  // "x_12", "x123"
  constexpr std::size_t kMostSubscripts = 2;
  if (text.empty() || !detail::is_ascii_letter(static_cast<unsigned char>(text[0]))) return false;
  if (text.size() == 1) return true;
  const bool typed = text[1] == '_' || detail::is_ascii_digit(static_cast<unsigned char>(text[1]));
  if (typed && text.size() > kLongestTyped) return false;
  const std::optional<std::size_t> digits = for_each_index_digit(text.substr(1), [](unsigned) {});
  return digits && (typed || *digits <= kMostSubscripts);
}

namespace {

bool is_mark(const Token& t, std::string_view text) { return t.kind == TokenKind::Punct && t.text == text; }
bool is_signed_number(const Token& t) {
  return t.kind == TokenKind::Number && (t.text.starts_with('-') || t.text.starts_with('+'));
}

// One term of an equation, on the side of the unknowns: an unknown with its coefficient, or
// a constant (no unknown), which counts on the right-hand side with its sign turned.
struct Term {
  std::string unknown;  // empty for a constant
  double value = 0.0;
  std::string typed;  // the number as typed, signed; empty where none is written
  bool alone = false;  // the one term of its side
};

// A number as typed with the sign written before it ("- 2.5" is "-2.5"); empty where the
// two signs cannot be written as one.
std::string signed_text(const Token& number, double sign) {
  if (sign > 0) return number.text;
  return number.text.starts_with('-') || number.text.starts_with('+') ? std::string() : "-" + number.text;
}

// A term taken to the other side of its equation, its sign turned.
Term moved(Term term) {
  term.value = -term.value;
  if (term.typed.starts_with('-')) term.typed.erase(0, 1);
  else if (term.typed.starts_with('+')) term.typed[0] = '-';
  else if (!term.typed.empty()) term.typed.insert(term.typed.begin(), '-');
  return term;
}


bool opens_equation(std::span<const Token> t, std::size_t k);

// Whether a token can open an equation: a sign, a coefficient or an unknown, alone or
// first of a word of several ("x-y-z").
bool could_open_equation(const Token& t) {
  return is_mark(t, "+") || is_mark(t, "-") || t.kind == TokenKind::Number ||
         (t.kind == TokenKind::Word && is_unknown_name(std::string_view(t.word).substr(0, t.word.find('-'))));
}

// The terms of one side of an equation from `k`, each signed as written, into `out`; the
// token after them. A term joins the one before it by its sign on the same line ("2x + 1",
// "10 - y"); a number or an unknown that is a factor of more ("x/2", "2^x") is no term. On
// the right side, a term written apart that opens an equation of its own opens the next
// equation instead ("x+y-z=-8 3x-y+z=-4 -x+2y+2z=21", a system pasted without its line
// breaks).
std::optional<std::size_t> read_side(std::span<const Token> t, std::size_t k, std::vector<Term>& out,
                                     bool right_side = false) {
  for (bool first = true;; first = false) {
    if (k >= t.size()) return first ? std::nullopt : std::optional<std::size_t>(k);
    const bool sign_mark = is_mark(t[k], "+") || is_mark(t[k], "-");
    if (!first && (t[k].opens_line || !(sign_mark || is_signed_number(t[k])))) return k;
    if (!first && right_side && t[k].spaced && opens_equation(t, k)) return k;
    const double sign = sign_mark && t[k].text == "-" ? -1.0 : 1.0;
    if (sign_mark && ++k >= t.size()) return std::nullopt;
    Term term{std::string(), sign, std::string()};
    bool number = false;
    if (t[k].kind == TokenKind::Number) {
      if ((sign_mark && is_signed_number(t[k])) || !(t[k].value == t[k].value)) return std::nullopt;
      term.value = sign * t[k].value;
      term.typed = signed_text(t[k], sign);
      number = true;
      ++k;
    }
    // "x-y-z" is one word of three unknowns, the last two subtracted; a coefficient and its
    // unknown stand on one line.
    std::vector<std::string_view> pieces;
    // On the right side, a number then an unknown written apart that opens an equation of
    // its own is a constant, and the next equation ("2x + y = 4 x - y = -1"): read as a
    // product, the equation would have two "=".
    if (number && right_side && k < t.size() && t[k].kind == TokenKind::Word && t[k].spaced && opens_equation(t, k)) {
      out.push_back(std::move(term));
      return k;
    }
    if (k < t.size() && t[k].kind == TokenKind::Word && !(number && t[k].opens_line))
      for_each_piece(std::string_view(t[k].word), '-', [&](std::string_view p) { pieces.push_back(p); });
    if (!pieces.empty() && std::all_of(pieces.begin(), pieces.end(), is_unknown_name)) {
      for (std::size_t p = 0; p < pieces.size(); ++p)
        out.push_back(p == 0 ? Term{std::string(pieces[p]), term.value, term.typed}
                             : Term{std::string(pieces[p]), -1.0, std::string()});
      ++k;
    } else if (number && (pieces.empty() || t[k].spaced || t[k].opens_line)) {
      out.push_back(std::move(term));  // a constant; a word apart from it is no factor of it
    } else {
      return std::nullopt;
    }
    if (k < t.size() && (is_mark(t[k], "^") || is_mark(t[k], "*") || is_mark(t[k], "/"))) return std::nullopt;
  }
}

// Whether the terms from `k` are the left side of an equation, an unknown among them.
bool opens_equation(std::span<const Token> t, std::size_t k) {
  std::vector<Term> left;
  const std::optional<std::size_t> equals = read_side(t, k, left);
  return equals && *equals < t.size() && is_mark(t[*equals], "=") &&
         std::any_of(left.begin(), left.end(), [](const Term& term) { return !term.unknown.empty(); });
}

struct Equation {
  std::vector<Term> terms;  // the unknowns' terms and the constants, all on the left
  std::size_t end = 0;      // the token after the equation
};

// The linear equation that starts at `i`, if one does: terms on either side of its "=", an
// unknown among them ("y = 2x + 1", "3x + 2y = 10 - y", "x + y = 3").
std::optional<Equation> equation_at(std::span<const Token> t, std::size_t i) {
  Equation e;
  const std::optional<std::size_t> equals = read_side(t, i, e.terms);
  if (!equals || *equals >= t.size() || !is_mark(t[*equals], "=")) return std::nullopt;
  std::vector<Term> right;
  const std::optional<std::size_t> end = read_side(t, *equals + 1, right, true);
  if (!end) return std::nullopt;
  if (e.terms.size() == 1) e.terms.front().alone = true;
  if (right.size() == 1) right.front().alone = true;
  for (Term& term : right) e.terms.push_back(moved(std::move(term)));
  if (std::none_of(e.terms.begin(), e.terms.end(), [](const Term& term) { return !term.unknown.empty(); }))
    return std::nullopt;
  e.end = *end;
  return e;
}

// The exact sum of decimal numbers as typed ("1.5", "-0.25"), as a decimal text: each read
// as a whole count of the smallest place any of them has, so that the sum is exact where
// the counts are whole numbers a double holds exactly; nothing where one is written with an
// exponent or too many digits.
std::optional<std::string> decimal_sum(std::span<const std::string> texts) {
  constexpr std::int64_t kExactLimit = std::int64_t{1} << 53;
  constexpr std::size_t kMostPlaces = 15;
  std::size_t places = 0;
  for (const std::string& text : texts) {
    if (text.find_first_of("eE") != std::string::npos) return std::nullopt;
    if (const std::size_t dot = text.find('.'); dot != std::string::npos) places = std::max(places, text.size() - dot - 1);
  }
  if (places > kMostPlaces) return std::nullopt;
  std::int64_t sum = 0;
  for (const std::string& text : texts) {
    std::string digits;
    std::size_t own_places = 0;
    for (std::size_t k = 0; k < text.size(); ++k) {
      if (text[k] == '.') own_places = text.size() - k - 1;
      else if (text[k] != '+') digits.push_back(text[k]);
    }
    digits.append(places - own_places, '0');
    std::int64_t count = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
    if (error != std::errc() || end != digits.data() + digits.size() || count >= kExactLimit || count <= -kExactLimit)
      return std::nullopt;
    sum += count;
    if (sum >= kExactLimit || sum <= -kExactLimit) return std::nullopt;
  }
  // The count's digits, with the point set `places` from the end and the zeros after the
  // last digit that counts left out.
  const std::string digits = std::to_string(sum < 0 ? -sum : sum);
  const std::string padded = std::string(digits.size() <= places ? places + 1 - digits.size() : 0, '0') + digits;
  std::string out(sum < 0 ? "-" : "");
  out.append(padded, 0, padded.size() - places);
  std::string_view fraction = std::string_view(padded).substr(padded.size() - places);
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  if (!fraction.empty()) out.append(".").append(fraction);
  return out;
}

// A number of a term as a text for `decimal_sum`: as typed, else its shortest decimal.
std::string term_text(const Term& term) {
  return term.typed.empty() ? list_number(term.value).number_text() : term.typed;
}

// The coefficient, or the right-hand side, that terms written apart add up to: the one term
// as typed, or the exact sum of several; nothing where that sum cannot be had exactly.
std::optional<JsonValue> added_up(std::span<const Term* const> terms, bool negated) {
  if (terms.empty()) return list_number(0.0);
  if (terms.size() == 1) {
    const Term term = negated ? moved(*terms.front()) : *terms.front();
    return list_number_as_typed(term.typed, term.value);
  }
  std::vector<std::string> texts;
  for (const Term* term : terms) texts.push_back(term_text(negated ? moved(*term) : *term));
  const std::optional<std::string> sum = decimal_sum(texts);
  if (!sum) return std::nullopt;
  const std::optional<double> value = detail::read_decimal(*sum);
  if (!value) return std::nullopt;
  return list_number_as_typed(*sum, *value);
}

// The token after the words that join one equation to the next (",", ";", "and", ", and",
// or a line break: a system written one equation a line, or only a space where the next
// equation follows at once), or nothing where no equation can follow.
std::optional<std::size_t> next_equation(std::span<const Token> t, std::size_t k) {
  if (k >= t.size()) return std::nullopt;
  if (t[k].opens_line || (t[k].spaced && opens_equation(t, k))) return k;
  if (is_mark(t[k], ",") || is_mark(t[k], ";")) {
    ++k;
    if (k < t.size() && t[k].kind == TokenKind::Word && t[k].word == "and") ++k;
    return k;
  }
  if (t[k].kind == TokenKind::Word && t[k].word == "and") return k + 1;
  return std::nullopt;
}

// Whether the line that starts at `k` writes an equation: an "=" before the next line.
bool line_writes_equation(std::span<const Token> t, std::size_t k) {
  for (std::size_t m = k; m < t.size() && (m == k || !t[m].opens_line); ++m)
    if (is_mark(t[m], "=")) return true;
  return false;
}

// The index of an unknown's name ("x2", "x_10", "x₂"), 0 for none.
unsigned index_of_unknown(std::string_view name) {
  unsigned value = 0;
  for_each_index_digit(name.substr(1), [&](unsigned digit) { value = value * 10 + digit; });
  return value;
}

// The unknowns in the order the question lists them outside the system [first, end): their
// names alone, each once, joined by ",", "and" or ", and" ("for x, y, z, w", "Find x, y, z
// and w such that"), all of them and no other. `unknowns` takes that order and `listed` the
// tokens of the names; false where the question lists them nowhere.
bool listed_order(std::span<const Token> t, std::size_t first, std::size_t end, std::vector<std::string>& unknowns,
                  std::vector<std::size_t>& listed_at) {
  const auto unknown_at = [&](std::size_t k) {
    return k < t.size() && (k < first || k >= end) && t[k].kind == TokenKind::Word &&
           std::find(unknowns.begin(), unknowns.end(), t[k].word) != unknowns.end();
  };
  for (std::size_t k = 0; k < t.size(); ++k) {
    if (!unknown_at(k) || (k > 0 && unknown_at(k - 1))) continue;
    std::vector<std::string> listed{t[k].word};
    std::vector<std::size_t> at{k};
    std::size_t m = k + 1;
    while (listed.size() < unknowns.size()) {
      std::size_t next = m;
      if (next < t.size() && is_mark(t[next], ",")) ++next;
      if (next < t.size() && t[next].kind == TokenKind::Word && t[next].word == "and") ++next;
      if (next == m || !unknown_at(next) ||
          std::find(listed.begin(), listed.end(), t[next].word) != listed.end())
        break;
      listed.push_back(t[next].word);
      at.push_back(next);
      m = next + 1;
    }
    // A name of the list given a value, or a term of a formula, is no name listed.
    if (listed.size() == unknowns.size() &&
        (m >= t.size() || !(is_mark(t[m], "=") || is_mark(t[m], "+") || is_mark(t[m], "-")))) {
      unknowns = std::move(listed);
      listed_at = std::move(at);
      return true;
    }
  }
  return false;
}

// The unknowns in the usual order of their letters, where they are all letters of one run:
// x, y, z then w or t; a, b, c, d, ...; p, q, r, s, t; u, v, w; or one letter with indices,
// x1, x2, ..., x10. Otherwise as they are, first written first.
void usual_order(std::vector<std::string>& unknowns) {
  static constexpr std::string_view kRuns[] = {"xyzwt", "abcdefgh", "pqrst", "uvw"};
  const auto letter = [](const std::string& name) { return name.size() == 1; };
  if (std::all_of(unknowns.begin(), unknowns.end(), letter)) {
    for (std::string_view run : kRuns) {
      const auto in_run = [&](const std::string& name) { return run.find(name[0]) != std::string_view::npos; };
      if (!std::all_of(unknowns.begin(), unknowns.end(), in_run)) continue;
      std::sort(unknowns.begin(), unknowns.end(),
                [&](const std::string& a, const std::string& b) { return run.find(a[0]) < run.find(b[0]); });
      return;
    }
    return;
  }
  const auto indexed_as_first = [&](const std::string& name) { return name[0] == unknowns.front()[0] && !letter(name); };
  if (std::all_of(unknowns.begin(), unknowns.end(), indexed_as_first))
    std::sort(unknowns.begin(), unknowns.end(), [](const std::string& a, const std::string& b) {
      return index_of_unknown(a) < index_of_unknown(b);
    });
}

std::optional<EquationSystem> system_at(std::span<const Token> t, std::size_t i) {
  std::vector<Equation> equations;
  std::size_t k = i;
  while (auto e = equation_at(t, k)) {
    equations.push_back(std::move(*e));
    const auto next = next_equation(t, equations.back().end);
    if (!next) break;
    k = *next;
    // What follows a joining word and starts as a term does ("-x + y/2 - z = 0") is an
    // equation of the system this reader cannot read: the system is not read at all, rather
    // than read short of it. A line that follows the last equation and is none ("a) find
    // the solution") ends the system.
    if (k < t.size() && !equation_at(t, k) &&
        (is_mark(t[k], "+") || is_mark(t[k], "-") || t[k].kind == TokenKind::Number ||
         (t[k].kind == TokenKind::Word && is_unknown_name(t[k].word)))) {
      if (!t[k].opens_line || line_writes_equation(t, k)) return std::nullopt;
      break;
    }
  }
  // A name given a number ("x0 = 1 and x1 = 2") is no system: one equation at least joins
  // two unknowns.
  const auto joins_unknowns = [](const Equation& e) {
    return std::count_if(e.terms.begin(), e.terms.end(), [](const Term& term) { return !term.unknown.empty(); }) >= 2;
  };
  if (equations.size() < 2 || std::none_of(equations.begin(), equations.end(), joins_unknowns)) return std::nullopt;
  EquationSystem s;
  for (const Equation& e : equations)
    for (const auto& term : e.terms)
      if (!term.unknown.empty() && std::find(s.unknowns.begin(), s.unknowns.end(), term.unknown) == s.unknowns.end())
        s.unknowns.push_back(term.unknown);
  // A letter alone on a side of one equation that no other equation writes is the name of
  // the other side, no unknown ("x + y = b", "u = 2i - 3j + k and v = -i + 4j + 2k"): these
  // are no system of equations.
  for (std::size_t q = 0; q < equations.size(); ++q)
    for (const Term& term : equations[q].terms) {
      if (term.unknown.empty() || !term.alone) continue;
      const auto written = [&](const Equation& other) {
        return &other != &equations[q] && std::any_of(other.terms.begin(), other.terms.end(),
                                                      [&](const Term& o) { return o.unknown == term.unknown; });
      };
      if (std::none_of(equations.begin(), equations.end(), written)) return std::nullopt;
    }
  // The unknowns in the order the question lists them ("Solve for x, y, z, w: ..."), else
  // in the order their letters are usually taken, whatever order the equations write them
  // in, else as first written.
  if (!listed_order(t, i, equations.back().end, s.unknowns, s.listed)) usual_order(s.unknowns);
  JsonArray rows;
  JsonArray right;
  for (const Equation& e : equations) {
    // Each coefficient, and the right-hand side, from the terms that write it: one keeps its
    // text, several add up exactly.
    JsonArray entries;
    for (const std::string& unknown : s.unknowns) {
      std::vector<const Term*> of;
      for (const Term& term : e.terms)
        if (term.unknown == unknown) of.push_back(&term);
      std::optional<JsonValue> entry = added_up(of, false);
      if (!entry) return std::nullopt;
      entries.push_back(std::move(*entry));
    }
    std::vector<const Term*> constants;
    for (const Term& term : e.terms)
      if (term.unknown.empty()) constants.push_back(&term);
    std::optional<JsonValue> value = added_up(constants, true);
    if (!value) return std::nullopt;
    rows.push_back(JsonValue::array(std::move(entries)));
    right.push_back(std::move(*value));
  }
  s.coefficients = JsonValue::array(std::move(rows));
  s.right_side = JsonValue::array(std::move(right));
  s.first = i;
  s.last = equations.back().end - 1;
  return s;
}

}  // namespace

static std::optional<EquationSystem> read_first_equation_system(std::span<const Token> tokens) {
  // Two equations at least, each with its "=".
  if (std::count_if(tokens.begin(), tokens.end(), [](const Token& t) { return is_mark(t, "="); }) < 2)
    return std::nullopt;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    // Inside a term, or after a factor's sign ("x^2 + y = 5" writes no equation "2 + y = 5").
    if (i > 0 && (tokens[i - 1].kind == TokenKind::Number || is_mark(tokens[i - 1], "+") ||
                  is_mark(tokens[i - 1], "-") || is_mark(tokens[i - 1], "^") || is_mark(tokens[i - 1], "*") ||
                  is_mark(tokens[i - 1], "/")))
      continue;
    // A sign opens an equation only as its first term's own ("-x + y = 1"); one apart from
    // what follows joins terms of an expression that starts before it ("x_ + y = 1").
    if ((is_mark(tokens[i], "+") || is_mark(tokens[i], "-")) && i + 1 < tokens.size() && tokens[i + 1].spaced &&
        i > 0 && tokens[i - 1].kind != TokenKind::Punct)
      continue;
    if (!could_open_equation(tokens[i])) continue;
    if (auto s = system_at(tokens, i)) return s;
  }
  return std::nullopt;
}

std::optional<EquationSystem> read_equation_system(std::span<const Token> tokens) {
  // Asked of every version of the question by its facts, by the names that hold no value
  // and by a request for the unknowns: read once for each, where it writes two "=".
  if (std::count_if(tokens.begin(), tokens.end(), [](const Token& t) { return is_mark(t, "="); }) < 2)
    return std::nullopt;
  thread_local KeptByTokens<std::optional<EquationSystem>> kept;
  return kept.get(tokens, [&] { return read_first_equation_system(tokens); });
}

std::size_t past_stated_sentences(std::span<const Token> tokens) {
  const std::size_t start = past_naming_sentences(tokens);
  if (start >= tokens.size() || !could_open_equation(tokens[start]) ||
      std::count_if(tokens.begin() + static_cast<std::ptrdiff_t>(start), tokens.end(),
                    [](const Token& t) { return is_mark(t, "="); }) < 2)
    return start;
  const std::optional<EquationSystem> system = system_at(tokens, start);
  if (!system) return start;
  // The system ends its sentence, or its last line, and a request follows.
  std::size_t past = system->last + 1;
  if (past < tokens.size() && !tokens[past].opens_line && tokens[past].kind == TokenKind::Punct &&
      in_punctuation_set(tokens[past], SENTENCE_PUNCTUATION))
    ++past;
  return past < tokens.size() && (past > system->last + 1 || tokens[past].opens_line) ? past : start;
}

std::optional<SystemStart> start_of_written_system(std::span<const Token> tokens) {
  // At most a few words bring the start in ("starting from", "with the initial guess").
  constexpr std::size_t kMostWords = 4;
  const std::optional<EquationSystem> system = read_equation_system(tokens);
  if (!system) return std::nullopt;
  SystemStart start{system->last + 1, 0, true};
  std::size_t k = start.first;
  while (k < tokens.size() && k - start.first < kMostWords && tokens[k].kind == TokenKind::Word &&
         !is_unknown_name(tokens[k].text))
    ++k;
  if (k == start.first) return std::nullopt;
  std::vector<std::string_view> named;
  while (k < tokens.size()) {
    const std::optional<Naming> naming = naming_at(tokens, k);
    if (!naming || !naming->one_token() || tokens[naming->value].kind != TokenKind::Number ||
        std::find(system->unknowns.begin(), system->unknowns.end(), tokens[k].text) == system->unknowns.end() ||
        std::find(named.begin(), named.end(), tokens[k].text) != named.end())
      return std::nullopt;
    named.push_back(tokens[k].text);
    start.at_zero = start.at_zero && tokens[naming->value].value == 0.0;
    start.last = naming->value;
    k = naming->value + 1;
    if (named.size() == system->unknowns.size()) return start;
    if (k < tokens.size() && tokens[k].text == ",") ++k;
    if (k < tokens.size() && tokens[k].word == "and") ++k;
  }
  return std::nullopt;
}

std::optional<std::vector<Token>> unit_vector_sums_as_lists(std::span<const Token> t) {
  const auto unit_vector = [](const Token& token) {
    bool found = false;
    if (token.kind == TokenKind::Word)
      for_each_piece(std::string_view(token.word), '-', [&](std::string_view p) {
        found = found || p == "i" || p == "j" || p == "k";
      });
    return found;
  };
  if (std::none_of(t.begin(), t.end(), unit_vector)) return std::nullopt;
  std::optional<std::vector<Token>> out;
  std::size_t copied = 0;  // the tokens before it are in `out`
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (i > 0 && (t[i - 1].kind == TokenKind::Number || is_mark(t[i - 1], "+") || is_mark(t[i - 1], "-")))
      continue;  // inside a term
    std::vector<Term> terms;
    const std::optional<std::size_t> end = read_side(t, i, terms);
    if (!end || terms.size() < 2 || (*end < t.size() && is_mark(t[*end], "="))) continue;
    // The coefficients of i, j and k, each written once, and nothing else.
    std::array<const Term*, 3> of{};
    bool sum = true;
    for (const Term& term : terms) {
      const std::size_t axis = term.unknown == "i" ? 0 : term.unknown == "j" ? 1 : term.unknown == "k" ? 2 : 3;
      sum = sum && axis < 3 && of[axis] == nullptr;
      if (sum) of[axis] = &term;
    }
    if (!sum) continue;
    // Written in parentheses, the parentheses go with it.
    std::size_t first = i;
    std::size_t last = *end - 1;
    if (first > 0 && is_mark(t[first - 1], "(") && *end < t.size() && is_mark(t[*end], ")")) {
      --first;
      ++last;
    }
    std::string list = "[";
    const std::size_t size = of[2] != nullptr ? 3 : 2;
    for (std::size_t axis = 0; axis < size; ++axis) {
      if (axis > 0) list.append(", ");
      const Term* term = of[axis];
      list.append(term == nullptr ? "0" : term->typed.empty() ? (term->value < 0 ? "-1" : "1") : term->typed);
    }
    list.push_back(']');
    if (!out) out.emplace();
    out->insert(out->end(), t.begin() + static_cast<std::ptrdiff_t>(copied), t.begin() + static_cast<std::ptrdiff_t>(first));
    Token vector;
    vector.word = list;
    vector.text = std::move(list);
    vector.value = std::numeric_limits<double>::quiet_NaN();
    vector.spaced = t[first].spaced;
    vector.kind = TokenKind::Group;
    out->push_back(std::move(vector));
    copied = last + 1;
    i = last;
  }
  if (out) out->insert(out->end(), t.begin() + static_cast<std::ptrdiff_t>(copied), t.end());
  return out;
}

void place_equation_system(ReadingState& s) {
  // The input whose meaning holds a word ("coefficient" of "coefficient matrix", "side" of
  // "right-hand side").
  const auto input_of = [&](std::string_view type, std::string_view word) -> const InputSpec* {
    for (const InputSpec& in : s.procedure.inputs) {
      if (in.type != type) continue;
      const std::vector<std::string>& words = s.meaning_words(in);
      if (std::find(words.begin(), words.end(), word) != words.end()) return &in;
    }
    return nullptr;
  };
  const InputSpec* matrix = input_of("matrix", "coefficient");
  const InputSpec* right = input_of("vector", "side");
  if (matrix == nullptr || right == nullptr || s.placed_symbols.contains(matrix->symbol) ||
      s.placed_symbols.contains(right->symbol))
    return;
  const EquationSystem* system = s.equation_system();
  if (system == nullptr) return;
  for (std::size_t k = system->first; k <= system->last; ++k)
    if (s.used_tokens[k]) return;
  s.equations_first = system->first;
  s.place(matrix->symbol, InputValue::json(system->coefficients));
  s.place(right->symbol, InputValue::json(system->right_side));
  s.reading.unknowns = system->unknowns;
  std::fill(s.used_tokens.begin() + static_cast<std::ptrdiff_t>(system->first),
            s.used_tokens.begin() + static_cast<std::ptrdiff_t>(system->last) + 1, true);
  // The names that list the unknowns say the order of its columns: they are read with it.
  for (const std::size_t k : system->listed) s.used_tokens[k] = true;
}

}  // namespace ov::reader_detail

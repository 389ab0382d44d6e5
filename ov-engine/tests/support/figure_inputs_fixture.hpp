// The fixture model of the figure drawers for text, choice, yes/no and edge-list inputs
// (data/figure_inputs_model.json), with native procedures written here: a shift cipher,
// a rate that depends on a choice and a yes/no value, a word's letter sum, the truth of
// "p or not q" under an assignment list, the satisfiability of formulas, the dominant
// share of a genetic cross, a shortest path and a yes/no verdict. A scenario solves one
// request through the engine's own solve and holds the drawers' context for it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ov/engine.hpp"
#include "ov/figure_planner.hpp"
#include "ov/figure_sampler.hpp"
#include "ov/figures.hpp"
#include "ov/text.hpp"
#include "engine_test_support.hpp"

namespace ov::figure_fixture {

// ---- Reading the coerced inputs -------------------------------------------------------------

inline const CoercedValue* find_input(const CoercedInputs& in, const char* name) {
  // The pointer refers into `in` itself, so it is good only while the map lives unchanged.
  auto it = in.find(name);
  return it == in.end() ? nullptr : &it->second;
}
// A missing input and one of another kind both read as "", so a caller that must tell absence from
// empty text asks find_input first, as formula_sat does for "g".
inline std::string text_in(const CoercedInputs& in, const char* name) {
  const CoercedValue* v = find_input(in, name);
  return v != nullptr && v->kind() == CoercedValue::Kind::Text ? std::get<std::string>(v->payload) : "";
}
// Accepts Int as well as Number, so 3 and 3.0 act alike; an absent input or any other kind gives
// `fallback`.
inline double number_in(const CoercedInputs& in, const char* name, double fallback) {
  const CoercedValue* v = find_input(in, name);
  if (v == nullptr) return fallback;
  if (v->kind() == CoercedValue::Kind::Number) return std::get<double>(v->payload);
  if (v->kind() == CoercedValue::Kind::Int) return static_cast<double>(std::get<std::int64_t>(v->payload));
  return fallback;
}
inline bool bool_in(const CoercedInputs& in, const char* name) {
  const CoercedValue* v = find_input(in, name);
  return v != nullptr && v->kind() == CoercedValue::Kind::Bool && std::get<bool>(v->payload);
}

// Counts such as lengths and hops pass through here too, so they are written in the same float
// form as measured values.
inline JsonValue num(double x) { return JsonValue::number(format_json_float(x)); }

// ---- A small logic evaluator: or, and, not (also | & ! ~), parentheses, 0 1 true false --

struct Logic {
  // Recursive descent over one shared cursor `at`: expr joins conj results with "or", conj joins
  // unary results with "and", and unary reads a name, a constant, a negation or a parenthesis. The
  // text is a view and must outlive the reader.
  std::string_view text;
  std::size_t at = 0;
  // When null, every name counts as false and the run serves only to check the syntax and collect
  // names.
  const std::map<std::string, bool>* values = nullptr;
  std::vector<std::string>* variables = nullptr;  // collected when set
  // Only ever cleared. Reading goes on after an error with false as the value, so a caller must
  // look at this once the run is over.
  bool ok = true;

  // Takes the next token in lower case: a run of letters, digits and underscores, or else one
  // single character. "p|!q" gives "p", "|", "!", "q", and the end of the text gives "".
  std::string word() {
    while (at < text.size() && text[at] == ' ') ++at;
    if (at >= text.size()) return "";
    const std::size_t start = at;
    if (std::isalnum(static_cast<unsigned char>(text[at])) || text[at] == '_') {
      while (at < text.size() && (std::isalnum(static_cast<unsigned char>(text[at])) || text[at] == '_')) ++at;
    } else {
      ++at;
    }
    std::string w(text.substr(start, at - start));
    for (char& c : w) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return w;
  }
  std::string peek() {
    // word() moves the cursor, so it is put back to leave the token for the next real read.
    const std::size_t keep = at;
    std::string w = word();
    at = keep;
    return w;
  }
  bool expr() {
    // In the loop below the new operand stands left of `||` so that it is parsed even when v is
    // already true. With the sides swapped, "1 or p" would leave p unread and its name
    // uncollected.
    bool v = conj();
    while (peek() == "or" || peek() == "|") word(), v = conj() || v;
    return v;
  }
  bool conj() {
    // As in expr, the operand comes first so that a false v cannot short-circuit past its text.
    bool v = unary();
    while (peek() == "and" || peek() == "&") word(), v = unary() && v;
    return v;
  }
  bool unary() {
    const std::string w = word();
    // Negation applies to the next unary alone, so "not p and q" is (not p) and q, and "not not p"
    // is p.
    if (w == "not" || w == "!" || w == "~") return !unary();
    if (w == "(") {
      const bool v = expr();
      if (word() != ")") ok = false;
      return v;
    }
    // Constants are matched before names, so "True" in any case is never a variable.
    if (w == "1" || w == "true") return true;
    if (w == "0" || w == "false") return false;
    // The end of the text arrives here as an empty word, which is how "p or" fails; so does a
    // number such as "10".
    if (w.empty() || !(std::isalpha(static_cast<unsigned char>(w[0])) || w[0] == '_')) {
      ok = false;
      return false;
    }
    // The cursor stands just past the token and lowering keeps its length, so the last w.size()
    // characters are the original spelling. P and p are therefore two variables.
    std::string name(text.substr(at - w.size(), w.size()));  // as written
    if (variables != nullptr && std::find(variables->begin(), variables->end(), name) == variables->end())
      variables->push_back(name);
    if (values == nullptr) return false;
    // A name the map lacks counts as false.
    auto it = values->find(name);
    return it != values->end() && it->second;
  }
};

inline std::optional<std::vector<std::string>> logic_variables(std::string_view text) {
  std::vector<std::string> vars;
  Logic l{text, 0, nullptr, &vars};
  l.expr();
  // The second test rejects leftovers: "p q" parses p cleanly but still has a word to read. Empty
  // text fails through `ok`.
  if (!l.ok || !l.word().empty()) return std::nullopt;
  std::sort(vars.begin(), vars.end());
  return vars;
}

// Syntax errors are not reported here, so formula_sat passes both formulas through logic_variables
// first.
inline bool logic_value(std::string_view text, const std::map<std::string, bool>& values) {
  Logic l{text, 0, &values, nullptr};
  return l.expr();
}

// ---- The native procedures ----------------------------------------------------------------

inline void solved(NativeOutcome& out, std::vector<std::pair<std::string, JsonValue>> outputs) {
  out.result = NativeOutcome::Solved{std::move(outputs), 0.0, {}};
}
inline void refused(NativeOutcome& out, std::string message) {
  out.result = NativeOutcome::UserError{std::move(message)};
}

// Places run from 1 to 26 in either case; anything else gives 0 and so adds nothing to a word's
// sum.
inline int letter_place(char c) {
  if (c >= 'a' && c <= 'z') return c - 'a' + 1;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 1;
  return 0;
}

inline void caesar(NativeOutcome& out, const CoercedInputs& in) {
  const std::string message = text_in(in, "message");
  const int k = static_cast<int>(number_in(in, "k", 3));
  std::string shifted = message;
  for (char& c : shifted) {
    // `%` keeps the sign of its left side, hence the added 26 and second `%`: 'a' with k = -3
    // gives -3, then 23, which is 'x'. Characters other than letters stay as they are.
    if (c >= 'a' && c <= 'z') c = static_cast<char>('a' + ((c - 'a' + k) % 26 + 26) % 26);
    if (c >= 'A' && c <= 'Z') c = static_cast<char>('A' + ((c - 'A' + k) % 26 + 26) % 26);
  }
  solved(out, {{"length", num(static_cast<double>(message.size()))}, {"shifted", JsonValue::string(shifted)}});
}

inline void rate(NativeOutcome& out, const CoercedInputs& in) {
  const std::string mode = text_in(in, "mode");
  // Any other mode, a missing one included, has factor 1. With x = 4, "Mid" and fast set, y is 4 *
  // 2 * 2 = 16.
  const double factor = mode == "High" ? 3 : mode == "Mid" ? 2 : 1;
  solved(out, {{"y", num(number_in(in, "x", 1) * factor * (bool_in(in, "fast") ? 2 : 1))}});
}

// Letters of "other" count double: word "ab" and other "c" score 1 + 2 + 2 * 3 = 9.
inline void word_value(NativeOutcome& out, const CoercedInputs& in) {
  double score = 0;
  for (char c : text_in(in, "word")) score += letter_place(c);
  for (char c : text_in(in, "other")) score += 2 * letter_place(c);
  solved(out, {{"score", num(score)}});
}

// Pairs "name = value" of an assignment list, read plainly.
inline std::map<std::string, bool> assignment_values(const std::string& text) {
  std::map<std::string, bool> values;
  std::string item;
  auto flush = [&] {
    // The first "=" or ":" splits the pair; an item with neither, such as the empty one after a
    // trailing comma, is dropped.
    const std::size_t eq = item.find_first_of("=:");
    if (eq != std::string::npos) {
      std::string name = item.substr(0, eq), value = item.substr(eq + 1);
      auto trim = [](std::string s) {
        // For a text of spaces alone the search gives npos and everything is erased; the next line
        // then sees npos + 1 = 0, which is fine on an empty string.
        s.erase(0, s.find_first_not_of(' '));
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
      };
      name = trim(name);
      value = trim(value);
      for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // Anything but these three spellings means false, and a repeated name keeps its last value.
      // Names, unlike values, keep their case.
      values[name] = value == "1" || value == "true" || value == "t";
    }
    item.clear();
  };
  for (char c : text) {
    if (c == ',' || c == ';') flush();
    else item += c;
  }
  // The last pair has no separator after it, so it is stored here.
  flush();
  return values;
}

inline void assign_eval(NativeOutcome& out, const CoercedInputs& in) {
  const std::string s = text_in(in, "s");
  auto values = assignment_values(s);
  // operator[] supplies false for a name not listed, so an empty assignment gives y = true through
  // "not q".
  solved(out, {{"y", JsonValue::boolean(values["p"] || !values["q"])}, {"echo", JsonValue::string(s)}});
}

inline void formula_sat(NativeOutcome& out, const CoercedInputs& in, bool words_only) {
  const std::string f = text_in(in, "f");
  // Without a "g" the constant 1 stands in, which leaves the answer to f alone.
  const std::string g = find_input(in, "g") != nullptr ? text_in(in, "g") : "1";
  // Only f is scanned, so the default "1" for g passes. A digit inside a name, as in p1, is
  // refused as well.
  if (words_only && f.find_first_of("0123456789") != std::string::npos)
    return refused(out, "write the constants as true and false");
  auto fv = logic_variables(f);
  auto gv = logic_variables(g);
  if (!fv || !gv) return refused(out, "cannot read the formula");
  std::vector<std::string> vars = *fv;
  for (const auto& v : *gv)
    if (std::find(vars.begin(), vars.end(), v) == vars.end()) vars.push_back(v);
  // g's new names were appended after f's, so the union is sorted again; this order fixes which
  // witness is found first.
  std::sort(vars.begin(), vars.end());
  // Tries all 2^n assignments, counting up with the first name as the highest bit. For "p or q", k
  // = 0 makes both false and k = 1 sets only q, so the witness is p false, q true. With no names
  // the body runs once, on the constants.
  for (std::size_t k = 0; k < (std::size_t{1} << vars.size()); ++k) {
    std::map<std::string, bool> values;
    for (std::size_t i = 0; i < vars.size(); ++i) values[vars[i]] = ((k >> (vars.size() - 1 - i)) & 1) != 0;
    if (logic_value(f, values) && logic_value(g, values)) {
      JsonObject witness;
      for (const auto& [name, value] : values) json_object_insert(witness, name, JsonValue::boolean(value));
      std::vector<std::pair<std::string, JsonValue>> outputs{{"sat", JsonValue::boolean(true)}};
      if (!words_only) outputs.emplace_back("witness", JsonValue::object(std::move(witness)));
      return solved(out, std::move(outputs));
    }
  }
  std::vector<std::pair<std::string, JsonValue>> outputs{{"sat", JsonValue::boolean(false)}};
  // The witness output is kept, with an empty value, when nothing satisfies the formulas.
  if (!words_only) outputs.emplace_back("witness", JsonValue());
  solved(out, std::move(outputs));
}

inline void cross(NativeOutcome& out, const CoercedInputs& in) {
  const std::string a = text_in(in, "p1"), b = text_in(in, "p2");
  // Each gene is two letters, so equal and even lengths are what keep the s[at + 1] reads below in
  // range for both parents.
  if (a.size() != b.size() || a.size() % 2 != 0) return refused(out, "the parents must have the same genes");
  double share = 1;
  for (std::size_t i = 0; i < a.size(); i += 2) {
    // The chance that a parent passes on the lower-case form: 0 for AA, 0.5 for Aa, 1 for aa.
    auto recessive = [](const std::string& s, std::size_t at) {
      return ((s[at] >= 'a' && s[at] <= 'z') ? 0.5 : 0.0) + ((s[at + 1] >= 'a' && s[at + 1] <= 'z') ? 0.5 : 0.0);
    };
    // Genes are taken as independent, so their shares multiply: Aa with Aa gives 1 - 0.25 = 0.75,
    // and AaBb with AaBb gives 0.5625.
    share *= 1 - recessive(a, i) * recessive(b, i);
  }
  solved(out, {{"dominant", num(share)}});
}

inline void shortest_path(NativeOutcome& out, const CoercedInputs& in) {
  const CoercedValue* g = find_input(in, "g");
  if (g == nullptr || g->kind() != CoercedValue::Kind::Edges) return refused(out, "no edges");
  const auto& edges = std::get<std::vector<Edge>>(g->payload);
  std::vector<std::string> nodes;
  // Nodes are numbered by first appearance in the edge list, which is also the order of the "hops"
  // output.
  for (const Edge& e : edges)
    for (const std::string* n : {&e.u, &e.v})
      if (std::find(nodes.begin(), nodes.end(), *n) == nodes.end()) nodes.push_back(*n);
  // An unknown name gives nodes.size(), which the checks on source and target rely on.
  auto index = [&](const std::string& n) {
    return static_cast<std::size_t>(std::find(nodes.begin(), nodes.end(), n) - nodes.begin());
  };
  const std::string source = text_in(in, "source");
  if (index(source) == nodes.size()) return refused(out, "the start is not a node");
  // nodes.size() means "not reached" in `hops` and "no predecessor" in `before`; a real distance
  // is at most nodes.size() - 1, so the two cannot clash.
  std::vector<std::size_t> hops(nodes.size(), nodes.size()), before(nodes.size(), nodes.size());
  std::vector<std::size_t> queue{index(source)};
  hops[queue[0]] = 0;
  // Breadth-first search with edges usable both ways. The queue grows inside the loop, so it is
  // walked by index; a node's first visit is by a shortest route and is never overwritten.
  for (std::size_t q = 0; q < queue.size(); ++q)
    for (const Edge& e : edges)
      for (auto [from, to] : {std::pair{index(e.u), index(e.v)}, std::pair{index(e.v), index(e.u)}})
        if (from == queue[q] && hops[to] == nodes.size()) {
          hops[to] = hops[from] + 1;
          before[to] = from;
          queue.push_back(to);
        }
  JsonArray path;
  std::size_t at = index(text_in(in, "target"));
  // An unknown or unreachable target falls to the branch that gives a path of the source alone.
  if (at < nodes.size() && hops[at] < nodes.size()) {
    std::vector<std::string> back;
    // The source never gets a predecessor, so the walk back ends there; the path is then reversed.
    for (; at != nodes.size(); at = before[at]) back.push_back(nodes[at]);
    for (auto it = back.rbegin(); it != back.rend(); ++it) path.push_back(JsonValue::string(*it));
  } else {
    path.push_back(JsonValue::string(source));
  }
  JsonArray hop_list;
  // Unreached nodes show the node count: edges a-b and c-d from a give 0, 1, 4, 4.
  for (std::size_t h : hops) hop_list.push_back(num(static_cast<double>(h)));
  // queue[1] is the first neighbour found, so edge order settles ties; the source itself is given
  // when it has only self-loops.
  const std::string nearest = queue.size() > 1 ? nodes[queue[1]] : source;
  solved(out, {{"path", JsonValue::array(std::move(path))},
               {"hops", JsonValue::array(std::move(hop_list))},
               {"nearest", JsonValue::string(nearest)}});
}

inline void verdict(NativeOutcome& out, const CoercedInputs& in) {
  const double total = number_in(in, "a", 0) + number_in(in, "b", 0);
  // The bound is strict: a total of exactly 5 is "no".
  solved(out, {{"verdict", JsonValue::string(total > 5 ? "yes" : "no")}, {"total", num(total)}});
}

// A key not listed here leaves `out` untouched, so a new native procedure in the fixture model
// needs a line here.
inline void hook(NativeOutcome& out, std::string_view key, const CoercedInputs& in) {
  if (key == "caesar") return caesar(out, in);
  if (key == "rate") return rate(out, in);
  if (key == "word_value") return word_value(out, in);
  if (key == "assign_eval") return assign_eval(out, in);
  if (key == "formula_sat") return formula_sat(out, in, false);
  if (key == "formula_words") return formula_sat(out, in, true);
  if (key == "cross") return cross(out, in);
  if (key == "shortest_path") return shortest_path(out, in);
  if (key == "verdict") return verdict(out, in);
}

inline const Model& model() {
  static const Model m = [] {
    Model read = read_model_ok(read_test_file("figure_inputs_model.json"));
    // The hook has to be attached before the model becomes const and is shared by every scenario.
    read.native_hook = hook;
    return read;
  }();
  return m;
}

// ---- Scenarios ------------------------------------------------------------------------------

inline NamedInput text_input(std::string name, std::string text) {
  return NamedInput{std::move(name), InputValue::text(std::move(text))};
}

// One request solved through the engine, and the context the drawers read for it, as the
// planner reads it. The context borrows the scenario's inputs, so a scenario stays where
// it was made.
struct Scenario {
  std::string key;
  std::vector<NamedInput> inputs;
  Answer answer;
  PlannerContext context;

  Scenario(std::string k, std::vector<NamedInput> in) : key(std::move(k)), inputs(std::move(in)) {
    const Procedure* p = find_procedure(model().procedures, key);
    // EXPECT does not stop the constructor, hence the null check on p further down.
    EXPECT_NE(p, nullptr) << key;
    answer = solve(model(), key, inputs, std::nullopt);
    EXPECT_EQ(answer.outcome, "SOLVED") << key << ": " << answer.message;
    context = read_planner_context(model(), key, p != nullptr ? p->primary : "",
                                   collect_outputs(model(), key, answer), inputs);
  }
  // Deleting the copies also removes the implicit moves, so the borrowed inputs cannot change
  // address.
  Scenario(const Scenario&) = delete;
  Scenario& operator=(const Scenario&) = delete;

  // A sampler of this request as the planner makes it for a cached answer: `budget`
  // samples, a clock that stands still, and the engine's solve, counted and recorded.
  // `refuse` makes a solve at the inputs it picks fail.
  struct Solves {
    std::vector<std::vector<NamedInput>> seen;
    std::function<bool(const std::vector<NamedInput>&)> refuse;
  };
  // The solve keeps a reference to `solves`, which must outlive the returned sampler.
  Sampler sampler(std::uint64_t budget, Solves& solves) const {
    Sampler s = make_sampler(
        model(), key, std::nullopt, budget, std::nullopt, [] { return std::chrono::steady_clock::time_point{}; },
        [&solves](const Model& m, std::string_view k, const std::vector<NamedInput>& in,
                  const std::optional<std::string>& target) {
          // Recorded before the refusal test, so `seen` also holds the inputs of refused solves.
          solves.seen.push_back(in);
          if (solves.refuse && solves.refuse(in)) return answer_with_message("INVALID_INPUT", "refused");
          return solve(m, k, in, target);
        });
    use_cached_baseline(s, 2000);
    return s;
  }
};

// The text an input holds in a recorded solve; empty when it has none.
inline std::string text_of(const std::vector<NamedInput>& inputs, std::string_view name) {
  // The first input of that name decides, even if it is not text.
  for (const NamedInput& in : inputs)
    if (in.name == name) return in.value.kind() == InputValue::Kind::Text ? in.value.as_text() : "";
  return "";
}

}  // namespace ov::figure_fixture

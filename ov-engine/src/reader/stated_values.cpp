// The values a question states without a name: bracket groups and runs of numbers become
// lists, placed into the array inputs by the words before them or else by their order (a
// list typed with an empty entry too, with its empty places, to go in as typed), or the
// rows of an input that holds vectors one per row;
// free numbers go to the number inputs their words point at (one unexplained number may
// still fill the one required number input whose meaning says nothing); choice inputs take
// a choice whose words the question writes. Every close call becomes a doubt and every
// value without an input counts as unplaced.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "named_values.hpp"
#include "question_facts.hpp"
#include "reader_text.hpp"
#include "reading_state.hpp"
#include "ov/ascii.hpp"
#include "ov/builtins.hpp"
#include "ov/convert.hpp"
#include "ov/number_text.hpp"
#include "ov/reader_words.hpp"
#include "ov/unicode_text.hpp"

namespace ov::reader_detail {

// A token is compared with a word or a mark as a view, which tells most apart by their lengths.
using namespace std::string_view_literals;
namespace {

constexpr std::size_t kRunLimit = 2000;
constexpr float kListRatio = 1.25f;
constexpr float kNumberRatio = 1.5f;

struct StatedList {
  std::size_t position = 0;           // its first token
  JsonValue value;                    // a JSON array, where the question's facts hold none
  const JsonValue* stated = nullptr;  // the group's list the question's facts hold
  const JsonValue& list() const { return stated != nullptr ? *stated : value; }
  // The list as an input takes it: copied only when placed.
  JsonValue taken() { return stated != nullptr ? *stated : std::move(value); }
};

bool is_array_type(const std::string& type) { return type == "vector" || type == "matrix" || type == "edges"; }

bool list_fits(const JsonValue& list, const InputSpec& input) {
  const std::size_t depth = list_depth(list);
  if (input.type == "vector") return depth == 1;
  return (input.type == "matrix" || input.type == "edges") && depth == 2;
}

bool is_comma(const Token& t) { return t.kind == TokenKind::Punct && t.text == ","sv; }

// Two commas with nothing between them beside a number ("4, 5, 6, ,") that no list read
// with its empty entry holds: a list typed with an empty entry, which no list the reader
// forms may stand for.
bool empty_entry_beside_number(const ReadingState& s) {
  const std::span<const Token> t = s.tokens;
  for (std::size_t k = 0; k + 1 < t.size(); ++k) {
    if (!is_comma(t[k]) || !is_comma(t[k + 1]) || s.used_tokens[k] || s.used_tokens[k + 1]) continue;
    if (k > 0 && t[k - 1].kind == TokenKind::Number) return true;
    if (k + 2 < t.size() && t[k + 2].kind == TokenKind::Number) return true;
  }
  return false;
}

// The positions of a run of numbers starting at `first`: "1, 2, 3", "1, 2 and 3",
// "1, 2, 3, and 4". A run stops before "and" when a comma follows the number after it.
std::vector<std::size_t> number_run(const ReadingState& s, std::size_t first) {
  const std::span<const Token> t = s.tokens;
  std::vector<std::size_t> run = {first};
  std::size_t p = first;
  while (run.size() < kRunLimit) {
    const bool comma = p + 1 < t.size() && is_comma(t[p + 1]);
    std::size_t q = comma ? p + 2 : p + 1;
    bool after_and = false;
    if (q < t.size() && t[q].kind == TokenKind::Word && t[q].word == "and"sv) {
      if (q + 2 < t.size() && is_comma(t[q + 2])) break;
      ++q;
      after_and = true;
    }
    if (!comma && !after_and) break;
    if (q >= t.size() || t[q].kind != TokenKind::Number || s.used_tokens[q]) break;
    run.push_back(q);
    p = q;
    if (after_and) break;
  }
  return run;
}

// The positions of a run of numbers typed with an empty entry, starting at the number
// `first`, as the vector grammar reads it: "1, , 3", "1,,3", "1, 2, , 4", and "1, 2, 3, ,"
// at its end, each entry closed by one ","; the position of every further "," of a row
// stands for an empty entry. Nothing when no entry is empty, or the run has fewer than
// three entries or two numbers.
std::vector<std::size_t> run_with_empty_entries(const ReadingState& s, std::size_t first) {
  const std::span<const Token> t = s.tokens;
  if (first + 1 >= t.size() || !is_comma(t[first + 1])) return {};  // most numbers: no run at all
  std::vector<std::size_t> run = {first};
  bool empty = false;
  std::size_t p = first;
  while (run.size() < kRunLimit && p + 1 < t.size() && is_comma(t[p + 1])) {
    std::size_t q = p + 2;
    while (q < t.size() && is_comma(t[q])) ++q;
    const bool number_follows = q < t.size() && t[q].kind == TokenKind::Number && !s.used_tokens[q];
    // A "," that ends a clause closes the list; two or more leave the last entries empty.
    if (!number_follows && q == p + 2) break;
    for (std::size_t k = p + 2; k < q; ++k) run.push_back(k);
    empty = empty || q > p + 2;
    if (!number_follows) break;
    run.push_back(q);
    p = q;
  }
  const auto numbers =
      std::count_if(run.begin(), run.end(), [&](std::size_t k) { return t[k].kind == TokenKind::Number; });
  if (!empty || run.size() < 3 || numbers < 2) return {};
  return run;
}

// The run's list, its empty entries "" as has_empty_place reads them; every token from its
// first number to its last is used.
JsonValue take_run(ReadingState& s, std::span<const std::size_t> run) {
  JsonArray items;
  items.reserve(run.size());
  for (std::size_t k : run)
    items.push_back(s.tokens[k].kind == TokenKind::Number ? list_number(s.tokens[k].value) : JsonValue::string(""));
  for (std::size_t k = run.front(); k <= run.back(); ++k) s.used_tokens[k] = true;
  return JsonValue::array(std::move(items));
}

// Parenthesised groups of `size` numbers (the tokenizer makes them of two or more), as the
// doubt about points names them.
std::string point_groups(std::size_t size) {
  if (size == 2) return "pairs";
  if (size == 3) return "triples";
  return "groups of " + std::to_string(size) + " numbers";
}

// The list of the group at `i` when it may be a point (x, y): parenthesised, no name's
// value, and a number in every entry (a list typed with an empty entry is a vector
// mistyped); nothing for any other token. With `named`, also a point named by the capital
// written against it ("P(1, 2)").
std::optional<JsonValue> point_list(ReadingState& s, std::size_t i, bool named = false) {
  const std::span<const Token> t = s.tokens;
  if (t[i].kind != TokenKind::Group || !t[i].text.starts_with('(')) return std::nullopt;
  if (const std::optional<Naming>& naming = s.question.naming_of_value(i);
      naming && !(named && naming->name + 1 == i && !t[i].spaced))
    return std::nullopt;
  return parse_bracket_list(t[i].text);
}

// The columns of tabulated points (x, y): a vector input x declared right before a vector
// input y, both still free.
std::optional<std::pair<const InputSpec*, const InputSpec*>> point_columns(const ReadingState& s) {
  const std::vector<InputSpec>& inputs = s.procedure.inputs;
  for (std::size_t k = 0; k + 1 < inputs.size(); ++k) {
    const InputSpec& x = inputs[k];
    const InputSpec& y = inputs[k + 1];
    if (x.symbol == "x" && y.symbol == "y" && x.type == "vector" && y.type == "vector" &&
        !s.placed_symbols.contains(x.symbol) && !s.placed_symbols.contains(y.symbol))
      return std::pair(&x, &y);
  }
  return std::nullopt;
}

// Whether the question calls its groups points or data: one of the three words right
// before the first of them ("through the points (0, 2), ...", "the tabulated data (0, 1), ...").
bool called_points(const ReadingState& s, const StatedList& first) {
  constexpr std::size_t kWordsBefore = 3;
  for (std::size_t k = first.position, seen = 0; k-- > 0 && seen < kWordsBefore; ++seen) {
    const Token& t = s.tokens[k];
    if (t.kind != TokenKind::Word) return false;
    const std::string w = normalise_word(t.word);
    if (w == "point" || w == "data") return true;
  }
  return false;
}

// Whether a vector input of the capability is a point ("coordinates of the first point").
bool takes_points(ReadingState& s) {
  const Procedure& p = s.procedure;
  return std::any_of(p.inputs.begin(), p.inputs.end(), [&](const InputSpec& in) {
    if (in.type != "vector") return false;
    const std::vector<std::string>& words = s.meaning_words(in);
    return std::find(words.begin(), words.end(), "point") != words.end();
  });
}

// Points (x, y) written one after the other fill the columns of tabulated points pairwise,
// the first numbers x, the second y: read as lists, the first two points would pass for
// the columns. Nothing is placed unless every group that may be a point is a pair of
// numbers and there are two at least. Where the capability has no such columns and takes no
// point, points the question calls so are values it cannot place, never the lists of other
// inputs (the coefficients of a polynomial "through the points ..."); they stay in
// `points` for the doubt that names them.
bool place_points_pairwise(ReadingState& s, std::span<const StatedList> points) {
  if (points.size() < 2) return false;
  const auto is_pair = [](const StatedList& p) {
    const JsonArray& items = p.value.as_array();
    return items.size() == 2 && items[0].is_number() && items[1].is_number();
  };
  if (!std::all_of(points.begin(), points.end(), is_pair)) return false;
  const auto columns = point_columns(s);
  if (!columns) {
    if (!called_points(s, points.front()) || takes_points(s)) return false;
    for (const StatedList& p : points) s.used_tokens[p.position] = true;
    s.reading.unplaced += points.size();
    return false;
  }
  JsonArray xs, ys;
  xs.reserve(points.size());
  ys.reserve(points.size());
  for (const StatedList& p : points) {
    xs.push_back(p.value.as_array()[0]);
    ys.push_back(p.value.as_array()[1]);
    s.used_tokens[p.position] = true;
  }
  s.place(columns->first->symbol, InputValue::json(JsonValue::array(std::move(xs))));
  s.place(columns->second->symbol, InputValue::json(JsonValue::array(std::move(ys))));
  return true;
}

// A free matrix input whose meaning says it holds vectors as its rows ("the vectors, one
// per row"), and the one free vector input beside it, if any.
struct RowInputs {
  const InputSpec* rows = nullptr;
  const InputSpec* vector = nullptr;
};
std::optional<RowInputs> row_inputs(const ReadingState& s) {
  RowInputs found;
  std::size_t arrays = 0;
  for (const InputSpec& in : s.procedure.inputs) {
    if (!is_array_type(in.type) || s.placed_symbols.contains(in.symbol)) continue;
    ++arrays;
    if (in.type == "matrix" && found.rows == nullptr &&
        detail::lower_full(in.meaning).find(ROWS_MEANING) != std::string::npos)
      found.rows = &in;
    else if (in.type == "vector")
      found.vector = &in;
  }
  if (found.rows == nullptr || arrays > (found.vector == nullptr ? 1u : 2u)) return std::nullopt;
  return found;
}

// Whether only "," and "and" stand between the tokens at `a` and `b` (a < b), one at least.
bool joined_by_list_words(std::span<const Token> t, std::size_t a, std::size_t b) {
  if (b == a + 1) return false;
  for (std::size_t k = a + 1; k < b; ++k)
    if (!is_comma(t[k]) && !(t[k].kind == TokenKind::Word && t[k].word == "and"sv)) return false;
  return true;
}

// Vectors written one after the other ("(1, 1, 0), (1, 0, 1) and (0, 1, 1)") fill an input
// that holds vectors one per row, as its rows in the order written: read each as a list,
// none would fit the matrix. Every group the question writes must be a list of numbers of
// one length, none an operand of a formula of the capability's own. Beside a free vector
// input ("the coordinates of (3, 5) in the basis (1, 1), (1, -1)"), the groups written
// together are the rows and the one written apart is the vector; where that cannot be
// told, nothing is placed.
bool place_vectors_as_rows(ReadingState& s) {
  const std::optional<RowInputs> inputs = row_inputs(s);
  if (!inputs) return false;
  const std::span<const Token> t = s.tokens;
  std::vector<std::vector<StatedList>> runs;
  std::size_t length = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i].kind != TokenKind::Group || s.used_tokens[i]) continue;
    if (s.in_own_formula(i)) return false;
    std::optional<JsonValue> list = parse_stated_list(t[i].text);
    if (!list || list_depth(*list) != 1) return false;
    const JsonArray& items = list->as_array();
    if (items.empty() || !std::all_of(items.begin(), items.end(), [](const JsonValue& v) { return v.is_number(); }))
      return false;
    if (length == 0) length = items.size();
    if (items.size() != length) return false;
    if (runs.empty() || !joined_by_list_words(t, runs.back().back().position, i)) runs.emplace_back();
    runs.back().push_back(StatedList{i, std::move(*list)});
  }
  std::vector<StatedList>* rows = nullptr;
  std::vector<StatedList>* lone = nullptr;
  for (std::vector<StatedList>& run : runs) {
    std::vector<StatedList>*& slot = run.size() > 1 ? rows : lone;
    if (slot != nullptr) return false;
    slot = &run;
  }
  if (rows == nullptr || (lone != nullptr) != (inputs->vector != nullptr)) return false;
  JsonArray matrix;
  matrix.reserve(rows->size());
  for (StatedList& row : *rows) {
    matrix.push_back(std::move(row.value));
    s.used_tokens[row.position] = true;
  }
  s.place(inputs->rows->symbol, InputValue::json(JsonValue::array(std::move(matrix))));
  if (lone != nullptr) {
    s.used_tokens[lone->front().position] = true;
    s.place(inputs->vector->symbol, InputValue::json(std::move(lone->front().value)));
  }
  return true;
}

// The domain a problem is solved on ("on [0, 1]") where the capability takes the length of
// its interval: no list of values, but that length where the question gives it nowhere else.
bool read_domain(ReadingState& s, std::size_t i) {
  const std::span<const Token> t = s.tokens;
  if (i == 0 || t[i - 1].kind != TokenKind::Word || (t[i - 1].word != "on"sv && t[i - 1].word != "over"sv))
    return false;
  const std::optional<JsonValue> list = parse_stated_list(t[i].text);
  if (!list || !list->is_array() || list->as_array().size() != 2) return false;
  const JsonArray& ends = list->as_array();
  if (!ends[0].is_number() || !ends[1].is_number()) return false;
  const std::optional<double> start = detail::read_decimal(ends[0].number_text());
  const std::optional<double> end = detail::read_decimal(ends[1].number_text());
  if (!start || !end || *start != 0.0 || !(*end > 0.0)) return false;
  const auto length = std::find_if(s.procedure.inputs.begin(), s.procedure.inputs.end(), [](const InputSpec& in) {
    return (in.type.empty() || in.type == "number") && str_contains("length of the interval", in.meaning);
  });
  if (length == s.procedure.inputs.end()) return false;
  s.used_tokens[i] = true;
  if (!s.placed_symbols.contains(length->symbol)) s.place(length->symbol, InputValue::floating(*end));
  return true;
}

std::vector<StatedList> collect_lists(ReadingState& s) {
  bool list_capable = false;
  for (const InputSpec& in : s.procedure.inputs) list_capable = list_capable || is_array_type(in.type);
  // Only the question's groups and numbers state lists: the steps below look at them alone.
  const std::vector<std::size_t>& values = s.question.value_tokens();
  // The groups that may be points, each parsed once here for every step below.
  std::vector<StatedList> points;
  for (const std::size_t i : values)
    if (auto list = point_list(s, i)) points.push_back(StatedList{i, std::move(*list)});
  // Points named by their capitals ("The curve passes through P(1, 2), Q(3, 4) and R(5, 2).")
  // are tabulated points all the same where the capability takes them.
  bool named_placed = false;
  if (point_columns(s)) {
    std::vector<StatedList> with_named;
    for (const std::size_t i : values)
      if (auto list = point_list(s, i, true)) with_named.push_back(StatedList{i, std::move(*list)});
    named_placed = with_named.size() > points.size() && place_points_pairwise(s, with_named);
  }
  if (named_placed || place_points_pairwise(s, points) || place_vectors_as_rows(s)) points.clear();

  std::vector<StatedList> lists;
  std::vector<std::size_t> doubted_sizes;  // of the groups the doubt on points names already
  auto point = points.begin();
  std::size_t past_run = 0;  // the first token after the last run of numbers read
  for (const std::size_t i : values) {
    if (i < past_run) continue;
    const Token& t = s.tokens[i];
    while (point != points.end() && point->position < i) ++point;
    const bool is_point = point != points.end() && point->position == i;
    // Several parenthesised groups are more likely points (x, y) than vectors, whichever
    // step places them, unless a formula of the capability's results takes them as its
    // operands ("(1, 2, 3) × (4, 5, 6)"); the doubt names the groups as written, once for
    // each size seen.
    if (points.size() > 1 && is_point && !s.in_own_formula(i)) {
      const auto size = static_cast<std::size_t>(1 + std::count(t.text.begin(), t.text.end(), ','));
      if (std::find(doubted_sizes.begin(), doubted_sizes.end(), size) == doubted_sizes.end()) {
        doubted_sizes.push_back(size);
        s.doubt_once("points written as " + point_groups(size) + " are read only by a documented form");
      }
    }
    if (s.used_tokens[i]) continue;
    if (t.kind == TokenKind::Group && read_domain(s, i)) continue;
    if (t.kind == TokenKind::Group) {
      const std::optional<JsonValue>& stated = s.question.stated_list(i);
      if (is_point) lists.push_back(StatedList{i, std::move(point->value)});
      else if (stated) lists.push_back(StatedList{i, JsonValue(), &*stated});
      else s.doubt("a list that is not a list of numbers");
      s.used_tokens[i] = true;
      continue;
    }
    if (!list_capable) continue;
    if (const std::vector<std::size_t> typed = run_with_empty_entries(s, i); !typed.empty()) {
      lists.push_back(StatedList{i, take_run(s, typed)});
      past_run = typed.back() + 1;
      continue;
    }
    // A run goes on only past a "," or an "and".
    if (i + 1 >= s.tokens.size() || !(is_comma(s.tokens[i + 1]) || is_word(s.tokens[i + 1], "and"))) continue;
    const std::vector<std::size_t> run = number_run(s, i);
    if (run.size() < 3) continue;
    JsonArray items;
    items.reserve(run.size());
    for (std::size_t k : run) {
      items.push_back(list_number(s.tokens[k].value));
      s.used_tokens[k] = true;
    }
    lists.push_back(StatedList{i, JsonValue::array(std::move(items))});
    past_run = run.back() + 1;
  }
  if (list_capable && empty_entry_beside_number(s)) s.doubt("a list that is not a list of numbers");
  return lists;
}

// Lists go by their words when every list finds its input; otherwise all go by order.
void place_lists(ReadingState& s, std::vector<StatedList>& lists) {
  if (lists.empty()) return;
  std::vector<const InputSpec*> arrays;
  std::size_t cursor = 0;
  while (const InputSpec* in = next_free_array_input(s.procedure.inputs, s.placed_symbols, cursor)) arrays.push_back(in);

  if (lists.size() >= 2 && !arrays.empty()) {
    std::vector<const WordSet*> input_words;
    input_words.reserve(arrays.size());
    for (const InputSpec* in : arrays) input_words.push_back(&s.input_words(*in));
    std::vector<std::vector<float>> scores(lists.size(), std::vector<float>(arrays.size(), 0.0f));
    bool any_score = false;
    for (std::size_t r = 0; r < lists.size(); ++r) {
      const std::vector<ContextWord>& context = s.question.context_words(lists[r].position, 0);
      for (std::size_t c = 0; c < arrays.size(); ++c) {
        if (!list_fits(lists[r].list(), *arrays[c])) continue;
        scores[r][c] = score_context_words(context, *input_words[c], s.index.word_weights);
        any_score = any_score || scores[r][c] > 0.0f;
      }
    }
    const AssignmentResult a = assign_by_scores(scores, kListRatio);
    if (a.unassigned_rows.empty() && a.pairs.size() == lists.size()) {
      for (auto [r, c] : a.pairs) s.place(arrays[c]->symbol, InputValue::json(lists[r].taken()));
      return;
    }
    if (any_score) s.doubt("which list is which is not clear from the words before them");
  }

  // By order: a required input that a list does not fit waits for a later list.
  std::size_t next = 0;
  for (StatedList& list : lists) {
    bool placed = false;
    while (next < arrays.size()) {
      const InputSpec& in = *arrays[next];
      if (list_fits(list.list(), in)) {
        s.place(in.symbol, InputValue::json(list.taken()));
        ++next;
        placed = true;
        break;
      }
      if (in.required) break;
      ++next;
    }
    // A list typed with an empty entry that no input takes is reported as what it is.
    if (!placed && has_empty_place(list.list())) s.doubt("a list that is not a list of numbers");
    else if (!placed) ++s.reading.unplaced;
  }
}

struct FreeNumber {
  std::size_t position = 0;
  double value = 0.0;
  bool percent = false;
  std::optional<UnitReading> unit;
  std::span<const ContextWord> context;  // the question's facts hold the words
};

// Whether the number may go into the input at all: a unit of the input's kind, and a whole
// number (no percent) for an integer input. Whole means what the integer reader accepts, so
// 2.5 or 1e300 never becomes an integer.
bool number_fits(const ReadingState& s, const FreeNumber& n, const InputSpec& in) {
  if (const DimensionVector* dims = kind_dimensions(s.model, in.kind)) {
    if (!n.unit || n.unit->unit.dims != *dims) return false;
  } else if (n.unit && !is_dimensionless(n.unit->unit.dims)) {
    return false;
  }
  if (in.type == "integer" && (n.percent || !reader_integer(n.value))) return false;
  return true;
}

bool meaning_says_nothing(ReadingState& s, const InputSpec& in) {
  for (const std::string& w : s.meaning_words(in))
    if (!in_word_list(LIST_NOUNS, w) && detail::count_scalars(w) > 1) return false;
  return true;
}

// Only a plain decimal whose text reads as this very finite double: the engine reads it
// alike.
bool read_otherwise_than_typed(std::string_view typed, double value) {
  return !typed.empty() && std::isfinite(value) && detail::read_decimal(typed) == value &&
         !detail::decimal_text_is_exact(typed, value);
}

// A plain decimal past the double range: it goes in as typed too, so that the engine
// refuses it by the number written, as it does in a form, where no double could name it.
bool typed_past_range(std::string_view typed, double value) {
  return !typed.empty() && std::isinf(value) && detail::read_decimal(typed) == value;
}

}  // namespace

namespace {

// A column of tabulated data from `i`: a letter, a colon at most, then two numbers or more
// written apart. The letter's token, and the tokens [first, end) of its numbers.
struct TabulatedColumn {
  std::size_t name = 0;
  std::size_t first = 0;
  std::size_t end = 0;
};

std::optional<TabulatedColumn> tabulated_column_at(std::span<const Token> t, std::size_t i) {
  if (i >= t.size() || t[i].kind != TokenKind::Word || t[i].text.size() != 1 ||
      !detail::is_ascii_letter(static_cast<unsigned char>(t[i].text[0])))
    return std::nullopt;
  std::size_t k = i + 1;
  if (k < t.size() && t[k].kind == TokenKind::Punct && t[k].text == ":"sv) ++k;
  const std::size_t first = k;
  while (k < t.size() && t[k].kind == TokenKind::Number) ++k;
  if (k - first < 2) return std::nullopt;
  return TabulatedColumn{i, first, k};
}

Token made_token(std::string text, TokenKind kind, bool spaced) {
  Token t;
  t.word = kind == TokenKind::Group ? text : detail::lower_full(text);
  t.text = std::move(text);
  t.value = std::numeric_limits<double>::quiet_NaN();
  t.spaced = spaced;
  t.kind = kind;
  return t;
}

}  // namespace

std::optional<std::vector<Token>> tabulated_columns_named(std::span<const Token> t) {
  for (std::size_t i = 0; i < t.size(); ++i) {
    const std::optional<TabulatedColumn> first = tabulated_column_at(t, i);
    if (!first) continue;
    const std::optional<TabulatedColumn> second = tabulated_column_at(t, first->end);
    if (!second || t[second->name].text == t[first->name].text ||
        second->end - second->first != first->end - first->first)
      continue;
    std::vector<Token> out(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(i));
    for (const TabulatedColumn& column : {*first, *second}) {
      if (column.name != i) out.push_back(made_token(",", TokenKind::Punct, false));
      out.push_back(t[column.name]);
      out.push_back(made_token("=", TokenKind::Punct, true));
      // In square brackets: a column of two numbers is no point (x, y).
      std::string list = "[";
      for (std::size_t k = column.first; k < column.end; ++k) {
        if (k > column.first) list.append(", ");
        list.append(t[k].text);
      }
      list.push_back(']');
      out.push_back(made_token(std::move(list), TokenKind::Group, true));
    }
    out.insert(out.end(), t.begin() + static_cast<std::ptrdiff_t>(second->end), t.end());
    return out;
  }
  return std::nullopt;
}

InputValue number_as_typed(std::string_view typed, double value) {
  return read_otherwise_than_typed(typed, value) || typed_past_range(typed, value) ? InputValue::text(std::string(typed))
                                                                                  : InputValue::floating(value);
}

InputValue number_as_typed(const Token& t, double value) { return number_as_typed(t.text, value); }

JsonValue list_number_as_typed(std::string_view typed, double value) {
  return read_otherwise_than_typed(typed, value) || typed_past_range(typed, value) ? JsonValue::number(std::string(typed))
                                                                                  : list_number(value);
}

namespace {

InputValue number_value(const ReadingState& s, const FreeNumber& n, const InputSpec& in) {
  const Token& t = s.tokens[n.position];
  if (kind_dimensions(s.model, in.kind) != nullptr) return InputValue::text(t.text + " " + n.unit->text);
  if (n.percent && !str_contains("percent", detail::lower_full(in.meaning))) return InputValue::floating(n.value / 100.0);
  if (in.type == "integer") return InputValue::integer(reader_integer(n.value).value_or(0));
  return number_as_typed(t, n.value);
}

// Whether the number closes the request as the factor it is multiplied "by" ("Scale the
// matrix ... by 5"), where the capability's result is that product: the "by" names its
// input as "by k = 5" would.
bool factor_of_product(const ReadingState& s, const FreeNumber& n) {
  const std::span<const Token> t = s.tokens;
  const std::size_t p = n.position;
  if (p == 0 || !is_word(t[p - 1], "by") || n.percent || n.unit) return false;
  if (p + 1 < t.size() && !in_punctuation_set(t[p + 1], CLAUSE_PUNCTUATION)) return false;
  return std::any_of(s.procedure.outputs.begin(), s.procedure.outputs.end(),
                     [](const OutputSpec& out) { return out.symbol == "product"; });
}

// The lone number: one unexplained number, silent towards every input (`scores`), and one
// required number input among `columns`, whose meaning says nothing a number's words could
// point at ("the point"), nor the number's words a result, unless the number is the factor
// of the product the capability gives: that input.
std::optional<std::size_t> lone_number_input(ReadingState& s, const FreeNumber& n, std::span<const float> scores,
                                             std::span<const InputSpec* const> inputs,
                                             std::span<const std::size_t> columns) {
  std::optional<std::size_t> only;
  std::size_t required = 0;
  for (std::size_t c : columns)
    if (inputs[c]->required) {
      ++required;
      only = c;
    }
  if (required != 1 || std::any_of(scores.begin(), scores.end(), [](float score) { return score > 0.0f; }))
    return std::nullopt;
  const InputSpec& in = *inputs[*only];
  const bool factor = factor_of_product(s, n);
  bool ok = (s.model.kinds.empty() || kind_dimensions(s.model, in.kind) == nullptr) &&
            (in.type != "integer" || reader_integer(n.value).has_value()) &&
            (!n.unit || is_dimensionless(n.unit->unit.dims)) && (factor || meaning_says_nothing(s, in));
  for (std::size_t k = 0; ok && !factor && k < s.procedure.outputs.size(); ++k) {
    const std::vector<std::string>& meaning = s.words().outputs[k].meaning_words;
    ok = !(score_context_words(n.context, collect_word_set(meaning), s.index.word_weights) > 0.0f);
  }
  return ok ? only : std::nullopt;
}

// The numbers no free input takes whose own words put them into an input a naming gave a
// number ("starting from 3" beside "with x0 = 1", "with 4 subintervals" beside "with n =
// 6"), as the words place a free number: each is that input's value, and where the two
// differ the question is asked back, naming both. Their rows leave `unplaced`.
void place_numbers_named_otherwise(ReadingState& s, std::span<const FreeNumber> numbers,
                                   std::span<const std::vector<float>> free_scores, std::vector<std::size_t>& unplaced) {
  std::vector<const InputSpec*> named;
  for (const InputSpec& in : s.procedure.inputs)
    if (s.assigned.contains(in.symbol) && held_number(s.placed_values.at(in.symbol))) named.push_back(&in);
  if (named.empty()) return;
  // Only a number written as a value of its own after its words: not the argument of a
  // function ("sqrt(2)", "u(0)"), whose words are the function's.
  const auto own_words = [&](std::size_t p) {
    const std::span<const Token> t = s.tokens;
    return p > 0 && t[p - 1].kind == TokenKind::Word && t[p].spaced &&
           (p + 1 == t.size() || t[p + 1].spaced || in_punctuation_set(t[p + 1], CLAUSE_PUNCTUATION));
  };
  std::vector<std::vector<float>> scores(unplaced.size(), std::vector<float>(named.size(), 0.0f));
  for (std::size_t r = 0; r < unplaced.size(); ++r)
    for (std::size_t c = 0; c < named.size(); ++c)
      if (own_words(numbers[unplaced[r]].position) && number_fits(s, numbers[unplaced[r]], *named[c]))
        scores[r][c] = score_context_words(numbers[unplaced[r]].context, s.input_words(*named[c]),
                                           s.index.word_weights);
  AssignmentResult a = assign_by_scores(scores, kNumberRatio);
  if (unplaced.size() == 1 && a.pairs.empty() && own_words(numbers[unplaced[0]].position)) {
    const std::vector<float>& free = free_scores[unplaced[0]];
    std::vector<std::size_t> columns(named.size());
    std::iota(columns.begin(), columns.end(), std::size_t{0});
    const auto c = lone_number_input(s, numbers[unplaced[0]], scores[0], named, columns);
    if (c && std::none_of(free.begin(), free.end(), [](float score) { return score > 0.0f; })) {
      a.pairs.emplace_back(0, *c);
      a.unassigned_rows.clear();
    }
  }
  for (auto [r, c] : a.pairs) {
    const InputSpec& in = *named[c];
    const FreeNumber& n = numbers[unplaced[r]];
    const std::size_t named_value = s.assigned.at(in.symbol);
    if (!reader_numbers_equal(*held_number(s.placed_values.at(in.symbol)), n.value))
      s.doubt(given_twice(in.symbol, s.tokens[named_value].text, s.tokens[n.position].text));
    s.place(in.symbol, number_value(s, n, in));
  }
  std::vector<std::size_t> left;
  for (std::size_t r : a.unassigned_rows) left.push_back(unplaced[r]);
  unplaced = std::move(left);
}

// Whether the number at `k` is written where the capability writes the input's symbol in a
// word of its own texts: "rank-1" and "rank 1" where its name and result say "rank-k". Its
// words then name the input, whatever result they also describe.
bool written_for_symbol(const ReadingState& s, std::size_t k, const InputSpec& input) {
  const std::span<const Token> t = s.tokens;
  std::size_t w = k;
  if (w > 0 && t[w - 1].text == "-"sv && !t[w - 1].spaced && !t[k].spaced) --w;
  if (w == 0 || t[w - 1].kind != TokenKind::Word) return false;
  const std::string written = t[w - 1].word + "-" + detail::lower_full(input.symbol);
  const auto says = [&](std::string_view text) {
    bool found = false;
    for_each_piece(detail::lower_full(text), ' ', [&](std::string_view word) { found = found || word == written; });
    return found;
  };
  if (says(s.procedure.name)) return true;
  return std::any_of(s.procedure.outputs.begin(), s.procedure.outputs.end(),
                     [&](const OutputSpec& out) { return says(out.meaning); });
}

// Whether the number at `k` is a side of a size written "R x C" ("the 3 x 3 matrix",
// "3x3"): it says what the value is, and is none itself.
bool side_of_a_size(std::span<const Token> t, std::size_t k) {
  const auto size_sign = [&](std::size_t j) { return t[j].kind == TokenKind::Word && t[j].text == "x"sv; };
  const auto number = [&](std::size_t j) { return t[j].kind == TokenKind::Number; };
  return (k + 2 < t.size() && size_sign(k + 1) && number(k + 2)) || (k >= 2 && size_sign(k - 1) && number(k - 2));
}

// Whether the number at `k` is written into a hyphenated word of the capability's own name
// ("1-D" of "1-D Poisson equation"): a word of the name, no value.
bool written_into_own_name(const ReadingState& s, std::size_t k) {
  const std::span<const Token> t = s.tokens;
  if (k + 2 >= t.size() || t[k + 1].text != "-"sv || t[k + 1].spaced || t[k + 2].spaced ||
      t[k + 2].kind != TokenKind::Word)
    return false;
  const std::string written = detail::lower_full(t[k].text + "-" + t[k + 2].text);
  bool found = false;
  for_each_piece(detail::lower_full(s.procedure.name), ' ', [&](std::string_view word) {
    found = found || word == written;
  });
  return found;
}

}  // namespace

std::optional<std::size_t> reference_noun_before(std::span<const Token> t, std::size_t p) {
  if (p == 0 || p >= t.size() || t[p].kind != TokenKind::Number || !t[p].spaced) return std::nullopt;
  if (t[p - 1].kind == TokenKind::Word) {
    if (!in_word_list(REFERENCE_NOUNS, t[p - 1].word)) return std::nullopt;
    return p - 1;
  }
  // The noun's abbreviation, two to four letters of its start ended by its "." ("Ex.",
  // "Sec.", "Ch.", "Fig."): a noun or another word that ends a sentence is none ("... as in
  // the example. 2 ...").
  constexpr std::size_t kShortestAbbreviation = 2;
  constexpr std::size_t kLongestAbbreviation = 4;
  if (p < 2 || t[p - 1].text != "." || t[p - 1].spaced || t[p - 2].kind != TokenKind::Word) return std::nullopt;
  const std::string_view word = t[p - 2].word;
  if (word.size() < kShortestAbbreviation || word.size() > kLongestAbbreviation ||
      in_word_list(REFERENCE_NOUNS, word))
    return std::nullopt;
  for (std::string_view noun : REFERENCE_NOUNS)
    if (noun.size() > word.size() && noun.starts_with(word)) return p - 2;
  return std::nullopt;
}

namespace {

// The noun of the reference the number at `p` labels, as `labels_a_reference` reads it.
std::optional<std::size_t> noun_of_reference(std::span<const Token> t, std::size_t p) {
  const auto range_sign = [&](std::size_t j) { return t[j].text == "-" && !t[j].spaced; };
  if (p >= 3 && range_sign(p - 1) && !t[p].spaced && t[p - 2].kind == TokenKind::Number)
    return noun_of_reference(t, p - 2);
  const std::optional<std::size_t> noun = reference_noun_before(t, p);
  if (!noun || p + 1 == t.size()) return noun;
  const Token& next = t[p + 1];
  if (range_sign(p + 1))
    return p + 2 < t.size() && t[p + 2].kind == TokenKind::Number && !t[p + 2].spaced ? noun : std::optional<std::size_t>();
  if (next.kind == TokenKind::Punct)
    // Another label in parentheses may follow ("problem 5 (page 41)").
    return in_punctuation_set(next, CLAUSE_PUNCTUATION) || next.text == ":" || next.text == ")" ||
                   (next.text == "(" && next.spaced)
               ? noun
               : std::optional<std::size_t>();
  return next.spaced && (next.kind == TokenKind::Word || next.kind == TokenKind::Group) ? noun
                                                                                          : std::optional<std::size_t>();
}

// A label as `labels_a_reference` reads it is a value all the same after a word the
// capability's own number input goes by ("after week 5" where an input is the week).
bool labels_reference_for(ReadingState& s, std::size_t p) {
  const std::optional<std::size_t> noun = noun_of_reference(s.tokens, p);
  if (!noun) return false;
  const std::string word = normalise_word(s.tokens[*noun].word);
  std::size_t cursor = 0;
  while (const InputSpec* in = next_free_number_input(s.procedure.inputs, s.placed_symbols, cursor))
    if (s.input_words(*in).contains(word)) return false;
  return true;
}

}  // namespace

bool labels_a_reference(std::span<const Token> t, std::size_t p) { return noun_of_reference(t, p).has_value(); }

JsonValue list_number(double value) {
  if (!std::isfinite(value)) return JsonValue::null();
  if (auto whole = reader_integer(value)) return JsonValue::number(std::to_string(*whole));
  return JsonValue::number(format_json_float(value));
}

std::optional<JsonValue> named_run_with_empty_entries(ReadingState& s, std::size_t first) {
  const std::vector<std::size_t> run = run_with_empty_entries(s, first);
  if (run.empty()) return std::nullopt;
  return take_run(s, run);
}

void collect_and_place_lists(ReadingState& state) {
  std::vector<StatedList> lists = collect_lists(state);
  place_lists(state, lists);
}

const InputSpec* input_spelled_at(const ReadingState& s, std::size_t word) {
  const Token& w = s.tokens[word];
  if (w.kind != TokenKind::Word || w.text.size() < 2 ||
      !std::all_of(w.text.begin(), w.text.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
    return nullptr;
  for (const InputSpec& in : s.procedure.inputs)
    if (in.symbol == w.text && (in.type.empty() || in.type == "number" || in.type == "integer") &&
        !s.placed_symbols.contains(in.symbol))
      return &in;
  return nullptr;
}

// The free number input whose symbol is written right before the number at `p`, the number
// standing alone ("at 3", not "a 4-point").
const InputSpec* input_spelled_before(const ReadingState& s, std::size_t p) {
  const std::span<const Token> t = s.tokens;
  if (p == 0 || !t[p].spaced) return nullptr;
  if (p + 1 < t.size() && !t[p + 1].spaced && !in_punctuation_set(t[p + 1], CLAUSE_PUNCTUATION)) return nullptr;
  return input_spelled_at(s, p - 1);
}

void place_free_numbers(ReadingState& s) {
  const std::span<const Token> t = s.tokens;
  std::vector<FreeNumber> numbers;
  for (std::size_t p = 0; p < t.size(); ++p) {
    if (t[p].kind != TokenKind::Number || s.used_tokens[p]) continue;
    if (p > 0 && t[p - 1].text == "^") continue;  // the exponent of a power is no value
    if (written_into_own_name(s, p) || side_of_a_size(t, p) || labels_reference_for(s, p)) continue;
    FreeNumber n;
    n.position = p;
    n.value = t[p].value;
    n.percent = p + 1 < t.size() && t[p + 1].text == "%"sv;
    n.unit = s.question.unit_after(p);
    const std::size_t span = n.percent ? 1 : (n.unit ? n.unit->tokens : 0);
    n.context = s.question.context_words(p, span);
    // A number right after the word that is a free input's symbol ("at 3" for the point
    // "at") is that input's: the word names it as "at = 3" would.
    if (const InputSpec* in = input_spelled_before(s, p); in != nullptr && !n.percent && !n.unit) {
      s.place(in->symbol, number_value(s, n, *in));
      s.used_tokens[p] = true;
      continue;
    }
    numbers.push_back(std::move(n));
  }
  if (numbers.empty()) return;

  std::vector<const InputSpec*> inputs;
  std::size_t cursor = 0;
  while (const InputSpec* in = next_free_number_input(s.procedure.inputs, s.placed_symbols, cursor))
    inputs.push_back(in);
  std::vector<const WordSet*> input_words;
  input_words.reserve(inputs.size());
  for (const InputSpec* in : inputs) input_words.push_back(&s.input_words(*in));

  std::vector<std::vector<float>> scores(numbers.size(), std::vector<float>(inputs.size(), 0.0f));
  for (std::size_t r = 0; r < numbers.size(); ++r)
    for (std::size_t c = 0; c < inputs.size(); ++c)
      if (number_fits(s, numbers[r], *inputs[c]))
        scores[r][c] = score_context_words(numbers[r].context, *input_words[c], s.index.word_weights);
  AssignmentResult a = inputs.empty() ? AssignmentResult{} : assign_by_scores(scores, kNumberRatio);
  if (inputs.empty())
    for (std::size_t r = 0; r < numbers.size(); ++r) a.unassigned_rows.push_back(r);

  if (a.unassigned_rows.size() == 1) {
    const std::size_t r = a.unassigned_rows[0];
    if (auto c = lone_number_input(s, numbers[r], scores[r], inputs, a.unassigned_columns)) {
      a.pairs.emplace_back(r, *c);
      a.unassigned_rows.clear();
    }
  }

  // A number whose words describe a result better than its input is still placed, with a doubt.
  for (auto [r, c] : a.pairs) {
    if (written_for_symbol(s, numbers[r].position, *inputs[c])) continue;
    const float own = score_context_words(numbers[r].context, *input_words[c], s.index.word_weights);
    for (const ResultWords& out : s.words().outputs)
      if (score_context_words(numbers[r].context, out.as_input_words, s.index.word_weights) > own) {
        s.doubt("the words before " + t[numbers[r].position].text + " describe a result, not " + inputs[c]->symbol);
        break;
      }
  }
  for (auto [r, c] : a.pairs) {
    s.place(inputs[c]->symbol, number_value(s, numbers[r], *inputs[c]));
    s.used_tokens[numbers[r].position] = true;
  }
  place_numbers_named_otherwise(s, numbers, scores, a.unassigned_rows);
  s.reading.unplaced += a.unassigned_rows.size();
}

void read_choice_inputs(ReadingState& s) {
  std::size_t cursor = 0;
  while (const InputSpec* in = next_free_choice_input(s.procedure.inputs, s.placed_symbols, cursor)) {
    const std::vector<std::string>& pieces = s.question_pieces();
    const std::string* chosen = nullptr;
    std::size_t written = 0;
    for (const std::string& choice : in->choices) {
      const std::vector<std::string> words = name_words(choice);
      if (words.empty() || words.size() > pieces.size()) continue;
      bool found = false;
      for (std::size_t start = 0; !found && start + words.size() <= pieces.size(); ++start)
        found = std::equal(words.begin(), words.end(), pieces.begin() + static_cast<std::ptrdiff_t>(start));
      if (!found) continue;
      ++written;
      chosen = &choice;
    }
    if (written == 1) s.place(in->symbol, InputValue::text(*chosen));
    else if (written > 1) s.doubt("several values of " + in->symbol + " are written");
  }
}

}  // namespace ov::reader_detail

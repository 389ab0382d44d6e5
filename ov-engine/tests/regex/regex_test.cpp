/*
 * Checks a regular expression module that accepts Python's syntax and result shapes on top of
 * PCRE2, along with the conversion of JSON and script values into rows of inputs. Most tests are
 * tables: a pattern is compiled, run against a text, and the result is reduced to a byte span or a
 * short string that is compared with the expected column. The later tests cover patterns that
 * backtrack heavily, where a call must either settle its true result or end with an error.
 * Compiled patterns are cached per thread, so tests on one thread can receive the same compiled
 * object.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>

#include "ov/json.hpp"
#include "ov/regex.hpp"
#include "ov/text.hpp"

namespace ov {
namespace {

// A compact text of the values the regex module produces (Str, None, Tuple, List, Dict).
std::string show(const ScriptValue& v) {
  // Containers recurse, so a list of tuples comes out as "[('a', '')]". Strings are quoted but not
  // escaped, and a tuple of one item has no trailing comma, so this is not the same text as
  // value_repr.
  switch (v.tag()) {
    case Tag::None: return "None";
    case Tag::Str: {
      std::string out(1, '\'');
      out += str_view(v);
      return out += '\'';
    }
    case Tag::Tuple:
    case Tag::List: {
      const ValueVec& items = v.is(Tag::List) ? list_box(v).items : tuple_box(v).items;
      std::string out = v.is(Tag::List) ? "[" : "(";
      for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + show(items[i]);
      return out + (v.is(Tag::List) ? "]" : ")");
    }
    case Tag::Dict: {
      std::string out = "{";
      const auto& pairs = dict_box(v).pairs;
      // Pairs are printed in stored order, so expected strings also pin the order of the entries.
      for (std::size_t i = 0; i < pairs.size(); ++i)
        out += (i ? ", " : "") + show(pairs[i].first) + ": " + show(pairs[i].second);
      return out + "}";
    }
    // A tag outside the expected set prints as its name, which makes a wrong result type readable
    // in the failure message.
    default: {
      std::string out(1, '<');
      out += tag_name(v.tag());
      return out += '>';
    }
  }
}

// Reports a failed compile without ending the test, because the fatal ASSERT macros need a
// function returning void. The caller then gets an empty PatternRef and has to test it before
// dereferencing where a failure is possible.
PatternRef compile_ok(std::string_view pattern, std::uint64_t flags = 0) {
  auto r = re_compile(pattern, flags);
  EXPECT_TRUE(r.ok()) << pattern << ": " << (r.ok() ? "" : std::string(r.error().message()));
  return r.ok() ? r.value() : PatternRef();
}

// The byte span of group 0, or nothing when the operation found no match.
std::optional<std::pair<std::uint64_t, std::uint64_t>> span_of(std::string_view pattern, std::uint64_t flags,
                                                               std::string_view op, std::string_view text) {
  PatternRef p = compile_ok(pattern, flags);
  if (!p) return std::nullopt;
  auto r = re_call(*p, op, value_new_str(text));
  EXPECT_TRUE(r.ok()) << pattern;
  // A failed call and a missing match both return nothing, but the failure has already been
  // recorded above. A row that expects no match therefore cannot pass because of an error.
  if (!r.ok() || r.value().is_none()) return std::nullopt;
  // The span reference points into the value held by r, so the offsets are copied out before r
  // goes away.
  const MatchSpan& s = match_box(r.value()).spans[0];
  return std::make_pair(s.start, s.end);
}

using Span = std::optional<std::pair<std::uint64_t, std::uint64_t>>;
// Offsets are half open: span(1, 3) covers bytes 1 and 2.
Span span(std::uint64_t a, std::uint64_t b) { return std::make_pair(a, b); }

// Covers places where Python's syntax needs care on PCRE2. "\Z" must match only at the very end,
// while PCRE2's own "\Z" also accepts a final newline. "a{,2}" means zero to two, but "a{2", "a{}"
// and "a{,}" are literal text. A "]" placed first in a class is a member of it.
TEST(Regex, DialectTranslation) {
  // The op column matters for alternations. With "a|b", match on "xb" must fail, so the anchor has
  // to hold for both branches. With "a|ab", fullmatch on "ab" has to give up the first branch and
  // try the second. Spans count bytes, so "\w+" over an h and a two-byte letter ends at 3.
  struct Case {
    const char* pattern;
    std::uint64_t flags;
    const char* op;
    const char* text;
    Span expected;
  } cases[] = {
      {"abc$", 0, "search", "abcx", std::nullopt},
      {"abc$", 0, "search", "abc", span(0, 3)},
      {"abc$", 0, "search", "abc\n", span(0, 3)},
      {"abc$", 0, "search", "abc\n\n", std::nullopt},
      {"abc$", 0, "search", "abc\nx", std::nullopt},
      {"abc$", kReMultiLine, "search", "abc\nx", span(0, 3)},
      {"a\\Z", 0, "search", "a\n", std::nullopt},
      {"a\\Z", 0, "search", "a", span(0, 1)},
      {"a{2", 0, "fullmatch", "a{2", span(0, 3)},
      {"a{,2}", 0, "fullmatch", "aa", span(0, 2)},
      {"a{,2}", 0, "fullmatch", "", span(0, 0)},
      {"a{,2}", 0, "fullmatch", "aaa", std::nullopt},
      {"a{2,}", 0, "fullmatch", "aaaa", span(0, 4)},
      {"a{2}", 0, "fullmatch", "aa", span(0, 2)},
      {"a{}", 0, "fullmatch", "a{}", span(0, 3)},
      {"a{,}", 0, "fullmatch", "a{,}", span(0, 4)},
      {"a{x}", 0, "fullmatch", "a{x}", span(0, 4)},
      {"x}", 0, "fullmatch", "x}", span(0, 2)},
      {"[[]", 0, "fullmatch", "[", span(0, 1)},
      {"[]a]", 0, "fullmatch", "]", span(0, 1)},
      {"[]a]", 0, "fullmatch", "a", span(0, 1)},
      {"[^]]", 0, "fullmatch", "]", std::nullopt},
      {"[^]]", 0, "fullmatch", "x", span(0, 1)},
      {"[\\]x]+", 0, "fullmatch", "]x]", span(0, 3)},
      {"[$]", 0, "fullmatch", "$", span(0, 1)},
      {"[{]", 0, "fullmatch", "{", span(0, 1)},
      {"\\$", 0, "fullmatch", "$", span(0, 1)},
      {"ab", 0, "match", "xab", std::nullopt},
      {"ab", 0, "search", "xab", span(1, 3)},
      {"ab", 0, "fullmatch", "ab", span(0, 2)},
      {"ab", 0, "fullmatch", "abc", std::nullopt},
      {"a|ab", 0, "fullmatch", "ab", span(0, 2)},
      {"a|b", 0, "match", "xb", std::nullopt},
      {"ABC", kReIgnoreCase, "fullmatch", "abc", span(0, 3)},
      {"a.b", kReDotAll, "fullmatch", "a\nb", span(0, 3)},
      {"a.b", 0, "fullmatch", "a\nb", std::nullopt},
      {"a b # comment", kReVerbose, "fullmatch", "ab", span(0, 2)},
      {"\\w+", 0, "fullmatch", "h\xC3\xA9", span(0, 3)},
      {"(?P<x>a)(?P=x)", 0, "fullmatch", "aa", span(0, 2)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(span_of(c.pattern, c.flags, c.op, c.text), c.expected)
        << c.pattern << " " << c.op << " on '" << c.text << "'";
  }
}

// The module's own messages are compared whole; for messages that come from the engine only the
// "re.error: " prefix is pinned, so their wording may change. The nested "{1000}" row asks for
// 1000 x 1000 x 1000, a billion copies of "a", and must be refused at compile time. Unsupported
// flags are reported as one combined decimal number: 2 | 4 gives "re flags 6".
TEST(Regex, CompileErrors) {
  struct Case {
    const char* pattern;
    std::uint64_t flags;
    ErrorKind kind;
    std::string message;  // exact, or a prefix when exact is false
    bool exact;
  } cases[] = {
      {"a\\", 0, ErrorKind::Other, "re.error: bad escape (end of pattern)", true},
      {"[a\\", 0, ErrorKind::Other, "re.error: bad escape (end of pattern)", true},
      {"(", 0, ErrorKind::Other, "re.error: ", false},
      {"a{3,1}", 0, ErrorKind::Other, "re.error: ", false},
      {"[b-a]", 0, ErrorKind::Other, "re.error: ", false},
      {"a{99999999999}", 0, ErrorKind::Other, "re.error: ", false},
      {"(?:(?:a{1000}){1000}){1000}", 0, ErrorKind::Other, "re.error: ", false},
      {"\\C", 0, ErrorKind::Other, "re.error: ", false},
      {"a", 1, ErrorKind::Unsupported, "re flags 1", true},
      {"a", 2 | 4, ErrorKind::Unsupported, "re flags 6", true},
  };
  for (const auto& c : cases) {
    for (int attempt = 0; attempt < 2; ++attempt) {  // a refusal is never cached
      auto r = re_compile(c.pattern, c.flags);
      // Fatal on purpose: the error is read next, and a successful result has none to read.
      ASSERT_FALSE(r.ok()) << c.pattern;
      EXPECT_EQ(r.error().kind(), c.kind) << c.pattern;
      const std::string_view msg = r.error().message();
      if (c.exact) {
        EXPECT_EQ(msg, c.message) << c.pattern;
      } else {
        EXPECT_EQ(msg.substr(0, c.message.size()), c.message) << c.pattern << ": " << msg;
        // The prefix alone would pass the check above, so the length must show that some text
        // follows it.
        EXPECT_GT(msg.size(), c.message.size()) << "the engine's message is carried";
      }
    }
  }
}

TEST(Regex, CacheIsPerThread) {
  PatternRef a = compile_ok("x+y");
  PatternRef b = compile_ok("x+y");
  // Equal addresses prove that the second compile returned the cached object. Flags are part of
  // the key, so the same pattern with kReIgnoreCase gets its own object.
  EXPECT_EQ(a.get(), b.get());
  PatternRef other_flags = compile_ok("x+y", kReIgnoreCase);
  EXPECT_NE(a.get(), other_flags.get());
  const PatternBox* from_thread = nullptr;
  std::thread t([&] {
    PatternRef c = compile_ok("x+y");
    from_thread = c.get();
    // Compared while both references are alive, so an address reused after a release cannot blur
    // the result.
    EXPECT_NE(from_thread, a.get());
  });
  // The lambda borrows locals of this test by reference, so the thread must finish before they go
  // out of scope. Destroying a joinable std::thread would also terminate the program.
  t.join();
}

// The shape of findall depends on the groups: none gives whole matches, one gives that group's
// text, several give tuples. A group that took no part is '' in findall but None in split, which
// also places group texts between the pieces.
TEST(Regex, FindallSplitGroups) {
  // Empty matches count. "x*" on "axb" matches empty at 0, "x" at 1 to 2, then empty at 2 and at
  // 3; split cuts at those four places into '', 'a', '', 'b' and ''. The empty pattern must
  // advance by characters, not bytes, or it would cut the two-byte letter in half.
  struct Case {
    const char* pattern;
    const char* text;
    const char* findall;
    const char* split;
  } cases[] = {
      {"(a)(b)?", "a", "[('a', '')]", "['', 'a', None, '']"},
      {"b", "abcb", "['b', 'b']", "['a', 'c', '']"},
      {"(b)c", "abcbc", "['b', 'b']", "['a', 'b', '', 'b', '']"},
      {"x", "abc", "[]", "['abc']"},
      {",\\s*", "a, b,c", "[', ', ',']", "['a', 'b', 'c']"},
      {"x*", "axb", "['', 'x', '', '']", "['', 'a', '', 'b', '']"},
      {"", "h\xC3\xA9", "['', '', '']", "['', 'h', '\xC3\xA9', '']"},
  };
  for (const auto& c : cases) {
    PatternRef p = compile_ok(c.pattern);
    ASSERT_TRUE(p);
    auto f = re_findall(*p, value_new_str(c.text));
    ASSERT_TRUE(f.ok());
    EXPECT_EQ(show(f.value()), c.findall) << c.pattern << " on " << c.text;
    auto s = re_split(*p, value_new_str(c.text));
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(show(s.value()), c.split) << c.pattern << " on " << c.text;
  }
}

TEST(Regex, MatchMethodsAndGroups) {
  // On "xa" the first group matches and the optional second does not, so each method has one
  // filled and one missing group to show.
  PatternRef p = compile_ok("(?P<first>a)(?P<second>b)?");
  ScriptValue m = re_call(*p, "search", value_new_str("xa")).value();
  ASSERT_TRUE(m.is(Tag::Match));
  // A reference into m, which therefore has to outlive its uses below.
  const MatchBox& box = match_box(m);
  const ScriptValue x = value_new_str("x");
  // The optional argument replaces None for missing groups only; 'a' stays as matched.
  struct Case {
    const char* name;
    std::vector<ScriptValue> args;
    std::string expected;
  } cases[] = {
      {"groups", {}, "('a', None)"},
      {"groups", {x}, "('a', 'x')"},
      {"groupdict", {}, "{'first': 'a', 'second': None}"},
      {"groupdict", {x}, "{'first': 'a', 'second': 'x'}"},
  };
  for (const auto& c : cases) {
    auto r = match_method(box, c.name, c.args);
    ASSERT_TRUE(r.ok()) << c.name;
    EXPECT_EQ(show(r.value()), c.expected) << c.name;
  }
  // A single group is read through match_get_group, tested below; asking for "group" by method
  // name is refused as unsupported.
  auto bad = match_method(box, "group", {});
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), ScriptError::unsupported("Match.group"));

  PatternRef unnamed = compile_ok("(a)");
  ScriptValue m2 = re_call(*unnamed, "match", value_new_str("a")).value();
  // Numbered groups do not appear in groupdict, so a pattern without names gives an empty dict
  // although group 1 matched.
  EXPECT_EQ(show(match_method(match_box(m2), "groupdict", {}).value()), "{}");

  // Subscript 0 is the whole match. A group that exists but did not match gives None, while an
  // unknown number or name is an error. Negative numbers do not count from the end, and true and
  // 0.0 are not accepted as 1 and 0.
  struct Sub {
    ScriptValue subscript;
    std::optional<std::string> expected;  // nothing: an Index error
  } subs[] = {
      {ScriptValue::from_int(0), "'a'"},
      {ScriptValue::from_int(1), "'a'"},
      {ScriptValue::from_int(2), "None"},
      {ScriptValue::from_int(3), std::nullopt},
      {ScriptValue::from_int(-1), std::nullopt},
      {value_new_str("first"), "'a'"},
      {value_new_str("second"), "None"},
      {value_new_str("third"), std::nullopt},
      {ScriptValue::from_bool(true), std::nullopt},
      {ScriptValue::from_float(0.0), std::nullopt},
  };
  for (const auto& s : subs) {
    auto r = match_get_group(box, s.subscript);
    if (s.expected) {
      ASSERT_TRUE(r.ok());
      EXPECT_EQ(show(r.value()), *s.expected);
    } else {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error().kind(), ErrorKind::Index);
      EXPECT_EQ(r.error().message(), "");
    }
  }
}

TEST(Regex, MatchSharesItsSubjectAndCountsCharacters) {
  PatternRef p = compile_ok("b");
  // The literal is split because "b" is a hex digit and would otherwise be read as part of the
  // escape. The text has three characters in four bytes, so "b" starts at byte 3 but is character
  // 2.
  ScriptValue subject = value_new_str("a\xC3\xA9" "b");
  ScriptValue m = re_call(*p, "search", subject).value();
  const MatchBox& box = match_box(m);
  // The same box shows that the match holds the subject itself, not a copy of its text.
  EXPECT_EQ(box.subject.box(), subject.box());
  EXPECT_EQ(box.spans[0].start, 3u);
  EXPECT_EQ(match_char_span(box, 0), std::make_pair(std::uint64_t{2}, std::uint64_t{3}));
  EXPECT_EQ(value_repr(m), "<re.Match object; span=(2, 3), match='b'>");
  EXPECT_EQ(value_repr(value_new_pattern(p)), "re.compile('b')");
}

// The letter before each value gives its kind, so an integer 5 ("I:5") and a JSON 5 ("J:5") cannot
// be confused.
std::string show_inputs(const std::vector<InputValue>& row) {
  std::string out;
  for (const InputValue& v : row) {
    if (!out.empty()) out += ' ';
    switch (v.kind()) {
      case InputValue::Kind::Text: out += "T:" + v.as_text(); break;
      case InputValue::Kind::Int: out += "I:" + std::to_string(v.as_int()); break;
      case InputValue::Kind::Float: out += "F:" + format_float_repr(v.as_float()); break;
      case InputValue::Kind::Json: out += "J:" + write_json(v.as_json()); break;
    }
  }
  return out;
}

InputValue json_input(std::string_view text) {
  auto parsed = parse_json_text(text);
  EXPECT_TRUE(std::holds_alternative<JsonValue>(parsed)) << text;
  // If the text did not parse, std::get throws here, so a mistyped table row stops the test.
  return InputValue::json(std::get<JsonValue>(std::move(parsed)));
}

// Numbers and strings in an array become plain inputs, while null, booleans and nested values stay
// JSON. 1e999 is too large for a double and arrives as nan. An object gives its keys in document
// order, "b" before "a". Scalars, and text that was never JSON, give no row.
TEST(EdgeList, JsonArraysAndObjectsBecomeInputs) {
  struct Case {
    InputValue input;
    std::optional<std::string> expected;
  } cases[] = {
      {json_input(R"([null, true, 5, -7, 2.5, 1e999, "ab", [1, [2]], {"k": 1}])"),
       "J:null J:true I:5 I:-7 F:2.5 F:nan T:ab J:[1,[2]] J:{\"k\":1}"},
      {json_input(R"({"b": 1, "a": 2})"), "T:b T:a"},
      {json_input("[]"), ""},
      {json_input("5"), std::nullopt},
      {json_input("\"ab\""), std::nullopt},
      {json_input("null"), std::nullopt},
      {InputValue::text("ab"), std::nullopt},
      {InputValue::integer(3), std::nullopt},
  };
  for (const auto& c : cases) {
    auto row = json_array_to_inputs(c.input);
    // Presence is compared first because "[]" gives a row with no items, which is not the same as
    // no row.
    ASSERT_EQ(row.has_value(), c.expected.has_value());
    if (row) {
      EXPECT_EQ(show_inputs(*row), *c.expected);
    }
  }
}

TEST(EdgeList, ValuesToInputsKeepsTexts) {
  // The values that are not strings are dropped without leaving a gap, so positions in the result
  // do not match those in the source.
  const ScriptValue values[] = {value_new_str("A"), ScriptValue::none(), value_new_str("B"), ScriptValue::from_int(1)};
  EXPECT_EQ(show_inputs(values_to_inputs(values)), "T:A T:B");
}

TEST(EdgeList, NextItemAsList) {
  std::vector<InputValue> items;
  // Both plain text and a JSON string are taken apart by character, so the two-byte letter stays
  // whole. An array gives its elements, and the number 5 cannot be a list.
  items.push_back(InputValue::text("a\xC3\xA9"));
  items.push_back(json_input("\"xy\""));
  items.push_back(json_input("[1, \"u\"]"));
  items.push_back(json_input("5"));
  items.push_back(InputValue::text("never reached"));
  InputCursor cursor{items};
  // The loop below ends in the same way when items run out and when one is unusable; only this
  // flag tells the two apart. Here it ends at the 5, before the last item.
  bool failed = false;
  std::vector<std::string> rows;
  while (auto row = next_item_as_list(cursor, &failed)) rows.push_back(show_inputs(*row));
  EXPECT_EQ(rows, (std::vector<std::string>{"T:a T:\xC3\xA9", "T:x T:y", "I:1 T:u"}));
  EXPECT_TRUE(failed);

  std::vector<InputValue> fine;
  fine.push_back(InputValue::text("ab"));
  InputCursor plain{fine};
  bool plain_failed = false;
  EXPECT_TRUE(next_item_as_list(plain, &plain_failed));
  EXPECT_FALSE(next_item_as_list(plain, &plain_failed));
  // Running off the end leaves the flag untouched.
  EXPECT_FALSE(plain_failed);
}

TEST(Regex, RunawayBacktrackingStopsWithAnError) {
  // A run of n letters can be cut into ones and twos in a Fibonacci number of ways: 3 for three
  // letters, 5 for four, about 2.5 trillion for 60. The final "b" keeps "$" from matching, so a
  // plain search would try them all. The call must report an error, since "no match" would claim a
  // result it had not established.
  PatternRef p = compile_ok("(a|aa)+$");
  const std::string text = std::string(60, 'a') + "b";
  for (std::string_view op : {"search", "match", "fullmatch"}) {
    auto r = re_call(*p, op, value_new_str(text));
    ASSERT_FALSE(r.ok()) << op;
    EXPECT_EQ(r.error().kind(), ErrorKind::Other);
    EXPECT_EQ(r.error().message().substr(0, 10), "re.error: ");
  }
  auto f = re_findall(*p, value_new_str(text));
  ASSERT_FALSE(f.ok());
  EXPECT_EQ(f.error().message().substr(0, 10), "re.error: ");
}

// Each search of this pattern succeeds (through "|a") after about a million backtracking
// steps, well under the single-search limit; findall and split repeat it once per "a", so
// only a budget shared by the whole call stops them. The call must end with the same
// error as one runaway search, not run on for the length of the subject.
TEST(Regex, ManySearchesOfOneCallShareOneBudget) {
  PatternRef runaway = compile_ok("(a|aa)+$");
  // Supplies the reference message, so the checks below require the same error without repeating
  // its text.
  auto single = re_call(*runaway, "search", value_new_str(std::string(60, 'a') + "b"));
  ASSERT_FALSE(single.ok());

  PatternRef p = compile_ok("a{0,1500}a{0,1500}b|a");
  // With no "b" in the subject the first branch fails at each start, after the two repeats have
  // tried many ways to share the letters; "|a" then matches one letter and the next search begins.
  const ScriptValue subject = value_new_str(std::string(20'000, 'a'));
  auto found = re_findall(*p, subject);
  ASSERT_FALSE(found.ok());
  EXPECT_EQ(found.error().message(), single.error().message());
  auto parts = re_split(*p, subject);
  ASSERT_FALSE(parts.ok());
  EXPECT_EQ(parts.error().message(), single.error().message());

  // Cheap searches are not held back by the budget, however many there are.
  PatternRef word = compile_ok("[a-z]+");
  std::string words;
  for (int i = 0; i < 50'000; ++i) words += "ab ";
  auto many = re_findall(*word, value_new_str(words));
  ASSERT_TRUE(many.ok());
  // Each item takes four characters with its quotes. Adding 49,999 separators of two and the two
  // brackets gives 200,000 + 99,998 + 2 = 300,000, which is 6 x 50,000, so the size proves that no
  // match was lost.
  EXPECT_EQ(show(many.value()).size(), 6u * 50'000);  // ['ab', 'ab', ...]
}

// PCRE2 restarts its step count at every start position, so one unanchored search over
// 32 runs of "a"x17 "b" would cost 32 x 18 times the limit of one search (seconds).
// The whole call shares one budget instead and ends with the runaway search's error.
TEST(Regex, OneSearchOverManyStartsSharesOneBudget) {
  PatternRef runaway = compile_ok("(a|aa)+$");
  auto single = re_call(*runaway, "search", value_new_str(std::string(60, 'a') + "b"));
  ASSERT_FALSE(single.ok());

  PatternRef p = compile_ok("(a+)+(a+)+$");
  std::string subject;
  // Each run ends in "b", and so does the subject, so "$" fails wherever a start stops and no
  // early success can hide the cost.
  for (int i = 0; i < 32; ++i) subject += std::string(17, 'a') + "b";
  // match and fullmatch try only offset 0, so for them the first run of 17 letters must use up the
  // budget alone.
  for (std::string_view op : {"search", "match", "fullmatch"}) {
    auto r = re_call(*p, op, value_new_str(subject));
    ASSERT_FALSE(r.ok()) << op;
    EXPECT_EQ(r.error().message(), single.error().message()) << op;
  }
}

// Early start positions that need far more than the small first limit are tried again
// under raised limits, and the search goes on from there: the leftmost match is found,
// as without the budget.
TEST(Regex, StartsRetriedUnderTheBudgetKeepTheLeftmostMatch) {
  const std::string as20(20, 'a');
  // Offsets follow from the 20 leading letters. In the first row "c" is at 20, so "aab" covers 21
  // to 24. In the last row the first "x" run ends at the "c" at 21, the second "x" is at 22, and
  // its 20 letters and "b" end at 44.
  struct Case {
    std::string_view pattern;
    std::string subject;
    Span expected;
  } cases[] = {
      {"(a|aa)+b", as20 + "caab", span(21, 24)},            // every earlier start fails slowly
      {"(a|aa)+b|xyz", as20 + "c xyz", span(22, 25)},       // another branch, later
      {"(a|aa)+b|", as20 + "c", span(0, 0)},                // the slow start ends in a match
      {"(a|aa)+b", as20 + "c", std::nullopt},               // no start matches
      {"(?:a|aa)+b$", as20 + "b", span(0, 21)},             // the first start matches slowly
      {"x(a|aa)+b", "x" + as20 + "cx" + as20 + "b", span(22, 44)},
  };
  // span_of also reports a failed call, so the row without a match shows that the search settled
  // instead of running out of budget.
  for (const Case& c : cases) EXPECT_EQ(span_of(c.pattern, 0, "search", c.subject), c.expected) << c.pattern;

  PatternRef p = compile_ok("(?:a|aa)+b");
  // The second search must resume right after "aab" and still have budget left for its run of 18
  // letters.
  auto found = re_findall(*p, value_new_str(as20 + "caab" + std::string(18, 'a') + "b"));
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(show(found.value()), "['aab', '" + std::string(18, 'a') + "b']");
}

// PCRE2 compiles a group repeated up to 1500 times as 1500 nested copies, and every
// counted step of backtracking through them costs work that grows with the copies: under
// the step budget alone these calls run for seconds. Each call, whatever it is, ends with
// the budget's error where the search cannot settle, and keeps its outcome where it can.
TEST(Regex, NestedRepeatCopiesEndWithinTheCallBudget) {
  const std::string kLimit = "re.error: match limit exceeded";
  // Folds the possible endings into one string: the error message, "match start-end", or the shown
  // value, which is "None" when re_call finds nothing. One expected column can then serve all five
  // operations.
  auto outcome = [](std::string_view pattern, std::string_view op, std::string_view text) -> std::string {
    PatternRef p = compile_ok(pattern);
    if (!p) return "no pattern";
    const ScriptValue subject = value_new_str(text);
    const ScriptResult r = op == "findall" ? re_findall(*p, subject)
                           : op == "split" ? re_split(*p, subject)
                                           : re_call(*p, op, subject);
    if (!r.ok()) return std::string(r.error().message());
    if (!r.value().is(Tag::Match)) return show(r.value());
    const MatchSpan& s = match_box(r.value()).spans[0];
    return "match " + std::to_string(s.start) + "-" + std::to_string(s.end);
  };
  // Used both as pattern and as subject. The text ends in "-c", which would match at 14, but the
  // starts at "0" and "1500" come earlier. Skipping an unsettled start could miss the leftmost
  // match, so search has to end with the error. match tries only the "(" at offset 0, which
  // settles quickly as None.
  const std::string_view digits = "(\\d+|){0,1500}-c";
  // Each copy can match nothing in two ways, so once the first quick empty match is not enough,
  // the copies combine in a huge number of ways.
  const std::string_view empties = "(|\\]4|){0,1500}";
  struct Case {
    std::string_view pattern;
    std::string_view op;
    std::string_view subject;
    std::string expected;
  } cases[] = {
      // Over its own text: the starts at "0" and "1500" cannot be settled.
      {digits, "search", digits, kLimit},
      {digits, "findall", digits, kLimit},
      {digits, "split", digits, kLimit},
      {digits, "match", digits, "None"},
      {digits, "fullmatch", digits, "None"},
      {digits, "search", "x1,2-c", kLimit},
      // Starts that end within the budget, even at a few milliseconds each.
      {digits, "search", "ab-c", "match 2-4"},
      {digits, "findall", "ab-c", "['']"},
      {digits, "split", "ab-c", "['ab', '', '']"},
      {digits, "fullmatch", "12-c", "match 0-4"},
      // The empty first alternative matches at once; not matching the whole text, or a
      // second match after the empty one, cannot be settled.
      {empties, "search", empties, "match 0-0"},
      {empties, "match", empties, "match 0-0"},
      {empties, "fullmatch", empties, kLimit},
      {empties, "findall", empties, kLimit},
      {empties, "split", empties, kLimit},
  };
  for (const Case& c : cases)
    EXPECT_EQ(outcome(c.pattern, c.op, c.subject), c.expected) << c.pattern << " " << c.op << " " << c.subject;
}

TEST(Regex, InvalidSubjectIsAnError) {
  PatternRef p = compile_ok("a");
  // The byte FF never occurs in valid UTF-8. The call must fail, not answer None, which would look
  // like an ordinary search without a match.
  auto r = re_call(*p, "search", value_new_str("\xFF"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message().substr(0, 10), "re.error: ");
}

}  // namespace
}  // namespace ov

// Question routing and catalog search over a stand-in question reader: what a reading
// becomes, how the form is filled from it, and what the search cache keeps.
#include <gtest/gtest.h>

#include <variant>

#include "capability_form.hpp"
#include "capability_page.hpp"
#include "desktop_app.hpp"
#include "headless_ui.hpp"
#include "page_opener.hpp"
#include "la/registration.hpp"
#include "orvane/compute_bridge.hpp"
#include "orvane/page_data.hpp"
#include "ov/ask.hpp"
#include "ov/reader_index.hpp"
#include "page_view.hpp"
#include "side_panel.hpp"

namespace orvane {
namespace {

using testing::HeadlessUi;
using testing::RecordedThreads;

// ---- A stand-in reader ----

struct Reader {
  // Reading handed back by fake_ask, as JSON text. The default "null" is valid JSON but not an
  // object, so a test that sets nothing gets a question that is not read.
  std::string answer = "null";
  std::string search = "[]";
  // Questions exactly as they reach the reader, so a test can check both the trimming and that a
  // blank question never gets this far.
  std::vector<std::string> questions;
  // Query and limit of each search. An empty list shows that no search was made.
  std::vector<std::pair<std::string, std::size_t>> searches;
};
// Global because WorkerServices takes plain function pointers, which cannot carry state of their
// own. Routing::SetUp puts it back to the defaults before each test.
Reader reader;

// Ignores the model and parses the canned text on each call. Text that is not valid JSON makes
// std::get throw std::bad_variant_access, so a typing error in a test's answer fails loudly
// instead of passing for a refusal.
ov::JsonValue fake_ask(const ov::Model&, std::string_view question) {
  reader.questions.emplace_back(question);
  auto parsed = ov::parse_json_text(reader.answer);
  return std::move(std::get<ov::JsonValue>(parsed));
}
// Returns the text unparsed and does not apply the limit. A test can thus feed in malformed search
// results, and any cut to the limit seen in a result was made by the code under test.
std::string fake_search(const ov::Model&, std::string_view query, std::size_t limit) {
  reader.searches.emplace_back(query, limit);
  return reader.search;
}
// The real ranking, counted.
std::size_t real_searches = 0;
std::string counted_search(const ov::Model& model, std::string_view query, std::size_t limit) {
  ++real_searches;
  return ov::search_capabilities(model, query, limit);
}

using testing::no_compute;
// The initializers are positional: the last two slots are the question reader and the search.
// Reordering the members of WorkerServices would silently break or miswire these tables.
const WorkerServices kFake{&no_compute, nullptr, nullptr, nullptr, &fake_ask, &fake_search};
// The reader slot is null, so this table suits search_catalog tests and not route_question.
const WorkerServices kRealSearch{&no_compute, nullptr, nullptr, nullptr, nullptr, &counted_search};

// Base of the routing fixtures. The search cache outlives a single test, so it must be emptied
// here: a left-over entry for "det" with limit 60 would answer the next test's search without the
// search function being called, and the call counts would be wrong.
struct Routing : ::testing::Test {
  void SetUp() override {
    reader = Reader{};
    real_searches = 0;
    clear_search_cache();
  }
};

// Returns a reference into the outcome, so the outcome must outlive it: keep the RouteOutcome in a
// local when the result is used in later statements. A NotRead outcome makes std::get throw, which
// fails the test.
const RoutedQuestion& routed(const RouteOutcome& o) { return std::get<RoutedQuestion>(o); }
const NotRead& not_read(const RouteOutcome& o) { return std::get<NotRead>(o); }

// ---- Not read ----

TEST_F(Routing, ABlankQuestionAsksNobody) {
  // Blank covers more than ASCII: the last case mixes a tab and a space with U+3000 (ideographic
  // space) and U+00A0 (no-break space).
  for (const char* blank : {"", "   ", "\t\u3000 \u00A0"}) {
    RouteOutcome o = route_question(kFake, blank);
    EXPECT_EQ(not_read(o).message, "Type a question, e.g. one of the worked examples.");
    EXPECT_TRUE(not_read(o).candidates.empty());
  }
  EXPECT_TRUE(reader.questions.empty());
  EXPECT_TRUE(reader.searches.empty());
}

// The reader refuses a question over 2,000 characters with its own message; the user
// reads the fixed text instead, with the closest capabilities by search.
TEST_F(Routing, AnOverLongQuestionIsNotReadWithTheFixedText) {
  reader.answer =
      R"({"capability":null,"outcome":"INVALID_INPUT","message":"The question is longer than 2000 characters."})";
  // The hit's own name is "Determinant", while the title expected below is the longer catalog one,
  // so the test also shows that the catalog wins over the search result's name.
  reader.search = R"([{"key":"determinant","name":"Determinant","topic":"Determinants","score":2.5}])";
  // One character over the limit of 2,000. The blanks added around it in the call must be gone
  // again when the reader sees it.
  std::string question(2001, 'x');
  RouteOutcome o = route_question(kFake, "  " + question + " ");
  ASSERT_TRUE(std::holds_alternative<NotRead>(o));
  EXPECT_EQ(not_read(o).message,
            "No model reads this question. Try other words, use a worked example's wording, or search on the left.");
  ASSERT_EQ(reader.questions.size(), 1u);
  EXPECT_EQ(reader.questions[0], question);  // trimmed
  ASSERT_EQ(not_read(o).candidates.size(), 1u);
  EXPECT_EQ(not_read(o).candidates[0].title, "Determinant of an n x n matrix");
  ASSERT_EQ(reader.searches.size(), 1u);
  // Six is also the most candidates a NotRead lists, so the search is asked for no more than can
  // be shown.
  EXPECT_EQ(reader.searches[0].second, 6u);
}

TEST_F(Routing, OnlyAnAmbiguousRefusalKeepsTheReadersMessage) {
  // The reader's message survives only if the outcome is AMBIGUOUS and the message is a string:
  // the number 7 falls back to the fixed text. A capability that is not a string, such as 3,
  // counts as none, and so does an answer that is not an object.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"capability":null,"outcome":"AMBIGUOUS","message":"Two readings."})", "Two readings."},
      {R"({"capability":null,"outcome":"AMBIGUOUS","message":7})", kNotReadMessage.data()},
      {R"({"capability":null,"outcome":"OUT_OF_SCOPE","message":"Outside."})", kNotReadMessage.data()},
      {R"({"capability":3,"outcome":"AMBIGUOUS","message":"Two readings."})", "Two readings."},
      {R"([1, 2])", kNotReadMessage.data()},
      {"null", kNotReadMessage.data()},
  };
  for (const auto& [answer, message] : cases) {
    reader.answer = answer;
    EXPECT_EQ(not_read(route_question(kFake, "which one")).message, message) << answer;
  }
}

TEST_F(Routing, CandidatesAreTheAlternativesAsGivenElseTheBestSearchHits) {
  // Of the eight entries the one without a key is dropped, which leaves seven, and the cut to six
  // then loses "inverse". The repeated "rref" stays: candidates are not made distinct, unlike the
  // alternatives of a routed question.
  reader.answer = R"({"capability":null,"outcome":"AMBIGUOUS","message":"m","alternatives":[
      {"capability":"rref","name":"RREF"},{"capability":"rref"},{"name":"no key"},{"capability":"nosuch","name":""},
      {"capability":"adjugate"},{"capability":"determinant"},{"capability":"cholesky"},{"capability":"inverse"}]})";
  NotRead n = not_read(route_question(kFake, "q"));
  std::vector<std::string> keys;
  for (const CatalogHit& h : n.candidates) keys.push_back(h.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"rref", "rref", "nosuch", "adjugate", "determinant", "cholesky"}));
  EXPECT_EQ(n.candidates[2].title, "nosuch");  // neither catalog title nor name
  // Search is the fallback for a refusal without alternatives; here there are some, so it is not
  // called.
  EXPECT_TRUE(reader.searches.empty());
}

// ---- Routed ----

TEST_F(Routing, AReadingBecomesARoutedQuestion) {
  // The values under "request" are the ones that count. The outer "inputs" and "target" hold
  // decoys marked "ignored" that must not show up in the result.
  reader.answer = R"({"capability":"adjugate","name":"Adjugate","inputs":{"ignored":1},
      "request":{"key":"adjugate","inputs":{"A":[[1, 2], [3, 4]],"v":[1, 2.5, "x", null, true],"m":"-2.5e3 m/s",
                 "w":"3kg","o":{"a": 1},"e":[],"n":null,"b":false,"x":12},"target":"X"},
      "target":"ignored","outcome":"SOLVED","message":"Done.","answer":{"outcome":"SOLVED"},
      "needs":["A",3,"b"],"alternatives":[{"capability":"adjugate"},{"capability":"determinant","name":"D"},
      {"capability":"determinant"},{"capability":"rref"}]})";
  // Adjugate is listed twice and is not the best hit. The expected score of 1.23456789 shows that
  // the hit is looked up by key and that the first match is taken, not the highest (5) nor the top
  // of the list (9).
  reader.search = R"([{"key":"determinant","score":9},{"key":"adjugate","score":1.23456789},{"key":"adjugate","score":5}])";
  RouteOutcome o = route_question(kFake, " Find the adjugate of [[1, 2], [3, 4]]. ");
  const RoutedQuestion& r = routed(o);
  EXPECT_EQ(r.capability.key, "adjugate");
  EXPECT_EQ(r.capability.title, "Adjugate (classical adjoint) of a matrix");
  EXPECT_EQ(r.capability.topic, "Determinants");
  EXPECT_EQ(r.capability.model_name, "Linear Algebra");
  EXPECT_EQ(r.capability.model_id, "linear_algebra");
  EXPECT_FLOAT_EQ(r.capability.score, 1.23456789f);  // the first hit of its key
  ASSERT_EQ(reader.searches.size(), 1u);
  EXPECT_EQ(reader.searches[0], (std::pair<std::string, std::size_t>{"Find the adjugate of [[1, 2], [3, 4]].", 20}));
  // Expected symbol, value and unit, in the order of the request. A nested list or an object
  // becomes compact JSON, a flat list loses its brackets, and an empty list or null becomes an
  // empty field. Only "-2.5e3 m/s" yields a unit, since "3kg" has no white space to split at.
  const std::vector<std::array<std::string, 3>> inputs = {
      {"A", "[[1,2],[3,4]]", ""}, {"v", "1, 2.5, x, null, true", ""}, {"m", "-2.5e3", "m/s"}, {"w", "3kg", ""},
      {"o", R"({"a":1})", ""},    {"e", "", ""},                      {"n", "", ""},        {"b", "false", ""},
      {"x", "12", ""}};
  ASSERT_EQ(r.inputs.size(), inputs.size());
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    EXPECT_EQ(r.inputs[i].symbol, inputs[i][0]);
    EXPECT_EQ(r.inputs[i].value, inputs[i][1]) << inputs[i][0];
    EXPECT_EQ(r.inputs[i].unit, inputs[i][2]) << inputs[i][0];
  }
  EXPECT_EQ(r.target, "X");
  // Four alternatives are given. The one naming the routed capability itself goes, and so does the
  // second "determinant", which leaves two in their given order.
  ASSERT_EQ(r.alternatives.size(), 2u);
  EXPECT_EQ(r.alternatives[0].key, "determinant");
  EXPECT_EQ(r.alternatives[1].key, "rref");
  // Stays zero although the search scored determinant at 9: search scores are applied to the
  // routed capability, not to its alternatives.
  EXPECT_EQ(r.alternatives[0].score, 0.0f);
  EXPECT_EQ(r.outcome, "SOLVED");
  EXPECT_EQ(r.message, "Done.");
  // The 3 in the middle of "needs" is skipped because it is not a string; its neighbours are kept.
  EXPECT_EQ(r.needs, (std::vector<std::string>{"A", "b"}));
  EXPECT_TRUE(r.answered);
}

// Covers readings that lack parts. The title falls back from the catalog to the reading's name and
// then to the key, an empty name counting as none. A score that is missing, null or a string, or
// that sits in text which is not a JSON list, becomes 0.
TEST_F(Routing, MissingPartsOfAReadingFallBack) {
  struct Case {
    const char* answer;
    const char* search;
    float score;
    std::size_t inputs;
    // True when the reading holds an answer object, even an empty one. A null answer gives false,
    // and so does an AMBIGUOUS outcome with an answer object beside it.
    bool answered;
    const char* title;
  };
  const Case cases[] = {
      // The request's empty inputs win over the answer's own.
      {R"({"capability":"rref","request":{"inputs":{}},"inputs":{"A":1},"answer":{}})", "[]", 0, 0, true,
       "Reduced row echelon form"},
      {R"({"capability":"rref","inputs":{"A":1},"answer":null})", "not json", 0, 1, false, "Reduced row echelon form"},
      {R"({"capability":"rref","outcome":"AMBIGUOUS","answer":{}})", R"([{"key":"rref","score":null}])", 0, 0,
       false, "Reduced row echelon form"},
      {R"({"capability":"zz_new","name":"New one"})", R"([{"key":"zz_new","score":"7"}])", 0, 0, false, "New one"},
      {R"({"capability":"zz_new","name":""})", R"({"key":"zz_new","score":7})", 0, 0, false, "zz_new"},
      {R"({"capability":"zz_new"})", R"([1,{"key":"zz_new","score":3}])", 3, 0, false, "zz_new"},
  };
  // The question is "q" each time while the search text changes. The last case can reach its score
  // of 3 only if routing searches afresh instead of reusing an earlier result for the same query.
  for (const Case& c : cases) {
    reader.answer = c.answer;
    reader.search = c.search;
    RouteOutcome o = route_question(kFake, "q");
    ASSERT_TRUE(std::holds_alternative<RoutedQuestion>(o)) << c.answer;
    const RoutedQuestion& r = routed(o);
    EXPECT_EQ(r.capability.score, c.score) << c.answer;
    EXPECT_EQ(r.inputs.size(), c.inputs) << c.answer;
    EXPECT_EQ(r.answered, c.answered) << c.answer;
    EXPECT_EQ(r.capability.title, c.title) << c.answer;
    EXPECT_FALSE(r.target.has_value());
    EXPECT_TRUE(r.alternatives.empty());
  }
}

TEST_F(Routing, EightDistinctAlternativesKeepTheFirstSix) {
  // None of these keys repeats or equals "rref", so the cut to six alone decides what is left: a7
  // and a8 are lost.
  reader.answer = R"({"capability":"rref","alternatives":[{"capability":"a1"},{"capability":"a2"},{"capability":"a3"},
      {"capability":"a4"},{"capability":"a5"},{"capability":"a6"},{"capability":"a7"},{"capability":"a8"}]})";
  RouteOutcome o = route_question(kFake, "q");
  const RoutedQuestion& r = routed(o);
  ASSERT_EQ(r.alternatives.size(), 6u);
  EXPECT_EQ(r.alternatives.back().key, "a6");
}

TEST(ValueText, ANumberAndAUnitSplitOnlyAtWhiteSpace) {
  // The part before the white space must be a complete number. "." and "-" have no digits, and
  // "1e" and "1e+" have an exponent without digits, so those texts stay whole with an empty unit.
  // A tab or a no-break space separates as well as a space does, and a unit may hold a space
  // itself, as in "N m".
  const std::array<const char*, 3> cases[] = {
      {"3 kg", "3", "kg"},       {"-2.5e3 m/s", "-2.5e3", "m/s"}, {"3kg", "3kg", ""},
      {"12", "12", ""},          {". kg", ". kg", ""},            {"  +4.0E-2\u00A0 N m ", "+4.0E-2", "N m"},
      {"1e kg", "1e kg", ""},    {"1e+ kg", "1e+ kg", ""},        {"- kg", "- kg", ""},
      {"2 ", "2", ""},           {"7\tm", "7", "m"},              {"", "", ""},
  };
  for (const auto& c : cases) {
    auto [value, unit] = split_number_unit(c[0]);
    EXPECT_EQ(value, c[1]) << c[0];
    EXPECT_EQ(unit, c[2]) << c[0];
  }
}

// A number the reader read as a real one shows as typed: a whole one without ".0", in a
// list too; any other number text as it stands.
TEST(ValueText, AWholeNumberShowsAsTyped) {
  // Only a final ".0" is dropped. "120.0" keeps the zero before its point, and "10.05" is left
  // alone although ".0" occurs inside it.
  const std::pair<const char*, const char*> cases[] = {
      {"4.0", "4"},   {"0.0", "0"},         {"-3.0", "-3"},       {"120.0", "120"},
      {"2.5", "2.5"}, {"12", "12"},         {"1e+20", "1e+20"},   {"-0.25", "-0.25"},
      {"10.05", "10.05"}, {"[4.0, -1.0, 0.5]", "4, -1, 0.5"},
  };
  for (const auto& [json, shown] : cases) {
    auto parsed = ov::parse_json_text(json);
    const ov::JsonValue* value = std::get_if<ov::JsonValue>(&parsed);
    ASSERT_NE(value, nullptr) << json;
    EXPECT_EQ(read_value_text(*value).first, shown) << json;
  }
}

// A value the question wrote over several lines goes into a one-line field on one line.
TEST(ValueText, AValueWrittenOverLinesShowsOnOneLine) {
  // The raw strings leave \n and \r to the JSON parser, which turns them into real line breaks. A
  // run of breaks with the blanks after it becomes a single space: "\n " in the first case, two
  // "\r\n" in the second. Text without breaks comes back unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {R"("[[1, 2, 3],\n [4, 5, 6]]")", "[[1, 2, 3], [4, 5, 6]]"},
      {R"("[2 1 1]\r\n\r\n[4 1 0]")", "[2 1 1] [4 1 0]"},
      {R"("[[1, 2], [3, 4]]")", "[[1, 2], [3, 4]]"},
  };
  for (const auto& [json, shown] : cases) {
    auto parsed = ov::parse_json_text(json);
    const ov::JsonValue* value = std::get_if<ov::JsonValue>(&parsed);
    ASSERT_NE(value, nullptr) << json;
    EXPECT_EQ(read_value_text(*value).first, shown) << json;
  }
}

// ---- Catalog search ----

TEST_F(Routing, SearchHitsAreTitledFromTheCatalogAndOrderedByScoreThenKey) {
  // Ordered by falling score, then by key: determinant (2), adjugate and rref (1 each), yy_new and
  // zz_new (0 each). The entry without a key and the bare 7 are skipped. 1e999 is beyond the range
  // of a double and null is no number, so both score 0.
  reader.search = R"([{"key":"rref","score":1},{"key":"determinant","name":"x","topic":"y","score":2},
      {"key":"adjugate","score":1},{"name":"no key"},7,{"key":"zz_new","name":"","topic":"Reader topic","score":null},
      {"key":"yy_new","name":"Named","score":1e999}])";
  std::vector<CatalogHit> hits = search_catalog(kFake, "  det", 60);
  std::vector<std::string> keys;
  for (const CatalogHit& h : hits) keys.push_back(h.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"determinant", "adjugate", "rref", "yy_new", "zz_new"}));
  EXPECT_EQ(hits[0].title, "Determinant of an n x n matrix");
  EXPECT_EQ(hits[0].topic, "Determinants");
  EXPECT_EQ(hits[3].title, "Named");
  EXPECT_EQ(hits[3].score, 0.0f);  // not finite
  EXPECT_EQ(hits[4].title, "zz_new");
  EXPECT_EQ(hits[4].topic, "Reader topic");
  // The model's name is filled in even for a key the catalog does not hold.
  EXPECT_EQ(hits[4].model_name, "Linear Algebra");
  // fake_search returns the full text whatever the limit, so the cut from five hits to two happens
  // in search_catalog.
  EXPECT_EQ(search_catalog(kFake, "det", 2).size(), 2u);
  // A limit above the number of hits gives back all five.
  EXPECT_EQ(search_catalog(kFake, "det", 600).size(), 5u);
}

TEST_F(Routing, TheCacheKeepsTheLastQueryAndLimitByteForByte) {
  reader.search = R"([{"key":"rref","score":1}])";
  EXPECT_TRUE(search_catalog(kFake, " \u3000 ", 60).empty());  // blank: no search, no cache
  EXPECT_TRUE(reader.searches.empty());
  search_catalog(kFake, "det", 60);
  search_catalog(kFake, "det", 60);
  search_catalog(kFake, "  det", 60);  // leading blanks do not count
  EXPECT_EQ(reader.searches.size(), 1u);
  // The cache holds a single entry, so each different query or limit pushes out the one before.
  // The four searches counted below are "det" with 60, "det " with 60, "det" with 6, and "det"
  // with 60 once more.
  search_catalog(kFake, "det ", 60);  // a trailing blank does
  search_catalog(kFake, "det", 6);    // and so does the limit
  search_catalog(kFake, "det", 60);   // which replaced the entry
  ASSERT_EQ(reader.searches.size(), 4u);
  EXPECT_EQ(reader.searches[1], (std::pair<std::string, std::size_t>{"det ", 60}));
  EXPECT_EQ(reader.searches[2], (std::pair<std::string, std::size_t>{"det", 6}));
}

// With the real reader, "det" reads its last word as a prefix and "det " as a word.
TEST_F(Routing, APrefixAndAWholeWordAreDifferentSearches) {
  std::vector<CatalogHit> prefix = search_catalog(kRealSearch, "det", 60);
  std::vector<CatalogHit> word = search_catalog(kRealSearch, "det ", 60);
  // Two runs of the real ranking show that the second query was not answered from the cached
  // result of the first.
  EXPECT_EQ(real_searches, 2u);
  ASSERT_FALSE(prefix.empty());
  EXPECT_NE(prefix.front().key.find("determinant"), std::string::npos) << prefix.front().key;
  // The sizes are compared first because the loop indexes both lists with one counter. If they
  // differ, the loop does not run, so word[i] cannot go past the end.
  bool differ = prefix.size() != word.size();
  for (std::size_t i = 0; !differ && i < prefix.size(); ++i)
    differ = prefix[i].key != word[i].key || prefix[i].score != word[i].score;
  EXPECT_TRUE(differ);
  for (std::size_t i = 1; i < prefix.size(); ++i) EXPECT_GE(prefix[i - 1].score, prefix[i].score);
}

// ---- The Ask box's question on the page ----

using testing::open_from_page_data;
// A reference, not a copy: clearing it in open_window empties the very list that the tests later
// read the openings from.
std::vector<std::string>& openings = testing::openings();

// Adds a headless window to the routing fixture. The base SetUp runs first so that the window
// starts with a fresh reader and an empty search cache.
struct Asking : Routing {
  void SetUp() override {
    Routing::SetUp();
    open_window(kFake);
  }
  // A window whose Ask box routes through `services` and opens pages from their data.
  void open_window(const WorkerServices& services) {
    openings.clear();
    RegionViews views;
    views.ask_question = &ask_question;
    views.open_capability = &open_from_page_data;
    ui.create({}, services, views);
    // Thread bodies are recorded rather than run. With the start-up one removed, the size of this
    // list counts the computations a test sets off.
    RecordedThreads::bodies().clear();  // the warm-up thread
  }
  DesktopApp& app() { return *ui.app; }
  // Throws std::bad_variant_access while another page, such as the home page, is open, so call it
  // after a question has opened a capability.
  CapabilityPage& page() { return std::get<CapabilityPage>(ui.app->page); }
  // Field texts in the order of the form's rows, which need not be the order in the question.
  std::vector<std::string> values() {
    std::vector<std::string> out;
    for (const FormInput& row : page().data.inputs) out.push_back(row.value);
    return out;
  }
  HeadlessUi ui;
};

TEST_F(Asking, ABlankAskBoxAsksNothingAndChangesNothing) {
  app().ask_text = " \t ";
  ask_question(app(), ui.ctx);
  EXPECT_TRUE(reader.questions.empty());
  EXPECT_TRUE(std::holds_alternative<HomePage>(app().page));
  EXPECT_FALSE(app().not_understood.has_value());
  // The typed blanks stay in the box: a blank question returns without touching the text.
  EXPECT_EQ(app().ask_text, " \t ");
}

TEST_F(Asking, ACompleteReadingFillsTheFormAndComputes) {
  reader.answer = R"({"capability":"adjugate","name":"Adjugate","request":{"key":"adjugate",
      "inputs":{"A":[[5, 6], [7, 8]]},"target":null},"outcome":"SOLVED","answer":{"outcome":"SOLVED"}})";
  // Planted so that the later check proves that a successful reading clears an earlier refusal.
  app().not_understood = NotUnderstood{"old", {}};
  app().ask_text = "  Find the adjugate of [[5, 6], [7, 8]].  ";
  ask_question(app(), ui.ctx);
  ASSERT_EQ(reader.questions.size(), 1u);
  EXPECT_EQ(reader.questions[0], "Find the adjugate of [[5, 6], [7, 8]].");
  EXPECT_EQ(openings, (std::vector<std::string>{"adjugate"}));  // opened without the worked example's run
  EXPECT_EQ(values(), (std::vector<std::string>{"[[5,6],[7,8]]"}));
  // The page stays busy because the recorded computation is not run in this test.
  EXPECT_TRUE(page().busy);
  EXPECT_EQ(RecordedThreads::bodies().size(), 1u);  // one computation, of the values read
  EXPECT_FALSE(app().not_understood.has_value());
  ASSERT_TRUE(app().routed.has_value());
  EXPECT_EQ(app().routed->capability.title, "Adjugate (classical adjoint) of a matrix");
  ASSERT_TRUE(app().question_capability.has_value());
  EXPECT_EQ(app().question_capability->key, "adjugate");
  EXPECT_FALSE(app().focus_input.has_value());
}

TEST_F(Asking, AnIncompleteReadingFocusesTheFirstNeededInputWithoutComputing) {
  struct Case {
    const char* needs;
    const char* focus;
  };
  // The needs list decides the focus by its own order: j comes first there, although i is the
  // earlier row. With an empty list the first required input still empty takes the focus, which is
  // i since A is filled.
  for (const Case& c : {Case{R"(["j","i"])", "j"}, Case{"[]", "i"}}) {
    reader.answer = std::string(R"({"capability":"minor_cofactor","request":{"inputs":{"A":[[1, 2], [3, 4]]}},)") +
                    R"("outcome":"NEEDS_INPUT","needs":)" + c.needs + "}";
    app().ask_text = "cofactor of [[1, 2], [3, 4]]";
    // Both cases share one window, so the list is emptied for each of them.
    RecordedThreads::bodies().clear();
    ask_question(app(), ui.ctx);
    EXPECT_EQ(values(), (std::vector<std::string>{"[[1,2],[3,4]]", "", ""}));  // the example's i and j emptied
    EXPECT_FALSE(page().busy);
    EXPECT_TRUE(RecordedThreads::bodies().empty());
    EXPECT_EQ(app().focus_input, c.focus);
  }
}

TEST_F(Asking, AQuestionNobodyReadsGoesToTheNotUnderstoodPanelAndLeavesThePage) {
  open_from_page_data(app(), ui.ctx, kModelId, "rref", false);
  // Stands for an earlier successful reading; a question that is not read must remove it.
  app().routed = RoutedQuestion{};
  reader.answer = R"({"capability":null,"outcome":"OUT_OF_SCOPE","message":"Outside.",
      "alternatives":[{"capability":"determinant"}]})";
  app().ask_text = "what is love";
  ask_question(app(), ui.ctx);
  ASSERT_TRUE(app().not_understood.has_value());
  EXPECT_EQ(app().not_understood->message, kNotReadMessage);
  ASSERT_EQ(app().not_understood->candidates.size(), 1u);
  EXPECT_EQ(app().not_understood->candidates[0].key, "determinant");
  EXPECT_FALSE(app().routed.has_value());
  // Still the page opened at the start: a refusal fills the panel but does not navigate.
  EXPECT_EQ(page().key, "rref");
}

TEST_F(Asking, AnotherReadingKeepsItsWorkedExampleWhenTheQuestionGaveNoneOfItsInputs) {
  // The reading supplies i and lacks A. Adjugate has no input i, so nothing read from the question
  // fits its form, and it keeps and computes its worked example.
  reader.answer = R"({"capability":"minor_cofactor","request":{"inputs":{"i":2}},"outcome":"NEEDS_INPUT","needs":["A"]})";
  app().ask_text = "cofactor";
  ask_question(app(), ui.ctx);
  EXPECT_EQ(app().focus_input, "A");
  EXPECT_TRUE(RecordedThreads::bodies().empty());
  // The user picks another reading that has no input i.
  apply_routed_question(app(), ui.ctx, kModelId, "adjugate");
  EXPECT_EQ(page().key, "adjugate");
  EXPECT_EQ(page().data.inputs[0].value, page().data.inputs[0].example_value);
  // Guards the comparison above, which would also hold if the value and the example were both
  // empty.
  EXPECT_FALSE(page().data.inputs[0].value.empty());
  EXPECT_EQ(RecordedThreads::bodies().size(), 1u);
  EXPECT_EQ(app().question_capability->key, "adjugate");
}

TEST_F(Asking, AnotherReadingWithSomeValuesComputesOnlyWhenEveryRequiredInputIsFilled) {
  reader.answer = R"({"capability":"adjugate","request":{"inputs":{"A":[[2, 0], [0, 2]]}},"outcome":"SOLVED",
      "answer":{}})";
  app().ask_text = "adjugate of [[2, 0], [0, 2]]";
  ask_question(app(), ui.ctx);
  // The question was complete and has already started a computation; dropping it lets the checks
  // below see what the switch of reading does.
  RecordedThreads::bodies().clear();
  apply_routed_question(app(), ui.ctx, kModelId, "minor_cofactor");  // A read; i and j not
  EXPECT_EQ(values(), (std::vector<std::string>{"[[2,0],[0,2]]", "", ""}));
  EXPECT_TRUE(RecordedThreads::bodies().empty());
  EXPECT_EQ(app().focus_input, "i");
  apply_routed_question(app(), ui.ctx, kModelId, "determinant");  // A is all it needs
  EXPECT_EQ(values(), (std::vector<std::string>{"[[2,0],[0,2]]"}));
  EXPECT_EQ(RecordedThreads::bodies().size(), 1u);
}

TEST_F(Asking, AReadingOfAnUnknownCapabilityLeavesThePageAsItWas) {
  // Routing accepts a key that the catalog does not know, so app().routed is set. The page cannot
  // be opened for it, so the home page stays and nothing is computed.
  reader.answer = R"({"capability":"nosuch","outcome":"SOLVED","answer":{}})";
  app().ask_text = "q";
  ask_question(app(), ui.ctx);
  EXPECT_TRUE(std::holds_alternative<HomePage>(app().page));
  EXPECT_TRUE(RecordedThreads::bodies().empty());
  EXPECT_TRUE(app().routed.has_value());
}

// ---- With the real question reader ----

const WorkerServices kReader{&no_compute, nullptr, nullptr, nullptr, &ov::ask, &counted_search};

TEST_F(Routing, TheReadersRefusalOfAnOverLongQuestionShowsTheFixedText) {
  std::string question = "Find the determinant of [[1, 2], [3, 4]].";
  // Pads to 2,001 characters, one over the limit. The filler is not blank, because trailing blanks
  // would be trimmed and bring the question back under it.
  question.append(2001 - question.size(), '!');
  ASSERT_EQ(question.size(), 2001u);
  RouteOutcome o = route_question(kReader, question);
  ASSERT_TRUE(std::holds_alternative<NotRead>(o));
  EXPECT_EQ(not_read(o).message, kNotReadMessage);
  // An upper bound, since the real ranking decides how many capabilities match the padded text.
  EXPECT_LE(not_read(o).candidates.size(), 6u);
}

struct RealReader : Asking {
  void SetUp() override {
    Routing::SetUp();
    open_window(kReader);
  }
};

TEST_F(RealReader, AWorkedQuestionOpensItsCapabilityWithTheValuesReadAndComputes) {
  app().ask_text = "Find the adjugate of [[5, 6], [7, 8]].";
  ask_question(app(), ui.ctx);
  // The streamed text is evaluated only if the assertion fails. It relies on an unread question
  // having set not_understood.
  ASSERT_TRUE(app().routed.has_value()) << app().not_understood->message;
  EXPECT_EQ(app().routed->capability.title, "Adjugate (classical adjoint) of a matrix");
  EXPECT_EQ(app().routed->outcome, "SOLVED");
  EXPECT_TRUE(app().routed->answered);
  EXPECT_GT(app().routed->capability.score, 0.0f);
  EXPECT_EQ(values(), (std::vector<std::string>{"[[5, 6], [7, 8]]"}));  // the reader's text of the matrix
  EXPECT_EQ(RecordedThreads::bodies().size(), 1u);
}

// A documented form stores its number inputs as numbers; the whole number read from the
// question fills its field as it was typed.
TEST_F(RealReader, ANumberReadFromAFormFillsItsField) {
  app().ask_text = "Rotate the vector (1, 0) by 91 degrees.";
  ask_question(app(), ui.ctx);
  ASSERT_TRUE(app().routed.has_value()) << app().not_understood->message;
  EXPECT_EQ(app().routed->outcome, "SOLVED");
  // The vector loses its parentheses, and the number shows as "91" rather than "91.0".
  EXPECT_EQ(values(), (std::vector<std::string>{"1, 0", "91"}));
}

TEST_F(RealReader, AQuestionWithoutItsMatrixAsksForIt) {
  app().ask_text = "Find the adjugate of the matrix.";
  ask_question(app(), ui.ctx);
  ASSERT_TRUE(app().routed.has_value()) << app().not_understood->message;
  EXPECT_EQ(app().routed->outcome, "NEEDS_INPUT");
  EXPECT_TRUE(RecordedThreads::bodies().empty());
  EXPECT_TRUE(app().focus_input.has_value());
}

// ---- The page in the question's names ----

// A formula tree's texts in order, without the nodes' tags: "(BA)ij=∑kbikakj".
std::string leaves(const ov::JsonValue& node) {
  if (!node.is_array()) return {};
  const ov::JsonArray& items = node.as_array();
  // A leading string is taken as the node's tag and left out, while an array that starts with
  // another array has no tag. So ["t","a",["t","i","j"]] gives "aij".
  const bool tagged = !items.empty() && items[0].is_string();
  std::string out;
  // Items that are neither strings nor arrays add nothing, as the recursive call returns an empty
  // text for them.
  for (std::size_t k = tagged ? 1 : 0; k < items.size(); ++k)
    out += items[k].is_string() ? items[k].as_string() : leaves(items[k]);
  return out;
}

struct NamedPage : RealReader {
  void SetUp() override {
    // Skips the SetUp of both parent fixtures, as each would create a window with the opener that
    // works from page data alone.
    Routing::SetUp();
    RegionViews views;
    views.ask_question = &ask_question;
    views.open_capability = &open_capability;  // the page with its display data
    ui.create({}, kReader, views);
    RecordedThreads::bodies().clear();
  }
};

// Where the question names its values, the page speaks of them by its names: the form's
// labels, the header (formula, purpose), the answer's meanings and method, the
// explanation; the request carries the names to the figures. An input whose own name the
// question gives another value is called by a name the question does not use.
TEST_F(NamedPage, EveryTextOfThePageSpeaksTheQuestionsNames) {
  struct Case {
    const char* question;
    // In the order of the form's rows: for BA the first factor is B, although the question defines
    // A first.
    std::vector<std::string> labels;
    const char* reading;
    const char* formula;
    const char* meaning;  // the first answer line's
    const char* explained;  // the explanation's opening
  } cases[] = {
      {"Let A = [[1, 2], [3, 4]] and B = [[0, 1], [1, 0]]. Compute BA.", {"B", "A"},
       "Read from the question: B = [[0,1],[1,0]], A = [[1,2],[3,4]].", "(BA)ij=\u2211kbikakj", "the matrix BA",
       "This calculation computes the matrix product BA, resulting in [[3, 4], [1, 2]]."},
      {"Let A = [[1, 2], [3, 4]] and B = [[0, 1], [1, 0]]. Compute B - A.", {"B", "A"},
       "Read from the question: B = [[0,1],[1,0]], A = [[1,2],[3,4]].", "(B\u2212A)ij=bij\u2212aij", "the matrix B - A",
       "This calculation finds the entry-by-entry difference"},
      {"Let v = (3, 4) and u = (1, 0). Find the projection of v onto u.", {"v", "u"},
       "Read from the question: v = 3, 4, u = 1, 0.", "projuv=v\u00B7uu\u00B7uu", "vector projection of v onto u",
       "This calculation determines the orthogonal projection of vector v onto vector u."},
      {"Let M = [[1, 2], [3, 4]] and x0 = (1, 1). Compute M x0.", {"M", "x0"},
       "Read from the question: M = [[1,2],[3,4]], x0 = 1, 1.", "(Mx0)i=\u2211jmij(x0)j", "the vector M\u00B7x0",
       "This calculation determines the resulting vector [3, 7]"},
      // v is the name of the other input: that one takes the name the rename left free.
      {"Let v = (3, 4). Find the projection of v onto (1, 0).", {"v", "u"},
       "Read from the question: v = 3, 4, u = 1, 0.", "projuv=v\u00B7uu\u00B7uu",
       "vector projection of v onto u", "This calculation determines the orthogonal projection of vector v onto vector u."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    app().ask_text = c.question;
    ask_question(app(), ui.ctx);
    ASSERT_TRUE(app().routed.has_value());
    const CapabilityPage& p = page();
    const CapabilityPageData& data = p.data;
    std::vector<std::string> labels;
    for (const FormInput& row : data.inputs) labels.push_back(data.names.name_of(row.symbol));
    EXPECT_EQ(labels, c.labels);
    EXPECT_EQ(read_from_question_text(*app().routed, named_labels(p)), c.reading);
    const CapData* header = shown_cap_data(p);
    ASSERT_NE(header, nullptr);
    ASSERT_TRUE(header->math.has_value());
    EXPECT_EQ(leaves(*header->math), c.formula);

    // Computes here, directly from the page's data, so the answer's texts can be checked without
    // running the recorded threads.
    const ComputeResult result = compute_result(la::linear_algebra_registration(), data);
    ASSERT_TRUE(result.solved) << result.message;
    EXPECT_EQ(result.lines.at(0).meaning, c.meaning);
    EXPECT_TRUE(result.explanation.value_or("").starts_with(c.explained)) << result.explanation.value_or("");
    // The request must carry names exactly when the page has some, so both directions are checked.
    const bool named = result.request_text.find("\"names\":") != std::string::npos;
    EXPECT_EQ(named, !data.names.empty()) << result.request_text;
  }
  // The worked example put back is nobody's named value.
  reset_to_example(page().data);
  EXPECT_TRUE(page().data.names.empty());
}

// Under a title the question's names rename ("Ax = c"), every reading is called by the
// title its page would show: the card's other readings, and the open page's row of the
// side list; the page of another reading chosen shows that very title.
TEST_F(NamedPage, EveryReadingIsCalledByTheTitleItsPageShows) {
  app().ask_text = "Solve Ax = c where A = [[4, 1], [1, 3]].";
  ask_question(app(), ui.ctx);
  ASSERT_TRUE(app().routed.has_value());
  const RoutedQuestion& routed = *app().routed;
  ASSERT_EQ(routed.capability.key, "solve_linear_system");
  // The catalog's title ends in "Ax = b"; the question calls the right-hand side c, and the title
  // follows it.
  EXPECT_EQ(reading_title(routed, routed.capability), "Solve a square linear system Ax = c");
  EXPECT_EQ(shown_title(page()), "Solve a square linear system Ax = c");
  const std::pair<const char*, const char*> titles[] = {
      {"jacobi_iteration", "Jacobi iteration for Ax = c"},
      {"least_squares_solution", "Least-squares solution of an overdetermined system"},  // names no b
  };
  for (const auto& [key, title] : titles) {
    const std::string_view wanted = key;
    const auto hit = std::find_if(routed.alternatives.begin(), routed.alternatives.end(),
                                  [&](const CatalogHit& h) { return h.key == wanted; });
    ASSERT_NE(hit, routed.alternatives.end()) << key;
    EXPECT_EQ(reading_title(routed, *hit), title);
  }
  // A second window with the real side panel and central page, so that the drawn text can be
  // searched. It gets the question through its start-up options instead of the Ask box.
  HeadlessUi drawn{1320.0f, 860.0f};
  RegionViews views;
  views.side_panel = &show_side_panel;
  views.central_page = &show_central_page;
  views.open_capability = &open_capability;
  views.ask_question = &ask_question;
  drawn.create({std::nullopt, std::nullopt, "Solve Ax = c where A = [[4, 1], [1, 3]]."}, kReader, views);
  // The recorded work has to run before the frame is read, as nothing else in this test runs it.
  RecordedThreads::run_all();
  const std::string text = drawn.frame_text();
  // The line breaks on both sides make this match a whole line of the frame, not a piece of a
  // longer text.
  EXPECT_NE(text.find("\nSolve a square linear system Ax = c\n"), std::string::npos) << text;  // the side list's row
  EXPECT_NE(text.find("\nJacobi iteration for Ax = c\n"), std::string::npos) << text;  // a link of the card
  // No row of the side list calls another reading otherwise than its link does: the
  // Jacobi iteration's row says what its link says.
  const std::size_t link = text.find("Jacobi iteration for Ax = c");
  // Starting one character past the first match keeps that match from being found again, so a
  // second occurrence is required.
  EXPECT_NE(text.find("Jacobi iteration for Ax = c", link + 1), std::string::npos) << text;
  // None of these titles may appear anywhere in the frame, so a single row that still says b fails
  // the test.
  for (const char* title : {"Solve a square linear system Ax = b", "Jacobi iteration for Ax = b",
                            "Gauss-Seidel iteration for Ax = b", "Conjugate gradient method for Ax = b"})
    EXPECT_EQ(text.find(title), std::string::npos) << title << "\n" << text;

  // Back in the first window: choosing the other reading must open its page under the same renamed
  // title as its link.
  apply_routed_question(app(), ui.ctx, kModelId, "jacobi_iteration");
  EXPECT_EQ(shown_title(page()), "Jacobi iteration for Ax = c");
}

}  // namespace
}  // namespace orvane

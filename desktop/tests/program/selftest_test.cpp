/*
 * Runs the self-test on made-up capabilities and checks its exit status, printed report and error
 * output. A fixture holds a small catalog, its index and sets of keys that are to fail. Its env()
 * turns these into the calls the self-test makes, and run() sends both output streams to temporary
 * files and reads them back as text. A test therefore arranges the fixture first, runs it, and
 * only then looks at the text. Three small tests at the start check the worker count, the verbose
 * switch and the number format on their own.
 */
#include "selftest.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using orvane::CapData;
using orvane::CapabilityPageData;
using orvane::ComputeResult;
using orvane::FigureImage;
using orvane::IndexModel;
using orvane::ModelIndex;
using orvane::SelftestEnv;

// Stands where a registration needs a model accessor. The fixture's calls take the accessor
// without using it, so a run that did build a model would abort here rather than pass unnoticed.
const ov::Model& no_model() { std::abort(); }

// The id has to match the fixture's catalog entry and the id its index call answers to, or the
// model would have no capabilities to run.
const la::ModelRegistration kOneModel[] = {{"linear_algebra", &no_model, ""}};

// Text that does not parse makes std::get throw, so a mistyped tree in a test stops it instead of
// passing as a formula failure.
ov::JsonValue json(const char* text) { return std::get<ov::JsonValue>(ov::parse_json_text(text)); }

// A made-up model of `count` capabilities in two topics, with its index: every
// capability has a worked question and a formula that typesets, and by default
// everything solves with one drawn figure and an explanation.
struct Fixture {
  // The calls made by env() read these members when they are called, not when env() returns, so a
  // test may still change them up to the run.
  std::vector<IndexModel> catalog;
  ModelIndex index;
  // These hold bare capability keys without a model id, so a key listed here fails in every model
  // of the catalog that has it.
  std::set<std::string> unsolved, no_page, crashing, undrawn;
  // Filled by run() from the two temporary files; a later run replaces both.
  std::string out, err;

  // Even numbers go to the first topic and odd ones to the second: 89 capabilities make 45 and 44.
  // Each has one formula and one condition with its own tree, so the formula and condition counts
  // of a report both equal `count`.
  explicit Fixture(int count) {
    IndexModel model;
    model.id = "linear_algebra";
    model.topics.resize(2);
    for (int i = 0; i < count; ++i) {
      std::string key = "cap" + std::to_string(i);
      model.topics[i % 2].caps.push_back({key, "Capability " + std::to_string(i), "procedure"});
      CapData cap;
      cap.question = "question " + key;
      cap.math = json(R"(["i", "x"])");
      cap.conditions.push_back(ov::JsonValue::string("x > 0"));
      cap.cond_math.push_back(json(R"(["g", [["i", "x"], ["o", ">"], ["n", "0"]]])"));
      index.caps.emplace(key, std::move(cap));
    }
    catalog.push_back(std::move(model));
  }

  // The calls capture this fixture by pointer, so it must outlive the run and stay where it is.
  SelftestEnv env() {
    SelftestEnv env;
    env.models = kOneModel;
    // The written return type matters: without it the lambda would return a copy of the catalog
    // instead of a reference to the member.
    env.catalog = [this]() -> const std::vector<IndexModel>& { return catalog; };
    env.index = [this](std::string_view id) { return id == "linear_algebra" ? &index : nullptr; };
    env.page_data = [this](const la::ModelRegistration&, std::string_view key) -> std::optional<CapabilityPageData> {
      if (no_page.contains(std::string(key))) return std::nullopt;
      CapabilityPageData page;
      page.key = std::string(key);
      return page;
    };
    // The request text is just the key. It comes back as the second argument of draw_figures,
    // which is how the fake drawing knows whose figure it makes.
    env.compute = [this](const la::ModelRegistration&, const CapabilityPageData& page) {
      // The exception leaves the compute call as a real crash would; the self-test has to catch it
      // and go on to its report.
      if (crashing.contains(page.key)) throw std::runtime_error("boom");
      ComputeResult r;
      r.solved = !unsolved.contains(page.key);
      r.outcome = r.solved ? "SOLVED" : "INVALID_INPUT";
      r.message = r.solved ? "" : "Bad input.";
      if (r.solved) r.explanation = "Explained.";
      r.request_text = page.key;
      return r;
    };
    // The self-test has to ask for light figures at scale 1. A figure listed as undrawn is still
    // returned with its slug but with a null image, which is different from returning no figure.
    env.draw_figures = [this](orvane::ModelAccessor, std::string_view key, bool dark, float scale) {
      EXPECT_FALSE(dark);
      EXPECT_EQ(scale, 1.0f);
      FigureImage f;
      f.slug = std::string(key) + "-live-1";
      if (!undrawn.contains(std::string(key))) f.image = std::make_shared<const orvane::RasterImage>();
      return std::vector<FigureImage>{f};
    };
    // No question is read by default, which does not fail a run; the test of the ASK line puts its
    // own routing here.
    env.route = [](std::string_view) { return std::optional<orvane::QuestionReading>(); };
    env.processors = 4;
    return env;
  }

  // Works on a copy of the environment, so the caller's keeps its own streams. Both files are read
  // and closed before the status is returned, so `out` and `err` are complete even for a failed
  // run.
  int run(const SelftestEnv& e) {
    SelftestEnv with_files = e;
    std::FILE* o = std::tmpfile();
    std::FILE* r = std::tmpfile();
    with_files.out = o;
    with_files.err = r;
    int status = orvane::run_selftest(with_files);
    out = slurp(o);
    err = slurp(r);
    return status;
  }
  int run() { return run(env()); }

  // The flush and the rewind must come before the first read, since a stream cannot go straight
  // from writing to reading. Closing deletes the temporary file, so this is called once for each
  // file.
  static std::string slurp(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string text;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    std::fclose(f);
    return text;
  }
  // An empty prefix matches every line, which the tests use to reach lines by their position.
  std::vector<std::string> lines_starting(std::string_view prefix) const {
    std::vector<std::string> found;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
      if (line.starts_with(prefix)) found.push_back(line);
    return found;
  }
  // Gives the line only if exactly one matches. Otherwise it gives text such as "(0 lines)", so
  // that a missing or repeated line fails the comparison and shows the count.
  std::string line(std::string_view prefix) const {
    auto found = lines_starting(prefix);
    return found.size() == 1 ? found[0] : "(" + std::to_string(found.size()) + " lines)";
  }
};

// An unknown count of 0 gives two workers, and eight is the ceiling: 16 processors still give 8.
TEST(Selftest, WorkerCount) {
  const std::pair<unsigned, unsigned> cases[] = {{0, 2}, {1, 1}, {2, 2}, {8, 8}, {16, 8}};
  for (auto [processors, workers] : cases) EXPECT_EQ(orvane::selftest_worker_count(processors), workers) << processors;
}

// Presence alone decides, so an empty value and "0" both turn it on. The variable is cleared first
// because the test may inherit it, and last so that later tests do not.
TEST(Selftest, VerboseWheneverTheVariableIsPresent) {
  ::unsetenv("ORVANE_SELFTEST_VERBOSE");
  EXPECT_FALSE(orvane::selftest_verbose_from_environment());
  ::setenv("ORVANE_SELFTEST_VERBOSE", "", 1);
  EXPECT_TRUE(orvane::selftest_verbose_from_environment());
  ::setenv("ORVANE_SELFTEST_VERBOSE", "0", 1);
  EXPECT_TRUE(orvane::selftest_verbose_from_environment());
  ::unsetenv("ORVANE_SELFTEST_VERBOSE");
}

// No exponent even for 1e21, which is written with all its digits, and no trailing ".0" for whole
// numbers.
TEST(Selftest, PlainShortestDecimal) {
  const std::pair<double, const char*> cases[] = {
      {21.131118, "21.131118"}, {12.0, "12"}, {0.0001, "0.0001"}, {1e21, "1000000000000000000000"}, {0.0, "0"}};
  for (auto [x, text] : cases) EXPECT_EQ(orvane::plain_shortest_decimal(x), text);
}

std::atomic<int> started_threads{0};

TEST(Selftest, EverythingSolvedDrawnAndTypesetPasses) {
  Fixture f(89);
  SelftestEnv env = f.env();
  env.processors = 8;
  env.start_thread = [](std::function<void()> body) {
    ++started_threads;
    return orvane::start_detached_thread(std::move(body));
  };
  EXPECT_EQ(f.run(env), 0);
  EXPECT_EQ(started_threads.load(), 8) << "eight workers start though one model keeps only one busy";
  EXPECT_EQ(f.lines_starting("").front(), "Orvane Linear Algebra 1.2.0 self-test: 1 models");
  EXPECT_EQ(f.line("model "), "model                       caps  solved  figures  explain        ms");
  // Only the beginning is compared, because the row ends in a time that differs from run to run.
  // The summary below is checked at its two ends for the same reason.
  EXPECT_TRUE(f.line("linear_algebra ").starts_with("linear_algebra                89      89       89       89 "))
      << f.out;
  EXPECT_EQ(f.line("MATH "),
            "MATH formulas=89 typeset=89 (100.00%) shown_as_text=0 conditions=89 conditions_with_typeset_math=89 "
            "failed=0");
  const std::string summary = f.line("SUMMARY ");
  EXPECT_TRUE(summary.starts_with("SUMMARY models=1 capabilities=89 solved=89 not_answered=0 crashed=0 figures=89 "
                                  "(capabilities with figures 89) figures_not_drawn=0 explained=89 slowest="))
      << summary;
  EXPECT_TRUE(summary.ends_with(" threads=8 => PASS")) << summary;
  EXPECT_EQ(f.err, "");
}

// The list is cut at 40 lines but the counts are not: 89 - 45 = 44 are solved, and only those
// carry an explanation.
TEST(Selftest, FortyFiveUnsolvedPrintFortyLinesAndCountAll) {
  Fixture f(89);
  for (int i = 0; i < 45; ++i) f.unsolved.insert("cap" + std::to_string(i));
  EXPECT_EQ(f.run(), 1);
  const auto lines = f.lines_starting("  not answered: ");
  ASSERT_EQ(lines.size(), 40u);
  EXPECT_TRUE(lines[0].ends_with(": INVALID_INPUT Bad input.")) << lines[0];
  const std::string summary = f.line("SUMMARY ");
  EXPECT_NE(summary.find(" solved=44 not_answered=45 "), std::string::npos) << summary;
  EXPECT_NE(summary.find(" explained=44 "), std::string::npos) << summary;
  EXPECT_TRUE(summary.ends_with("=> FAIL")) << summary;
}

// Each row breaks one capability out of ten in one way, and that single failure must be listed,
// counted and enough to fail the run.
TEST(Selftest, EachKindOfFailureIsListedAndFails) {
  struct Case {
    const char* name;
    void (*arrange)(Fixture&);
    const char* listed;
    const char* counted;
  };
  const Case cases[] = {
      {"no page data", [](Fixture& f) { f.no_page.insert("cap3"); }, "  not answered: linear_algebra/cap3: not in the model's data",
       " not_answered=1 "},
      {"crash", [](Fixture& f) { f.crashing.insert("cap4"); }, "  crashed: linear_algebra/cap4", " crashed=1 "},
      {"figure without image", [](Fixture& f) { f.undrawn.insert("cap5"); },
       "  figure not drawn: linear_algebra/cap5#cap5-live-1", " figures_not_drawn=1 "},
      {"formula that does not typeset", [](Fixture& f) { f.index.caps["cap6"].math = json(R"(["nosuch", 1])"); },
       "  formula not typeset: linear_algebra/cap6: ", " failed=1"},
      {"condition that does not typeset",
       [](Fixture& f) { f.index.caps["cap7"].cond_math[0] = json(R"(["nosuch", 1])"); },
       "  formula not typeset: linear_algebra/cap7 (condition): ", " failed=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f(10);
    c.arrange(f);
    EXPECT_EQ(f.run(), 1);
    // The leading newline ties the listed text to the start of a line.
    EXPECT_NE(f.out.find(std::string("\n") + c.listed), std::string::npos) << f.out;
    EXPECT_NE(f.out.find(c.counted), std::string::npos) << f.out;
    EXPECT_TRUE(f.line("SUMMARY ").ends_with("=> FAIL"));
    EXPECT_EQ(f.err, "") << "a plain run prints nothing for a crash";
  }
}

TEST(Selftest, VerboseRunReportsStartAndCrashes) {
  Fixture f(4);
  f.crashing.insert("cap1");
  SelftestEnv env = f.env();
  env.verbose = true;
  EXPECT_EQ(f.run(env), 1);
  // The whole error text is compared, so the three capabilities that did not crash must add
  // nothing to it.
  EXPECT_EQ(f.err, "start linear_algebra\nlinear_algebra/cap1 crashed: boom\n");
}

TEST(Selftest, AnIndexThatDidNotReadFails) {
  // Nothing to typeset must not read as nothing failed.
  Fixture f(6);
  f.index = orvane::model_index_from_text("{ not json");
  ASSERT_TRUE(f.index.read_error.has_value());
  EXPECT_EQ(f.run(), 1);
  EXPECT_NE(f.out.find("  formula not typeset: linear_algebra: the index document does not read: "), std::string::npos)
      << f.out;
  EXPECT_NE(f.out.find("  formula not typeset: linear_algebra/cap0: not in the index document"), std::string::npos);
  // Seven failures: one for the document itself and one for each of the six capabilities it lacks.
  EXPECT_NE(f.line("MATH ").find(" failed=7"), std::string::npos) << f.line("MATH ");
  EXPECT_TRUE(f.line("SUMMARY ").ends_with("=> FAIL"));
}

TEST(Selftest, AnIndexLackingOneCatalogKeyFails) {
  Fixture f(6);
  f.index.caps.erase("cap2");
  EXPECT_EQ(f.run(), 1);
  EXPECT_NE(f.out.find("  formula not typeset: linear_algebra/cap2: not in the index document"), std::string::npos);
  // The missing capability is not among the formulas, so 5 of 5 typeset and the line alone looks
  // perfect; the verdict must still be a failure.
  EXPECT_NE(f.line("MATH ").find("formulas=5 typeset=5 "), std::string::npos) << f.line("MATH ");
}

TEST(Selftest, TwentyFiveFormulaFailuresPrintTwenty) {
  Fixture f(30);
  // An empty array is valid JSON but no formula. The conditions stay intact, so the 25 failures
  // are all formulas and 5 of 30 typeset, 16.67%.
  for (int i = 0; i < 25; ++i) f.index.caps["cap" + std::to_string(i)].math = json("[]");
  EXPECT_EQ(f.run(), 1);
  EXPECT_EQ(f.lines_starting("  formula not typeset: ").size(), 20u);
  EXPECT_NE(f.line("MATH ").find("formulas=30 typeset=5 (16.67%) shown_as_text=25 "), std::string::npos)
      << f.line("MATH ");
  EXPECT_TRUE(f.line("MATH ").ends_with(" failed=25"));
}

TEST(Selftest, AskCountsOwnReadingsAndAlternatives) {
  Fixture f(5);
  SelftestEnv env = f.env();
  // cap0 and cap1 read as themselves, cap2 as another capability with itself among the
  // alternatives, cap3 as another one (and another model's cap3 does not count), cap4 not at all.
  env.route = [](std::string_view q) -> std::optional<orvane::QuestionReading> {
    // The fixture's questions read "question cap3", so the text from "cap" on is the key.
    std::string key(q.substr(q.find("cap")));
    if (key == "cap4") return std::nullopt;
    orvane::QuestionReading r;
    r.capability = {"linear_algebra", key == "cap2" || key == "cap3" ? "other" : key};
    if (key == "cap2") r.alternatives = {{"linear_algebra", "x"}, {"linear_algebra", "cap2"}};
    if (key == "cap3") r.alternatives = {{"elsewhere", "cap3"}};
    return r;
  };
  f.index.caps["cap0"].question.clear();  // no question: not counted at all
  EXPECT_EQ(f.run(env), 0) << "the ASK numbers play no part in the verdict";
  // Four questions remain, cap1 to cap4. Only cap1 is read as itself, 1 of 4; cap2 joins it
  // through its alternatives, 2 of 4. The unread cap4 still counts in the total.
  EXPECT_EQ(f.line("ASK "), "ASK example_questions=4 read_as_own_capability=1 (25.0%) own_in_top6=2 (50.0%)");

  Fixture none(3);
  for (auto& [key, cap] : none.index.caps) cap.question.clear();
  EXPECT_EQ(none.run(), 0);
  // With no questions the shares must print as 0.0% rather than as the result of a division by
  // zero.
  EXPECT_EQ(none.line("ASK "), "ASK example_questions=0 read_as_own_capability=0 (0.0%) own_in_top6=0 (0.0%)");
}

TEST(Selftest, SeveralModelsGiveRowsInRegistrationOrder) {
  static const la::ModelRegistration three[] = {
      {"linear_algebra", &no_model, ""}, {"second", &no_model, ""}, {"third", &no_model, ""}};
  Fixture f(4);
  // The copy keeps the same keys, so the fixture's calls answer for both models and the totals
  // double to 8.
  IndexModel second = f.catalog[0];
  second.id = "second";
  f.catalog.push_back(second);  // "third" has no catalog entry: an empty row
  SelftestEnv env = f.env();
  env.index = [&f](std::string_view) { return &f.index; };  // one index for both
  env.models = three;
  env.processors = 2;
  EXPECT_EQ(f.run(env), 0);
  const auto rows = f.lines_starting("");
  ASSERT_GE(rows.size(), 5u);
  // Rows 0 and 1 are the title and the column heading, so the models start at row 2.
  EXPECT_TRUE(rows[2].starts_with("linear_algebra                 4       4 ")) << rows[2];
  EXPECT_TRUE(rows[3].starts_with("second                         4       4 ")) << rows[3];
  EXPECT_TRUE(rows[4].starts_with("third                          0       0        0        0 ")) << rows[4];
  EXPECT_NE(f.line("SUMMARY ").find("models=3 capabilities=8 solved=8 "), std::string::npos);
  EXPECT_TRUE(f.line("SUMMARY ").ends_with(" threads=2 => PASS"));
}

// A refused thread ends the run with status 1 and one message, before any summary is printed.
TEST(Selftest, AThreadThatCannotStartStopsTheRun) {
  Fixture f(3);
  SelftestEnv env = f.env();
  env.start_thread = [](std::function<void()>) { return false; };
  EXPECT_EQ(f.run(env), 1);
  EXPECT_EQ(f.err, "a self-test thread starts\n");
  EXPECT_EQ(f.lines_starting("SUMMARY ").size(), 0u);
}

}  // namespace

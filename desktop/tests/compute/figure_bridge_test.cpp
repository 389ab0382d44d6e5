// The figure bridge, with a recording figure builder and rasterizer standing in for the
// engine's planner and the SVG renderer.
#include <gtest/gtest.h>

#include <variant>

#include "la/registration.hpp"
#include "orvane/compute_bridge.hpp"
#include "orvane/figure_bridge.hpp"
#include "ov/figure_planner.hpp"
#include "ov/ops.hpp"
#include "svg_document_check.hpp"

namespace {

using orvane::BuiltFigure;
using orvane::FigureBuildRequest;

// What the builder was asked, kept as plain values.
struct Seen {
  // Counts across requests, while the other fields describe only the latest one, so a test that
  // reads the count needs a fresh Seen or must allow for earlier calls.
  int calls = 0;
  std::string key;
  std::vector<std::string> names;
  std::vector<std::string> first_values;
  std::optional<std::string> target;
  std::optional<std::uint64_t> budget;
  std::optional<double> ms;
  bool cached = false;
  std::string cached_outcome;
  std::uint64_t cached_steps = 0;
};

// Renders an input as text so that expectations can be plain strings. A Float gives the fixed word
// "float", so a test can tell its kind but not its number; Json is written back out, which turns a
// JSON null into "null".
std::string text_of(const ov::InputValue& v) {
  switch (v.kind()) {
    case ov::InputValue::Kind::Text: return v.as_text();
    case ov::InputValue::Kind::Int: return std::to_string(v.as_int());
    case ov::InputValue::Kind::Float: return "float";
    case ov::InputValue::Kind::Json: return ov::write_json(v.as_json());
  }
  return "";
}

// The returned builder holds a reference to seen, which must outlive it, but its own copy of
// figures, so one builder can be run repeatedly and hands back the same list each time. It solves
// nothing and accepts whatever key it is given, which lets tests use made-up keys such as "k".
orvane::FigureBuilder recording_builder(Seen& seen, std::vector<BuiltFigure> figures = {}) {
  return [&seen, figures](FigureBuildRequest& ask) {
    ++seen.calls;
    seen.key = std::string(ask.key);
    // Both lists are appended to below, so without clearing them a reused Seen would mix the
    // inputs of two requests.
    seen.names.clear();
    seen.first_values.clear();
    for (const ov::NamedInput& in : ask.inputs) {
      seen.names.push_back(in.name);
      seen.first_values.push_back(text_of(in.value));
    }
    seen.target = ask.target;
    seen.budget = ask.budget;
    seen.ms = ask.ms;
    seen.cached = ask.cached.has_value();
    // Without a cached answer the outcome and steps keep their earlier values, so they mean
    // something only while seen.cached is true.
    if (ask.cached) {
      seen.cached_outcome = ask.cached->answer.outcome;
      seen.cached_steps = ask.cached->steps;
    }
    return figures;
  };
}

const ov::Model& model() { return la::linear_algebra_model(); }

TEST(FigureBridge, ReusesTheAnswerTheComputationLeftWithoutSolvingAgain) {
  auto page = orvane::build_capability_page_data("matrix_inverse");
  ASSERT_TRUE(page);
  // The step count is a running total, so the cost of one computation is the difference between
  // readings taken before and after it.
  const std::uint64_t before_compute = ov::step_budget().step_count;
  orvane::ComputeResult r = orvane::compute_result(la::linear_algebra_registration(), *page);
  ASSERT_TRUE(r.solved) << r.message;
  const std::uint64_t solve_steps = ov::step_budget().step_count - before_compute;

  Seen seen;
  const std::uint64_t before_figures = ov::step_budget().step_count;
  orvane::figure_list_text(model(), r.request_text, recording_builder(seen));
  EXPECT_EQ(ov::step_budget().step_count, before_figures);  // the bridge itself never solves
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.key, "matrix_inverse");
  EXPECT_TRUE(seen.cached);
  EXPECT_EQ(seen.cached_outcome, "SOLVED");
  // An upper bound rather than an equality: the difference was measured around the whole
  // compute_result call, and the cached answer may account for no more than that.
  EXPECT_LE(seen.cached_steps, solve_steps);
  EXPECT_FALSE(seen.target);
  EXPECT_FALSE(seen.budget);
  EXPECT_FALSE(seen.ms);

  // The entry stays for the next figure request of the same text.
  Seen again;
  // Recording into a second Seen matters: the flag can then come only from this request and not be
  // left over from the first.
  orvane::figure_list_text(model(), r.request_text, recording_builder(again));
  EXPECT_TRUE(again.cached);
}

TEST(FigureBridge, ARequestThatDiffersInAnyCharacterGetsNoCachedAnswer) {
  const std::string solved = R"({"key":"adjugate","inputs":{"A":"[[1, 2], [3, 4]]"},"target":null})";
  // This solve puts the answer in place that the requests below hit or miss. If it failed, the
  // misses would pass without proving anything, hence the ASSERT.
  ASSERT_NE(orvane::solve_request_text(model(), solved).find("SOLVED"), std::string::npos);
  // In order: another matrix entry, blanks removed inside the quoted matrix, a target in place of
  // null, and the inputs as a list of pairs instead of an object. Blanks inside a string value are
  // part of the value, unlike those between tokens.
  const char* others[] = {
      R"({"key":"adjugate","inputs":{"A":"[[1, 2], [3, 5]]"},"target":null})",
      R"({"key":"adjugate","inputs":{"A":"[[1,2],[3,4]]"},"target":null})",
      R"({"key":"adjugate","inputs":{"A":"[[1, 2], [3, 4]]"},"target":"adjugate"})",
      R"({"key":"adjugate","inputs":[["A","[[1, 2], [3, 4]]"]],"target":null})",
  };
  for (const char* other : others) {
    Seen seen;
    orvane::figure_list_text(model(), other, recording_builder(seen));
    EXPECT_EQ(seen.calls, 1);
    EXPECT_FALSE(seen.cached) << other;
  }
  // Blanks between the tokens, other members and a missing target (read as null) do not
  // change the key text.
  const char* same[] = {
      R"({"key": "adjugate", "inputs": {"A": "[[1, 2], [3, 4]]"}, "target": null})",
      R"({"key":"adjugate","inputs":{"A":"[[1, 2], [3, 4]]"}})",
      R"({"budget":5,"key":"adjugate","inputs":{"A":"[[1, 2], [3, 4]]"},"target":null})",
      R"({"key":"adjugate","inputs":{"A":"[[1, 2], [3, 4]]"},"target":null,"names":{"A":"M","adjugate":"adjugate"}})",
  };
  // These run after the four misses above, so they also show that a request without a match leaves
  // the stored answer in place.
  for (const char* request : same) {
    Seen seen;
    orvane::figure_list_text(model(), request, recording_builder(seen));
    EXPECT_TRUE(seen.cached) << request;
  }
  // The figures come back in the names a question gives the symbols: their titles,
  // captions and drawn texts, never their tags or style sheet.
  Seen named;
  // The letter A is a style selector, a class name and a drawn text at once. Renaming it in the
  // markup as well would give "M" in the selector and the class attribute, and the expected text
  // below would not match.
  const std::vector<BuiltFigure> drawn = {{"adjugate-live-1", "The adjugate of A",
                                          R"(<svg><style>.A{fill:none}</style><text class="A">A (2 x 2)</text></svg>)",
                                          "Each cell of adj(A). Your inputs: A = [[1, 2], [3, 4]]."}};
  // Uses the last entry of same, the one that carries the names member, so the order of that array
  // matters here.
  EXPECT_EQ(orvane::figure_list_text(model(), same[3], recording_builder(named, drawn)),
            R"([{"slug":"adjugate-live-1","title":"The adjugate of M",)"
            R"("svg":"<svg><style>.A{fill:none}</style><text class=\"A\">M (2 x 2)</text></svg>",)"
            R"("caption":"Each cell of adj(M). Your inputs: M = [[1, 2], [3, 4]]."}])");
}

// The planner's figures of a request that carries a question's names have every text in
// those names: the title, the texts drawn (a point's label, a chart's title) and the
// inputs that end each caption, the document still sound.
TEST(FigureBridge, ThePlannersFiguresSpeakTheQuestionsNames) {
  // Runs the real planner in the recording builder's place. The cached answer is moved out of the
  // request, so ask.cached must not be read after this call.
  const orvane::FigureBuilder planner = [](FigureBuildRequest& ask) {
    std::vector<ov::Figure> figures =
        ov::build_figures(ask.model, ask.key, {ask.inputs.begin(), ask.inputs.end()}, ask.target, ask.budget, ask.ms,
                          std::move(ask.cached));
    std::vector<BuiltFigure> built;
    for (ov::Figure& f : figures) built.push_back({f.slug, f.title, f.svg, f.caption});
    return built;
  };
  struct Case {
    const char* request;
    const char* title;  // one figure's title
    const char* drawn;  // a text one figure draws; none for figures that draw no name
    const char* tail;   // how every caption ends
  };
  // The first three cases swap two names, which works only if both are replaced in one pass.
  // Replacing one after the other would turn AB into BB and then AA, where the expected title has
  // BA.
  const Case cases[] = {
      {R"({"key":"matrix_multiplication","inputs":{"A":"[[0, 1], [1, 0]]","B":"[[1, 2], [3, 4]]"},)"
       R"("names":{"A":"B","B":"A"}})",
       "The matrix BA, as computed (2 x 2)", nullptr, " Your inputs: B = [[0, 1], [1, 0]], A = [[1, 2], [3, 4]]."},
      {R"({"key":"matrix_subtraction","inputs":{"A":"[[0, 1], [1, 0]]","B":"[[1, 2], [3, 4]]"},)"
       R"("names":{"A":"B","B":"A"}})",
       "The matrix B - A, as computed (2 x 2)", nullptr, " Your inputs: B = [[0, 1], [1, 0]], A = [[1, 2], [3, 4]]."},
      {R"({"key":"vector_projection","inputs":{"u":"3, 4","v":"1, 0"},"names":{"u":"v","v":"u"}})",
       "The computed vector projection of v onto u", ">v (3, 4)</text>", " Your inputs: v = 3, 4, u = 1, 0."},
      // Names longer than a letter.
      {R"({"key":"matrix_vector_product","inputs":{"A":"[[1, 2], [3, 4]]","x":"1, 1"},"names":{"A":"M","x":"x0"}})",
       "The vector M\u00B7x0, as computed", ">x0 (1, 1)</text>", " Your inputs: M = [[1, 2], [3, 4]], x0 = 1, 1."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    // The null rasterizer will do because only the title, caption and SVG text are examined below,
    // not the pixels.
    const auto images = orvane::draw_figures(la::linear_algebra_model, c.request, false, 1.0f, planner, nullptr);
    ASSERT_FALSE(images.empty());
    // The title and the drawn text need to turn up in at least one figure, so they are gathered
    // over the loop and checked after it; the caption's ending and the document's soundness must
    // hold for each figure. A case with no drawn text counts as drawn at the first figure.
    bool titled = false, drawn = false;
    for (const orvane::FigureImage& fig : images) {
      titled = titled || fig.title == c.title;
      drawn = drawn || c.drawn == nullptr || fig.svg.find(c.drawn) != std::string::npos;
      EXPECT_TRUE(fig.caption.ends_with(c.tail)) << fig.caption;
      EXPECT_TRUE(ov::IsSoundFigureDocument(fig.svg)) << fig.slug;
    }
    EXPECT_TRUE(titled) << c.title;
    EXPECT_TRUE(drawn) << (c.drawn ? c.drawn : "");
  }
}

TEST(FigureBridge, NoCachedAnswerAfterARefusedComputation) {
  auto page = orvane::build_capability_page_data("matrix_inverse");
  ASSERT_TRUE(page);
  // The determinant is 1*4 - 2*2 = 0, so this matrix has no inverse and the computation is
  // refused.
  page->inputs[0].value = "[[1, 2], [2, 4]]";
  orvane::ComputeResult r = orvane::compute_result(la::linear_algebra_registration(), *page);
  ASSERT_FALSE(r.solved);
  Seen seen;
  // Sends the very text that was computed, so the absent answer is due to the refusal and not to a
  // differing request.
  orvane::figure_list_text(model(), r.request_text, recording_builder(seen));
  EXPECT_FALSE(seen.cached);
}

TEST(FigureBridge, OnlyTheFirst64InputsReachTheBuilder) {
  // The same 70 inputs, x0 to x69 with their index as value, are written both as an object and as
  // a list of pairs, since a request may use either shape.
  std::string object = "{", pairs = "[";
  for (int i = 0; i < 70; ++i) {
    if (i > 0) {
      object += ",";
      pairs += ",";
    }
    object += "\"x" + std::to_string(i) + "\":" + std::to_string(i);
    pairs += "[\"x" + std::to_string(i) + "\"," + std::to_string(i) + "]";
  }
  object += "}";
  // The malformed entries come after the 70 good ones, so they lie beyond the limit and must not
  // affect the 64 that are kept.
  pairs += ",[7],\"odd\"]";
  for (const std::string& inputs : {object, pairs}) {
    Seen seen;
    orvane::figure_list_text(model(), R"({"key":"k","inputs":)" + inputs + "}", recording_builder(seen));
    ASSERT_EQ(seen.names.size(), 64u) << inputs;
    EXPECT_EQ(seen.names.front(), "x0");
    EXPECT_EQ(seen.names.back(), "x63");
    EXPECT_EQ(seen.first_values[5], "5");
  }
  Seen odd;
  // Malformed entries keep their place instead of being dropped. [7] and "odd" give an empty name
  // and null, ["a"] has a name but no value and gives null, and ["b",2,3] takes 2 and ignores the
  // 3.
  orvane::figure_list_text(model(), R"({"key":"k","inputs":[[7],"odd",["a"],["b",2,3]]})", recording_builder(odd));
  EXPECT_EQ(odd.names, (std::vector<std::string>{"", "", "a", "b"}));
  EXPECT_EQ(odd.first_values, (std::vector<std::string>{"null", "null", "null", "2"}));
}

TEST(FigureBridge, BudgetAndTimeLimitAreReadOnlyWhenTheyMakeSense) {
  struct Case {
    const char* members;
    std::optional<std::uint64_t> budget;
    std::optional<double> ms;
  };
  // A budget must be written as a whole number that fits 64 bits: 2^64 - 1 is kept, one more gives
  // no budget instead of wrapping to 0, and 1e2 is refused although it equals 100. Zero is a valid
  // budget but not a valid time limit. 1e999 is too large for a double, and numbers in quotes are
  // not read.
  const Case cases[] = {
      {R"("budget":250,"ms":12.5)", 250, 12.5},
      {R"("budget":0,"ms":1e-3)", 0, 1e-3},
      {R"("budget":18446744073709551615)", UINT64_MAX, std::nullopt},
      {R"("budget":18446744073709551616)", std::nullopt, std::nullopt},
      {R"("budget":-5,"ms":0)", std::nullopt, std::nullopt},
      {R"("budget":2.5,"ms":-3)", std::nullopt, std::nullopt},
      {R"("budget":1e2,"ms":1e999)", std::nullopt, std::nullopt},
      {R"("budget":"5","ms":"5")", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    Seen seen;
    orvane::figure_list_text(model(), std::string(R"({"key":"k","target":"x",)") + c.members + "}",
                             recording_builder(seen));
    EXPECT_EQ(seen.budget, c.budget) << c.members;
    // An exact comparison, so 1e-3 in the request must be read as the same double as the literal
    // in the table.
    EXPECT_EQ(seen.ms, c.ms) << c.members;
    // A refused budget or time limit must not cost the request its other members.
    EXPECT_EQ(seen.target, "x");
  }
}

TEST(FigureBridge, ARequestThatIsNotJsonGivesNoFigures) {
  Seen seen;
  // The text breaks off after the colon. The result is still a well-formed empty list, and the
  // builder is not called.
  EXPECT_EQ(orvane::figure_list_text(model(), "{\"key\":", recording_builder(seen)), "[]");
  EXPECT_EQ(seen.calls, 0);
}

TEST(FigureBridge, TheFigureListKeepsTheBuildersOrderAndMembers) {
  Seen seen;
  // The quotes in the first title have to come out escaped, and the empty caption of the second
  // must still be written as a member.
  std::vector<BuiltFigure> figures = {
      {"k-live-1", "First \"one\"", "<svg>1</svg>", "caption 1"},
      {"k-live-2", "Second", "<svg>2</svg>", ""},
  };
  EXPECT_EQ(orvane::figure_list_text(model(), R"({"key":"k"})", recording_builder(seen, figures)),
            R"([{"slug":"k-live-1","title":"First \"one\"","svg":"<svg>1</svg>","caption":"caption 1"},)"
            R"({"slug":"k-live-2","title":"Second","svg":"<svg>2</svg>","caption":""}])");
  // Here the builder does run but returns no figures, which gives the same text as a request that
  // cannot be parsed.
  EXPECT_EQ(orvane::figure_list_text(model(), R"({"key":"k"})", recording_builder(seen)), "[]");
}

TEST(DrawFigures, RasterizesEachFigureForTheThemeAndKeepsOnesThatFail) {
  Seen seen;
  std::vector<BuiltFigure> figures = {
      {"k-live-1", "One", "<svg>good</svg>", "c1"},
      {"k-live-2", "Two", "<svg>bad</svg>", "c2"},
      {"k-live-3", "Three", "", "c3"},
  };
  std::vector<std::pair<bool, float>> calls;
  // Captures calls by reference and logs before deciding, so failed attempts are counted too. Any
  // document other than the good one leaves the pointer null, which is how a rasterizer reports
  // failure.
  orvane::FigureRasterizer rasterize = [&](std::string_view svg, bool dark, float scale) {
    calls.emplace_back(dark, scale);
    std::shared_ptr<const orvane::RasterImage> image;
    if (svg == "<svg>good</svg>") {
      orvane::RasterImage drawn;
      drawn.width = 2;
      drawn.height = 1;
      // Four bytes a pixel: 2 * 1 * 4 = 8.
      drawn.pixels.assign(8, 255);
      image = std::make_shared<const orvane::RasterImage>(std::move(drawn));
    }
    return image;
  };
  auto images = orvane::draw_figures(la::linear_algebra_model, R"({"key":"k"})", true, 2.0f,
                                     recording_builder(seen, figures), rasterize);
  ASSERT_EQ(images.size(), 3u);
  EXPECT_EQ(images[0].slug, "k-live-1");
  EXPECT_EQ(images[0].title, "One");
  EXPECT_EQ(images[0].caption, "c1");
  EXPECT_EQ(images[0].svg, "<svg>good</svg>");
  ASSERT_TRUE(images[0].image);
  EXPECT_EQ(images[0].image->width, 2u);
  EXPECT_EQ(images[1].svg, "<svg>bad</svg>");
  // A failed drawing costs only the image; the figure keeps its position and its SVG text.
  EXPECT_FALSE(images[1].image);
  EXPECT_FALSE(images[2].image);  // an empty document is not drawn at all
  // Two calls for three figures, each with the dark flag and scale that were passed to
  // draw_figures.
  EXPECT_EQ(calls, (std::vector<std::pair<bool, float>>{{true, 2.0f}, {true, 2.0f}}));

  EXPECT_TRUE(orvane::draw_figures(la::linear_algebra_model, "not json", false, 1.0f, recording_builder(seen), rasterize)
                  .empty());
}

TEST(DrawFigures, TheBuiltInRasterizerDrawsAtTheGivenScale) {
  Seen seen;
  std::vector<BuiltFigure> figures = {
      {"k-live-1", "Box", R"(<svg xmlns="http://www.w3.org/2000/svg" width="520" height="340" viewBox="0 0 520 340">)"
                          R"(<rect x="10" y="10" width="100" height="50" fill="#336699"/></svg>)", ""},
      {"k-live-2", "Broken", "<svg", ""},
  };
  // With the rasterizer argument left out, the built-in one draws.
  auto images = orvane::draw_figures(la::linear_algebra_model, R"({"key":"k"})", false, 1.0f,
                                     recording_builder(seen, figures));
  ASSERT_EQ(images.size(), 2u);
  ASSERT_TRUE(images[0].image);
  // At scale 1 the image has the document's own size, 520 by 340, which makes 520 * 340 * 4 =
  // 707200 bytes of pixels.
  EXPECT_EQ(images[0].image->width, 520u);
  EXPECT_EQ(images[0].image->height, 340u);
  EXPECT_EQ(images[0].image->pixels.size(), 520u * 340u * 4u);
  // The unfinished "<svg" cannot be drawn, yet its entry stays in the list with its title.
  EXPECT_FALSE(images[1].image);
  EXPECT_EQ(images[1].title, "Broken");
}

}  // namespace

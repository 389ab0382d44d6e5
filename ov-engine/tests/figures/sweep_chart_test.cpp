#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ov/figure_sampler.hpp"
#include "ov/text.hpp"
#include "sampler_fixture.hpp"
#include "svg_document_check.hpp"

namespace ov {
namespace {

JsonValue num(double x) { return JsonValue::number(format_float_repr(x)); }

// A capability with one input x whose outputs are `outputs_at(x)`; an empty list is a
// refusal. The user's answer is the outputs at the entered value.
struct ChartFixture : SamplerFixture {
  std::function<std::vector<OutputValue>(double)> outputs_at;
  std::vector<NamedInput> inputs{NamedInput{"x", InputValue::floating(3)}};
  std::vector<double> too_costly;  // values whose re-solve runs out of its allowance
  std::vector<std::string> v_entries;  // the symbols of the entries of an output "v", if any
  PlannerContext context;

  explicit ChartFixture(std::vector<OutputSpec> specs) {
    Procedure p;
    p.key = "fixture";
    p.outputs = std::move(specs);
    model.procedures.push_back(p);
    answer_for = [this](const std::vector<NamedInput>& in) {
      const std::vector<OutputValue> values = outputs_at(x_of(in));
      if (values.empty()) return answer_with_message("INVALID_INPUT", "no");
      Answer a;
      a.outcome = "SOLVED";
      a.values = values;
      return a;
    };
    steps_for = [this](const std::vector<NamedInput>& in) -> std::uint64_t {
      const double x = x_of(in);
      for (double c : too_costly)
        if (c == x) return 1'000'000;
      return 100;
    };
  }
  static double x_of(const std::vector<NamedInput>& in) { return std::strtod(in.at(0).value.as_text().c_str(), nullptr); }

  std::optional<DrawnFigure> draw(VariedInput& varied, std::size_t n = 9, std::uint64_t budget = 400) {
    Answer user;
    user.values = outputs_at(varied.value);
    context.outputs = collect_outputs(model, "fixture", user);
    for (FigureOutput& out : context.outputs)
      if (out.symbol == "v") out.entry_symbols = v_entries;
    context.inputs = inputs;
    context.answer_line = "y = 9";
    Sampler s = make(budget);
    use_cached_baseline(s, 2000);
    auto fig = draw_sweep_chart(s, context, varied, n);
    if (fig) {
      EXPECT_TRUE(IsSoundFigureDocument(document_of(fig->body, fig->title, fig->caption)));
    }
    return fig;
  }
};

VariedInput varied_x(double v) {
  VariedInput in;
  in.name = "x";
  in.label = "The x value";
  in.value = v;
  in.series = {SeriesRef{"y", std::nullopt}};
  return in;
}

std::vector<OutputSpec> y_spec(std::string meaning = "the square") {
  return {OutputSpec{"y", "number", std::move(meaning), {}}, OutputSpec{"ok", "text", "whether it fits", {}}};
}

TEST(SweepChart, DrawsTheAnswerAgainstTheInputWithTheUsersPointMarked) {
  ChartFixture f(y_spec());
  f.outputs_at = [](double x) { return std::vector<OutputValue>{{"y", num(x * x), "m"}}; };
  VariedInput in = varied_x(3);
  in.unit = "s";
  const auto fig = f.draw(in, 5);
  ASSERT_TRUE(fig);
  EXPECT_EQ(fig->title, "The square as the x value varies");
  EXPECT_EQ(fig->caption,
            "The square as x runs from 0.75 to 5.25 s, every other input as you entered it (5 solutions). Marked: "
            "your x = 3 s gives y = 9.");
  EXPECT_TRUE(has(fig->body, "<path class=\"ovp-c\""));
  // Inside the chart the marked point goes by the names the title uses, never by symbols.
  EXPECT_TRUE(has(fig->body, "The square = 9 m"));
  EXPECT_TRUE(has(fig->body, "at the x value = 3 s"));
  EXPECT_FALSE(has(fig->body, "y = 9 at x = 3"));
  EXPECT_TRUE(has(fig->body, "The square (m)"));  // the y-axis title
  EXPECT_TRUE(has(fig->body, "The x value (s)"));  // the x-axis title
  EXPECT_FALSE(has(fig->body, "ovp-s"));            // no bands
}

// A whole-number input takes no value between its samples: they are dots, never joined,
// whatever the outputs (a count, a number); an input with a step keeps its line.
TEST(SweepChart, AWholeNumberInputsSamplesAreDotsWithoutALine) {
  ChartFixture f({OutputSpec{"y", "number", "the square", {}}, OutputSpec{"c", "number", "the count", {}}});
  f.outputs_at = [](double x) {
    return std::vector<OutputValue>{{"y", num(x * x + 0.5), ""}, {"c", num(x < 4 ? 1 : 2), ""}};
  };
  VariedInput in = varied_x(4);
  in.series = {SeriesRef{"y", std::nullopt}, SeriesRef{"c", std::nullopt}};
  in.integer = true;
  auto fig = f.draw(in);
  ASSERT_TRUE(fig);
  EXPECT_FALSE(has(fig->body, "<path class=\"ovp-c")) << fig->body;
  EXPECT_GE(count(fig->body, "<circle class=\"ovp-d\""), 5u);
  EXPECT_GE(count(fig->body, "<circle class=\"ovp-d2\""), 5u);
  in.integer = false;
  in.step = 0.5;
  fig = f.draw(in);
  ASSERT_TRUE(fig);
  EXPECT_TRUE(has(fig->body, "<path class=\"ovp-c\""));
}

TEST(SweepChart, NothingToDrawSamplesNothing) {
  ChartFixture f(y_spec());
  f.outputs_at = [](double x) { return std::vector<OutputValue>{{"y", num(x), ""}}; };
  VariedInput in = varied_x(3);
  in.series.clear();
  Sampler s = f.make(400);
  use_cached_baseline(s, 2000);
  EXPECT_FALSE(draw_sweep_chart(s, f.context, in, 9));
  EXPECT_EQ(s.samples_taken, 0u);
  EXPECT_EQ(s.steps_spent, 0u);
  EXPECT_EQ(f.solves, 0u);
}

TEST(SweepChart, TwoAnsweredSamplesSufficeOnlyForIntegerOrSteppedInputs) {
  ChartFixture f(y_spec());
  f.outputs_at = [](double x) { return std::vector<OutputValue>{{"y", num(x * x), ""}}; };
  VariedInput in = varied_x(3);
  in.allowed_values = std::vector<double>{2, 3};
  EXPECT_FALSE(f.draw(in));
  in.integer = true;
  const auto fig = f.draw(in);
  ASSERT_TRUE(fig);
  EXPECT_TRUE(has(fig->caption, "(2 solutions)"));
}

TEST(SweepChart, AFlatChartNeedsShadingAndThenShowsBandsOnly) {
  ChartFixture f(y_spec());
  bool two_verdicts = false;
  f.outputs_at = [&](double x) {
    return std::vector<OutputValue>{{"y", num(7), ""},
                                    {"ok", JsonValue::string(two_verdicts && x > 3.5 ? "no" : "yes"), ""}};
  };
  VariedInput in = varied_x(3);
  in.shade_symbol = "ok";
  EXPECT_FALSE(f.draw(in));  // flat, and "yes" everywhere
  two_verdicts = true;
  const auto fig = f.draw(in);
  ASSERT_TRUE(fig);
  EXPECT_FALSE(has(fig->body, "<path class=\"ovp-c"));
  EXPECT_FALSE(has(fig->body, "class=\"ovp-m\""));
  EXPECT_TRUE(has(fig->body, "ovp-s"));
  EXPECT_EQ(fig->title, "Whether it fits as the x value varies");
  EXPECT_EQ(fig->caption,
            "Whether it fits as x runs from 0.75 to 5.25, every other input as you entered it (9 solutions). Shaded "
            "by whether it fits: yes, no.");
}

TEST(SweepChart, FiveVerdictsShadeNothing) {
  ChartFixture f(y_spec());
  f.outputs_at = [](double x) {
    return std::vector<OutputValue>{{"y", num(x), ""},
                                    {"ok", JsonValue::string(std::string(1, static_cast<char>('a' + static_cast<int>(x)))), ""}};
  };
  VariedInput in = varied_x(4);
  in.integer = true;
  in.shade_symbol = "ok";
  const auto fig = f.draw(in);
  ASSERT_TRUE(fig);
  EXPECT_FALSE(has(fig->caption, "Shaded by"));
  EXPECT_FALSE(has(fig->body, "ovp-s"));
}

TEST(SweepChart, CaptionCountsUnansweredAndTooLongValuesInsideTheRangeOnly) {
  ChartFixture f(y_spec());
  // Integer input 5: tried at 1 .. 9. No answer at 1 and 2 (below every answer, and below
  // v: dropped) nor at 7 (inside: counted).
  f.outputs_at = [](double x) {
    if (x < 3 || x == 7) return std::vector<OutputValue>{};
    return std::vector<OutputValue>{{"y", num(x * x), ""}};
  };
  f.too_costly = {6};
  VariedInput in = varied_x(5);
  in.integer = true;
  auto fig = f.draw(in);
  ASSERT_TRUE(fig);
  EXPECT_EQ(fig->caption,
            "The square as x runs from 3 to 9, every other input as you entered it (5 solutions). Values in this "
            "range where the inputs admit no answer (1 of 6) are left out. 1 value that would take too long to "
            "compute here is left out. Marked: your x = 5 gives y = 25.");
  f.too_costly = {1, 4, 6, 8};  // 1 lies outside the chart's range
  fig = f.draw(in);
  ASSERT_TRUE(fig);
  EXPECT_TRUE(has(fig->caption, " 3 values that would take too long to compute here are left out."));
}

// Around a value near the largest double or at subnormal scale the sweep tries values at
// their own scale: each of them answers, the line is joined (from 2^52 up a double is
// whole, and no count for that), and the value axis is ticked at round numbers.
TEST(SweepChart, AtTheRangesEndsTheSamplesAndAxesKeepTheirScale) {
  struct Case {
    double v;
    const char* range;  // as the caption gives it
  } cases[] = {
      {1.7976931348623157e308, "x runs from 4.494e+307 to 1.798e+308"},
      {1e-320, "x runs from 2.5e-321 to 1.75e-320"},
  };
  for (const Case& c : cases) {
    ChartFixture f(y_spec("the entry"));
    f.outputs_at = [](double x) { return std::vector<OutputValue>{{"y", num(x), ""}}; };
    VariedInput in = varied_x(c.v);
    const auto fig = f.draw(in);
    ASSERT_TRUE(fig) << c.v;
    EXPECT_TRUE(has(fig->caption, std::string(c.range) + ", every other input as you entered it (9 solutions)"))
        << fig->caption;
    EXPECT_TRUE(has(fig->body, "<path class=\"ovp-c\"")) << fig->body;
    EXPECT_GE(count(fig->body, "<text class=\"ovp-t\" x=\"90\""), 3u) << fig->body;
  }
}

// A long name stays the y axis's title, set smaller or on two lines to fit its 314 units:
// the output's symbol is no name for a reader.
TEST(SweepChart, YAxisTitleIsTheOutputsNameEvenWhenLong) {
  struct Case {
    const char* unit;
    const char* title;
  };
  const Case cases[] = {
      {"1", "style=\"font-size:14.2px\" text-anchor=\"middle\">A meaning long enough to be set small</text>"},
      {"m", "rotate(-90)\" text-anchor=\"middle\">A meaning long enough</text><text class=\"ovp-l\" "
            "transform=\"translate(35,161.0) rotate(-90)\" text-anchor=\"middle\">to be set small (m)</text>"}};
  for (const Case& c : cases) {
    ChartFixture f(y_spec("a meaning long enough to be set small"));
    f.outputs_at = [&](double x) { return std::vector<OutputValue>{{"y", num(x * x), c.unit}}; };
    VariedInput in = varied_x(3);
    const auto fig = f.draw(in);
    ASSERT_TRUE(fig);
    EXPECT_TRUE(has(fig->body, c.title)) << c.unit << ": " << fig->body;
  }
}

TEST(SweepChart, SeveralSeriesShareAValueAxis) {
  ChartFixture f({OutputSpec{"t", "number", "time", {}}, OutputSpec{"v", "vector", "entries", {}}});
  f.outputs_at = [](double x) {
    return std::vector<OutputValue>{{"t", num(x), "s"}, {"v", JsonValue::array({num(x), num(-x)}), ""}};
  };
  VariedInput in = varied_x(3);
  in.series = {SeriesRef{"t", std::nullopt}, SeriesRef{"v", 1}};
  auto fig = f.draw(in);
  ASSERT_TRUE(fig);
  EXPECT_TRUE(has(fig->body, ">Value (s)</text>"));
  EXPECT_TRUE(has(fig->body, ">time</text>"));                    // legend: the plain names
  EXPECT_TRUE(has(fig->body, ">entry 2 of the entries</text>"));
  in.series = {SeriesRef{"v", 0}, SeriesRef{"t", std::nullopt}};
  fig = f.draw(in);
  ASSERT_TRUE(fig);
  EXPECT_TRUE(has(fig->body, ">Value</text>"));
  // Entries of one list: the axis names the list, the legend each entry by its place.
  in.series = {SeriesRef{"v", 0}, SeriesRef{"v", 1}};
  fig = f.draw(in);
  ASSERT_TRUE(fig);
  EXPECT_TRUE(has(fig->body, "rotate(-90)\" text-anchor=\"middle\">Entries</text>"));
  EXPECT_TRUE(has(fig->body, ">entry 1</text>"));
  EXPECT_TRUE(has(fig->body, ">entry 2</text>"));
  EXPECT_FALSE(has(fig->body, "v[1]"));
  // Entries with symbols of their own: each goes by its symbol, in the legend, the title,
  // the marked point and the caption.
  f.v_entries = {"x_1", "x_2"};
  fig = f.draw(in);
  ASSERT_TRUE(fig);
  EXPECT_TRUE(has(fig->body, ">x_1</text>"));
  EXPECT_TRUE(has(fig->body, ">x_2</text>"));
  EXPECT_TRUE(has(fig->body, ">x_1 = 3 at the x value = 3</text>"));
  EXPECT_FALSE(has(fig->body, "entry"));
  EXPECT_EQ(fig->title, "x_1 as the x value varies");
  EXPECT_TRUE(fig->caption.starts_with("x_1 as x runs from ")) << fig->caption;
  EXPECT_TRUE(has(fig->caption, "gives x_1 = 3.")) << fig->caption;
}

// A chart of the first entries of a longer list says in its caption which entries it
// draws, so that its legend is not taken for the whole list; one of every entry says nothing.
TEST(SweepChart, TheCaptionSaysWhichEntriesOfALongerListAreDrawn) {
  ChartFixture f({OutputSpec{"v", "vector", "entries", {}}});
  std::size_t length = 5;
  f.outputs_at = [&length](double x) {
    JsonArray items;
    for (std::size_t k = 0; k < length; ++k) items.push_back(num(x + static_cast<double>(k)));
    return std::vector<OutputValue>{{"v", JsonValue::array(std::move(items)), ""}};
  };
  const struct {
    std::size_t length;
    std::vector<std::size_t> entries;  // 0-based
    const char* said;                  // "" for nothing
    std::vector<std::string> symbols{};  // of the list's entries, where they have some
  } cases[] = {
      {5, {0, 1, 2, 3}, " Entries 1 to 4 of 5 are drawn."},
      {5, {0, 2, 4}, " Entries 1, 3 and 5 of 5 are drawn."},
      {3, {0, 1, 2}, ""},
      {2, {0, 1}, ""},
      {5, {0, 1, 2, 3}, " Entries p to s of 5 are drawn.", {"p", "q", "r", "s", "t"}},
      {5, {0, 2, 4}, " Entries p, r and t of 5 are drawn.", {"p", "q", "r", "s", "t"}},
  };
  for (const auto& c : cases) {
    length = c.length;
    f.v_entries = c.symbols;
    VariedInput in = varied_x(3);
    in.series.clear();
    for (std::size_t k : c.entries) in.series.push_back(SeriesRef{"v", k});
    const auto fig = f.draw(in);
    ASSERT_TRUE(fig);
    // After the range and its solutions, before the marked point.
    EXPECT_TRUE(has(fig->caption, std::string("(9 solutions).") + c.said + " Marked:")) << fig->caption;
  }
}

TEST(SweepChart, TheFirstSeriesNamesTheChartEvenWhenOnlyTheThirdIsDrawn) {
  ChartFixture f({OutputSpec{"a", "number", "first", {}}, OutputSpec{"b", "number", "second", {}},
                  OutputSpec{"c", "number", "third", {}}});
  f.outputs_at = [](double x) {
    std::vector<OutputValue> out{{"c", num(10 * x), ""}};
    if (x == 3) out.push_back({"a", num(1), ""});  // a only at the user's point
    return out;
  };
  VariedInput in = varied_x(3);
  in.series = {SeriesRef{"a", std::nullopt}, SeriesRef{"b", std::nullopt}, SeriesRef{"c", std::nullopt}};
  const auto fig = f.draw(in);
  ASSERT_TRUE(fig);
  EXPECT_TRUE(has(fig->body, "<path class=\"ovp-c\""));  // the one drawn series takes the first colour
  EXPECT_FALSE(has(fig->body, "ovp-c2"));
  EXPECT_TRUE(has(fig->body, ">First</text>"));  // the y-axis title, from the first series
  EXPECT_TRUE(has(fig->body, ">First = 1 at the x value = 3</text>"));
  EXPECT_EQ(fig->title, "First as the x value varies");
  EXPECT_TRUE(has(fig->caption, "gives a = 1."));
}

TEST(SweepChart, AWalkCountsTheUsersPointAmongItsSolutions) {
  ChartFixture f(y_spec());
  f.outputs_at = [](double x) { return std::vector<OutputValue>{{"y", num(x * x), ""}}; };
  VariedInput in = varied_x(3);
  in.walk = true;
  in.integer = true;
  in.lower = 0;
  const auto fig = f.draw(in);
  ASSERT_TRUE(fig);
  EXPECT_TRUE(has(fig->caption, "runs from 0 to 15, every other input as you entered it (16 solutions)."));
}

}  // namespace
}  // namespace ov

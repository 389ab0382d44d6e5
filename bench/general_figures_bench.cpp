// The figure drawers for text, choice, yes/no and edge-list inputs at their largest: a
// truth table of four variables and four columns, a Karnaugh map of six, a network of 60
// edges and 32 nodes, a letter shift of 400 letters, and the drawers that sample (truth
// table over six variables, genotype figures of eight genes, an 11 x 11 input grid,
// prefixes of a 40-letter text) with a solve that answers at once, so that what is
// measured is the drawers' own work around their samples.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <variant>
#include <vector>

#include "ov/figure_planner.hpp"
#include "ov/figure_sampler.hpp"
#include "ov/figures_general.hpp"

namespace {

// One procedure whose three text inputs and two number inputs serve all the sampling benchmarks
// below. Its output symbols have to match those that instant_sampler answers with and context_of
// lists.
constexpr std::string_view kModel = R"json({
  "model": "bench", "distribution": "bench", "version": "1",
  "kinds": {"number": {"unit": "1", "dim": []}},
  "relations": [],
  "procedures": [{
    "key": "texts", "name": "Texts", "method": "m", "primary": "sat", "native": true,
    "inputs": [
      {"symbol": "f", "kind": "text", "meaning": "the first formula", "type": "text"},
      {"symbol": "g", "kind": "text", "meaning": "the second formula", "type": "text"},
      {"symbol": "h", "kind": "text", "meaning": "the third formula", "type": "text"},
      {"symbol": "a", "kind": "number", "meaning": "the first value"},
      {"symbol": "b", "kind": "number", "meaning": "the second value"}
    ],
    "outputs": [
      {"symbol": "sat", "kind": "number", "meaning": "whether it holds"},
      {"symbol": "score", "kind": "number", "meaning": "the score"},
      {"symbol": "verdict", "kind": "number", "meaning": "the verdict"}
    ],
    "structured_example": "solve('texts', f='p')"
  }],
  "forms": [], "terms": {"context": []}, "labels": {}, "skipped": []
})json";

// Read on the first call and kept for the rest of the run, so the reference stays valid and no
// timed loop reads the model again after that. If the text did not read as a model, std::get would
// throw.
const ov::Model& model() {
  static const ov::Model m = std::get<ov::Model>(ov::read_model(kModel));
  return m;
}

// A sampler whose solve answers at once, alternating its answers so that every figure
// finds values that differ.
ov::Sampler instant_sampler() {
  // Shared by all samplers, so the count runs on from one iteration and benchmark to the next, and
  // a figure does not start at the same answer each time.
  static std::uint64_t calls = 0;
  // The clock passed in returns the same instant at every reading, so no elapsed time can build up
  // through it, however long the drawer works.
  ov::Sampler s = ov::make_sampler(
      model(), "texts", std::nullopt, 400, std::nullopt, [] { return std::chrono::steady_clock::time_point{}; },
      [](const ov::Model&, std::string_view, const std::vector<ov::NamedInput>&, const std::optional<std::string>&) {
        ++calls;
        ov::Answer a;
        a.outcome = "SOLVED";
        // The three outputs change with different periods, 3, 7 and 2. Call 6 gives false, 6 and
        // "no"; call 7 gives true, 0 and "yes".
        a.values.push_back(ov::OutputValue{"sat", ov::JsonValue::boolean(calls % 3 != 0), ""});
        a.values.push_back(ov::OutputValue{"score", ov::JsonValue::number(std::to_string(calls % 7)), ""});
        a.values.push_back(ov::OutputValue{"verdict", ov::JsonValue::string(calls % 2 != 0 ? "yes" : "no"), ""});
        return a;
      });
  // Sets the baseline here without a first solve, so each sampler is ready for a drawer as soon as
  // it is returned.
  ov::use_cached_baseline(s, 2000);
  return s;
}

// The user's answer is fixed (true, 3, "yes") and covers all three outputs; the caller picks
// through primary which of them the figure is about.
ov::PlannerContext context_of(const std::vector<ov::NamedInput>& inputs, const char* primary) {
  std::vector<ov::FigureOutput> outputs{
      ov::FigureOutput{"sat", "", "whether it holds", ov::JsonValue::boolean(true)},
      ov::FigureOutput{"score", "", "the score", ov::JsonValue::number("3")},
      ov::FigureOutput{"verdict", "", "the verdict", ov::JsonValue::string("yes")}};
  return ov::read_planner_context(model(), "texts", primary, std::move(outputs), inputs);
}

// Four variables give 2^4 = 16 rows. The values run through 0, 1 and 2, and each column starts one
// step later than the one before: row 0 reads 0, 1, 2, 0.
void BM_TruthTableGrid(benchmark::State& state) {
  const std::vector<std::string> variables{"a", "b", "c", "d"};
  std::vector<ov::TruthColumn> columns(4);
  for (std::size_t j = 0; j < 4; ++j) {
    columns[j].name = "column";
    columns[j].name += std::to_string(j);
    for (int r = 0; r < 16; ++r) columns[j].values.emplace_back((r + static_cast<int>(j)) % 3);
  }
  for (auto _ : state) benchmark::DoNotOptimize(ov::draw_truth_table_grid(variables, columns, true, 5, "y = 1"));
}
BENCHMARK(BM_TruthTableGrid);

// Six variables give 2^6 = 64 cells, filled with 0 and 1 in turn, so that half of them are set.
void BM_KarnaughGrid(benchmark::State& state) {
  const std::vector<std::string> variables{"a", "b", "c", "d", "e", "f"};
  std::vector<std::optional<double>> values;
  for (int k = 0; k < 64; ++k) values.emplace_back(k % 2);
  for (auto _ : state) benchmark::DoNotOptimize(ov::draw_karnaugh_grid(variables, values, true, 11, "y = 1"));
}
BENCHMARK(BM_KarnaughGrid);

void BM_GraphFigure(benchmark::State& state) {
  // 60 weighted edges between 32 nodes, read from an "edges" input as a user types it.
  std::string edges;
  // The first entries are "n0-n3 1.5" and "n1-n10 1.5". No node is joined to itself, since 7i + 3
  // and i always differ by an odd number. Both ends depend on i modulo 32, so from i = 32 on the
  // pairs come round again.
  for (int i = 0; i < 60; ++i) {
    if (!edges.empty()) edges += ", ";
    edges += 'n';
    edges += std::to_string(i % 32);
    edges += "-n";
    edges += std::to_string((i * 7 + 3) % 32);
    edges += " 1.5";
  }
  ov::InputSpec spec;
  spec.symbol = "g";
  spec.type = "edges";
  ov::PlannerContext ctx;
  // The bench model declares no input of type "edges", so the spec and the context are put
  // together by hand instead of through context_of. The symbol "g" has to agree in the spec, the
  // info and the named input.
  ctx.input_infos.push_back(ov::InputInfo{std::nullopt, std::nullopt, spec, "g", "the edges", "edges", "", {}});
  const std::vector<ov::NamedInput> inputs{ov::NamedInput{"g", ov::InputValue::text(edges)}};
  ctx.inputs = inputs;
  ctx.answer_line = "path = [n0, n3]";
  for (auto _ : state) benchmark::DoNotOptimize(ov::draw_graph(ctx));
}
BENCHMARK(BM_GraphFigure);

void BM_LetterShift(benchmark::State& state) {
  std::string in, out;
  for (int i = 0; i < 400; ++i) {
    in += static_cast<char>('a' + i % 26);
    // Shifts by three letters and wraps at the end of the alphabet: 'a' becomes 'd', and 'x'
    // becomes 'a' because (23 + 3) % 26 is 0.
    out += static_cast<char>('a' + (i + 3) % 26);
  }
  ov::PlannerContext ctx;
  ctx.input_infos.push_back(ov::InputInfo{std::nullopt, std::nullopt, std::nullopt, "m", "", "text", "", {}});
  const std::vector<ov::NamedInput> inputs{ov::NamedInput{"m", ov::InputValue::text(in)}};
  ctx.inputs = inputs;
  ctx.outputs.push_back(ov::FigureOutput{"shifted", "", "", ov::JsonValue::string(out)});
  for (auto _ : state) benchmark::DoNotOptimize(ov::draw_letter_shift(ctx));
}
BENCHMARK(BM_LetterShift);

void BM_TruthTableSixVariables(benchmark::State& state) {
  // Three formulas over six variables: two probes, three relevance samples and 4 x 64 rows.
  const std::vector<ov::NamedInput> inputs{ov::NamedInput{"f", ov::InputValue::text("p and q")},
                                           ov::NamedInput{"g", ov::InputValue::text("r or s")},
                                           ov::NamedInput{"h", ov::InputValue::text("not t -> u")}};
  // Two variables from each formula, p to u, make the six, hence 2^6 = 64 rows. The context is
  // read once, outside the timing.
  const ov::PlannerContext ctx = context_of(inputs, "sat");
  for (auto _ : state) {
    // A sampler keeps count of the samples taken, so each pass needs a new one; a reused one would
    // carry the count of earlier passes into the next. Its construction is part of the measured
    // time.
    ov::Sampler sampler = instant_sampler();
    benchmark::DoNotOptimize(ov::draw_truth_table(sampler, ctx));
  }
}
BENCHMARK(BM_TruthTableSixVariables)->Unit(benchmark::kMicrosecond);

// Each text holds eight letter pairs, one for each gene: the first mixes upper and lower case in
// every pair, the second is all lower case. The figures follow "score", a number that changes from
// call to call.
void BM_GenotypeFigures(benchmark::State& state) {
  const std::vector<ov::NamedInput> inputs{ov::NamedInput{"f", ov::InputValue::text("AaBbCcDdEeFfGgHh")},
                                           ov::NamedInput{"g", ov::InputValue::text("aabbccddeeffgghh")}};
  const ov::PlannerContext ctx = context_of(inputs, "score");
  for (auto _ : state) {
    ov::Sampler sampler = instant_sampler();
    benchmark::DoNotOptimize(ov::draw_genotype_figures(sampler, ctx));
  }
}
BENCHMARK(BM_GenotypeFigures)->Unit(benchmark::kMicrosecond);

void BM_InputGrid(benchmark::State& state) {
  const std::vector<ov::NamedInput> inputs{ov::NamedInput{"a", ov::InputValue::integer(2)},
                                           ov::NamedInput{"b", ov::InputValue::integer(3)}};
  const ov::PlannerContext ctx = context_of(inputs, "verdict");
  // The two axes are described by hand and must repeat the names and values of the inputs above, a
  // = 2 and b = 3. Only x names the shade output, "verdict", which alternates between yes and no,
  // so the cells do not all come out alike.
  ov::VariedInput x, y;
  x.name = std::string("a");
  x.label = x.name;
  x.value = 2;
  x.shade_symbol = std::string("verdict");
  y.name = std::string("b");
  y.label = y.name;
  y.value = 3;
  for (auto _ : state) {
    ov::Sampler sampler = instant_sampler();
    benchmark::DoNotOptimize(ov::draw_input_grid(sampler, ctx, x, y));
  }
}
BENCHMARK(BM_InputGrid)->Unit(benchmark::kMicrosecond);

// The primary output is "score", which moves on by one with each solve and returns to 0 after 6,
// so the plotted values vary along the text.
void BM_PrefixLine(benchmark::State& state) {
  const std::vector<ov::NamedInput> inputs{
      ov::NamedInput{"f", ov::InputValue::text("the quick brown fox jumps over the lazy")}};
  const ov::PlannerContext ctx = context_of(inputs, "score");
  for (auto _ : state) {
    ov::Sampler sampler = instant_sampler();
    benchmark::DoNotOptimize(ov::draw_prefix_figures(sampler, ctx));
  }
}
BENCHMARK(BM_PrefixLine)->Unit(benchmark::kMicrosecond);

}  // namespace

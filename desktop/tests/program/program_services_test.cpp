#include "program_services.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "worker_threads.hpp"

namespace {

TEST(ProgramServices, EveryWorkerCallIsFilled) {
  const orvane::WorkerServices& s = orvane::program_worker_services();
  EXPECT_NE(s.compute_result, nullptr);
  EXPECT_NE(s.draw_figures, nullptr);
  EXPECT_NE(s.rasterize_figure, nullptr);
  EXPECT_NE(s.prepare_reader, nullptr);
}

TEST(ProgramServices, AWorkedExampleIsComputedAndDrawnAtTheRequestedScale) {
  const la::ModelRegistration& model = la::linear_algebra_registration();
  auto page = orvane::build_capability_page_data("adjugate");
  ASSERT_TRUE(page.has_value());
  const orvane::ComputeResult result = orvane::program_worker_services().compute_result(model, *page);
  ASSERT_TRUE(result.solved) << result.outcome << " " << result.message;
  const auto figures = orvane::draw_program_figures(model.accessor, result.request_text, false, 1.0f);
  ASSERT_FALSE(figures.empty());
  EXPECT_LE(figures.size(), 4u);
  for (const orvane::FigureImage& f : figures) {
    SCOPED_TRACE(f.slug);
    EXPECT_NE(f.slug.find("-live-"), std::string::npos);
    ASSERT_NE(f.image, nullptr);
    EXPECT_EQ(f.image->width, 520u);
    EXPECT_EQ(f.image->height, 340u);
  }
  // A request that is not solved gets no figures.
  EXPECT_TRUE(orvane::draw_program_figures(model.accessor, R"({"key":"adjugate","inputs":{},"target":null})", false,
                                           1.0f)
                  .empty());
}

TEST(ProgramServices, QuestionsAreReadAsTheSelfTestCountsThem) {
  auto read = orvane::read_question("  Find the adjugate of [[1, 2], [3, 4]].  ");
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->capability.model_id, "linear_algebra");
  EXPECT_EQ(read->capability.key, "adjugate");

  EXPECT_FALSE(orvane::read_question("What is the weather like on Mars tomorrow?").has_value());
  EXPECT_FALSE(orvane::read_question(std::string(2001, 'a')).has_value());
}

// What a compute thread hands back, without what depends on the clock: the figure
// sampler stops on a time limit, so under load a figure may hold fewer samples.
struct Computation {
  std::string outcome, method, explanation;
  std::vector<std::string> lines;
  std::vector<std::string> figures;  // slug and image size
};

Computation compute_and_draw(std::string_view key) {
  const la::ModelRegistration& model = la::linear_algebra_registration();
  Computation c;
  auto page = orvane::build_capability_page_data(key);
  if (!page) return c;
  const orvane::ComputeResult result = orvane::program_worker_services().compute_result(model, *page);
  c.outcome = result.outcome;
  c.method = result.method;
  c.explanation = result.explanation.value_or("");
  for (const orvane::AnswerLine& line : result.lines) c.lines.push_back(line.symbol + "=" + line.full_text);
  if (!result.solved) return c;
  for (const orvane::FigureImage& f : orvane::draw_program_figures(model.accessor, result.request_text, false, 1.0f)) {
    std::string figure = f.slug;
    if (f.image) {
      figure += ' ';
      figure += std::to_string(f.image->width);
      figure += 'x';
      figure += std::to_string(f.image->height);
    } else {
      figure += " not drawn";
    }
    c.figures.push_back(std::move(figure));
  }
  return c;
}

TEST(ProgramServices, CapabilitiesComputedAndDrawnAtOnceOnWorkerThreadsGiveWhatEachGivesAlone) {
  // One capability of each family and the slowest one; started together before anything
  // is built, so that the threads also race to build the model and the figure fonts.
  const std::vector<std::string> keys = {"vector_projection", "matrix_exponential", "adjugate",
                                         "conjugate_gradient", "general_eigenvalues", "low_rank_approximation",
                                         "least_squares_line", "newton_root", "poisson_2d"};
  std::promise<void> go;
  std::shared_future<void> started = go.get_future().share();
  std::vector<std::future<Computation>> at_once;
  for (const std::string& key : keys) {
    auto done = std::make_shared<std::promise<Computation>>();
    at_once.push_back(done->get_future());
    ASSERT_TRUE(orvane::start_detached_thread([key, done, started] {
      started.wait();
      done->set_value(compute_and_draw(key));
    }));
  }
  go.set_value();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(keys[i]);
    const Computation together = at_once[i].get();
    const Computation alone = compute_and_draw(keys[i]);
    EXPECT_EQ(together.outcome, "SOLVED");
    EXPECT_EQ(together.outcome, alone.outcome);
    EXPECT_EQ(together.method, alone.method);
    EXPECT_EQ(together.explanation, alone.explanation);
    EXPECT_EQ(together.lines, alone.lines);
    EXPECT_FALSE(together.figures.empty());
    // The figures share a time budget with the machine: under load the last ones may be
    // left out, by either run, but those drawn are the same figures in the same order.
    const std::size_t both = std::min(together.figures.size(), alone.figures.size());
    EXPECT_FALSE(alone.figures.empty());
    EXPECT_TRUE(std::equal(together.figures.begin(), together.figures.begin() + static_cast<std::ptrdiff_t>(both),
                           alone.figures.begin()))
        << ::testing::PrintToString(together.figures) << " against " << ::testing::PrintToString(alone.figures);
  }
}

}  // namespace

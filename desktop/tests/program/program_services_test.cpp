#include "program_services.hpp"

#include <gtest/gtest.h>

// Fontconfig keeps its configuration until the process ends: not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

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

}  // namespace

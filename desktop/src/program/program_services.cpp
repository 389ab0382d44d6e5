#include "program_services.hpp"

#include <thread>

#include "la/registration.hpp"
#include "page_summary.hpp"
#include "ov/reader_index.hpp"

namespace orvane {
namespace {

std::optional<RasterImage> rasterize(std::string_view svg, bool dark, float scale) {
  return rasterize_figure(svg, dark, scale);
}

// The warm-up thread's search: it builds the reader's index, the result is not wanted.
void prepare_reader() { (void)ov::search_capabilities(la::linear_algebra_model(), "energy", 1); }

std::vector<BuiltFigure> build_with_planner(FigureBuildRequest&) { return {}; }

}  // namespace

std::vector<FigureImage> draw_program_figures(ModelAccessor model, std::string_view request_text, bool dark,
                                              float scale) {
  return draw_figures(model, request_text, dark, scale, &build_with_planner);
}

std::optional<QuestionReading> read_question(std::string_view) { return std::nullopt; }

const WorkerServices& program_worker_services() {
  static const WorkerServices services{&compute_result, &draw_program_figures, &rasterize, &prepare_reader};
  return services;
}

RegionViews program_region_views() {
  RegionViews views;
  views.central_page = &show_page_summary;
  return views;
}

SelftestEnv program_selftest_env() {
  SelftestEnv env;
  env.models = la::model_registry();
  env.catalog = [] () -> const std::vector<IndexModel>& { return model_list(); };
  env.index = [](std::string_view id) { return model_index(id); };
  env.page_data = [](const la::ModelRegistration& model, std::string_view key) {
    return build_page_data(model.accessor(), model_index(model.id), model.id, key);
  };
  env.compute = [](const la::ModelRegistration& model, const CapabilityPageData& request) {
    return compute_result(model, request);
  };
  env.draw_figures = &draw_program_figures;
  env.route = &read_question;
  env.processors = std::thread::hardware_concurrency();
  env.verbose = selftest_verbose_from_environment();
  return env;
}

}  // namespace orvane

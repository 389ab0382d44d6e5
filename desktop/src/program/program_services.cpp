/*
 * Binds the desktop's service tables to the engine and to the linear algebra model. Small adapters
 * convert between engine and desktop records, and the table functions hand out pointers to them.
 * The self-test gets the same drawing function as the workers and reads questions through
 * read_question.
 */
#include "program_services.hpp"

#include <thread>

#include "capability_page.hpp"
#include "la/registration.hpp"
#include "ov/ask.hpp"
#include "ov/figure_planner.hpp"
#include "ov/reader_index.hpp"
#include "ov/unicode.hpp"
#include "page_view.hpp"
#include "question_routing.hpp"
#include "side_panel.hpp"

namespace orvane {
namespace {

std::optional<RasterImage> rasterize(std::string_view svg, bool dark, float scale) {
  return rasterize_figure(svg, dark, scale);
}

// Uses up part of the request: `cached` is moved into the planner, so the caller must not count on
// it afterwards. The finished figures are moved out as well, which spares copying whole SVG texts.
std::vector<BuiltFigure> build_with_planner(FigureBuildRequest& request) {
  std::vector<ov::NamedInput> inputs(request.inputs.begin(), request.inputs.end());
  std::vector<ov::Figure> figures = ov::build_figures(request.model, request.key, inputs, request.target,
                                                      request.budget, request.ms, std::move(request.cached),
                                                      request.entries);
  std::vector<BuiltFigure> built;
  built.reserve(figures.size());
  for (ov::Figure& f : figures)
    built.push_back({std::move(f.slug), std::move(f.title), std::move(f.svg), std::move(f.caption)});
  return built;
}

// Serves both the answer itself and each of its alternatives. A missing or non-text "capability"
// gives no reference.
std::optional<ModelRef> capability_of(const ov::JsonValue& entry, std::string_view model_id) {
  const ov::JsonValue* key = entry.find("capability");
  if (key == nullptr || !key->is_string()) return std::nullopt;
  return ModelRef{std::string(model_id), key->as_string()};
}

}  // namespace

std::vector<FigureImage> draw_program_figures(ModelAccessor model, std::string_view request_text, bool dark,
                                              float scale) {
  return draw_figures(model, request_text, dark, scale, &build_with_planner);
}

std::optional<QuestionReading> read_question(std::string_view question) {
  const la::ModelRegistration& registration = la::linear_algebra_registration();
  // The reader reads the built model; it does not build it.
  const ov::JsonValue answer = ov::ask(registration.accessor(), ov::trim_white(question));
  // Without a capability of its own the whole answer counts as unread, even if it lists
  // alternatives. Alternatives that name no capability are dropped, and the rest keep their order.
  std::optional<ModelRef> capability = capability_of(answer, registration.id);
  if (!capability) return std::nullopt;
  QuestionReading reading{std::move(*capability), {}};
  if (const ov::JsonValue* list = answer.find("alternatives"); list != nullptr && list->is_array()) {
    for (const ov::JsonValue& entry : list->as_array())
      if (std::optional<ModelRef> other = capability_of(entry, registration.id)) reading.alternatives.push_back(*other);
  }
  return reading;
}

const WorkerServices& program_worker_services() {
  // Built once on the first call and kept, so the returned reference stays valid for the worker
  // threads. The entries are matched to the fields by position.
  static const WorkerServices services{&compute_result,          &draw_program_figures, &rasterize,
                                       &prepare_question_reader, &ov::ask,              &ov::search_capabilities};
  return services;
}

RegionViews program_region_views() {
  RegionViews views;
  views.side_panel = &show_side_panel;
  views.central_page = &show_central_page;
  views.open_capability = &open_capability;
  views.ask_question = &ask_question;
  return views;
}

SelftestEnv program_selftest_env() {
  SelftestEnv env;
  env.models = la::model_registry();
  // The written-out reference type matters: a deduced one would return a copy of the list, while
  // the self-test keeps pointers to its entries.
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
  // May be 0 when the system does not tell; selftest_worker_count turns that into two workers.
  env.processors = std::thread::hardware_concurrency();
  env.verbose = selftest_verbose_from_environment();
  return env;
}

}  // namespace orvane

// The program's desktop services: the table of calls its worker threads make, and the
// self-test's view of the same services.
#pragma once

#include "selftest.hpp"
#include "service_records.hpp"

namespace orvane {

// compute_result, draw_figures with the engine's figure planner, rasterize_figure, and
// the question reader's index built by one search.
const WorkerServices& program_worker_services();

// The figures of a solved request, drawn by the engine's figure planner and rasterized
// with the built-in figure fonts.
std::vector<FigureImage> draw_program_figures(ModelAccessor model, std::string_view request_text, bool dark,
                                              float scale);

// The views the window draws its regions with.
RegionViews program_region_views();

// How the question reader reads a question, as the self-test counts it.
std::optional<QuestionReading> read_question(std::string_view question);

// The self-test over the registered models with the program's services, the operating
// system's processor count and ORVANE_SELFTEST_VERBOSE.
SelftestEnv program_selftest_env();

}  // namespace orvane

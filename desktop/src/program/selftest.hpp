// The self-test behind --selftest: without a window, for every registered model, every
// capability of the model's catalog entry is built from its worked example, computed
// and drawn on worker threads; then every worked question is routed through the
// question reader, every formula of the index document is typeset with the window's
// fonts, and a report is printed. The status is 0 for PASS and 1 for FAIL.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "desktop_app.hpp"
#include "la/registration.hpp"
#include "orvane/compute_bridge.hpp"
#include "orvane/figure_bridge.hpp"
#include "orvane/index_documents.hpp"
#include "orvane/page_data.hpp"
#include "service_records.hpp"
#include "worker_threads.hpp"

namespace orvane {

// One model's results, built by one worker.
struct SelftestRow {
  std::uint64_t model_index = 0;
  std::vector<std::string> not_answered;
  std::vector<std::string> crashed;
  std::vector<std::string> figures_not_drawn;
  double slowest_ms = 0.0;
  std::string slowest_label;
  std::uint64_t capabilities = 0;
  std::uint64_t solved = 0;
  std::uint64_t figures = 0;
  std::uint64_t capabilities_with_figures = 0;
  std::uint64_t explained = 0;
  double model_ms = 0.0;
};

// How a worked question was read: the capability and the other capabilities that
// could read it; nothing when no capability reads it.
struct QuestionReading {
  ModelRef capability;
  std::vector<ModelRef> alternatives;
};
using QuestionRouter = std::function<std::optional<QuestionReading>(std::string_view question)>;

// Everything one run reaches. The program fills it with its real services
// (program_selftest_env); a test replaces what it needs to.
struct SelftestEnv {
  std::span<const la::ModelRegistration> models;
  std::function<const std::vector<IndexModel>&()> catalog;
  std::function<const ModelIndex*(std::string_view model_id)> index;
  std::function<std::optional<CapabilityPageData>(const la::ModelRegistration& model, std::string_view key)> page_data;
  std::function<ComputeResult(const la::ModelRegistration& model, const CapabilityPageData& request)> compute;
  std::function<std::vector<FigureImage>(ModelAccessor model, std::string_view request_text, bool dark, float scale)>
      draw_figures;
  QuestionRouter route;
  ThreadStarter start_thread = &start_detached_thread;
  unsigned processors = 0;  // as the operating system reports them
  bool verbose = false;
  std::FILE* out = stdout;
  std::FILE* err = stderr;
};

// min(processors, 8), and 2 when the count reads 0.
unsigned selftest_worker_count(unsigned processors);
// Verbose when ORVANE_SELFTEST_VERBOSE is present, whatever its value (also empty).
bool selftest_verbose_from_environment();

// Runs the self-test and prints its report on env.out; 0 for PASS, 1 for FAIL.
int run_selftest(const SelftestEnv& env);

// What the workers of one run share with it.
struct SelftestShared {
  std::atomic<std::size_t> next_model{0};
  std::mutex lock;
  std::vector<SelftestRow> rows;  // appended under `lock`
  // Workers still running; the run waits for 0 before it reads the rows.
  std::size_t running = 0;
  std::condition_variable finished;
};

// The body of one worker: takes the next model index until the models run out, and
// appends one row per model it did.
void run_selftest_worker(const SelftestEnv& env, SelftestShared& shared);

// The shortest decimal text that reads back as the same double, without exponent.
std::string plain_shortest_decimal(double x);

}  // namespace orvane

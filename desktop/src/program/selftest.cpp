// The self-test. A whole model is the unit of parallel work: one worker does a model's
// capabilities one after another, so the per-thread engine state (answer cache, step
// budget) is reused exactly as in a compute thread.
#include "selftest.hpp"

#include <imgui.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <variant>

#include "fonts.hpp"
#include "orvane/formula_widget.hpp"
#include "orvane/typesetter.hpp"

namespace orvane {

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void print_line(std::FILE* f, const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), f);
  std::fputc('\n', f);
}

// Formats twice: the first pass only measures, the second writes into a string of that length. The
// extra byte in the second size is for the terminator, which lands on the string's own. Arguments
// go straight to snprintf, so texts must be passed as C strings. A formatting error gives an empty
// text.
template <class... Args>
std::string format(const char* pattern, Args... args) {
  int n = std::snprintf(nullptr, 0, pattern, args...);
  std::string text(static_cast<std::size_t>(std::max(n, 0)), '\0');
  std::snprintf(text.data(), text.size() + 1, pattern, args...);
  return text;
}

// The result points into the catalog's own list, and is null for a model the catalog does not
// have.
const IndexModel* catalog_entry(const SelftestEnv& env, std::string_view model_id) {
  for (const IndexModel& m : env.catalog())
    if (m.id == model_id) return &m;
  return nullptr;
}

// A total of zero is divided as 1, so an empty count prints 0.0% instead of a NaN. 3 of 8 gives
// 37.5.
double percent(std::uint64_t count, std::uint64_t total) {
  return static_cast<double>(count) * 100.0 / static_cast<double>(std::max<std::uint64_t>(total, 1));
}

// What one capability's guarded step came to.
struct CapabilityOutcome {
  // Only Computed carries a result worth reading, and `figures` is filled only if that result is
  // solved.
  enum class Kind { NoPageData, Crashed, Computed } kind = Kind::Computed;
  ComputeResult result;
  std::vector<FigureImage> figures;
};

// Keeps an exception from one capability from ending the worker, so the model's other capabilities
// still run. Page data, computation and drawing share one guard: a throw while drawing also makes
// a solved capability count as crashed.
CapabilityOutcome try_capability(const SelftestEnv& env, const la::ModelRegistration& model, std::string_view key,
                                 const std::string& label) {
  CapabilityOutcome outcome;
  try {
    std::optional<CapabilityPageData> page = env.page_data(model, key);
    if (!page) {
      outcome.kind = CapabilityOutcome::Kind::NoPageData;
      return outcome;
    }
    outcome.result = env.compute(model, *page);
    // Figures are drawn only for solved results, in the light theme at scale 1. With no drawing
    // function set, this step is left out.
    if (outcome.result.solved && env.draw_figures) {
      outcome.figures = env.draw_figures(model.accessor, outcome.result.request_text, false, 1.0f);
    }
  } catch (const std::exception& e) {
    // Crash reports are for the verbose run only: a plain run prints nothing for them.
    if (env.verbose) print_line(env.err, label + " crashed: " + e.what());
    // A fresh outcome is returned so that a result computed before the throw is not counted.
    return CapabilityOutcome{CapabilityOutcome::Kind::Crashed, {}, {}};
  } catch (...) {
    if (env.verbose) print_line(env.err, label + " crashed");
    return CapabilityOutcome{CapabilityOutcome::Kind::Crashed, {}, {}};
  }
  return outcome;
}

// Works through one model on the calling thread and touches only its own row, so no lock is needed
// until the worker hands the row over.
SelftestRow run_model(const SelftestEnv& env, std::size_t index) {
  const la::ModelRegistration& model = env.models[index];
  SelftestRow row;
  row.model_index = index;
  const Clock::time_point model_start = Clock::now();
  const IndexModel* entry = catalog_entry(env, model.id);
  // A model missing from the catalog still yields a row, with its counts at their starting values,
  // so the table lists it.
  if (entry == nullptr) return row;
  for (const IndexTopic& topic : entry->topics) {
    for (const CapTriple& cap : topic.caps) {
      ++row.capabilities;
      std::string label = std::string(model.id) + "/" + cap.key;
      const Clock::time_point start = Clock::now();
      CapabilityOutcome outcome = try_capability(env, model, cap.key, label);
      // The time covers page data, computation and drawing together. The strict comparison below
      // keeps the earlier capability on a tie.
      const double ms = ms_since(start);
      if (ms > row.slowest_ms) {
        row.slowest_ms = ms;
        row.slowest_label = label;
      }
      // Each capability ends in exactly one of solved, not_answered or crashed. The final verdict
      // relies on this when it compares solved with capabilities.
      switch (outcome.kind) {
        case CapabilityOutcome::Kind::NoPageData:
          row.not_answered.push_back(label + ": not in the model's data");
          break;
        case CapabilityOutcome::Kind::Crashed:
          row.crashed.push_back(label);
          break;
        case CapabilityOutcome::Kind::Computed:
          if (outcome.result.solved) {
            ++row.solved;
            if (outcome.result.explanation) ++row.explained;
          } else {
            row.not_answered.push_back(label + ": " + outcome.result.outcome + " " + outcome.result.message);
          }
          break;
      }
      if (!outcome.figures.empty()) ++row.capabilities_with_figures;
      for (const FigureImage& figure : outcome.figures) {
        ++row.figures;
        // A figure without an image still counts in `figures`, and is also listed by its slug, as
        // in "model/key#slug".
        if (!figure.image) row.figures_not_drawn.push_back(label + "#" + figure.slug);
      }
    }
  }
  row.model_ms = ms_since(model_start);
  return row;
}

// ---- The ASK and MATH checks ---------------------------------------------------------

struct AskCounts {
  std::uint64_t example_questions = 0;
  std::uint64_t read_as_own = 0;
  // Includes the questions in read_as_own, so it cannot be the smaller of the two.
  std::uint64_t own_in_top6 = 0;
};

// Puts each capability's example question to the reader and counts how often the same capability
// comes back, first or among the alternatives. These counts are printed but do not decide whether
// the run passes.
AskCounts ask_check(const SelftestEnv& env) {
  AskCounts counts;
  for (const la::ModelRegistration& model : env.models) {
    const IndexModel* entry = catalog_entry(env, model.id);
    const ModelIndex* index = entry ? env.index(entry->id) : nullptr;
    if (index == nullptr) continue;
    for (const auto& [key, cap] : index->caps) {
      if (cap.question.empty()) continue;
      ++counts.example_questions;
      // The question is counted before this test, so with no reader set the totals still show how
      // many there are, with none read.
      if (!env.route) continue;
      std::optional<QuestionReading> reading = env.route(cap.question);
      if (!reading) continue;
      // The capture gives `key` a name of its own, because a structured binding cannot be captured
      // directly under every language version and compiler.
      auto is_own = [&, &key = key](const ModelRef& ref) { return ref.model_id == entry->id && ref.key == key; };
      if (is_own(reading->capability)) {
        ++counts.read_as_own;
        ++counts.own_in_top6;
      } else if (std::any_of(reading->alternatives.begin(), reading->alternatives.end(), is_own)) {
        ++counts.own_in_top6;
      }
    }
  }
  return counts;
}

// A toolkit context without a window holding the window's fonts, inside one frame for
// as long as it lives.
class HeadlessFonts {
 public:
  // The order matters. The new context must be current before GetIO, the fonts must be installed
  // before the atlas is built, and the atlas must be built before NewFrame, which expects it
  // ready. The previous context is remembered first so that it can be restored.
  HeadlessFonts() {
    previous_ = ImGui::GetCurrentContext();
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    // Keeps the toolkit from reading or writing a settings file during a test run.
    io.IniFilename = nullptr;
    // There is no window to supply a size or a frame time, so fixed values stand in; NewFrame
    // requires a positive time step on later frames and a valid display size.
    io.DisplaySize = ImVec2(1320.0f, 860.0f);
    io.DeltaTime = 1.0f / 60.0f;
    io.FontGlobalScale = 1.0f;
    install_fonts(*io.Fonts);
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);  // builds the atlas
    ImGui::NewFrame();
    const float size = kMainFormulaSize;
    fonts_ = std::make_unique<ImGuiMathFonts>(FormulaFontSet{font_for(FontFamily::Proportional, size),
                                                             font_for(FontFamily::Math, size),
                                                             font_for(FontFamily::MathIt, size),
                                                             font_for(FontFamily::MathBf, size)});
  }
  // EndFrame acts on the current context, so it has to come before the context is destroyed. The
  // earlier context is restored last.
  ~HeadlessFonts() {
    ImGui::EndFrame();
    ImGui::DestroyContext(context_);
    ImGui::SetCurrentContext(previous_);
  }
  // A copy would end the frame and destroy the same context a second time.
  HeadlessFonts(const HeadlessFonts&) = delete;
  HeadlessFonts& operator=(const HeadlessFonts&) = delete;
  const MathFonts& fonts() const { return *fonts_; }

 private:
  ImGuiContext* previous_ = nullptr;
  ImGuiContext* context_ = nullptr;
  std::unique_ptr<ImGuiMathFonts> fonts_;
};

struct MathCounts {
  std::uint64_t formulas = 0;
  // Counts formula trees that were laid out. The summary prints formulas minus typeset as
  // shown_as_text, which therefore holds both formulas with text only and trees that failed.
  std::uint64_t typeset = 0;
  std::uint64_t conditions = 0;
  std::uint64_t conditions_typeset = 0;
  std::vector<std::string> failures;
};

// Lays out every formula and condition tree of the models' indexes at the size given for its kind.
// Gaps in the index documents are added to the same failure list, and any entry there fails the
// whole run.
void math_check(const SelftestEnv& env, const MathFonts& fonts, MathCounts& counts) {
  for (const la::ModelRegistration& model : env.models) {
    const IndexModel* entry = catalog_entry(env, model.id);
    if (entry == nullptr) continue;
    const std::string id = entry->id;
    const ModelIndex* index = env.index(id);
    // An index that did not read is empty: with nothing to typeset the check would pass
    // over a model whose formulas, questions and examples are all missing.
    if (index == nullptr) {
      counts.failures.push_back(id + ": the model has no index document");
      continue;
    }
    // A read error is recorded but does not end the model's check: the catalog comparison and any
    // capabilities that were read still follow.
    if (index->read_error) counts.failures.push_back(id + ": the index document does not read: " + *index->read_error);
    for (const IndexTopic& topic : entry->topics)
      for (const CapTriple& cap : topic.caps)
        if (!index->caps.contains(cap.key)) counts.failures.push_back(id + "/" + cap.key + ": not in the index document");

    for (const auto& [key, cap] : index->caps) {
      // A capability with both a text and a tree counts as one formula.
      if (!cap.eq.empty() || cap.math) ++counts.formulas;
      if (cap.math) {
        auto checked = check_typeset(fonts, *cap.math, kMainFormulaSize);
        // The check returns either a size or a message, so anything but a size is a failure with
        // its reason.
        if (std::holds_alternative<TypesetSize>(checked)) {
          ++counts.typeset;
        } else {
          counts.failures.push_back(id + "/" + key + ": " + std::get<std::string>(checked));
        }
      }
      counts.conditions += cap.conditions.size();
      for (const std::optional<ov::JsonValue>& tree : cap.cond_math) {
        // A condition without a tree is not a failure. It shows only as a difference between the
        // two condition counts.
        if (!tree) continue;
        auto checked = check_typeset(fonts, *tree, kConditionFormulaSize);
        if (std::holds_alternative<TypesetSize>(checked)) {
          ++counts.conditions_typeset;
        } else {
          counts.failures.push_back(id + "/" + key + " (condition): " + std::get<std::string>(checked));
        }
      }
    }
  }
}

}  // namespace

// 0 processors gives 2 workers, 4 gives 4, and 32 is held to 8.
unsigned selftest_worker_count(unsigned processors) { return processors == 0 ? 2u : std::min(processors, 8u); }

// Only the variable's presence counts, so setting it to "0" or to nothing also turns the verbose
// output on.
bool selftest_verbose_from_environment() { return std::getenv("ORVANE_SELFTEST_VERBOSE") != nullptr; }

// Without a precision, to_chars writes the fewest digits that read back as the same double, and
// the fixed format rules out an exponent: 0.1 gives "0.1". The buffer holds even the largest
// double, with 309 digits before the point. to_chars adds no terminator, hence the string built
// from two pointers.
std::string plain_shortest_decimal(double x) {
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
  if (ec != std::errc()) return "0";
  return std::string(buf, end);
}

void run_selftest_worker(const SelftestEnv& env, SelftestShared& shared) {
  for (;;) {
    // The atomic increment hands out each index once, so no two workers take the same model, and a
    // fast worker simply takes more of them. An index beyond the end tells the worker to stop.
    const std::size_t index = shared.next_model.fetch_add(1);
    if (index >= env.models.size()) return;
    if (env.verbose) print_line(env.err, "start " + std::string(env.models[index].id));
    SelftestRow row = run_model(env, index);
    // Taken only after the model is done, so workers wait for each other just for the append.
    std::lock_guard<std::mutex> hold(shared.lock);
    shared.rows.push_back(std::move(row));
  }
}

int run_selftest(const SelftestEnv& env) {
  const Clock::time_point total_start = Clock::now();
  print_line(env.out, format("%s 1.2.0 self-test: %zu models", app_title().c_str(), env.models.size()));

  const unsigned workers = selftest_worker_count(env.processors);
  // Workers run detached; the shared state lives until the last of them lets it go.
  auto shared = std::make_shared<SelftestShared>();
  bool all_started = true;
  for (unsigned i = 0; i < workers; ++i) {
    {
      std::lock_guard<std::mutex> hold(shared->lock);
      // Counted before the thread starts. Counted inside the thread, a late starter could be
      // missed by the wait below, which would then see zero too early.
      ++shared->running;
    }
    // `shared` is captured by value to keep the lock and the condition variable alive through the
    // last notification. `env` is only a reference, which holds because this function does not
    // return before the running count is back to zero.
    bool started = env.start_thread([shared, &env] {
      run_selftest_worker(env, *shared);
      std::lock_guard<std::mutex> hold(shared->lock);
      --shared->running;
      shared->finished.notify_all();
    });
    if (!started) {
      std::lock_guard<std::mutex> hold(shared->lock);
      // Takes back the count for a thread that will never report, or the wait would not end.
      // Workers already started carry on and are still waited for.
      --shared->running;
      all_started = false;
      break;
    }
  }
  std::vector<SelftestRow> rows;
  {
    std::unique_lock<std::mutex> hold(shared->lock);
    // The predicate covers workers that finished before the wait began, as well as spurious
    // wake-ups.
    shared->finished.wait(hold, [&] { return shared->running == 0; });
    rows = std::move(shared->rows);
  }
  if (!all_started) {
    print_line(env.err, "a self-test thread starts");
    return 1;
  }
  // Rows arrive in the order the models finish, which varies between runs. Sorting by index gives
  // the report the registration order.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const SelftestRow& a, const SelftestRow& b) { return a.model_index < b.model_index; });

  // The heading and the rows share this pattern, so each number is turned into text first.
  const char* table = "%-26s %5s %7s %8s %8s %9s";
  print_line(env.out, format(table, "model", "caps", "solved", "figures", "explain", "ms"));
  for (const SelftestRow& row : rows) {
    print_line(env.out, format(table, std::string(env.models[row.model_index].id).c_str(),
                               std::to_string(row.capabilities).c_str(), std::to_string(row.solved).c_str(),
                               std::to_string(row.figures).c_str(), std::to_string(row.explained).c_str(),
                               plain_shortest_decimal(row.model_ms).c_str()));
  }

  std::uint64_t capabilities = 0, solved = 0, figures = 0, with_figures = 0, explained = 0;
  std::uint64_t not_answered = 0, crashed = 0, not_drawn = 0;
  double slowest_ms = 0.0;
  std::string slowest_label;
  for (const SelftestRow& row : rows) {
    capabilities += row.capabilities;
    solved += row.solved;
    figures += row.figures;
    with_figures += row.capabilities_with_figures;
    explained += row.explained;
    not_answered += row.not_answered.size();
    crashed += row.crashed.size();
    not_drawn += row.figures_not_drawn.size();
    // Strictly greater, so on a tie the earlier model's capability is named.
    if (row.slowest_ms > slowest_ms) {
      slowest_ms = row.slowest_ms;
      slowest_label = row.slowest_label;
    }
  }
  // `member` selects which list of each row to print. The limit applies to all rows together, and
  // the return leaves both loops at once.
  auto print_list = [&](const char* prefix, auto member, std::size_t limit) {
    std::size_t printed = 0;
    for (const SelftestRow& row : rows)
      for (const std::string& entry : row.*member) {
        if (printed == limit) return;
        print_line(env.out, prefix + entry);
        ++printed;
      }
  };
  print_list("  not answered: ", &SelftestRow::not_answered, 40);
  // Crashes are listed without a limit, unlike the other two kinds, which stop after 40 lines.
  print_list("  crashed: ", &SelftestRow::crashed, SIZE_MAX);
  print_list("  figure not drawn: ", &SelftestRow::figures_not_drawn, 40);

  const AskCounts ask = ask_check(env);
  print_line(env.out, format("ASK example_questions=%llu read_as_own_capability=%llu (%.1f%%) own_in_top6=%llu (%.1f%%)",
                             static_cast<unsigned long long>(ask.example_questions),
                             static_cast<unsigned long long>(ask.read_as_own),
                             percent(ask.read_as_own, ask.example_questions),
                             static_cast<unsigned long long>(ask.own_in_top6),
                             percent(ask.own_in_top6, ask.example_questions)));

  MathCounts math;
  HeadlessFonts fonts;  // lives until the summary is printed
  math_check(env, fonts.fonts(), math);
  // Only the first 20 are printed, while `failed` in the line below gives the full number.
  for (std::size_t i = 0; i < math.failures.size() && i < 20; ++i)
    print_line(env.out, "  formula not typeset: " + math.failures[i]);
  print_line(env.out,
             format("MATH formulas=%llu typeset=%llu (%.2f%%) shown_as_text=%llu conditions=%llu "
                    "conditions_with_typeset_math=%llu failed=%zu",
                    static_cast<unsigned long long>(math.formulas), static_cast<unsigned long long>(math.typeset),
                    percent(math.typeset, math.formulas),
                    static_cast<unsigned long long>(math.formulas - math.typeset),
                    static_cast<unsigned long long>(math.conditions),
                    static_cast<unsigned long long>(math.conditions_typeset), math.failures.size()));

  // One unanswered or crashed capability, one undrawn figure or one entry in the formula failures
  // is enough to fail the run. The ASK figures play no part.
  const bool pass = solved == capabilities && crashed == 0 && not_drawn == 0 && math.failures.empty();
  const double total_s = std::chrono::duration<double>(Clock::now() - total_start).count();
  print_line(env.out,
             format("SUMMARY models=%zu capabilities=%llu solved=%llu not_answered=%llu crashed=%llu figures=%llu "
                    "(capabilities with figures %llu) figures_not_drawn=%llu explained=%llu slowest=%.0fms (%s) "
                    "total=%.1fs threads=%u => %s",
                    env.models.size(), static_cast<unsigned long long>(capabilities),
                    static_cast<unsigned long long>(solved), static_cast<unsigned long long>(not_answered),
                    static_cast<unsigned long long>(crashed), static_cast<unsigned long long>(figures),
                    static_cast<unsigned long long>(with_figures), static_cast<unsigned long long>(not_drawn),
                    static_cast<unsigned long long>(explained), slowest_ms, slowest_label.c_str(), total_s, workers,
                    pass ? "PASS" : "FAIL"));
  std::fflush(env.out);
  // Becomes the process's exit status, which is how a calling script learns the verdict.
  return pass ? 0 : 1;
}

}  // namespace orvane

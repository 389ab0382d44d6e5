// Worker threads: every computation and every figure re-render runs on its own detached
// thread with a 64 MiB stack, sends exactly one message on the results channel and then
// asks the GUI thread to repaint.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>

#include "records.hpp"

namespace orvane {

inline constexpr std::size_t kWorkerStackBytes = 64u * 1024u * 1024u;
inline constexpr const char* kCrashMessage = "This computation stopped unexpectedly. Try other inputs.";

// Starts `body` on a new detached thread with a 64 MiB stack. False when the operating
// system refuses the thread; `body` is then dropped without running.
bool start_detached_thread(std::function<void()> body);
using ThreadStarter = bool (*)(std::function<void()> body);

// Waits until every thread that start_detached_thread started has finished its body and
// destroyed its thread-local objects, or until `limit` has passed. True when none is
// left running.
bool wait_for_detached_threads(std::chrono::milliseconds limit);

// The result shown when a computation crashed or could not be started.
ComputeResult crashed_result();

// Body of a compute thread: computes, draws the figures of a solved result, sends
// Computed and requests a repaint. Anything thrown inside becomes crashed_result().
void run_compute_job(ComputeJob job);

// Body of a re-render thread: rasterizes every figure's SVG again for the job's theme,
// sends Redrawn and requests a repaint.
void rerender_figures(RedrawJob job);

}  // namespace orvane

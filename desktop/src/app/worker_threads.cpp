#include "worker_threads.hpp"

#include <pthread.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

#include "la/registration.hpp"

namespace orvane {

namespace {

// The detached threads still running. Never destroyed: a thread may end while the
// process is already on its way out.
struct RunningThreads {
  std::mutex lock;
  std::condition_variable ended;
  std::size_t count = 0;
};

RunningThreads& running_threads() {
  static RunningThreads* const running = new RunningThreads;
  return *running;
}

void count_out() {
  RunningThreads& running = running_threads();
  std::lock_guard<std::mutex> hold(running.lock);
  --running.count;
  running.ended.notify_all();
}

// Counts its thread out. Made first on the thread, it is destroyed after the thread's
// other thread-local objects (the answer cache, the text renderer's font map), so a
// thread counted out has let go of them.
struct RunningMark {
  ~RunningMark() { count_out(); }
};

void* thread_entry(void* arg) {
  thread_local RunningMark mark;
  std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(arg));
  (*body)();
  return nullptr;
}

}  // namespace

bool start_detached_thread(std::function<void()> body) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  bool ok = pthread_attr_setstacksize(&attr, kWorkerStackBytes) == 0 &&
            pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED) == 0;
  if (ok) {
    auto* owned = new std::function<void()>(std::move(body));
    RunningThreads& running = running_threads();
    {
      std::lock_guard<std::mutex> hold(running.lock);
      ++running.count;
    }
    pthread_t thread;
    ok = pthread_create(&thread, &attr, &thread_entry, owned) == 0;
    if (!ok) {
      delete owned;
      count_out();
    }
  }
  pthread_attr_destroy(&attr);
  return ok;
}

bool wait_for_detached_threads(std::chrono::milliseconds limit) {
  RunningThreads& running = running_threads();
  std::unique_lock<std::mutex> hold(running.lock);
  return running.ended.wait_for(hold, limit, [&] { return running.count == 0; });
}

ComputeResult crashed_result() {
  ComputeResult r;
  r.outcome = "INTERNAL_ERROR";
  r.message = kCrashMessage;
  return r;
}

void run_compute_job(ComputeJob job) {
  ComputeResult result;
  std::vector<FigureImage> figures;
  // The guard covers the drawing too: a crash while drawing loses the computed result,
  // since a result shown without the figures it promises would be a half answer.
  try {
    result = job.services->compute_result(*job.registration, job.request);
    if (result.solved && job.services->draw_figures) {
      figures = job.services->draw_figures(job.registration->accessor, result.request_text, job.dark, 2.0f);
    }
  } catch (...) {
    result = crashed_result();
    figures.clear();
  }
  job.sender.send(Computed{std::move(result), std::move(figures), job.generation, job.dark});
  // After the send, so the frame this wakes finds the message.
  if (job.ctx) job.ctx->request_repaint();
}

void rerender_figures(RedrawJob job) {
  for (FigureImage& figure : job.figures) {
    std::optional<RasterImage> image;
    if (job.services && job.services->rasterize_figure) image = job.services->rasterize_figure(figure.svg, job.dark, 2.0f);
    if (image) {
      figure.image = std::make_shared<const RasterImage>(std::move(*image));
    } else {
      figure.image.reset();
    }
  }
  job.sender.send(Redrawn{std::move(job.figures), job.generation, job.figures_token, job.dark});
  if (job.ctx) job.ctx->request_repaint();
}

}  // namespace orvane

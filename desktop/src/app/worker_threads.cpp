#include "worker_threads.hpp"

#include <pthread.h>

#include <memory>
#include <utility>

#include "la/registration.hpp"

namespace orvane {

namespace {

void* thread_entry(void* arg) {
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
    pthread_t thread;
    ok = pthread_create(&thread, &attr, &thread_entry, owned) == 0;
    if (!ok) delete owned;
  }
  pthread_attr_destroy(&attr);
  return ok;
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

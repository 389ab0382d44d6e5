/*
 * Runs the application's background jobs against fake services and checks what they put on the
 * results channel and how often they ask for a repaint. A job carries the channel's sender, the
 * repaint signal and a pointer to the services; the job functions are called on the test's own
 * thread, so their message can be read as soon as they return. The fakes take their orders from
 * one global set of knobs, which the fixture resets before its tests. The thread and wake-up tests
 * use real threads instead and hold them at known points with promises.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include "la/registration.hpp"
#include "results_channel.hpp"
#include "worker_threads.hpp"

namespace orvane {
namespace {

// ---- Fake services, steered by these knobs ----
struct Knobs {
  std::string outcome = "SOLVED";
  bool compute_throws = false;
  bool draw_throws = false;
  bool raster_fails_for_second = false;
  int draws = 0;
  bool draw_dark = false;
  float draw_scale = 0.0f;
  std::string drawn_request;
};
// Global because the services are plain function pointers, which cannot carry state of their own.
// The jobs run on the test's thread, so no lock is needed.
Knobs knobs;

ComputeResult fake_compute(const la::ModelRegistration&, const CapabilityPageData& request) {
  if (knobs.compute_throws) throw std::runtime_error("boom");
  ComputeResult r;
  r.outcome = knobs.outcome;
  r.solved = knobs.outcome == "SOLVED";
  r.message = r.solved ? "" : "A: expected a matrix";
  r.request_text = "{\"key\":\"" + request.key + "\"}";
  return r;
}
// The arguments are recorded before the throw, so a failing draw is still counted. The request
// text is copied because a view may not outlive the call.
std::vector<FigureImage> fake_draw(ModelAccessor, std::string_view request_text, bool dark, float scale) {
  ++knobs.draws;
  knobs.draw_dark = dark;
  knobs.draw_scale = scale;
  knobs.drawn_request = std::string(request_text);
  if (knobs.draw_throws) throw std::logic_error("drawing failed");
  FigureImage f;
  f.slug = "adjugate-live-1";
  f.svg = "<svg>1</svg>";
  auto img = std::make_shared<RasterImage>();
  img->width = img->height = 1;
  img->pixels = {1, 2, 3, 4};
  f.image = img;
  return {f, f};
}
// Writes its arguments into the first pixel so a test can read them back: the theme as the grey
// level, 200 or 20, and the scale times 100 as the alpha. Scale 2.0 gives 200; a scale of 2.56 or
// more would not fit the byte.
std::optional<RasterImage> fake_raster(std::string_view svg, bool dark, float scale) {
  if (knobs.raster_fails_for_second && svg == "<svg>2</svg>") return std::nullopt;
  RasterImage img;
  img.width = 2;
  img.height = 1;
  std::uint8_t v = dark ? 200 : 20;
  img.pixels = {v, v, v, static_cast<std::uint8_t>(scale * 100.0f), v, v, v, 255};
  return img;
}
// Jobs keep only a pointer to this table, so it has to outlive them; at namespace scope it does.
const WorkerServices kFakeServices{&fake_compute, &fake_draw, &fake_raster, nullptr};

struct ChannelFixture : ::testing::Test {
  void SetUp() override { knobs = Knobs{}; }
  ResultsChannel channel = make_results_channel();
  std::shared_ptr<RepaintSignal> repaint = std::make_shared<RepaintSignal>();

  // The sender is copied, not moved, so one test can make several jobs for the same channel.
  // Generation 7 is an arbitrary mark that must come back unchanged in the message.
  ComputeJob job(bool dark = false) {
    ComputeJob j;
    j.sender = channel.sender;
    j.request.key = "adjugate";
    j.registration = &la::linear_algebra_registration();
    j.ctx = repaint;
    j.generation = 7;
    j.dark = dark;
    j.services = &kFakeServices;
    return j;
  }
  // Does not wait, so the job must have finished before the call. The checks are EXPECT because
  // ASSERT cannot be used in a function that returns a value; an empty channel therefore yields a
  // default Computed, and the caller's own checks go on.
  Computed receive_computed() {
    std::optional<WorkerMessage> m = channel.receiver.try_receive();
    EXPECT_TRUE(m.has_value());
    EXPECT_TRUE(m && std::holds_alternative<Computed>(*m));
    return m ? std::get<Computed>(std::move(*m)) : Computed{};
  }
};

TEST_F(ChannelFixture, MessagesArriveInOrderFromManySenders) {
  constexpr int kThreads = 4, kEach = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([this, t] {
      ResultsSender sender = channel.sender;
      // The thread's number travels as the generation and the message's position as the token, so
      // the reader can tell the senders apart and check their order.
      for (int i = 0; i < kEach; ++i) sender.send(Redrawn{{}, static_cast<std::uint64_t>(t), static_cast<std::uint64_t>(i), false});
    });
  // All threads must have ended before the reading starts: the loop below stops at the first empty
  // read and would miss later messages.
  for (auto& th : threads) th.join();
  std::vector<std::uint64_t> last(kThreads, 0);
  std::vector<int> counts(kThreads, 0);
  while (auto m = channel.receiver.try_receive()) {
    const Redrawn& r = std::get<Redrawn>(*m);
    // A sender's first token is 0, the same as the initial value of last, so only the later
    // messages can be compared.
    if (counts[r.generation] > 0) {
      EXPECT_GT(r.figures_token, last[r.generation]);  // each sender keeps its order
    }
    last[r.generation] = r.figures_token;
    ++counts[r.generation];
  }
  for (int c : counts) EXPECT_EQ(c, kEach);
}

TEST_F(ChannelFixture, ASendAfterTheReceiverIsGoneIsDropped) {
  // A copy of the sender made while the channel is open; the receiver is then moved into a block
  // of its own and destroyed at its closing brace.
  ResultsSender sender = channel.sender;
  EXPECT_TRUE(sender.send(Redrawn{}));
  { ResultsReceiver gone = std::move(channel.receiver); }
  EXPECT_FALSE(sender.send(Redrawn{}));
  // A compute job on a closed channel still ends normally and still asks for a repaint.
  run_compute_job(job());
  EXPECT_EQ(repaint->requests.load(), 1u);
}

TEST_F(ChannelFixture, ASolvedComputationSendsItsFiguresDrawnAtScaleTwoForTheJobsTheme) {
  run_compute_job(job(true));
  Computed c = receive_computed();
  EXPECT_EQ(c.result.outcome, "SOLVED");
  EXPECT_EQ(c.generation, 7u);
  EXPECT_TRUE(c.dark);
  // One call of fake_draw returns two figures, hence two figures here but a single draw below.
  EXPECT_EQ(c.figures.size(), 2u);
  EXPECT_EQ(knobs.draws, 1);
  EXPECT_TRUE(knobs.draw_dark);
  EXPECT_FLOAT_EQ(knobs.draw_scale, 2.0f);
  EXPECT_EQ(knobs.drawn_request, "{\"key\":\"adjugate\"}");  // the result's own request text
  EXPECT_EQ(repaint->requests.load(), 1u);
}

TEST_F(ChannelFixture, AnUnsolvedComputationDrawsNoFigures) {
  knobs.outcome = "INVALID_INPUT";
  run_compute_job(job());
  Computed c = receive_computed();
  EXPECT_EQ(c.result.outcome, "INVALID_INPUT");
  EXPECT_TRUE(c.figures.empty());
  EXPECT_EQ(knobs.draws, 0);
}

TEST_F(ChannelFixture, ACrashInTheComputationOrInItsFiguresBecomesTheInternalError) {
  for (int which = 0; which < 2; ++which) {
    // Clears the first pass's knob; otherwise the computation would throw again in the second pass
    // and the drawing would never be reached.
    knobs = Knobs{};
    (which == 0 ? knobs.compute_throws : knobs.draw_throws) = true;
    run_compute_job(job());
    Computed c = receive_computed();
    EXPECT_EQ(c.result.outcome, "INTERNAL_ERROR");
    EXPECT_EQ(c.result.message, "This computation stopped unexpectedly. Try other inputs.");
    EXPECT_FALSE(c.result.solved);
    EXPECT_TRUE(c.result.lines.empty());
    // In the second pass the computation had already succeeded and had a request text, so this
    // shows that a failed drawing discards the whole result, not just the figures.
    EXPECT_TRUE(c.result.request_text.empty());
    EXPECT_TRUE(c.figures.empty());
    EXPECT_EQ(c.generation, 7u);
  }
}

// The repaint must come after the send, or the frame it wakes may find nothing.
std::atomic<bool> message_waiting_at_wake{false};
// The wake-up is a plain function without arguments, so it finds the fixture's receiver through
// this pointer.
ResultsReceiver* observed = nullptr;
void wake_and_look() {
  if (auto m = observed->try_receive()) message_waiting_at_wake = true;
}
TEST_F(ChannelFixture, TheRepaintIsRequestedAfterTheMessageIsSent) {
  observed = &channel.receiver;
  repaint->arm(&wake_and_look);
  run_compute_job(job());
  EXPECT_TRUE(message_waiting_at_wake.load());
}

TEST_F(ChannelFixture, AReRenderDrawsEveryFigureAgainForTheNewTheme) {
  RedrawJob j;
  j.sender = channel.sender;
  j.ctx = repaint;
  j.generation = 3;
  j.figures_token = 2;
  j.dark = true;
  j.services = &kFakeServices;
  for (int i = 1; i <= 2; ++i) {
    FigureImage f;
    f.slug = "s" + std::to_string(i);
    f.title = "t" + std::to_string(i);
    f.svg = "<svg>" + std::to_string(i) + "</svg>";
    // Both figures start with an image, so the null image expected for the second one shows that
    // the old theme's picture is not kept when drawing fails.
    f.image = std::make_shared<RasterImage>();
    j.figures.push_back(f);
  }
  knobs.raster_fails_for_second = true;
  rerender_figures(std::move(j));
  auto m = channel.receiver.try_receive();
  ASSERT_TRUE(m && std::holds_alternative<Redrawn>(*m));
  const Redrawn& r = std::get<Redrawn>(*m);
  EXPECT_EQ(r.generation, 3u);
  EXPECT_EQ(r.figures_token, 2u);
  EXPECT_TRUE(r.dark);
  ASSERT_EQ(r.figures.size(), 2u);
  ASSERT_NE(r.figures[0].image, nullptr);
  EXPECT_EQ(r.figures[0].image->pixels[0], 200);  // dark
  EXPECT_EQ(r.figures[0].image->pixels[3], 200);  // scale 2.0
  EXPECT_EQ(r.figures[1].image, nullptr);         // could not be drawn
  EXPECT_EQ(r.figures[1].slug, "s2");
  EXPECT_EQ(r.figures[1].svg, "<svg>2</svg>");
  EXPECT_EQ(repaint->requests.load(), 1u);
}

TEST(AppWorkerThreads, AWorkerThreadHasASixtyFourMebibyteStack) {
  std::promise<std::size_t> stack;
  auto got = stack.get_future();
  ASSERT_TRUE(start_detached_thread([&stack] {
    pthread_attr_t attr;
    std::size_t size = 0;
    // If the attributes cannot be read, size stays 0 and the test fails rather than passing by
    // accident.
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      pthread_attr_getstacksize(&attr, &size);
      pthread_attr_destroy(&attr);
    }
    stack.set_value(size);
  }));
  EXPECT_GE(got.get(), kWorkerStackBytes);
}

// A wake-up that stays inside until the test lets it out, as a worker's wake-up may still
// be inside the window system when the window starts tearing it down.
std::promise<void> wake_entered;
std::shared_future<void> wake_may_leave;
std::atomic<int> wakes{0};
// Counts first, then reports that it is inside, then blocks. The promise can be set only once, so
// the test needs a fresh one before it arms the signal.
void held_wake() {
  ++wakes;
  wake_entered.set_value();
  wake_may_leave.wait();
}

TEST(RepaintSignal, ADisarmWaitsForAWakeUpUnderWayAndLaterRequestsOnlyCount) {
  wake_entered = {};
  std::promise<void> leave;
  wake_may_leave = leave.get_future().share();
  auto repaint = std::make_shared<RepaintSignal>();
  repaint->arm(&held_wake);
  std::thread worker([repaint] { repaint->request_repaint(); });
  wake_entered.get_future().wait();

  // The async policy forces a real thread; a deferred call would not start until get, and the wait
  // below would not report a timeout.
  auto disarmed = std::async(std::launch::async, [repaint] { repaint->disarm(); });
  EXPECT_EQ(disarmed.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout)
      << "the disarm returned while a wake-up was still inside";
  // The wake-up has to be let out before the get, or the disarm and this thread would wait for
  // each other.
  leave.set_value();
  disarmed.get();
  worker.join();

  // The second request raises the request count to 2, while the wake count stays at 1.
  repaint->request_repaint();
  EXPECT_EQ(repaint->requests.load(), 2u);
  EXPECT_EQ(wakes.load(), 1) << "a request after the disarm woke the window";
}

// Per-thread state of a worker, like its answer cache: let go of when the thread ends.
std::atomic<bool> thread_state_released{false};
struct ThreadState {
  ~ThreadState() { thread_state_released = true; }
};
// A thread that uses this gets its own object, destroyed when that thread ends. The thread body
// below takes its address for that reason alone.
thread_local ThreadState thread_state;

TEST(AppWorkerThreads, TheWaitForDetachedThreadsEndsWhenTheLastOneHasLetGoOfItsState) {
  std::promise<void> release;
  // A shared future can be copied into the closure, so the thread holds its own handle to the
  // release.
  std::shared_future<void> released = release.get_future().share();
  ASSERT_TRUE(start_detached_thread([released] {
    (void)&thread_state;
    released.wait();
  }));
  EXPECT_FALSE(wait_for_detached_threads(std::chrono::milliseconds(50))) << "a thread is still running";
  release.set_value();
  EXPECT_TRUE(wait_for_detached_threads(std::chrono::seconds(10)));
  // Read straight after the wait, with no join: the wait must not end before the thread's
  // destructors have run.
  EXPECT_TRUE(thread_state_released.load());
}

}  // namespace
}  // namespace orvane

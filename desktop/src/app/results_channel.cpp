/*
 * Passes worker results to one receiver through a mutex-guarded queue that both ends share, so
 * either end may be destroyed first. Closing the receiver empties the queue and makes later sends
 * return false.
 */
#include "results_channel.hpp"

namespace orvane {

bool ResultsSender::send(WorkerMessage message) const {
  if (!state_) return false;
  std::lock_guard<std::mutex> guard(state_->lock);
  if (!state_->receiver_open) return false;
  state_->queue.push_back(std::move(message));
  return true;
}

ResultsReceiver::~ResultsReceiver() {
  // A moved-from receiver holds no state, so destroying it leaves the channel open for the one
  // that took over.
  if (!state_) return;
  std::deque<WorkerMessage> dropped;
  {
    std::lock_guard<std::mutex> guard(state_->lock);
    state_->receiver_open = false;
    dropped.swap(state_->queue);
  }
  // `dropped` releases the undelivered messages outside the lock.
}

std::optional<WorkerMessage> ResultsReceiver::try_receive() {
  if (!state_) return std::nullopt;
  std::lock_guard<std::mutex> guard(state_->lock);
  if (state_->queue.empty()) return std::nullopt;
  WorkerMessage message = std::move(state_->queue.front());
  state_->queue.pop_front();
  return message;
}

ResultsChannel make_results_channel() {
  auto state = std::make_shared<ChannelState>();
  return ResultsChannel{ResultsSender(state), ResultsReceiver(state)};
}

}  // namespace orvane

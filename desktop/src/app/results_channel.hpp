// The results channel: unbounded, first in first out, many senders and one receiver (the
// GUI thread). Sending never blocks; a send after the receiver is gone is dropped.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

#include "service_records.hpp"

namespace orvane {

struct Computed {
  ComputeResult result;
  std::vector<FigureImage> figures;  // at most four, empty unless solved
  std::uint64_t generation = 0;
  bool dark = false;  // the theme the figures were drawn for
};

struct Redrawn {
  std::vector<FigureImage> figures;
  std::uint64_t generation = 0;
  std::uint64_t figures_token = 0;  // the figure set these were re-drawn from
  bool dark = false;
};

using WorkerMessage = std::variant<Computed, Redrawn>;

struct ChannelState {
  std::mutex lock;
  std::deque<WorkerMessage> queue;
  bool receiver_open = true;
};

class ResultsSender {
 public:
  ResultsSender() = default;
  explicit ResultsSender(std::shared_ptr<ChannelState> state) : state_(std::move(state)) {}
  // False when the receiver is gone; the message is then dropped.
  bool send(WorkerMessage message) const;

 private:
  std::shared_ptr<ChannelState> state_;
};

class ResultsReceiver {
 public:
  ResultsReceiver() = default;
  explicit ResultsReceiver(std::shared_ptr<ChannelState> state) : state_(std::move(state)) {}
  ResultsReceiver(ResultsReceiver&&) = default;
  ResultsReceiver& operator=(ResultsReceiver&&) = default;
  ~ResultsReceiver();
  // The oldest message, or none when the channel is empty; never waits.
  std::optional<WorkerMessage> try_receive();

 private:
  std::shared_ptr<ChannelState> state_;
};

struct ResultsChannel {
  ResultsSender sender;
  ResultsReceiver receiver;
};
ResultsChannel make_results_channel();

}  // namespace orvane

// Key presses and releases on their way from the window system to Dear ImGui. Dear ImGui
// 1.86 reads a key as a state (down or up) once per frame, and the GLFW backend writes
// that state the moment an event arrives: a key pressed and released between two frames
// (a quick tap, a remote desktop, a typing tool) is up again before any frame looks, and
// the tap is lost. The queue hands the toolkit at most one change of each key per frame,
// so every press is seen down by one frame and every release seen up by the next.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace orvane {

// A key's press or release as the window system reports it; `key` indexes io.KeysDown.
struct KeyEvent {
  int key = 0;
  int scancode = 0;
  bool down = false;
  int mods = 0;
};

class KeyEventQueue {
 public:
  void push(const KeyEvent& event) { waiting_.push_back(event); }
  bool empty() const { return waiting_.empty(); }

  // Hands `apply` this frame's share of the waiting events, in the order they came: the
  // first waiting event of each key. A key's later events wait for later frames, in order.
  // `apply` must not push.
  template <class Apply>
  void deliver(Apply&& apply) {
    keys_this_frame_.clear();
    std::size_t kept = 0;
    for (const KeyEvent& event : waiting_) {
      if (seen_this_frame(event.key)) {
        waiting_[kept++] = event;
        continue;
      }
      keys_this_frame_.push_back(event.key);
      apply(event);
    }
    waiting_.resize(kept);
  }

 private:
  bool seen_this_frame(int key) const {
    return std::find(keys_this_frame_.begin(), keys_this_frame_.end(), key) != keys_this_frame_.end();
  }

  std::vector<KeyEvent> waiting_;
  std::vector<int> keys_this_frame_;  // kept between frames so that delivering allocates nothing
};

}  // namespace orvane

// Key presses and releases on their way from the window system to Dear ImGui. Dear ImGui
// 1.86 reads a key as a state (down or up) once per frame, and the GLFW backend writes
// that state the moment an event arrives: a key pressed and released between two frames
// (a quick tap, a remote desktop, a typing tool) is up again before any frame looks, and
// the tap is lost. The queue hands the toolkit the events in the order they came, a few
// per frame, so that each frame sees the keys as they were at a moment the user held
// them: every press is seen down by one frame, every release seen up by a later one, and
// a key pressed while Ctrl was held is seen with Ctrl down even when Ctrl was let go
// first.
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

  // Hands `apply` this frame's share of the waiting events, oldest first: up to and
  // including the first press, and never a second change of one key. A frame that saw a
  // press with a later change of any key would see that press in a state the user never
  // had (Ctrl+V read as V when Ctrl is let go first). The rest wait for later frames, in
  // order. `apply` must not push.
  template <class Apply>
  void deliver(Apply&& apply) {
    keys_this_frame_.clear();
    std::size_t taken = 0;
    while (taken < waiting_.size() && !seen_this_frame(waiting_[taken].key)) {
      const KeyEvent& event = waiting_[taken++];
      keys_this_frame_.push_back(event.key);
      apply(event);
      if (event.down) break;
    }
    waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(taken));
  }

 private:
  bool seen_this_frame(int key) const {
    return std::find(keys_this_frame_.begin(), keys_this_frame_.end(), key) != keys_this_frame_.end();
  }

  std::vector<KeyEvent> waiting_;
  std::vector<int> keys_this_frame_;  // kept between frames so that delivering allocates nothing
};

}  // namespace orvane

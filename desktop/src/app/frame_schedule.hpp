// When the window draws a frame. Drawing costs a whole frame of work (with software
// rendering, a sizeable share of a core), so the loop sleeps unless something changed:
// after input or a worker's result it draws a few frames, so that what they changed
// settles (a click takes two, a window opened by it is measured in one hidden frame
// before it shows); when the cursor of the text field being edited turns on or off, it
// draws the one frame that shows it.
#pragma once

#include <cstdint>
#include <optional>

namespace orvane {

inline constexpr int kSettleFrames = 6;

// What woke the sleeping loop.
enum class Wake : std::uint8_t { Input, Repaint, Blink };

class FrameSchedule {
 public:
  // Whether the loop may sleep: the frames asked for are drawn and no key change waits
  // for a frame of its own.
  bool may_sleep(bool keys_waiting) const { return frames_left_ <= 0 && !keys_waiting; }
  // The frames to draw from now, for what woke the loop (or arrived while it drew).
  void woke(Wake cause) { frames_left_ = cause == Wake::Blink ? 1 : kSettleFrames; }
  void drew() { --frames_left_; }

 private:
  int frames_left_ = kSettleFrames;  // the first frames settle the window
};

// Seconds from a text cursor's blink timer to its next turn on or off, and a hundredth
// more so that the frame surely falls after it. The toolkit shows the cursor while the
// timer is at most 0 (it starts at -0.3 after each keystroke) and then for the first 0.8
// s of every 1.2 s.
double seconds_to_next_blink(float cursor_timer);

// The blink timer of the text field being edited, when there is one and its cursor
// blinks. Reads the current toolkit context.
std::optional<float> editing_cursor_timer();

}  // namespace orvane

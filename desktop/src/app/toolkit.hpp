// What the application needs of the GUI toolkit beyond Dear ImGui's own context: a repaint
// request that any thread may make, and texture upload and release on the GUI thread.
// The window fills these with GLFW and OpenGL; the headless tests fill them with
// recorders, so the application state runs without a display.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

struct ImGuiContext;

namespace orvane {

// A repaint request from any thread: counts the request and wakes the GUI thread's
// event wait. Workers outlive the window, so the window disarms the wake-up before it
// tears its window system down; the lock makes the disarm wait for a wake-up already
// under way, and every later request only counts.
class RepaintSignal {
 public:
  std::atomic<std::uint64_t> requests{0};
  // `wake` must be callable from any thread while armed.
  void arm(void (*wake)()) {
    std::lock_guard<std::mutex> hold(lock_);
    wake_ = wake;
  }
  void disarm() { arm(nullptr); }
  void request_repaint() {
    requests.fetch_add(1, std::memory_order_relaxed);
    std::lock_guard<std::mutex> hold(lock_);
    if (wake_) wake_();
  }

 private:
  std::mutex lock_;
  void (*wake_)() = nullptr;
};

// Texture calls of the renderer, GUI thread only.
struct TextureApi {
  std::uint64_t (*create)(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height) = nullptr;
  void (*release)(std::uint64_t id) = nullptr;
};

// One uploaded texture; releasing the last reference releases the renderer's texture.
struct Texture {
  std::uint64_t id = 0;
  std::string name;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  void (*release)(std::uint64_t) = nullptr;
  Texture() = default;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  ~Texture() {
    if (release && id) release(id);
  }
};

struct ToolkitContext {
  ImGuiContext* imgui = nullptr;
  std::shared_ptr<RepaintSignal> repaint = std::make_shared<RepaintSignal>();
  TextureApi textures;
  // The theme preference: set by apply_theme; before that the window system's setting,
  // which X11 does not report, so the light theme.
  bool theme_dark = false;
};

}  // namespace orvane

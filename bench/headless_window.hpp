// A Dear ImGui context without a display for the window benchmarks: a fixed window size,
// no ini file, textures handed out as fresh ids and never freed, and the app (if one is
// made) destroyed before the context.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "desktop_app.hpp"

namespace orvane::bench {

inline std::uint64_t fake_texture(const std::uint8_t*, std::uint32_t, std::uint32_t) {
  static std::uint64_t id = 0;
  return ++id;
}
inline void no_release(std::uint64_t) {}
// A worker start that runs the worker's body at once, on the calling thread.
inline bool run_at_once(std::function<void()> body) {
  body();
  return true;
}

struct HeadlessWindow {
  HeadlessWindow() {
    ctx.imgui = ImGui::CreateContext();
    ImGui::SetCurrentContext(ctx.imgui);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1320, 860);
    io.DeltaTime = 1.0f / 60.0f;
    ctx.textures = {&fake_texture, &no_release};
  }
  ~HeadlessWindow() {
    app.reset();
    ImGui::DestroyContext(ctx.imgui);
  }
  HeadlessWindow(const HeadlessWindow&) = delete;
  HeadlessWindow& operator=(const HeadlessWindow&) = delete;

  ToolkitContext ctx;
  std::unique_ptr<DesktopApp> app;
};

}  // namespace orvane::bench

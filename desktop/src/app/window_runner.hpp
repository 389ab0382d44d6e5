// The native window: GLFW with an OpenGL 3 context, Dear ImGui's GLFW and OpenGL
// backends, an event loop that sleeps until input or a worker's repaint request, and
// figure textures with linear filtering and no mipmaps.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop_app.hpp"

namespace orvane {

struct WindowOptions {
  std::string title;
  int width = 1320;
  int height = 860;
  int min_width = 760;
  int min_height = 520;
  std::string app_id;  // the window's class, for the desktop to group it
  // The window icon as 8-bit RGBA pixels, rows top down; none when empty.
  int icon_width = 0;
  int icon_height = 0;
  std::vector<std::uint8_t> icon_rgba;
};

// Called once per frame after the frame is drawn and its buffers swapped, with the frame's
// number (from 1): a test program looks at the state the frame showed, once the window
// system has been handed its pixels. Optional.
using FrameObserver = std::function<void(DesktopApp& app, ToolkitContext& ctx, unsigned long frame)>;

// Opens the window, builds the application with `create` once the drawing context
// exists, and runs frames until the window is closed: returns 0. When the window or its
// context cannot be made, prints "Orvane could not open its window: {}" on standard
// error and returns 1.
int run_window(const WindowOptions& options,
               const std::function<std::unique_ptr<DesktopApp>(ToolkitContext&)>& create,
               const FrameObserver& observer = {});

}  // namespace orvane

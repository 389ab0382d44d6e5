#include "frame_schedule.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>

namespace orvane {

double seconds_to_next_blink(float cursor_timer) {
  // In single precision, as the toolkit decides: at a timer of 0.8f the cursor still shows.
  constexpr float kOn = 0.8f, kPeriod = 1.2f;
  constexpr double kAfter = 0.01;
  if (!(cursor_timer > 0.0f)) return static_cast<double>(kOn) - cursor_timer + kAfter;
  const float phase = std::fmod(cursor_timer, kPeriod);
  return static_cast<double>(phase <= kOn ? kOn - phase : kPeriod - phase) + kAfter;
}

std::optional<float> editing_cursor_timer() {
  const ImGuiContext* g = ImGui::GetCurrentContext();
  if (g == nullptr || !g->IO.ConfigInputTextCursorBlink) return std::nullopt;
  if (g->ActiveId == 0 || g->InputTextState.ID != g->ActiveId) return std::nullopt;
  return g->InputTextState.CursorAnim;
}

}  // namespace orvane

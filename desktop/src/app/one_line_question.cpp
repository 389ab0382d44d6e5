/*
 * Replaces the toolkit's clipboard reader for the life of an object and puts the saved function
 * and its user data back at the end.
 */
#include "one_line_question.hpp"

#include <imgui.h>

#include "ov/ask.hpp"

namespace orvane {

OneLinePaste::OneLinePaste() {
  ImGuiIO& io = ImGui::GetIO();
  get_ = io.GetClipboardTextFn;
  data_ = io.ClipboardUserData;
  io.GetClipboardTextFn = &OneLinePaste::pasted;
  io.ClipboardUserData = this;
}

OneLinePaste::~OneLinePaste() {
  ImGuiIO& io = ImGui::GetIO();
  io.GetClipboardTextFn = get_;
  io.ClipboardUserData = data_;
}

const char* OneLinePaste::pasted(void* self) {
  auto* paste = static_cast<OneLinePaste*>(self);
  const char* text = paste->get_ ? paste->get_(paste->data_) : nullptr;
  if (text == nullptr) return nullptr;
  // Held in the member because the caller reads the returned pointer after this function ends.
  paste->text_ = ov::question_on_one_line(text);
  return paste->text_.c_str();
}

}  // namespace orvane

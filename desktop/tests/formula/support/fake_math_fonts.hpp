// A text measurer with simple, exact metrics: every character is half an em wide and
// the first glyph's baseline lies 0.8 em below the top of the run.
#pragma once

#include <memory>
#include <string>

#include "orvane/typesetter.hpp"

namespace orvane::testing {

class FakeMathFonts : public MathFonts {
 public:
  std::shared_ptr<const MathTextRun> layout_text(std::string_view text, std::string_view family, float size,
                                                 std::uint32_t colour) const override {
    auto run = std::make_shared<MathTextRun>();
    run->text = std::string(text);
    run->family = std::string(family);
    run->size = size;
    run->colour = colour;
    std::size_t chars = 0;
    for (char c : text) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    run->width = 0.5f * size * static_cast<float>(chars);
    if (chars > 0) run->baseline = 0.8f * size;
    return run;
  }
};

}  // namespace orvane::testing

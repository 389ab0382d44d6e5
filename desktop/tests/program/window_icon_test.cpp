/*
 * Checks the built-in window icon twice, by walking its raw PNG chunks and by decoding it to
 * pixels, then checks that the decoder refuses bad input.
 */
#include "window_icon.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Bytes 0, 0, 1, 0 give 256. Widening before the shift keeps a high first byte from overflowing a
// signed int.
std::uint32_t be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

TEST(WindowIcon, IsAPlain256SquareRgbaPng) {
  std::span<const std::uint8_t> png = orvane::window_icon_png();
  // Signature, IHDR chunk (12 bytes around 13 of data) and an empty IEND; this also keeps the
  // header reads below in bounds.
  ASSERT_GT(png.size(), 8u + 25u + 12u);
  const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  ASSERT_TRUE(std::equal(signature, signature + 8, png.begin()));
  std::vector<std::string> chunks;
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length = be32(&png[at]);
    chunks.emplace_back(reinterpret_cast<const char*>(&png[at + 4]), 4);
    if (chunks.size() == 1) {
      EXPECT_EQ(be32(&png[at + 8]), 256u);   // width
      EXPECT_EQ(be32(&png[at + 12]), 256u);  // height
      EXPECT_EQ(png[at + 16], 8);            // bits per channel
      EXPECT_EQ(png[at + 17], 6);            // RGBA
      EXPECT_EQ(png[at + 20], 0);            // not interlaced
    }
    // Length, type and CRC take 12 bytes besides the data.
    at += 12 + length;
  }
  // An extra metadata chunk or a second IDAT fails here.
  EXPECT_EQ(chunks, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));

  auto icon = orvane::decode_png_rgba(png);
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon->width, 256);
  EXPECT_EQ(icon->height, 256);
  EXPECT_EQ(icon->rgba.size(), 256u * 256u * 4u);
  EXPECT_EQ(icon->rgba[3], 0) << "the corner is transparent";
  // Alpha of column 20, row 128: byte 131155.
  EXPECT_EQ(icon->rgba[(128 * 256 + 20) * 4 + 3], 255) << "the square is opaque";
}

TEST(WindowIcon, DataThatIsNoPngDoesNotDecode) {
  const std::uint8_t junk[] = {0x89, 'P', 'N', 'G', 1, 2, 3};
  EXPECT_FALSE(orvane::decode_png_rgba(junk).has_value());
  EXPECT_FALSE(orvane::decode_png_rgba({}).has_value());
}

}  // namespace

/*
 * Writes numbers as text for figure markup and supplies opening tags and series class names; the
 * append functions convert through a stack buffer, and the string-returning ones wrap them.
 */
#include "svg_text.hpp"

#include <charconv>

#include "ov/figures.hpp"
#include "ov/text.hpp"

namespace ov::svg {

void append_fixed(std::string& out, double x, int decimals) {
  char buf[400];  // the largest double in fixed form with two decimals fits
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
  // A failed conversion adds nothing, but infinity and NaN convert without error as "inf" and
  // "nan", so finiteness must be checked beforehand.
  if (ec != std::errc()) return;
  out.append(buf, end);
}

std::string fixed(double x, int decimals) {
  std::string out;
  append_fixed(out, x, decimals);
  return out;
}

void append_shortest(std::string& out, double x) {
  // Tiny values need the most room: 5e-324 takes 326 characters.
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
  if (ec != std::errc()) return;
  out.append(buf, end);
}

std::string shortest(double x) {
  std::string out;
  append_shortest(out, x);
  return out;
}

std::string sig_text(double x, int digits) { return xml_escape(format_shown_digits(x, digits)); }

void open_plot_clip(std::string& out) {
  // The rectangle repeats kPlotLeft, kPlotTop, kPlotWidth and kPlotHeight as literals, so both
  // must change together. The group is left open for the caller to close.
  out += "<clipPath id=\"CLIPID\"><rect x=\"96\" y=\"44\" width=\"408\" height=\"234\"/></clipPath>"
         "<g clip-path=\"url(#CLIPID)\">";
}

void open_gridlines(std::string& out) { out += "<g mask=\"url(#CLIPID-g)\">"; }

namespace {
const char* const kLine[] = {"ovp-c", "ovp-c2", "ovp-c3", "ovp-c4"};
const char* const kDot[] = {"ovp-d", "ovp-d2", "ovp-d3", "ovp-d4"};
const char* const kBar[] = {"ovp-b", "ovp-b2", "ovp-b3", "ovp-b4"};
const char* const kBand[] = {"ovp-s", "ovp-s2", "ovp-s3", "ovp-s4"};
const char* const kSwatch[] = {"ovp-w", "ovp-w2", "ovp-w3", "ovp-w4"};
}  // namespace

// The divisor must equal the table length; index 4 wraps to "ovp-c".
const char* line_class(std::size_t i) { return kLine[i % 4]; }
const char* dot_class(std::size_t i) { return kDot[i % 4]; }
const char* bar_class(std::size_t i) { return kBar[i % 4]; }
const char* band_class(std::size_t i) { return kBand[i % 4]; }
const char* band_swatch_class(std::size_t i) { return kSwatch[i % 4]; }

}  // namespace ov::svg

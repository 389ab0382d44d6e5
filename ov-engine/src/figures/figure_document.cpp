// The figure document: one line of SVG with a fixed root element, the one style sheet,
// an accessible title and description, and the drawer's body with its clip ids.
#include "svg_text.hpp"
#include "text_grounds.hpp"
#include "ov/figures.hpp"

namespace ov {

// Texts have inks of their own, darker than the lines' colours of the same hue: the tick
// grey #777381 clears 4.5:1 on the white canvas, and the label grey #5d5b66 and the green
// #0f6949 clear it also over any shaded band, where legends and the marked point's label
// stand. The desktop's dark theme swaps these three inks and the line grey #8a8794 as
// text, so they appear here only in exactly this form.
//
// A chart's gridlines stop short of every text: they are drawn through a mask that the
// document writes, which leaves out a clear ground about each text (text_grounds.hpp),
// so that whatever else lies under a label (the canvas, a shaded band) shows up to its
// glyphs. A band's legend swatch is edged in the band's full colour, which stands out
// from the canvas at 3:1 in both themes where the band's pale fill alone would not.
const std::string_view FIGURE_STYLE =
    ".ovp-g{stroke:#8a879455;stroke-width:1}"
    ".ovp-f{fill:none;stroke:#8a8794}"
    ".ovp-t{fill:#777381;font-family:ui-monospace,Menlo,Consolas,monospace;font-size:14px}"
    ".ovp-l{fill:#5d5b66;font-size:15px;font-weight:600}"
    ".ovp-c{fill:none;stroke:#e0306f;stroke-width:2.6;stroke-linejoin:round;stroke-linecap:round}"
    ".ovp-c2,.ovp-c3,.ovp-c4{fill:none;stroke-width:2.4;stroke-linejoin:round;stroke-linecap:round}"
    ".ovp-c2{stroke:#18a874}"
    ".ovp-c3{stroke:#7a5cf0}"
    ".ovp-c4{stroke:#8a8794;stroke-width:1.8}"
    ".ovp-m{fill:#18a874;stroke:#8a8794;stroke-width:1}"
    ".ovp-mt{fill:#0f6949;font-family:ui-monospace,Menlo,Consolas,monospace;font-size:15px;font-weight:600}"
    ".ovp-d{fill:#e0306f}"
    ".ovp-d2{fill:#18a874}"
    ".ovp-d3{fill:#7a5cf0}"
    ".ovp-d4{fill:#8a8794}"
    ".ovp-b{fill:#e0306f99}"
    ".ovp-b2{fill:#18a87499}"
    ".ovp-b3{fill:#7a5cf099}"
    ".ovp-b4{fill:#8a879473}"
    ".ovp-s{fill:#e0306f40}"
    ".ovp-s2{fill:#18a87440}"
    ".ovp-s3{fill:#7a5cf040}"
    ".ovp-s4{fill:#8a879440}"
    ".ovp-w{fill:#e0306f40;stroke:#e0306f;stroke-width:1.5}"
    ".ovp-w2{fill:#18a87440;stroke:#18a874;stroke-width:1.5}"
    ".ovp-w3{fill:#7a5cf040;stroke:#7a5cf0;stroke-width:1.5}"
    ".ovp-w4{fill:#8a879440;stroke:#8a8794;stroke-width:1.5}"
    ".ovp-bt{fill:#5d5b66;font-size:13px;font-weight:600}"
    ".ovp-lt{fill:#5d5b66;font-size:13px}"
    ".ovp-k{fill:none;stroke:#8a8794;stroke-width:2}"
    ".ovp-vt{fill:#0f6949;font-family:ui-monospace,Menlo,Consolas,monospace;font-size:13px}"
    ".ovp-hp{fill:#e0306f}"
    ".ovp-hn{fill:#7a5cf0}"
    ".ovp-ht{fill:#5d5b66;font-family:ui-monospace,Menlo,Consolas,monospace}";

void add_figure(std::vector<Figure>& figures, std::string_view figure_key, std::string_view inputs_tail,
                std::optional<DrawnFigure> drawing) {
  if (!drawing) return;
  if (figures.size() >= 4) return;
  std::string caption = std::move(drawing->caption);
  caption += inputs_tail;
  const std::string n = std::to_string(figures.size() + 1);
  const std::string doc_id = "ovr-" + std::string(figure_key) + "-" + n;
  const std::string clip_id = doc_id + "-k";

  std::string svg;
  svg.reserve(drawing->body.size() + FIGURE_STYLE.size() + 512);
  svg += "<svg class=\"ovp\" viewBox=\"0 0 520 340\" role=\"img\" aria-labelledby=\"" + doc_id +
         "-t\" aria-describedby=\"" + doc_id +
         "-d\" xmlns=\"http://www.w3.org/2000/svg\" font-family=\"system-ui, sans-serif\" font-size=\"12\" "
         "width=\"520\" height=\"340\"><style>";
  svg += FIGURE_STYLE;
  svg += "</style><title id=\"" + doc_id + "-t\">" + xml_escape(drawing->title) + "</title><desc id=\"" + doc_id +
         "-d\">" + xml_escape(caption) + "</desc>";
  const std::string_view body = drawing->body;
  constexpr std::string_view kToken = "CLIPID";
  for (std::size_t at = 0;;) {
    const std::size_t hit = body.find(kToken, at);
    if (hit == std::string_view::npos) {
      svg.append(body.substr(at));
      break;
    }
    svg.append(body.substr(at, hit - at));
    svg += clip_id;
    at = hit + kToken.size();
  }
  // The gridlines' mask: the whole canvas but the ground of every text.
  const std::string mask_id = clip_id + "-g";
  if (svg.find("url(#" + mask_id + ")") != std::string::npos) {
    svg += "<mask id=\"" + mask_id +
           "\" maskUnits=\"userSpaceOnUse\" x=\"0\" y=\"0\" width=\"520\" height=\"340\"><rect width=\"520\" "
           "height=\"340\" fill=\"#fff\"/>";
    for (const svg::Box& ground : svg::text_grounds(body))
      svg::emit(svg, "<rect x=\"", svg::Fixed{ground.left}, "\" y=\"", svg::Fixed{ground.top}, "\" width=\"",
                svg::Fixed{ground.right - ground.left}, "\" height=\"", svg::Fixed{ground.bottom - ground.top},
                "\" rx=\"3\"/>");
    svg += "</mask>";
  }
  svg += "</svg>";
  figures.push_back(Figure{std::string(figure_key) + "-live-" + n, std::move(drawing->title), std::move(svg),
                           std::move(caption)});
}

}  // namespace ov

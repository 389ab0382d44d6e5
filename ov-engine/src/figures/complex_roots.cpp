// Complex numbers of an answer as points of the complex plane, with the line each one
// traces while one input runs over its sample range (a root locus), and a dashed unit
// circle when an output speaks of a radius.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "label_place.hpp"
#include "svg_text.hpp"
#include "ov/figure_sampler.hpp"
#include "ov/figures.hpp"
#include "ov/text.hpp"

namespace ov {
namespace {

// Reads up to four outputs that hold both "re" and "im", marks each on the complex plane and, when
// an input varies, solves again over its range to draw the path each one follows. Names are
// gathered first, and tracks and sample slots share their index. The view is then fitted around
// the points found, so nothing can be drawn before sampling ends. Labels come last, because their
// placement needs the circle, the tracks and the markers as obstacles.
struct ComplexRoot {
  std::string symbol;
  double re;
  double im;
};

struct RootSample {
  // The varied input's value in this solve. Samples are solved out of order and sorted by it
  // afterwards.
  double value;
  std::vector<std::optional<std::pair<double, double>>> roots;  // one per complex output name
};

std::string root_text(const ComplexRoot& root) { return root.symbol + " = " + complex_text(root.re, root.im); }

}  // namespace

// Takes the larger of min(left, 9) and 30% of the remaining budget, then caps it at 31. With 45
// left that is max(9, 13) = 13 samples, and with 20 left it is max(9, 6) = 9.
std::size_t root_sample_count(std::uint64_t left) {
  const auto tenths = static_cast<std::uint64_t>(std::floor(0.3 * static_cast<double>(left)));
  std::uint64_t n = std::max<std::uint64_t>(std::min<std::uint64_t>(left, 9), tenths);
  // The result is at least 2 even when nothing is left, so the caller still has to ask
  // sampling_open before each solve.
  if (n < 3) n = 2;
  return static_cast<std::size_t>(std::min<std::uint64_t>(n, 31));
}

std::optional<DrawnFigure> draw_complex_roots(Sampler& sampler, const PlannerContext& context,
                                              const VariedInput* varied) {
  std::vector<std::string> names;
  for (const FigureOutput& out : context.outputs) {
    if (names.size() == 4) break;
    // Having both keys is enough to claim a name here. Whether the parts are finite numbers is
    // decided later by complex_from_json, so a name can have a track and yet no marker.
    if (out.value.is_object() && out.value.find("re") != nullptr && out.value.find("im") != nullptr)
      names.push_back(out.symbol);
  }
  if (names.empty()) return std::nullopt;

  std::vector<ComplexRoot> roots;
  for (const std::string& name : names)
    if (auto z = complex_from_json(find_output(context.outputs, name)->value))
      roots.push_back(ComplexRoot{name, z->first, z->second});

  std::vector<std::vector<PathPoint>> tracks(names.size());
  SampleRange range;
  if (varied != nullptr) {
    range = sample_range(*varied);
    const std::vector<double> values = sample_values(*varied, root_sample_count(samples_left(sampler)));
    std::vector<RootSample> samples;
    // Coarse to fine, so that a sampler closing early still leaves points spread over
    // the whole range.
    for (std::size_t index : refinement_order(values.size())) {
      if (!sampling_open(sampler)) break;
      std::optional<Answer> answer = sample_solve(sampler, inputs_with_value(context.inputs, *varied, values[index]));
      // A failed solve is left out, and the track then joins the neighbouring samples directly.
      if (!answer) continue;
      const std::vector<FigureOutput> outputs =
          collect_outputs(sampler_model(sampler), sampler.key, std::move(*answer));
      RootSample sample{values[index], {}};
      for (const std::string& name : names) {
        const FigureOutput* out = find_output(outputs, name);
        // A slot is pushed even when the output is absent or unreadable. Skipping it would shift
        // the later roots onto another name's track.
        sample.roots.push_back(out != nullptr ? complex_from_json(out->value) : std::nullopt);
      }
      samples.push_back(std::move(sample));
    }
    // Undoes the coarse-to-fine order. Without it the path would jump back and forth across the
    // range instead of following the input.
    std::stable_sort(samples.begin(), samples.end(),
                     [](const RootSample& a, const RootSample& b) { return a.value < b.value; });
    for (const RootSample& sample : samples)
      for (std::size_t k = 0; k < names.size(); ++k)
        if (sample.roots[k]) tracks[k].push_back(*sample.roots[k]);
  }

  bool unit_circle = false;
  for (const FigureOutput& out : context.outputs)
    if (out.meaning.find("radius") != std::string::npos || out.symbol == "radius") unit_circle = true;

  // The origin is among the points to fit, so the lists are non-empty even when no root could be
  // read.
  std::vector<double> xs{0.0}, ys{0.0};
  if (unit_circle) {
    xs.insert(xs.end(), {-1.0, 1.0});
    ys.insert(ys.end(), {-1.0, 1.0});
  }
  for (const auto& track : tracks)
    for (const PathPoint& p : track) xs.push_back(p->first), ys.push_back(p->second);
  for (const ComplexRoot& root : roots) xs.push_back(root.re), ys.push_back(root.im);
  const auto [xa, ya] = plane_view(xs, ys);

  DrawnFigure fig;
  std::string& svg = fig.body;
  draw_axes(svg, &xa, &ya, "Real part", "Imaginary part", context.answer_line);
  svg::open_plot_clip(svg);
  // What the roots' labels keep clear of: the circle, the tracks and every root's marker.
  svg::Obstacles taken;
  if (unit_circle) {
    const double ox = axis_pixel(xa, 0.0), oy = axis_pixel(ya, 0.0);
    // The radius is measured along the real axis alone, so the circle is true only while
    // plane_view gives both axes the same scale.
    const double r = std::fabs(axis_pixel(xa, 1.0) - ox);
    if (svg::all_finite({ox, oy, r})) {
      svg += "<circle class=\"ovp-c4\" stroke-dasharray=\"5 4\" cx=\"" + svg::fixed(ox) + "\" cy=\"" + svg::fixed(oy) +
             "\" r=\"" + svg::fixed(r) + "\"/>";
      constexpr int kSides = 48;  // the circle as a polygon, for the labels
      // Each chord spans 7.5 degrees and strays from the arc by about 0.2% of the radius, close
      // enough for keeping labels off it.
      for (int k = 0; k < kSides; ++k) {
        const double a0 = 2 * std::numbers::pi * k / kSides, a1 = 2 * std::numbers::pi * (k + 1) / kSides;
        taken.lines.push_back(svg::Segment{ox + r * std::cos(a0), oy + r * std::sin(a0), ox + r * std::cos(a1),
                                           oy + r * std::sin(a1)});
      }
    }
  }
  for (std::size_t k = 0; k < tracks.size(); ++k) {
    svg::add_path_segments(taken.lines, tracks[k], xa, ya);
    const std::string d = path_data(tracks[k], xa, ya);
    if (d.empty()) continue;
    svg += "<path class=\"";
    svg += svg::line_class(k);
    svg += "\" d=\"" + d + "\"/>";
  }
  // Ends the clipped group before the markers and labels, so those near the edge of the plot are
  // not cut off.
  svg += "</g>";
  // Needs its own pass: with the boxes of all markers known before the first label is placed, an
  // early label can avoid a marker drawn later. The box matches the marker's radius of 6.
  for (const ComplexRoot& root : roots) {
    const double px = axis_pixel(xa, root.re), py = axis_pixel(ya, root.im);
    if (svg::all_finite({px, py})) taken.boxes.push_back(svg::Box{px - 6, py - 6, px + 6, py + 6});
  }
  for (const ComplexRoot& root : roots) {
    const double px = axis_pixel(xa, root.re), py = axis_pixel(ya, root.im);
    if (!svg::all_finite({px, py})) continue;
    svg += "<circle class=\"ovp-m\" cx=\"" + svg::fixed(px) + "\" cy=\"" + svg::fixed(py) + "\" r=\"6\"/>";
    // Inside the plane a root goes by its plain name, as titles name values.
    const std::string label = output_name(context.outputs, root.symbol) + " = " + complex_text(root.re, root.im);
    // When no place is found the marker stays without a label. A placed label becomes an obstacle
    // for the ones after it.
    if (const auto place = svg::place_point_label(px, py, 6, label, kChartTitleStyle, svg::kMarkerTextMetrics, taken)) {
      svg::draw_placed_label(svg, *place, "ovp-mt");
      taken.boxes.push_back(place->box);
    }
  }

  fig.title = varied == nullptr ? "The roots in the complex plane"
                                : "The roots in the complex plane as " + varied_input_label(*varied) + " varies";
  std::string listed;
  for (const ComplexRoot& root : roots) listed += (listed.empty() ? "" : ", ") + root_text(root);
  fig.caption = "Your inputs give " + listed + ".";
  if (varied != nullptr) {
    fig.caption += " The lines trace each root as " + varied_input_label(*varied) + " runs from " +
                   format_shown_digits(range.lo, 4) + " to " + format_shown_digits(range.hi, 4) +
                   " (the other inputs as entered).";
  }
  if (unit_circle) fig.caption += " Dashed: the unit circle.";
  return fig;
}

}  // namespace ov

// Checks that a figure document is sound SVG: it parses as XML, its style sheet is the
// one figure style, its ids are unique, every url(#...) reference resolves and every
// numeric attribute is a finite number. Figure tests link libxml2 for it. Also the
// substring tests the figure tests read their documents and captions with.
#pragma once

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "ov/figures.hpp"

namespace ov {

// How many times part stands in text (overlapping matches counted).
inline std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

inline bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

namespace svg_check_detail {

inline std::string attr_text(xmlAttr* a) {
  xmlChar* v = xmlNodeListGetString(a->doc, a->children, 1);
  std::string out = v ? reinterpret_cast<const char*>(v) : "";
  xmlFree(v);
  return out;
}

inline bool is_numeric_attribute(const std::string& name) {
  static const std::set<std::string> kNames = {"x",  "y",  "width", "height", "cx",        "cy",          "r",
                                               "x1", "y1", "x2",    "y2",     "font-size", "fill-opacity"};
  return kNames.count(name) != 0;
}

// Attributes whose value is a list of numbers among letters and separators.
inline bool is_number_list_attribute(const std::string& name) {
  return name == "d" || name == "viewBox" || name == "transform" || name == "stroke-dasharray";
}

inline bool finite_number_text(const std::string& text) {
  if (text.empty()) return false;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  return *end == '\0' && std::isfinite(v);
}

inline void walk(xmlNode* node, std::vector<std::string>& ids, std::vector<std::string>& refs,
                 std::vector<std::string>& faults) {
  for (xmlNode* n = node; n != nullptr; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    for (xmlAttr* a = n->properties; a != nullptr; a = a->next) {
      const std::string name = reinterpret_cast<const char*>(a->name);
      const std::string value = attr_text(a);
      if (name == "id") ids.push_back(value);
      for (std::size_t at = value.find("url(#"); at != std::string::npos; at = value.find("url(#", at + 1)) {
        const std::size_t close = value.find(')', at);
        refs.push_back(value.substr(at + 5, close == std::string::npos ? std::string::npos : close - at - 5));
      }
      if (is_numeric_attribute(name) && !finite_number_text(value)) faults.push_back(name + "=\"" + value + "\"");
      if (is_number_list_attribute(name) && (value.find("nan") != std::string::npos ||
                                             value.find("inf") != std::string::npos))
        faults.push_back(name + "=\"" + value + "\"");
    }
    walk(n->children, ids, refs, faults);
  }
}

}  // namespace svg_check_detail

inline ::testing::AssertionResult IsSoundFigureDocument(const std::string& svg) {
  xmlDoc* doc = xmlReadMemory(svg.data(), static_cast<int>(svg.size()), "figure.svg", "UTF-8",
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (doc == nullptr) return ::testing::AssertionFailure() << "not well-formed XML: " << svg;
  auto fail = [&](const std::string& why) {
    xmlFreeDoc(doc);
    return ::testing::AssertionFailure() << why << " in " << svg;
  };
  xmlNode* root = xmlDocGetRootElement(doc);
  if (root == nullptr || std::strcmp(reinterpret_cast<const char*>(root->name), "svg") != 0)
    return fail("the root is not svg");
  xmlNode* style = root->children;
  while (style != nullptr && style->type != XML_ELEMENT_NODE) style = style->next;
  if (style == nullptr || std::strcmp(reinterpret_cast<const char*>(style->name), "style") != 0)
    return fail("the first child is not the style sheet");
  xmlChar* css = xmlNodeGetContent(style);
  const bool same_style = css != nullptr && std::string(reinterpret_cast<const char*>(css)) == FIGURE_STYLE;
  xmlFree(css);
  if (!same_style) return fail("the style sheet differs from the figure style");

  std::vector<std::string> ids, refs, faults;
  svg_check_detail::walk(root, ids, refs, faults);
  std::set<std::string> unique(ids.begin(), ids.end());
  if (unique.size() != ids.size()) return fail("an id is used twice");
  for (const std::string& r : refs)
    if (unique.count(r) == 0) return fail("url(#" + r + ") names no element");
  if (!faults.empty()) return fail("a numeric attribute is not a finite number: " + faults.front());
  xmlFreeDoc(doc);
  return ::testing::AssertionSuccess();
}

// A drawer's body wrapped as figure 1 of a test key, ready for IsSoundFigureDocument.
inline std::string document_of(const std::string& body, const std::string& title = "T",
                               const std::string& caption = "C") {
  std::vector<Figure> figures;
  add_figure(figures, "test-key", " Your inputs: x = 1.", DrawnFigure{title, body, caption});
  return figures.front().svg;
}

}  // namespace ov

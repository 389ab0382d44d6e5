// Private helpers shared by the builders of nodes, sums and products.
#pragma once

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "ov/sym.hpp"

namespace ov::sym_detail {

struct SymLess {
  bool operator()(const SymExpr& a, const SymExpr& b) const { return sym_expr_cmp(a, b) < 0; }
};

// Two expressions as an argument list, moved in (a braced list would copy them).
inline std::vector<SymExpr> two_args(SymExpr a, SymExpr b) {
  std::vector<SymExpr> args;
  args.reserve(2);
  args.push_back(std::move(a));
  args.push_back(std::move(b));
  return args;
}

inline void stable_sort_exprs(std::vector<SymExpr>& xs) { std::stable_sort(xs.begin(), xs.end(), SymLess{}); }

// One level of flattening: the children of a nested node of the given kind take its place.
inline std::vector<SymExpr> flatten(std::vector<SymExpr> xs, SymKind kind) {
  bool nested = false;
  for (const SymExpr& x : xs) nested = nested || x.is(kind);
  if (!nested) return xs;
  std::vector<SymExpr> out;
  out.reserve(xs.size() + 4);
  for (SymExpr& x : xs) {
    if (x.is(kind)) {
      for (const SymExpr& c : x.args()) out.push_back(c);
    } else {
      out.push_back(std::move(x));
    }
  }
  return out;
}

}  // namespace ov::sym_detail

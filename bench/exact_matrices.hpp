// Random exact matrices shared by the benchmarks of the exact kernels: entries p/q with
// |p| <= 99 and q in {1, 2, 3, 5, 10}, the same for every run of a seed, and their form
// as script values (a List of row Lists of Fractions).
#pragma once

#include <gmpxx.h>

#include <random>
#include <vector>

#include "ov/boxes.hpp"
#include "ov/exact.hpp"

namespace bench {

using RationalMatrix = std::vector<std::vector<mpq_class>>;

inline mpq_class random_pq_entry(std::mt19937& rng) {
  static const long dens[] = {1, 2, 3, 5, 10};
  const long p = std::uniform_int_distribution<long>(-99, 99)(rng);
  mpq_class x(p, dens[std::uniform_int_distribution<int>(0, 4)(rng)]);
  x.canonicalize();
  return x;
}

inline RationalMatrix random_pq_matrix(std::mt19937& rng, std::size_t rows, std::size_t cols) {
  RationalMatrix m(rows, std::vector<mpq_class>(cols));
  for (auto& row : m)
    for (mpq_class& x : row) x = random_pq_entry(rng);
  return m;
}

inline ov::ScriptValue as_fractions(const RationalMatrix& m) {
  ov::ValueVec rows;
  for (const auto& row : m) {
    ov::ValueVec items;
    for (const mpq_class& x : row) items.push_back(ov::new_fraction_value(x));
    rows.push_back(ov::value_new_list(std::move(items)));
  }
  return ov::value_new_list(std::move(rows));
}

}  // namespace bench

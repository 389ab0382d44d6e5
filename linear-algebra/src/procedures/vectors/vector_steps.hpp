// The steps the vector procedures are written in, all of them shared with the other
// families: the runtime operations, the values results are built from, exact numbers
// and numbers at unit size (procedures/steps/).
#pragma once

#include "procedures/steps/exact_numbers.hpp"
#include "procedures/steps/result_values.hpp"
#include "procedures/steps/runtime_operations.hpp"
#include "procedures/steps/unit_size.hpp"

// A public header that reaches a private header by a relative path, and one by its bare
// name.
#pragma once

#include <vector>

#include "../../src/alpha/alpha.hpp"
#include "alpha.hpp"
#include "ov/other.hpp"

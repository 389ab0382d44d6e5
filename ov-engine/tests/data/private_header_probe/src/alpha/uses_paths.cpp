// A source that reaches the other layer's private header by paths in angle brackets; its
// other includes are as they should be.
#include <../beta/beta.hpp>
#include <beta/beta.hpp>
#include <unicode/uchar.h>
#include <vector>

#include "alpha.hpp"
#include "ov/public.hpp"

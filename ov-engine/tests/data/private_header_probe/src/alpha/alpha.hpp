// A private header of the probed layer.
#pragma once

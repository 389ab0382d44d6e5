// A private header of another layer.
#pragma once

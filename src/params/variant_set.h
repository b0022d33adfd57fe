#pragma once
// The variant sets live with the registry; this header keeps the parameter tables' include.

#include "shell/variant_sets.h"

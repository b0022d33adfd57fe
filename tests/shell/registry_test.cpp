#include <gtest/gtest.h>

#include "shell/variant_registry.h"

namespace tess {
namespace {

TEST(VariantRegistry, HoldsFortyProducts) { EXPECT_EQ(allVariants().size(), 40u); }

} // namespace
} // namespace tess

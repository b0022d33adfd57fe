#include "shell/ui/step_registry.h"

namespace tess {

// Each subsystem that owns steps declares its register function here and calls it below.
void registerDescribeSteps(StepRegistry& registry);

void registerAllSteps(StepRegistry& registry) {
  (void)registry;
  registerDescribeSteps(registry);
}

} // namespace tess

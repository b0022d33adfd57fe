#include "shell/ui/step_registry.h"

namespace tess {

// Each subsystem that owns steps declares its register function here and calls it below.
void registerParamsSteps(StepRegistry& registry);
void registerDescribeSteps(StepRegistry& registry);
void registerTableSteps(StepRegistry& registry);
void registerCompilerSteps(StepRegistry& registry);
void registerScanSteps(StepRegistry& registry);
void registerMBusSteps(StepRegistry& registry);

void registerAllSteps(StepRegistry& registry) {
  registerParamsSteps(registry);
  registerDescribeSteps(registry);
  registerTableSteps(registry);
  registerCompilerSteps(registry);
  registerScanSteps(registry);
  registerMBusSteps(registry);
}

} // namespace tess

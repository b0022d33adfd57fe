#pragma once
// Carrying out a prepared update: the descriptor is written atomically, then the updater is
// started with an argument list (never a command text) and waited for without freezing the window.

#include <string>

#include "update/updater_plan.h"

namespace tess {

struct UpdateReport {
  bool ok = false;
  std::string message; // the failure, or the success with what the updater printed
  UpdaterOutcome outcome;
};

// Precondition: plan.refusal is empty (the caller has shown it and stopped otherwise).
UpdateReport executeUpdate(const UpdatePlan& plan, int timeoutMs = 150000);

} // namespace tess

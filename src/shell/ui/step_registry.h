#pragma once
// What each step button of the main window does. Subsystems register a handler for the steps
// they own; a step without a handler tells the user it is not available in this build.

#include <QWidget>
#include <functional>
#include <map>

#include "shell/variant_registry.h"

namespace tess {

class AppContext;
class TFSoftOptions;

// A step's action: runs its dialog or generator modally over the main window.
using StepHandler = std::function<void(AppContext& context, QWidget* mainWindow)>;

class StepRegistry {
public:
  void add(Step step, StepHandler handler) { m_handlers[step] = std::move(handler); }
  const StepHandler* find(Step step) const {
    const auto it = m_handlers.find(step);
    return it == m_handlers.end() ? nullptr : &it->second;
  }

private:
  std::map<Step, StepHandler> m_handlers;
};

// Fills the registry with every subsystem's steps (step_wiring.cpp: one line per subsystem).
void registerAllSteps(StepRegistry& registry);
// Gives the Options dialog the windows other subsystems open from it (step_wiring.cpp).
void wireOptionsDialog(TFSoftOptions& options, AppContext& context);

} // namespace tess

#pragma once
// The main window's description-file steps: PROFINET XML, PROFIBUS GSD, EDS File and SNMP MIB.

#include <QString>
#include <functional>

#include "describe/description_text.h"

class QWidget;

namespace tess {

class AppContext;
class StepRegistry;

void registerDescribeSteps(StepRegistry& registry);

// The PROFINET XML step with the file-name dialog's state, which lives as long as the program.
class ProfinetXmlStep {
public:
  explicit ProfinetXmlStep(QString fixedPart2) : m_fixedPart2(std::move(fixedPart2)) {}
  void run(AppContext& context, QWidget* mainWindow);
  QString userPart() const { return m_userPart; }

private:
  QString m_fixedPart2;
  QString m_userPart;
};

// The steps after their first dialog: each asks for the target, asks before overwriting, writes
// the file atomically and shows any failure. They return true when a file was written.
bool generateProfinetXml(AppContext& context, QWidget* parent, const QString& fileName);
bool generateProfibusGsd(AppContext& context, QWidget* parent);
bool generateCanopenEds(AppContext& context, QWidget* parent,
                        const std::function<LocalDateTime()>& now = localNow);
bool generateSnmpMib(AppContext& context, QWidget* parent);

} // namespace tess

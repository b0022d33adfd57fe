// gateway-sim --serial-pty: the emulated M-Bus segment behind a pseudo-terminal, standing in for
// a serial level converter, so the serial scan can be tried without hardware (Wine maps a COM
// port onto the terminal for the Windows programs). POSIX systems only.
#pragma once

#include <QObject>
#include <QString>
#include <vector>

#include "mbus/bus_emulator.h"

namespace gateway_sim {

// Opens the terminal and answers what arrives on it; false with error set when it cannot.
// name receives the terminal's path ("/dev/pts/7").
bool startSerialPart(std::vector<tess::mbus::EmulatedMeter> meters, QString& name, QString& error,
                     QObject* parent);

} // namespace gateway_sim

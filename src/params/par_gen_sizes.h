#pragma once
// The I/O size parameters (PROFINET_NB_IN and PROFINET_NB_OUT) take different defaults in
// different places. Each family's record names all of them, so none is "corrected" into another.
// The parameter records, the bank layouts, the GSDML table and the list dialogs read them here.

namespace tess {

struct SizeDefaults {
  long long dialog;      // the Set Communication dialog, and a ParGen.xml read without the element
  long long bank;        // the compiler (and the list dialogs' bounds): ParGen.xml without it
  long long description; // the GSDML generator, when ParGen.xml gives no value
};

namespace sizes {
// CAN: the dialog offers the largest size it accepts (1439); the device's own default, which the
// compiler writes, is 1440; the GSDML's modules assume 1438, two bytes under the device's.
inline constexpr SizeDefaults kCan{1439, 1440, 1438};
// CANopen: as CAN, but the GSDML assumes the device's 1440.
inline constexpr SizeDefaults kCanopen{1439, 1440, 1440};
// DeviceNet master: the device and the GSDML both use 1438.
inline constexpr SizeDefaults kDeviceNetMaster{1439, 1438, 1438};
// Ethernet: the device uses 1438; the GSDML's modules stop at 512.
inline constexpr SizeDefaults kEthernet{1439, 1438, 512};
// PROFINET slave / SNMP: the dialog offers 1023, the device 496, the GSDML 1024.
inline constexpr SizeDefaults kProfinetSnmp{1023, 496, 1024};
} // namespace sizes

} // namespace tess

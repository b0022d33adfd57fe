#pragma once
// The update module's own texts: the record of the banks sent, the preview of the changes, the
// diagnostics and the presence check. Texts with %1, %2 are filled in by the Qt side.

#include <string>

namespace tess::msg {

// The banks sent with the last update.
constexpr char kSentBanksNotKept[] = "The banks sent were not kept: "; // then the reason
std::string sentRecordCannotBeRead(const std::string& file, const std::string& why);
std::string sentRecordDamaged(const std::string& file);
std::string sentRecordUnknownFile(const std::string& file, const std::string& name);
constexpr char kSentBanksIncomplete[] = "The banks of the last update are incomplete: ";

// The preview of an update.
constexpr char kNoBankFiles[] = "this product's configuration compiles into no bank files";
constexpr char kRowAdded[] = "row added";
constexpr char kRowRemoved[] = "row removed";
constexpr char kUnexplainedGroup[] = "Bytes no layout explains";
constexpr char kConstantsGroup[] = "Constants, counts, addresses and checksums";

// Diagnostics requests typed in.
std::string pollNumberRange(int count);
constexpr char kPollStateWords[] = "the state must be on, off, Enable or Disable";

// Updater launch.
std::string productNotInFamily(int variant);
std::string updaterNotInstalled(const std::string& program, const std::string& foldersLooked);
std::string descriptorNotWritten(const std::string& why);

// Diagnostics port (%1, %2, %3 as each text says).
constexpr char kCannotOpenUdpPort[] = "Cannot open UDP port %1: %2"; // port, reason
constexpr char kNothingToSend[] = "Nothing to send";
constexpr char kNotAnIpAddress[] =
    "\"%1\" is not an IP address: four numbers 0 to 255 joined with \".\" (Ex. 192.168.0.5)";
constexpr char kDiagPortNotOpen[] = "The UDP port for the diagnostics is not open";
constexpr char kCannotSendTo[] = "Cannot send to %1:%2: %3"; // address, port, reason
constexpr char kRequestSent[] = "%1 sent to %2:%3%4"; // command, address, port, kWaitingForReply
constexpr char kWaitingForReply[] = ", waiting for the reply";
constexpr char kStatusReceived[] = "Status of %1 polls received";
constexpr char kErrorCountersReceived[] = "Error counters of %1 polls received";
constexpr char kTransparentReceived[] = "Transparent mode received";
constexpr char kNoReplyFrom[] = "%1: no reply from %2"; // command, address

// Presence check (ping).
constexpr char kNoIcmpSocket[] =
    "The presence check cannot run on this computer: the system allows this user neither an "
    "unprivileged ICMP socket (%1; see net.ipv4.ping_group_range) nor a raw socket (%2; it needs "
    "administrator rights)."; // the two system errors
constexpr char kNoIcmpSockets[] =
    "The presence check cannot run on this system: it has no ICMP sockets.";
constexpr char kIcmpSocketNotOpen[] = "The ICMP socket is not open.";
constexpr char kNoIcmpSocketsReason[] = "no ICMP sockets";
constexpr char kIcmpUnavailable[] = "The presence check cannot run on this computer: %1";
constexpr char kIcmpServiceNotOpen[] = "The ICMP service is not open.";
constexpr char kPresenceCheckImpossible[] = "Presence check not possible";
constexpr char kDeviceNotChecked[] = "\n\nThe device was not checked.";
constexpr char kGoOnUnchecked[] =
    "\n\nGo on to the update options without knowing whether the device at %1 answers?";

} // namespace tess::msg

#pragma once
// The version check without the network: what to ask the vendor's service, how its answer is read
// and compared with the program's own version, and the vendor's web addresses for a product.

#include <string>
#include <string_view>

#include "shell/variant_registry.h"

namespace tess {

// Path and query key of the version service.
inline constexpr std::string_view kVersionServicePath = "/home/download/GetversionSW.asp";
inline constexpr std::string_view kVersionServiceKey = "nomesw";
// The answer of a service that knows no version of the product.
inline constexpr std::string_view kUnknownVersionAnswer = "VER. 0.000";

// The software code and version the check asks about. The OEM editions (and any number that is
// not a product) ask about variant 0.
struct VersionIdentity {
  std::string softwareCode; // "SWX00"
  std::string version;      // "1.115"
};
VersionIdentity versionIdentity(Variant variant);

// Conv_Version: the text after the first blank (all of it without one), trimmed; its 1st, 3rd, 4th
// and 5th characters read as a four-digit decimal number ("VER. 1.116" gives 1116); -1 when the
// text is shorter than five characters or those are not digits.
int convVersion(std::string_view text);

// True exactly when the service's answer names a version above the own one. An empty answer, the
// unknown-version answer and anything unreadable count as no newer version.
bool isNewerVersion(std::string_view ownVersion, std::string_view answer);

// The hardware order code whose anchor the download page uses (variant 0's for the OEM editions).
std::string downloadAnchorCode(Variant variant);
// The vendor's download page with the anchor "#" + hardware order code.
std::string downloadPageLink(Variant variant);
// The vendor's product page for a variant: the software code as the value of the key "frompg".
std::string productPageLink(Variant variant);

} // namespace tess

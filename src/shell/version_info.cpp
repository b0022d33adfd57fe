/*
 * Works out what the version check asks for a variant, reads the answer and builds the web links.
 * isNewerVersion passes the own version and the service's answer through convVersion and compares
 * the two numbers. OEM editions and unknown numbers fall back to variant 0, except in
 * productPageLink, which uses the variant as given.
 */
#include "shell/version_info.h"

#include "build_settings.h"
#include "shell/text_util.h"

namespace tess {

VersionIdentity versionIdentity(Variant variant) {
  const Variant own = isValidVariant(variant) && !isOemEdition(variant) ? variant : 0;
  return {softwareCode(own), variantInfo(own).version};
}

int convVersion(std::string_view text) {
  const std::size_t blank = text.find(' ');
  const std::string_view number =
      trim(blank == std::string_view::npos ? text : text.substr(blank + 1));
  if (number.size() < 5) return -1;
  // The second character is skipped unread and anything past the fifth is ignored, so "10.115"
  // yields -1: its third character is the dot.
  const char digits[4] = {number[0], number[2], number[3], number[4]};
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

bool isNewerVersion(std::string_view ownVersion, std::string_view answer) {
  const std::string normal = toUpper(trim(answer));
  if (normal.empty() || normal == kUnknownVersionAnswer) return false;
  const int own = convVersion(ownVersion);
  const int published = convVersion(normal);
  // Both -1 tests are needed: an unreadable own version would otherwise compare below 1116 and
  // announce an update.
  return own != -1 && published != -1 && own < published;
}

std::string downloadAnchorCode(Variant variant) {
  return hardwareCode(isValidVariant(variant) && !isOemEdition(variant) ? variant : 0);
}

std::string downloadPageLink(Variant variant) {
  return std::string(build::kDownloadPageUrl) + "#" + downloadAnchorCode(variant);
}

std::string productPageLink(Variant variant) {
  const std::string page = build::kProductPageUrl;
  const char separator = page.find('?') == std::string::npos ? '?' : '&';
  return page + separator + "frompg=" + softwareCode(variant);
}

} // namespace tess

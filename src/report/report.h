#pragma once
// The commissioning report of a configuration: product and version, date, the Set Communication
// parameters with their captions in the user's language, every table, the data-array map, the
// bank files with their checksums and the description files. Written as one XHTML document
// (well-formed XML, pictures inline) that the PDF writer lays out too.

#include <cstdint>
#include <span>
#include <string>

#include "shell/configuration.h"
#include "shell/language.h"

namespace tess {

struct ReportOptions {
  int year = 2000, month = 1, day = 1; // the report's date
  // The map pictures' src (input, output): empty gives an inline SVG data URI.
  std::string inputPicture, outputPicture;
};

std::string reportHtml(const Configuration& config, const LanguageTable& lang,
                       const ReportOptions& options);

// Checksums of a bank file as listed in the report.
std::uint32_t byteSum32(std::span<const std::uint8_t> bytes);
std::uint32_t crc32(std::span<const std::uint8_t> bytes);

} // namespace tess

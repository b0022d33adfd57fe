/*
 * Holds message text as constants that the generators join to their own words: pieces that begin
 * with a semicolon or a space continue a sentence already started, while the others open one or
 * stand whole.
 */
#pragma once
// The description generators' refusals. Each ends with what was not written.

namespace tess::msg {

constexpr char kEdsNotWritten[] = "; the EDS file was not written.";
constexpr char kGsdNotWritten[] = "; the GSD file was not written.";
constexpr char kDescriptionNotWritten[] = "; the description file was not written.";
constexpr char kMibNotWritten[] = "; the MIB file was not written.";
constexpr char kNoGsdmlDescription[] = "This product has no PROFINET GSDML description.";
// %1: the product's software code.
constexpr char kNoGsdmlForProduct[] =
    "No PROFINET GSDML file can be generated for this product (%1); no file was written.";
constexpr char kSdoServerFile[] = "SDO_Server_CANopen.xml: ";
constexpr char kIndexOfDataSheet[] =
    " is already an object of the data sheet (a communication or PDO data object)";
// mibObjects puts the row limit after this piece and ends the sentence with kMibNotWritten.
constexpr char kHoldsMoreThan[] = " holds more than ";
constexpr char kNoByteCount[] = " has no numeric byte count (TP_NByte)";

} // namespace tess::msg

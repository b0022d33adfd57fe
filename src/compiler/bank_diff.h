#pragma once
// What an update would change: two sets of banks of one product compared field by field. Each
// differing field is named by the `explain` source of its bytes; table slots filled on one side
// only are one row added or removed; bytes that no field covers are listed as ranges.

#include <string>
#include <vector>

#include "compiler/compiler.h"

namespace tess {

enum class ChangeKind { Field, RowAdded, RowRemoved, Unexplained };
// "field", "row added", "row removed", "unexplained".
const char* changeKindName(ChangeKind kind);

struct BankChange {
  std::string bank;       // "bank1.bin"
  std::string block;      // the block's name ("main parameter block"), empty when unknown
  std::size_t offset = 0; // in the bank file: the new side's place (the old side's for a removal)
  std::size_t width = 0;
  Bytes oldBytes; // empty for an added row
  Bytes newBytes; // empty for a removed row
  std::string source;
  ChangeKind kind = ChangeKind::Field;
  bool secret = false; // a pass phrase: its values are never shown
  bool text = false;   // a character area
  bool dotted = false; // four octets of an address
};

// One side of a comparison: compiled banks carry the field notes of their blocks; banks read from
// files carry their blocks' places but no notes.
struct BankSide {
  std::vector<BankImage> banks;
  bool compiled = false;
};

// Compares the banks of both sides with the same file name (a bank on one side only is not
// compared). reference, when given, is a compile of a new configuration of the same product: its
// empty table slots tell used slots from empty ones and its parameter-block notes name fields
// where neither side has notes. Changes come in bank order, then by offset.
std::vector<BankChange> diffBanks(const BankSide& oldSide, const BankSide& newSide,
                                  const CompileOutput* reference = nullptr);

// The file a source names ("ParGen.xml" of "ParGen.xml CAN_BAUDRATE"); empty for a constant or
// a derived value.
std::string sourceFile(const std::string& source);
// The ParGen.xml element a source names ("CAN_BAUDRATE"), or empty.
std::string sourceParameter(const std::string& source);

// A side's value as a person reads it: "2 (0x02)", "\"text\"", "10.0.0.1", hexadecimal bytes;
// "(hidden)" for a pass phrase; empty when the side has no bytes.
std::string changeValueText(const BankChange& change, bool newSide);
// The bytes as hexadecimal text, two upper-case digits per byte in file order.
std::string hexBytes(const Bytes& bytes);

// The changes grouped by source file, in the order the files first appear; changes without a file
// (constants, counts, addresses, checksums) and unexplained bytes come last, in their own groups.
struct ChangeGroup {
  std::string file; // empty for the last two groups
  bool unexplained = false;
  std::vector<const BankChange*> changes;
};
std::vector<ChangeGroup> groupChanges(const std::vector<BankChange>& changes);

// The plain-text listing (nothing for no change) and the JSON document {"changes": [...]}.
std::string diffText(const std::vector<BankChange>& changes);
std::string diffJson(const std::vector<BankChange>& changes);

} // namespace tess

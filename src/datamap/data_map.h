#pragma once
// The data-array map: which table row fills or reads each byte of the gateway's two data arrays.
// "input" is the array the field bus fills for the other side (the PLC's input area, the SNMP
// agent's readable values), "output" the one the other side fills for the field bus. Each family
// is mapped by the same position rules the compiler encodes.

#include <string>
#include <vector>

#include "shell/configuration.h"

namespace tess {

enum class MapDirection { Input, Output };

// One table row's bytes (or bits) in an array.
struct MapSource {
  ProjectFile file = ProjectFile::ParGen; // the table, for opening its dialog
  std::string section;                    // the page's list section; empty for one-page tables
  int row = 0;            // 1-based row of that page (DeviceNet: node, M-Bus: meter)
  int table = 0;          // index into DataMap::tables
  std::string text;       // file, section, row, column/byte and mnemonic
  long long firstBit = 0; // position * 8 + start bit
  long long bitCount = 0;
  bool writes = true; // the row fills these bytes; false: it only reads them
  long long startByte() const { return firstBit / 8; }
  long long endByte() const { return (firstBit + bitCount + 7) / 8; } // one past the last
};

struct MapRange {
  long long start = 0;
  long long length = 0;
  std::string source;
  int sourceIndex = -1; // in MapArea::sources; -1 for a gap
};

struct MapOverlap {
  long long start = 0;
  long long length = 0;
  std::vector<std::string> sources;
  std::vector<int> sourceIndexes;
};

struct MapArea {
  long long size = 0;               // bytes of the array
  std::vector<MapSource> sources;   // in table order
  std::vector<MapRange> used;       // the part of each source inside the array, by start
  std::vector<MapOverlap> overlaps; // bytes (bits) filled by two or more sources
  std::vector<MapRange> outside;    // the part of each source beyond the array
  std::vector<MapRange> gaps;       // bytes of the array no source touches
};

// A page of a table the map draws from, in the order the rows were read (one colour each).
struct MapTable {
  ProjectFile file = ProjectFile::ParGen;
  std::string section;
  std::string name; // "CAN_Rec_Info.xml" or "SDO_Server_CANopen.xml SDO_Write"
};

struct DataMap {
  std::string error;   // the configuration could not be read: why (nothing else is set)
  bool mapped = false; // the product maps table rows into its arrays
  MapArea input, output;
  std::vector<MapTable> tables;
  const MapArea& area(MapDirection d) const { return d == MapDirection::Input ? input : output; }
};

DataMap buildDataMap(const Configuration& config);

// What a byte cell of the drawing shows.
struct MapCell {
  int table = -1;  // colour: the table of the first source touching the byte; -1 unused
  int source = -1; // that source's index
  int sources = 0; // how many sources touch the byte
  bool overlap = false;
};
// One cell per byte of the array (no more than kMaxMapCells).
std::vector<MapCell> mapCells(const MapArea& area);
inline constexpr long long kMaxMapCells = 65536;

// The `map` command's outputs.
std::string dataMapText(const DataMap& map);
std::string dataMapJson(const DataMap& map);
std::string dataMapCsv(const DataMap& map);

} // namespace tess

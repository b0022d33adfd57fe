#pragma once
// A bound on the memory an XML document takes once parsed. The parser keeps a copy of the text
// plus about 64 bytes per node and 40 per attribute, so a document of tiny elements ("<row/>"
// over and over) takes more than ten times its size. Real configuration files are made of rows
// with several attributes and stay within about four times their size; a document whose markup
// is far denser is refused before it is parsed.

#include <cstddef>
#include <string>
#include <string_view>

namespace tess {

// How many times the byte occurs in the text; sixteen bytes at a time where the machine allows.
std::size_t countByte(std::string_view text, char byte);

// Upper bound of the parsed form's node and attribute storage, from a scan of the text that
// does not depend on quoting (an element needs a '<', an attribute a '=', a text run follows a
// '>').
std::size_t xmlParsedBytesBound(std::string_view bytes);

// The most a document of this size may take parsed: three times its size, plus room for small
// files.
std::size_t xmlParsedBytesAllowed(std::size_t size);

// Empty when the document may be parsed; else the message naming the file.
std::string xmlDensityRefusal(std::string_view bytes, const std::string& name);

} // namespace tess

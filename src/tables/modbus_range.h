#pragma once
// The array bytes of a Modbus access: the access table's check and the data-array map both use
// this rule.

namespace tess {

// The last array byte a Modbus access fills or reads: a register access takes two bytes a point,
// a bit access NPoint bits from Start Bit of Position.
inline long long modbusLastByte(bool bitType, long long position, long long nPoint, long long bit) {
  return bitType ? position + (nPoint + bit - 1) / 8 : position + 2 * nPoint - 1;
}

} // namespace tess

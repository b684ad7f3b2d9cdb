/*
 * Sets and checks the x87 control word, which belongs to the calling thread alone, so a new mode
 * does not reach threads already running.
 */
#include "nds/float_mode.h"

#include <cstdint>

namespace nds {

namespace {

// x87 control word fields: bits 0-5 exception masks, 8-9 precision control
// (11 = 64-bit significand), 10-11 rounding control (00 = nearest).
constexpr std::uint16_t ExceptionMasks = 0x003F;
constexpr std::uint16_t PrecisionMask = 0x0300;
constexpr std::uint16_t Precision64 = 0x0300;
constexpr std::uint16_t RoundingMask = 0x0C00;

std::uint16_t ReadControlWord() {
    std::uint16_t cw = 0;
    asm volatile("fnstcw %0" : "=m"(cw));
    return cw;
}

}  // namespace

void InitFloatingPointMode() {
    std::uint16_t cw = ReadControlWord();
    // Clearing both fields first also selects rounding to nearest, whose code is 00: 0x0C7F
    // becomes 0x007F, then 0x037F.
    cw = static_cast<std::uint16_t>((cw & ~(PrecisionMask | RoundingMask)) | Precision64 |
                                    ExceptionMasks);
    asm volatile("fldcw %0" : : "m"(cw));
}

bool FloatingPointModeIsExtended() {
    const std::uint16_t cw = ReadControlWord();
    // A single unmasked exception, as in 0x037E, is enough for false.
    return (cw & PrecisionMask) == Precision64 && (cw & RoundingMask) == 0 &&
           (cw & ExceptionMasks) == ExceptionMasks;
}

}  // namespace nds

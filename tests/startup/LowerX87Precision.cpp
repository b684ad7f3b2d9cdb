// Preloaded into a program under test: before main runs, switches the x87
// unit to 53-bit precision, as some environments start processes. The
// calculator's kopecks must not change: its arithmetic never touches the
// unit.
#include <cstdint>

namespace {

__attribute__((constructor)) void LowerPrecision() {
    std::uint16_t cw = 0;
    asm volatile("fnstcw %0" : "=m"(cw));
    cw = static_cast<std::uint16_t>((cw & ~0x0300u) | 0x0200u);  // 53-bit significand
    asm volatile("fldcw %0" : : "m"(cw));
}

}  // namespace

// Prints whether the x87 unit rounds to 64 bits ("extended") or less
// ("lowered"), so that a test can show that its preload took effect.

#include <cstdint>
#include <cstdio>

int main() {
    std::uint16_t cw = 0;
    asm volatile("fnstcw %0" : "=m"(cw));
    std::puts((cw & 0x0300) == 0x0300 ? "extended" : "lowered");
    return 0;
}

#include "app/toolkit/FormatSettings.h"

#include <atomic>

#include "nds/nds.h"

namespace {

std::atomic<char> currentSeparator{'.'};

}  // namespace

char DecimalSeparator() {
    return currentSeparator.load(std::memory_order_relaxed);
}

void SetDecimalSeparator(char separator) {
    currentSeparator.store(nds::IsValidDecimalSeparator(separator) ? separator : '.',
                           std::memory_order_relaxed);
}

void InitDecimalSeparator() {
    SetDecimalSeparator(nds::LocaleDecimalSeparator());
}

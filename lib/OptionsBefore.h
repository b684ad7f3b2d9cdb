#pragma once

// nds::Options as programs linked against libnds.so.2 before the words'
// options knew it: the first five fields alone. Such a program's Options
// ends where this one does, so the library must read no further than this
// from it, or it reads what happens to lie beyond (a currency of 200, say).
// Internal to the library.

#include <cstddef>

#include "nds/nds.h"

namespace nds::detail {

struct OptionsBefore {
    Direction direction;
    int rate;
    char decimalSeparator;
    Rounding rounding;
    Style style;
};

// The fields that both have lie where they did: the words' fields were
// added after them and nothing else moved.
static_assert(offsetof(Options, direction) == offsetof(OptionsBefore, direction));
static_assert(offsetof(Options, rate) == offsetof(OptionsBefore, rate));
static_assert(offsetof(Options, decimalSeparator) == offsetof(OptionsBefore, decimalSeparator));
static_assert(offsetof(Options, rounding) == offsetof(OptionsBefore, rounding));
static_assert(offsetof(Options, style) == offsetof(OptionsBefore, style));
static_assert(sizeof(OptionsBefore) <= offsetof(Options, currency));

// Returns the options of a program linked before, with the words' options
// at their defaults: the lines such a program always had.
inline Options FromBefore(const OptionsBefore& before) {
    Options options;
    options.direction = before.direction;
    options.rate = before.rate;
    options.decimalSeparator = before.decimalSeparator;
    options.rounding = before.rounding;
    options.style = before.style;
    return options;
}

}  // namespace nds::detail

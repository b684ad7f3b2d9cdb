#!/usr/bin/env bash
# Checks what libnds.so.2 exports: the functions of the interface in
# namespace nds and the C functions, and nothing else, neither nds::detail,
# nor an anonymous namespace, nor the standard library's template code. The
# interface has no classes with virtual functions (failures are error codes,
# not exceptions of its own), so an exported type information or virtual
# table is a leak too.
# Usage: exported_symbols.sh LIBRARY
set -euo pipefail

library=$1
# Name of each defined dynamic symbol, demangled, without the version suffix.
mapfile -t symbols < <(nm -D --defined-only "$library" | awk '$2 != "A" { $1 = ""; $2 = ""; print }' |
    c++filt | sed -e 's/^ *//' -e 's/@.*$//' | sort -u)

failures=0
for symbol in "${symbols[@]}"; do
    case "$symbol" in
        *"nds::detail::"* | *"(anonymous namespace)"*)
            echo "FAIL: exports an internal symbol: $symbol" >&2
            failures=$((failures + 1))
            ;;
        nds::*) ;;
        nds_[a-z]*) ;; # the C interface
        *)
            echo "FAIL: exports a symbol outside nds: $symbol" >&2
            failures=$((failures + 1))
            ;;
    esac
done

# The nodes of this SONAME only: NDS_2 and the additions after it, so that a
# program built against libnds.so.2 binds every name at one of them, and a
# node left behind from another SONAME cannot catch a name.
while read -r _ _ versioned; do
    case "$versioned" in
        *@@NDS_2 | *@@NDS_2.1) ;;
        *)
            echo "FAIL: exported at another version than NDS_2 or NDS_2.1: $versioned" >&2
            failures=$((failures + 1))
            ;;
    esac
done < <(nm -D --defined-only "$library" | awk '$2 != "A"')

# Hidden visibility by default must not hide the interface itself.
for wanted in "nds::Calculate(" "nds::Message(" "nds::ReadAmount(" "nds::AmountInWords" \
    "nds_calculate"; do
    printf '%s\n' "${symbols[@]}" | grep -qF "$wanted" || {
        echo "FAIL: does not export $wanted" >&2
        failures=$((failures + 1))
    }
done

# Calculate and ReadAmount carry the layout of std::string in their names;
# the names they had before stay, for the programs linked then.
mapfile -t mangled < <(nm -D --defined-only "$library" | awk '$2 != "A" { sub(/@.*/, "", $3); print $3 }')
for name in \
    _ZN3nds9CalculateB5cxx11ESt17basic_string_viewIcSt11char_traitsIcEERKNS_7OptionsE \
    _ZN3nds9CalculateESt17basic_string_viewIcSt11char_traitsIcEERKNS_7OptionsERNS_6ResultB5cxx11E \
    _ZN3nds10ReadAmountB5cxx11ESt17basic_string_viewIcSt11char_traitsIcEERKNS_7OptionsERNS_11MoneyAmountE \
    _ZN3nds9CalculateESt17basic_string_viewIcSt11char_traitsIcEERKNS_7OptionsE \
    _ZN3nds9CalculateESt17basic_string_viewIcSt11char_traitsIcEERKNS_7OptionsERNS_6ResultE \
    _ZN3nds10ReadAmountESt17basic_string_viewIcSt11char_traitsIcEERKNS_7OptionsERNS_11MoneyAmountE; do
    printf '%s\n' "${mangled[@]}" | grep -qx "$name" || {
        echo "FAIL: does not export $name" >&2
        failures=$((failures + 1))
    }
done

# An addition at NDS_2.1 by the exact name in the map: a name mistyped there
# would leave the function at NDS_2, where an older library would seem to
# have it; the C names above all, which NDS_2's pattern nds_* catches.
demangled=$(nm -D --defined-only "$library" | awk '$2 != "A" { print $3 }' | c++filt)
for added in "nds::AmountInWords[abi:cxx11](nds::MoneyAmount const&, nds::Options const&)" \
    "nds::NumberInWords[abi:cxx11](long, nds::GrammaticalCase, nds::Gender)" \
    "nds::ParseCurrency(" "nds::ParseCase(" "nds::ParseFraction(" "nds::CurrencyName(" \
    "nds::CaseName(" "nds::CaseRussianName(" "nds::FractionName(" "nds::CurrencyWords(" \
    "nds::CaseWords(" "nds::FractionWords(" "nds::ParseGender(" "nds::GenderName(" \
    "nds::GenderWords(" nds_words_options_default nds_calculate_words nds_amount_in_words_ex \
    nds_number_in_words_ex; do
    printf '%s\n' "$demangled" | grep -F "$added" | grep -qF "@@NDS_2.1" || {
        echo "FAIL: does not export $added at NDS_2.1" >&2
        failures=$((failures + 1))
    }
done

[ "$failures" -eq 0 ] || exit 1
echo "${#symbols[@]} symbols, all of the interface"

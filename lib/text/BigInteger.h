#pragma once

// A non-negative integer of up to 640 64-bit words, on the stack, with the
// few operations that the exact reading of a long or far-scaled text needs.
// The capacity is fixed by the reader's own limits (about 38 600 bits for its
// longest digit string and for its largest power of five). The operations
// clamp at the capacity instead of writing beyond the array, so a caller that
// passed those limits would get a wrong number, never a corrupted stack.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "lib/extended/Uint128.h"

namespace nds::detail {

class BigInteger {
public:
    static constexpr std::size_t Capacity = 640;

    BigInteger() = default;
    explicit BigInteger(std::uint64_t value) {
        if (value != 0) {
            words_[0] = value;
            size_ = 1;
        }
    }

    bool IsZero() const { return size_ == 0; }

    int BitLength() const {
        return size_ == 0 ? 0 : static_cast<int>(64 * size_) - std::countl_zero(words_[size_ - 1]);
    }

    // The word that holds bits 64 * index ... 64 * index + 63; 0 past the top.
    std::uint64_t Word(std::size_t index) const { return index < size_ ? words_[index] : 0; }

    // The 64 bits that start at bit `from` (which may be negative: the bits
    // below 0 are zeros).
    std::uint64_t Bits64(std::int64_t from) const {
        const std::int64_t word = from >= 0 ? from / 64 : (from - 63) / 64;
        const auto shift = static_cast<int>(from - word * 64);
        const auto wordAt = [this](std::int64_t index) {
            return index >= 0 ? Word(static_cast<std::size_t>(index)) : 0;
        };
        const std::uint64_t low = wordAt(word);
        if (shift == 0) {
            return low;
        }
        return (low >> shift) | (wordAt(word + 1) << (64 - shift));
    }

    // True when any bit below bit `count` is set.
    bool AnyBitBelow(std::int64_t count) const {
        if (count <= 0) {
            return false;
        }
        const auto full = static_cast<std::size_t>(count / 64);
        for (std::size_t i = 0; i < std::min(full, size_); ++i) {
            if (words_[i] != 0) {
                return true;
            }
        }
        const auto rest = static_cast<int>(count % 64);
        return rest != 0 && full < size_ && (words_[full] << (64 - rest)) != 0;
    }

    // this = this * factor + addend.
    void MultiplyAdd(std::uint64_t factor, std::uint64_t addend) {
        std::uint64_t carry = addend;
        for (std::size_t i = 0; i < size_; ++i) {
            const Uint128 product = Uint128::Multiply(words_[i], factor) + Uint128(carry);
            words_[i] = product.Low();
            carry = product.High();
        }
        if (carry != 0 && size_ < Capacity) {
            words_[size_++] = carry;
        }
    }

    // this = this * 2^count.
    void ShiftLeft(int count) {
        if (size_ == 0 || count == 0) {
            return;
        }
        const auto words = static_cast<std::size_t>(count / 64);
        const int bits = count % 64;
        std::size_t newSize = std::min(size_ + words + 1, Capacity);
        for (std::size_t i = newSize; i-- > 0;) {
            const std::uint64_t high = i >= words ? Word(i - words) : 0;
            const std::uint64_t low = i >= words + 1 ? Word(i - words - 1) : 0;
            words_[i] = bits == 0 ? high : (high << bits) | (low >> (64 - bits));
        }
        size_ = newSize;
        Trim();
    }

    // this = this - other, for other <= this.
    void Subtract(const BigInteger& other) {
        std::uint64_t borrow = 0;
        for (std::size_t i = 0; i < size_; ++i) {
            const std::uint64_t subtrahend = other.Word(i);
            const std::uint64_t difference = words_[i] - subtrahend - borrow;
            borrow = (words_[i] < subtrahend || (words_[i] == subtrahend && borrow != 0)) ? 1 : 0;
            words_[i] = difference;
        }
        Trim();
    }

    // Returns this * factor, for a factor of up to two words.
    BigInteger Times(Uint128 factor) const {
        BigInteger low = *this;
        low.MultiplyAdd(factor.Low(), 0);
        if (factor.High() != 0) {
            BigInteger high = *this;
            high.MultiplyAdd(factor.High(), 0);
            high.ShiftLeft(64);
            low.Add(high);
        }
        return low;
    }

    friend int Compare(const BigInteger& a, const BigInteger& b) {
        if (a.size_ != b.size_) {
            return a.size_ < b.size_ ? -1 : 1;
        }
        for (std::size_t i = a.size_; i-- > 0;) {
            if (a.words_[i] != b.words_[i]) {
                return a.words_[i] < b.words_[i] ? -1 : 1;
            }
        }
        return 0;
    }

private:
    void Add(const BigInteger& other) {
        const std::size_t size = std::min(std::max(size_, other.size_) + 1, Capacity);
        std::uint64_t carry = 0;
        for (std::size_t i = 0; i < size; ++i) {
            const std::uint64_t a = Word(i);
            const std::uint64_t sum = a + other.Word(i);
            const std::uint64_t total = sum + carry;
            carry = (sum < a || total < sum) ? 1 : 0;
            words_[i] = total;
        }
        size_ = size;
        Trim();
    }

    void Trim() {
        while (size_ > 0 && words_[size_ - 1] == 0) {
            --size_;
        }
    }

    std::array<std::uint64_t, Capacity> words_{};
    std::size_t size_ = 0;
};

}  // namespace nds::detail

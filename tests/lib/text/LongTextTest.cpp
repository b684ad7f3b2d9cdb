// Texts longer than 2^32 bytes against the readers' counters of digits. A
// counter of fraction digits held in 32 bits wraps there: "0," and
// 2^32 - 2 fraction digits ending in 5 would read as 5 * 10^2, not as
// 5 * 10^-(2^32 - 2). Such a text is laid out in address space only, by
// mapping the same few pages of a memory file many times over, so that four
// gibibytes of text cost a few mebibytes of memory. Linux only (memfd).

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "extended/ExtendedFields.h"
#include "lib/money/HalfUp.h"
#include "lib/text/ReadNumber.h"

namespace {

// The file descriptor of a memory file, closed whatever happens.
struct MemoryFile {
    int Descriptor = memfd_create("long-text", MFD_CLOEXEC);
    MemoryFile() = default;
    ~MemoryFile() {
        if (Descriptor >= 0) {
            close(Descriptor);
        }
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
};

// "0," followed by a number of zeros and a final "5", read-only, unmapped
// with the object.
class MappedText {
public:
    MappedText() = default;
    // Lays out the text with `zeros` zeros; a failed call fails the test.
    void Lay(std::uint64_t zeros) {
        size_ = zeros + 3;
        const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        // Each mapping is one entry of the process's map, of which Linux
        // allows about 65 000: so the middle is made of chunks of a mebibyte,
        // not of single pages.
        const std::size_t chunk = std::max<std::size_t>(page, std::size_t{1} << 20);
        const std::size_t mapped = (size_ + page - 1) / page * page;
        ASSERT_GE(mapped, 2 * page);

        // The file: a first page, a chunk and a last page, all zeros but for
        // the "0," at the start and the "5" where the text ends.
        const MemoryFile memory;
        const int file = memory.Descriptor;
        ASSERT_GE(file, 0) << std::strerror(errno);
        const std::size_t fileSize = 2 * page + chunk;
        ASSERT_EQ(ftruncate(file, static_cast<off_t>(fileSize)), 0) << std::strerror(errno);
        void* contents = mmap(nullptr, fileSize, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
        ASSERT_NE(contents, MAP_FAILED) << std::strerror(errno);
        char* bytes = static_cast<char*>(contents);
        std::memset(bytes, '0', fileSize);
        bytes[1] = ',';
        const std::size_t lastPage = page + chunk;
        bytes[lastPage + (size_ - 1) % page] = '5';
        munmap(contents, fileSize);

        // The address range first, so that the fixed mappings below replace
        // nothing of the process's own.
        void* range =
            mmap(nullptr, mapped, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        ASSERT_NE(range, MAP_FAILED) << std::strerror(errno);
        base_ = static_cast<char*>(range);
        mapped_ = mapped;
        const auto place = [&](std::size_t at, std::size_t length, std::size_t offset) {
            return mmap(base_ + at, length, PROT_READ, MAP_SHARED | MAP_FIXED, file,
                        static_cast<off_t>(offset)) != MAP_FAILED;
        };
        bool placed = place(0, page, 0) && place(mapped_ - page, page, lastPage);
        for (std::size_t at = page; placed && at < mapped_ - page; at += chunk) {
            placed = place(at, std::min(chunk, mapped_ - page - at), page);
        }
        ASSERT_TRUE(placed) << std::strerror(errno);
    }
    ~MappedText() {
        if (base_ != nullptr) {
            munmap(base_, mapped_);
        }
    }
    MappedText(const MappedText&) = delete;
    MappedText& operator=(const MappedText&) = delete;

    std::string_view Text() const { return {base_, static_cast<std::size_t>(size_)}; }

private:
    std::uint64_t size_ = 0;
    std::size_t mapped_ = 0;
    char* base_ = nullptr;
};

// Either side of the wrap: 2^32 - 2 fraction digits wrapped to a power of
// +2, 2^32 to a power of 0; both are far below the smallest subnormal.
TEST(long_text, fraction_digits_beyond_32_bits_make_the_value_tiny_not_large) {
    for (const std::uint64_t zeros : {(std::uint64_t{1} << 32) - 3, (std::uint64_t{1} << 32) - 1}) {
        SCOPED_TRACE("0, and " + std::to_string(zeros) + " zeros and 5");
        MappedText mapped;
        ASSERT_NO_FATAL_FAILURE(mapped.Lay(zeros));
        const std::string_view text = mapped.Text();
        ASSERT_EQ(text.substr(0, 4), "0,00");
        ASSERT_EQ(text.back(), '5');

        nds::detail::Extended value{};
        ASSERT_TRUE(nds::detail::ReadExtended(text, ',', value));
        EXPECT_EQ(value, nds::test::PositiveZero);

        // The exact decimal reading counts its digits apart and must agree.
        nds::MoneyAmount entered{1, 1};
        bool negative = true;
        nds::detail::Uint128 magnitude = 1;
        ASSERT_EQ(nds::detail::ReadHalfUp(text, ',', entered, negative, magnitude),
                  nds::Error::None);
        EXPECT_EQ(entered, (nds::MoneyAmount{0, 0}));
        EXPECT_FALSE(negative);
        EXPECT_TRUE(magnitude == nds::detail::Uint128(0));
    }
}

}  // namespace

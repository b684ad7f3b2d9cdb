// The host's floating-point state must change no result, and the library
// must leave it exactly as it found it: its arithmetic is integer work, so a
// host that traps every exception, rounds upward and runs the x87 unit at 53
// bits gets the same kopecks, no SIGFPE and no flag raised behind its back.
// x86-64 only: the x87 control word and MXCSR are this processor's state.
//
// A million calculations over a deterministic mix are computed first in the
// default state and kept as digests; then the same ones are computed again
// in the hostile state, the state read before and after every call.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cfenv>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "nds/nds.h"

namespace {

#ifdef NDS_HOST_STATE_CASES
constexpr std::int64_t CaseCount = NDS_HOST_STATE_CASES;
#else
constexpr std::int64_t CaseCount = 1'000'000;
#endif

// --- The processor's state, read and written directly ------------------------

std::uint16_t X87Control() {
    std::uint16_t word = 0;
    asm volatile("fnstcw %0" : "=m"(word) : : "memory");
    return word;
}

void SetX87Control(std::uint16_t word) {
    asm volatile("fldcw %0" : : "m"(word) : "memory");
}

std::uint16_t X87Status() {
    std::uint16_t word = 0;
    asm volatile("fnstsw %0" : "=m"(word) : : "memory");
    return word;
}

std::uint32_t Mxcsr() {
    std::uint32_t word = 0;
    asm volatile("stmxcsr %0" : "=m"(word) : : "memory");
    return word;
}

void SetMxcsr(std::uint32_t word) {
    asm volatile("ldmxcsr %0" : : "m"(word) : "memory");
}

// The six exception bits of both units: invalid, denormal operand, divide
// by zero, overflow, underflow, precision; their masks sit in the low six
// bits of the x87 control word and in MXCSR bits 7 ... 12.
constexpr std::uint16_t X87Exceptions = 0x3F;
constexpr std::uint16_t X87PrecisionField = 0x0300;
constexpr std::uint16_t X87Precision53 = 0x0200;
constexpr std::uint16_t X87RoundingField = 0x0C00;
constexpr std::uint16_t X87RoundUp = 0x0800;
constexpr std::uint32_t MxcsrExceptions = 0x3F;
constexpr std::uint32_t MxcsrMasks = 0x3F << 7;
constexpr std::uint32_t MxcsrRoundingField = 0x6000;
constexpr std::uint32_t MxcsrRoundUp = 0x4000;

struct Snapshot {
    std::uint16_t X87Control;
    std::uint16_t X87Status;
    std::uint32_t Mxcsr;
    int Raised;  // fetestexcept, which reads both units

    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

Snapshot Take() {
    return {X87Control(), X87Status(), Mxcsr(), fetestexcept(FE_ALL_EXCEPT)};
}

std::string Describe(const Snapshot& s) {
    char text[96];
    const int n = std::snprintf(text, sizeof text,
                                "x87 control 0x%04x status 0x%04x, MXCSR 0x%08x, raised 0x%x",
                                s.X87Control, s.X87Status, s.Mxcsr, s.Raised);
    return std::string(text, static_cast<std::size_t>(n));
}

// A trap names the case it stopped in before the process ends; a test
// killed by SIGFPE fails with that line in its output.
volatile std::sig_atomic_t currentCase = -1;

extern "C" void ReportTrap(int /*signal*/) {
    char line[64] = "SIGFPE in the calculation of case ";
    std::size_t length = std::strlen(line);
    const int index = currentCase;
    const auto end = std::to_chars(line + length, line + sizeof line - 1, index).ptr;
    *end = '\n';
    length = static_cast<std::size_t>(end + 1 - line);
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line, length);
    _exit(3);
}

// X87 status flags, set through the environment image that fnstenv writes
// (its status word is at byte 4); fldenv raises no exception for them while
// they are masked.
void SetX87Flags(std::uint16_t flags) {
    unsigned char image[28];
    asm volatile("fnstenv %0" : "=m"(image) : : "memory");
    std::uint16_t status = 0;
    std::memcpy(&status, image + 4, sizeof status);
    status = static_cast<std::uint16_t>((status & ~X87Exceptions) | flags);
    std::memcpy(image + 4, &status, sizeof status);
    asm volatile("fldenv %0" : : "m"(image) : "memory");
}

// A state that a host may leave the library in, for the lifetime of the
// object; whatever happens the host's state and SIGFPE action come back at
// the end.
class HostFloatingPointState {
public:
    enum Setting {
        // Every exception of both units unmasked (the denormal operand too,
        // which feenableexcept leaves alone), rounding upward, the x87 unit
        // at 53 bits, no flag raised.
        Hostile,
        // Every exception masked and every flag of both units raised, as a
        // host that has not cleared them leaves them.
        FlagsRaised,
    };

    explicit HostFloatingPointState(Setting setting) : setting_(setting) {
        fegetenv(&savedEnvironment_);
        savedControl_ = X87Control();
        savedMxcsr_ = Mxcsr();
        struct sigaction action = {};
        action.sa_handler = ReportTrap;
        sigemptyset(&action.sa_mask);
        sigaction(SIGFPE, &action, &savedAction_);

        feclearexcept(FE_ALL_EXCEPT);
        if (setting == Hostile) {
            fesetround(FE_UPWARD);
            feenableexcept(FE_ALL_EXCEPT);
            SetX87Control(static_cast<std::uint16_t>(
                (X87Control() & ~(X87PrecisionField | X87Exceptions)) | X87Precision53));
            SetMxcsr(Mxcsr() & ~MxcsrMasks);
        } else {
            fedisableexcept(FE_ALL_EXCEPT);
            SetX87Control(static_cast<std::uint16_t>(X87Control() | X87Exceptions));
            SetMxcsr(Mxcsr() | MxcsrMasks | MxcsrExceptions);
            SetX87Flags(X87Exceptions);
        }
    }

    ~HostFloatingPointState() {
        // No flag may be left pending under an unmasked x87 exception when
        // the masks come back.
        asm volatile("fnclex" : : : "memory");
        SetX87Control(savedControl_);
        SetMxcsr(savedMxcsr_);
        fesetenv(&savedEnvironment_);
        sigaction(SIGFPE, &savedAction_, nullptr);
    }

    HostFloatingPointState(const HostFloatingPointState&) = delete;
    HostFloatingPointState& operator=(const HostFloatingPointState&) = delete;

    // Whether the state is the one asked for: a setup that silently did not
    // take would make the test prove nothing.
    bool InEffect(const Snapshot& s) const {
        if (setting_ == FlagsRaised) {
            return (s.X87Control & X87Exceptions) == X87Exceptions &&
                   (s.Mxcsr & MxcsrMasks) == MxcsrMasks &&
                   (s.X87Status & X87Exceptions) == X87Exceptions &&
                   (s.Mxcsr & MxcsrExceptions) == MxcsrExceptions && s.Raised == FE_ALL_EXCEPT;
        }
        return (s.X87Control & (X87PrecisionField | X87RoundingField | X87Exceptions)) ==
                   (X87Precision53 | X87RoundUp) &&
               (s.Mxcsr & (MxcsrMasks | MxcsrRoundingField)) == MxcsrRoundUp &&
               (s.X87Status & X87Exceptions) == 0 && (s.Mxcsr & MxcsrExceptions) == 0 &&
               s.Raised == 0 && fegetexcept() == FE_ALL_EXCEPT;
    }

private:
    Setting setting_;
    fenv_t savedEnvironment_{};
    std::uint16_t savedControl_ = 0;
    std::uint32_t savedMxcsr_ = 0;
    struct sigaction savedAction_ = {};
};

// The host's own arithmetic between the calls, exact so that it raises
// nothing: it still works, and the x87 stack was left empty (a register
// left on it would make this push overflow the stack, an invalid operation).
bool HostArithmeticWorks() {
    volatile long double x87 = 1.5L;
    x87 = x87 * x87;
    volatile double sse = 1.5;
    sse = sse * sse;
    return x87 == 2.25L && sse == 2.25;
}

// --- The cases ---------------------------------------------------------------

std::uint64_t Mix(std::uint64_t x) {
    // splitmix64: every index its own well-spread bits.
    x += 0x9E3779B97F4A7C15u;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
    return x ^ (x >> 31);
}

// Texts at the edges: the kopeck that 53-bit precision used to change (0,25
// net gave a gross of 0,30 there), a tie of the split (6,25 net), beyond the
// double and the extended range, below the smallest double, around 2^63
// rubles, and texts that are no number.
constexpr std::string_view EdgeTexts[] = {
    "0,25",
    "6,25",
    "659111928423648,78",
    "1.2e4932",
    "1e4933",
    "1e-400",
    "-1e-400",
    "4.9e-324",
    "1.7976931348623157e308",
    "1.8e308",
    "1e400",
    "9223372036854775807",
    "9223372036854774784",
    "-9223372036854775808",
    "7.8e18",
    "7.82e18",
    "0,005",
    "0,015",
    "-0,125",
    "5,999",
    "1 180,004",
    "",
    "   ",
    "abc",
    "1,2,3",
    "--5",
    "5-",
    "inf",
    "nan",
    "1e",
    "0x1p3",
    "1e5000",
    ",",
    "-,",
};

constexpr int OtherRates[] = {0, 10, 20, 7, 13, 100, 1, 99};

// Case `index` of the mix: integer work only, since it runs in the hostile
// state too.
void MakeCase(std::int64_t index, std::string& text, nds::Options& options) {
    std::uint64_t bits = Mix(static_cast<std::uint64_t>(index));
    const auto take = [&bits](unsigned count) {
        const std::uint64_t value = bits & ((std::uint64_t{1} << count) - 1);
        bits >>= count;
        return value;
    };
    options = {};
    options.direction = take(1) != 0 ? nds::Direction::FromNet : nds::Direction::FromGross;
    // Half at the calculator's 18 %, half at other rates, which round half up.
    options.rate = take(1) != 0 ? nds::StandardVatRate : OtherRates[take(3)];
    options.decimalSeparator = take(1) != 0 ? ',' : '.';
    options.style = static_cast<nds::Style>(take(2) % 3);

    text.clear();
    const std::uint64_t kind = take(4);
    if (kind == 0) {
        text = EdgeTexts[take(8) % std::size(EdgeTexts)];
        return;
    }
    char digits[24];
    const auto append = [&](std::uint64_t value) {
        text.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    };
    if (take(3) == 0) {
        text.push_back('-');
    }
    if (kind == 1) {
        // Near 2^63 rubles, where the split and the derived amounts give up.
        append(9223372036854775807u - take(40));
    } else {
        // Rubles of 0 to 19 digits, kopecks of 0 to 3 digits, sometimes an
        // exponent.
        const std::uint64_t rubleDigits = take(5) % 20;
        std::uint64_t scale = 1;
        for (std::uint64_t i = 0; i < rubleDigits; ++i) {
            scale *= 10;
        }
        if (rubleDigits != 0) {
            append(Mix(bits) % scale);
        }
        // 1 to 3 fraction digits, leading zeros kept.
        const std::uint64_t fractionDigits = take(2);
        if (fractionDigits != 0) {
            text.push_back(take(1) != 0 ? ',' : '.');
            std::uint64_t fraction = take(10);
            for (std::uint64_t i = 0; i < fractionDigits; ++i) {
                text.push_back(static_cast<char>('0' + fraction % 10));
                fraction /= 10;
            }
        }
        if (kind == 2) {
            text.push_back('e');
            if (take(1) != 0) {
                text.push_back('-');
            }
            append(take(9) % 420);
        }
        if (take(3) == 0) {
            text.insert(0, " ");
        }
    }
}

std::uint64_t Digest(const nds::Result& result) {
    // FNV-1a over everything a caller sees.
    std::uint64_t hash = 0xCBF29CE484222325u;
    const auto add = [&hash](std::string_view bytes) {
        for (const char c : bytes) {
            hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3u;
        }
        hash = (hash ^ 0xFFu) * 0x100000001B3u;  // ends a field
    };
    const char error = static_cast<char>(result.error);
    add(std::string_view(&error, 1));
    add(result.message);
    for (const nds::AmountTexts* texts : {&result.gross, &result.net, &result.vat}) {
        add(texts->number);
        add(texts->words);
    }
    return hash;
}

std::string Show(const nds::Result& result) {
    return result.ok() ? result.gross.number + " / " + result.net.number + " / " + result.vat.number
                       : result.message;
}

struct Anchor {
    std::string_view Text;
    nds::Direction Direction;
    std::string_view Shown;  // gross / net / VAT, or the message
};

// Results known in advance, so that the reference pass is itself checked
// where the x87 unit's state used to show.
constexpr Anchor Anchors[] = {
    {"0,25", nds::Direction::FromNet, "0,29 / 0,25 / 0,04"},
    {"6,25", nds::Direction::FromNet, "7,38 / 6,25 / 1,12"},
    {"659111928423648,78", nds::Direction::FromNet,
     "777752075539905,50 / 659111928423648,75 / 118640147116256,75"},
    {"1.2e4932", nds::Direction::FromGross, "Неверный формат входных данных!"},
    {"1e400", nds::Direction::FromGross, "Floating point overflow."},
    {"1e-400", nds::Direction::FromNet, "0,00 / 0,00 / 0,00"},
    {"9223372036854775807", nds::Direction::FromGross, "Invalid floating point operation."},
    {"abc", nds::Direction::FromGross, "Неверный формат входных данных!"},
};

std::string CalculateAnchor(const Anchor& anchor) {
    nds::Options options;
    options.direction = anchor.Direction;
    options.decimalSeparator = ',';
    return Show(nds::Calculate(anchor.Text, options));
}

struct Failure {
    std::int64_t Index;  // -1 for the state at the end
    std::string What;
};

// The digests of the first `count` cases in the default state.
std::vector<std::uint64_t> Reference(std::int64_t count) {
    std::vector<std::uint64_t> digests(static_cast<std::size_t>(count));
    std::string text;
    nds::Options options;
    nds::Result result;
    for (std::int64_t i = 0; i < count; ++i) {
        MakeCase(i, text, options);
        nds::Calculate(text, options, result);
        digests[static_cast<std::size_t>(i)] = Digest(result);
    }
    return digests;
}

// Calculates the cases again and the anchors in a host's state, reading the
// state before and after every call, and reports afterwards, in the default
// state: in the host's state nothing but integer work and the library's
// calls happen, and no assertion, whose report could do floating-point work.
void ExpectUnchangedUnder(HostFloatingPointState::Setting setting,
                          const std::vector<std::uint64_t>& reference) {
    std::vector<Failure> failures;
    std::vector<std::string> anchorsShown;
    Snapshot entered{};
    bool inEffect = false;
    std::string text;
    nds::Options options;
    nds::Result result;
    {
        const HostFloatingPointState state(setting);
        entered = Take();
        inEffect = state.InEffect(entered);
        const auto count = static_cast<std::int64_t>(reference.size());
        for (std::int64_t i = 0; i < count && failures.size() < 10; ++i) {
            MakeCase(i, text, options);
            if (!HostArithmeticWorks()) {
                failures.push_back({i, "the host's exact arithmetic before the call failed"});
            }
            currentCase = static_cast<std::sig_atomic_t>(i);
            const Snapshot before = Take();
            nds::Calculate(text, options, result);
            const Snapshot after = Take();
            currentCase = -1;
            if (after != before) {
                failures.push_back(
                    {i, "state before: " + Describe(before) + "; after: " + Describe(after)});
            }
            if (Digest(result) != reference[static_cast<std::size_t>(i)]) {
                failures.push_back({i, "gave " + Show(result)});
            }
        }
        for (const Anchor& anchor : Anchors) {
            anchorsShown.push_back(CalculateAnchor(anchor));
        }
        if (Take() != entered) {
            failures.push_back({-1, "state at the end: " + Describe(Take())});
        }
    }

    EXPECT_TRUE(inEffect) << Describe(entered);
    for (const Failure& failure : failures) {
        if (failure.Index < 0) {
            ADD_FAILURE() << failure.What;
            continue;
        }
        MakeCase(failure.Index, text, options);
        ADD_FAILURE() << "case " << failure.Index << " '" << text << "' from the "
                      << (options.direction == nds::Direction::FromNet ? "net" : "gross") << " at "
                      << options.rate << " %: " << failure.What << "; in the default state "
                      << Show(nds::Calculate(text, options));
    }
    for (std::size_t i = 0; i < std::size(Anchors); ++i) {
        EXPECT_EQ(anchorsShown[i], Anchors[i].Shown) << Anchors[i].Text;
    }
}

TEST(host_state, traps_upward_rounding_and_53_bit_precision_change_nothing) {
    const std::vector<std::uint64_t> reference = Reference(CaseCount);
    for (const Anchor& anchor : Anchors) {
        EXPECT_EQ(CalculateAnchor(anchor), anchor.Shown) << anchor.Text;
    }
    ExpectUnchangedUnder(HostFloatingPointState::Hostile, reference);
}

TEST(host_state, flags_the_host_left_raised_stay_raised) {
    // A library that cleared the flags to find its own overflow by them
    // afterwards would lose the host's.
    ExpectUnchangedUnder(HostFloatingPointState::FlagsRaised, Reference(CaseCount / 10));
}

}  // namespace

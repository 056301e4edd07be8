// Number texts: fixed rows, then agreement with an oracle built on glibc's
// exact decimal printing, over chosen samples and (opt-in) every bit pattern.
#include "console/number_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "single_values.h"

namespace {

std::string as_string(const Text& text) {
    return std::string(text.bytes, text.length);
}

constexpr uint32_t SIGN_BIT = 0x80000000u;
constexpr uint32_t INFINITY_BITS = 0x7f800000u; // above every finite magnitude

// --- Fixed rows ----------------------------------------------------------------

struct Row {
    float value;
    const char* text;
};

TEST(NumberText, GivesTheTextOfEachListedValue) {
    const Row rows[] = {
        {0.0f, " 0 "},
        {1.0f, " 1 "},
        {16.0f, " 16 "},
        {18.0f, " 18 "},
        {32.0f, " 32 "},
        {100.0f, " 100 "},
        {133.0f, " 133 "},
        {1335.0f, " 1335 "},
        {133.25f, " 133.25 "},
        {1335.5f, " 1335.5 "},
        {1335.75f, " 1335.75 "},
        {0.25f, " .25 "},
        {-133.25f, "-133.25 "},
        {123456.25f, " 123456.3 "},
        {1234567.5f, " 1234568 "},
        {9999999.0f, " 9999999 "},
        {10000000.0f, " 1E+07 "},
        {12345678.0f, " 1.234568E+07 "},
        {16777216.0f, " 1.677722E+07 "},
        {0.0123456f, " .0123456 "},
        {0.01234567f, " 1.234567E-02 "},
        {0.01f, " .01 "},
        {1e-8f, " 1E-08 "},
        // Signs, extremes and ties that half-to-even would round down.
        {-0.0f, " 0 "},
        {float_of(1), " 1.401298E-45 "},
        {FLT_MIN, " 1.175494E-38 "},
        {FLT_MAX, " 3.402823E+38 "},
        {-FLT_MAX, "-3.402823E+38 "},
        {-123456.25f, "-123456.3 "},
        {4194304.5f, " 4194305 "},
        {10000005.0f, " 1.000001E+07 "},
        {0.00048828125f, " 4.882813E-04 "},
        // The carry through nines crosses from exponent form to fixed form.
        {float_of(0x358637bd), " .000001 "}, // 9.99999997e-7
        // Last digit 7 places after the point is fixed form, 8 places is not.
        {1e-7f, " .0000001 "},
        {0.1234567f, " .1234567 "},
        {1.5e-7f, " 1.5E-07 "},
        {0.01234565f, " 1.234565E-02 "},
    };
    for (const Row& row : rows)
        EXPECT_EQ(as_string(make_number_text(single_of(row.value))), row.text)
            << std::hexfloat << row.value;
}

TEST(NumberText, GivesShortPrintableTextsForInfinityAndNan) {
    const uint32_t patterns[] = {INFINITY_BITS, INFINITY_BITS | SIGN_BIT, 0x7fc00000u, 0x7f800001u,
                                 0xffffffffu};
    for (uint32_t bits : patterns) {
        const Text text = make_number_text(bits);
        EXPECT_GE(text.length, 3u) << std::hex << bits;
        EXPECT_LE(text.length, 14u) << std::hex << bits;
        for (uint8_t i = 0; i < text.length && i < TEXT_CAPACITY; ++i)
            EXPECT_TRUE(text.bytes[i] >= 0x20 && text.bytes[i] <= 0x7e) << std::hex << bits;
    }
}

// --- The oracle ----------------------------------------------------------------

// The first eight significant digits of a magnitude, cut off (not rounded), and
// the power of ten of the first of them.
struct LeadingDigits {
    std::string digits;
    int power;
};

// Parses "d.ddddddd...e±XX" as printed by "%.*e".
LeadingDigits parse_scientific(const char* printed) {
    const char* exponent = std::strchr(printed, 'e');
    return LeadingDigits{std::string(printed, 1) + std::string(printed + 2, 7),
                         std::atoi(exponent + 1)};
}

// A Single has at most 112 significant digits, so 111 after the point print
// its magnitude exactly; glibc prints exact digits.
std::string exact_digits(float value) {
    char printed[160];
    std::snprintf(printed, sizeof printed, "%.111e", std::fabs(static_cast<double>(value)));
    return printed;
}

LeadingDigits exact_leading_digits(float value) {
    return parse_scientific(exact_digits(value).c_str());
}

// glibc honours the rounding mode, so "%.7e" rounded toward zero cuts off at
// eight digits: the same digits as above, at a fraction of the cost.
LeadingDigits truncated_leading_digits(float value) {
    char printed[32];
    std::snprintf(printed, sizeof printed, "%.7e", std::fabs(static_cast<double>(value)));
    return parse_scientific(printed);
}

// Some emulators (qemu-user on mips64el) keep rounding to nearest whatever
// is asked: then taken() is false and the printing is not cut off.
class RoundTowardZero {
  public:
    RoundTowardZero() : saved_(std::fegetround()) { std::fesetround(FE_TOWARDZERO); }
    ~RoundTowardZero() { std::fesetround(saved_); }
    bool taken() const { return std::fegetround() == FE_TOWARDZERO; }
    RoundTowardZero(const RoundTowardZero&) = delete;
    RoundTowardZero& operator=(const RoundTowardZero&) = delete;

  private:
    int saved_;
};

constexpr const char* ROUNDING_NOT_TAKEN =
    "fesetround(FE_TOWARDZERO) did not take on this PC: the printing cannot be cut off";

// The number text built from the leading digits: half up decided on the
// eighth digit, trailing zeros dropped, then the form by where the first and
// the last digit stand.
std::string expected_text(float value, LeadingDigits leading) {
    if (value == 0.0f) return " 0 ";
    std::string digits = leading.digits.substr(0, 7);
    int first = leading.power;
    if (leading.digits[7] >= '5') {
        int i = 6;
        for (; i >= 0 && digits[i] == '9'; --i) digits[i] = '0';
        if (i >= 0) {
            ++digits[i];
        } else {
            digits = "1" + digits.substr(0, 6);
            ++first;
        }
    }
    digits.erase(digits.find_last_not_of('0') + 1);
    const int count = static_cast<int>(digits.size());
    const int last = first - count + 1;

    std::string body;
    if (first <= 6 && last >= -7) {
        if (first < 0) {
            body = "." + std::string(-first - 1, '0') + digits;
        } else {
            body = digits;
            if (count > first + 1)
                body.insert(first + 1, ".");
            else
                body.append(first + 1 - count, '0');
        }
    } else {
        char exponent[8];
        std::snprintf(exponent, sizeof exponent, "E%+03d", first);
        body = digits.substr(0, 1) + (count > 1 ? "." + digits.substr(1) : "") + exponent;
    }
    return (std::signbit(value) ? "-" : " ") + body + " ";
}

// Every value with its negative.
std::vector<float> with_negatives(std::vector<float> values) {
    const size_t count = values.size();
    for (size_t i = 0; i < count; ++i) values.push_back(-values[i]);
    return values;
}

::testing::AssertionResult agrees_with_oracle(const std::vector<float>& values) {
    int mismatches = 0;
    std::string report;
    for (float value : values) {
        const std::string expected = expected_text(value, exact_leading_digits(value));
        const std::string actual = as_string(make_number_text(single_of(value)));
        if (actual == expected) continue;
        if (++mismatches <= 10) {
            char line[160];
            std::snprintf(line, sizeof line, "\n  %a: \"%s\", expected \"%s\"",
                          static_cast<double>(value), actual.c_str(), expected.c_str());
            report += line;
        }
    }
    if (mismatches == 0) return ::testing::AssertionSuccess() << values.size() << " values agree";
    return ::testing::AssertionFailure()
           << mismatches << " of " << values.size() << " values differ:" << report;
}

// --- Samples -------------------------------------------------------------------

// Exactly halfway between two 7-digit values: an exact decimal of 8 significant
// digits ending in 5. Written d * 10^-j with d such a digit string, the value is
// m * 2^-j with m = d / 5^j a whole number below 2^24; that leaves j = 0 to 11.
std::vector<float> halfway_cases() {
    std::vector<float> values;
    uint32_t five_to_j = 1;
    for (int j = 0; j <= 11; ++j, five_to_j *= 5) {
        const uint32_t lowest = (10000000 + five_to_j - 1) / five_to_j;
        const uint32_t highest = std::min<uint32_t>(99999999 / five_to_j, (1u << 24) - 1);
        const uint32_t step = std::max<uint32_t>(1, (highest - lowest) / 1500);
        for (uint32_t m = lowest; m <= highest; m += step) {
            // d ends in 5: m odd, and for j = 0 also a multiple of 5.
            const uint32_t candidate = j == 0 ? m - m % 10 + 5 : (m | 1);
            if (candidate >= lowest && candidate <= highest)
                values.push_back(std::ldexp(static_cast<float>(candidate), -j));
        }
    }
    return with_negatives(values);
}

// The Singles nearest to each power of ten from 10^-45 to 10^38 and their
// neighbours, where the carry through nines and the change of form happen.
std::vector<float> power_of_ten_neighbours() {
    std::vector<float> values;
    for (int power = -45; power <= 38; ++power) {
        char decimal[16];
        std::snprintf(decimal, sizeof decimal, "1e%d", power);
        const int64_t nearest = single_of(std::strtof(decimal, nullptr));
        for (int64_t bits = nearest - 8; bits <= nearest + 8; ++bits)
            if (bits >= 0 && bits < INFINITY_BITS) values.push_back(float_of(bits));
    }
    return with_negatives(values);
}

// Largest and smallest significands at the ends of the range.
std::vector<float> extremes() {
    const uint32_t patterns[] = {0x00000001u, 0x00000002u, 0x007fffffu, 0x00800000u,
                                 0x00ffffffu, 0x01000000u, 0x7f000000u, 0x7f7fffffu};
    std::vector<float> values;
    for (uint32_t bits : patterns) values.push_back(float_of(bits));
    return with_negatives(values);
}

// A prime stride, so that every exponent and all low significand bits are met.
std::vector<float> bit_pattern_stride() {
    constexpr uint32_t stride = 20011;
    std::vector<float> values;
    for (uint32_t bits = 0; bits < INFINITY_BITS; bits += stride) values.push_back(float_of(bits));
    return with_negatives(values);
}

bool is_halfway(float value) {
    const std::string printed = exact_digits(value);
    const std::string tail = printed.substr(9, printed.find('e') - 9);
    return printed[8] == '5' && tail.find_first_not_of('0') == std::string::npos;
}

TEST(NumberTextOracle, AgreesOnHalfwayCases) {
    const std::vector<float> values = halfway_cases();
    for (float value : values) ASSERT_TRUE(is_halfway(value)) << std::hexfloat << value;
    EXPECT_TRUE(agrees_with_oracle(values));
}

TEST(NumberTextOracle, AgreesNearPowersOfTen) {
    EXPECT_TRUE(agrees_with_oracle(power_of_ten_neighbours()));
}

TEST(NumberTextOracle, AgreesAtTheExtremes) {
    EXPECT_TRUE(agrees_with_oracle(extremes()));
}

TEST(NumberTextOracle, AgreesOverAStrideOfBitPatterns) {
    EXPECT_TRUE(agrees_with_oracle(bit_pattern_stride()));
}

// The opt-in run below trusts the cut-off digits of the fast printing.
TEST(NumberTextOracle, TruncatedPrintingGivesTheExactLeadingDigits) {
    const RoundTowardZero toward_zero;
    if (!toward_zero.taken()) GTEST_SKIP() << ROUNDING_NOT_TAKEN;
    std::vector<float> values = halfway_cases();
    for (const auto& more : {power_of_ten_neighbours(), extremes(), bit_pattern_stride()})
        values.insert(values.end(), more.begin(), more.end());
    int mismatches = 0;
    for (float value : values) {
        const LeadingDigits exact = exact_leading_digits(value);
        const LeadingDigits truncated = truncated_leading_digits(value);
        if (exact.digits != truncated.digits || exact.power != truncated.power) {
            if (++mismatches <= 10) ADD_FAILURE() << std::hexfloat << value;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// --- Every bit pattern (opt-in) --------------------------------------------------

// About 27 minutes on 2 cores, three quarters of it in glibc's printing. Run with
//   speedtest_tests --gtest_also_run_disabled_tests
//                   --gtest_filter=NumberTextOracle.DISABLED_AgreesOnEveryBitPattern
TEST(NumberTextOracle, DISABLED_AgreesOnEveryBitPattern) {
    constexpr uint64_t block = uint64_t{1} << 20;
    constexpr uint64_t patterns = uint64_t{1} << 32;
    std::atomic<uint64_t> next_block{0};
    std::atomic<uint64_t> mismatches{0};
    std::mutex report_lock;
    std::string report;

    if (!RoundTowardZero().taken()) GTEST_SKIP() << ROUNDING_NOT_TAKEN;

    const auto check_blocks = [&] {
        const RoundTowardZero toward_zero;
        for (uint64_t start; (start = next_block.fetch_add(block)) < patterns;) {
            for (uint64_t bits = start; bits < start + block; ++bits) {
                const float value = float_of(static_cast<uint32_t>(bits));
                if (!std::isfinite(value)) continue;
                const std::string expected = expected_text(value, truncated_leading_digits(value));
                const std::string actual = as_string(make_number_text(single_of(value)));
                if (actual == expected) continue;
                if (mismatches.fetch_add(1) < 10) {
                    const std::lock_guard<std::mutex> hold(report_lock);
                    report += "\n  " + std::to_string(bits) + ": \"" + actual + "\", expected \"" +
                              expected + "\"";
                }
            }
        }
    };
    std::vector<std::thread> workers(std::max(1u, std::thread::hardware_concurrency()));
    for (std::thread& worker : workers) worker = std::thread(check_blocks);
    for (std::thread& worker : workers) worker.join();
    EXPECT_EQ(mismatches.load(), 0u) << report;
}

} // namespace

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// An amount of money in dinars, held exactly as a count of ten-thousandths: sums and
// differences are exact, and nothing depends on the regional settings.
//
// Its range is what fifteen significant digits hold (99999999999.9999 either way): every
// amount then prints whole in the general format, and goes through a DOUBLE PRECISION column
// and back unchanged. Plain C++, so that the fuzz target builds it alone.
class Amount {
public:
    static constexpr std::int64_t kScale = 10000;
    static constexpr std::int64_t kMaxUnits = 999'999'999'999'999;

    constexpr Amount() = default;

    // Ten-thousandths; nothing outside the range.
    static std::optional<Amount> fromUnits(std::int64_t units);

    // Blanks (space, tab) around, an optional sign, then digits with an optional "." and
    // fraction: "1500", " -12.5 ", "+.25", "3.". No thousands separator, no exponent, no
    // comma. More than four decimals round to the nearest, ties to even.
    static std::optional<Amount> parse(std::string_view text);

    // A stored floating-point value, rounded to four decimals (ties to even) from its exact
    // binary value. Nothing for a value out of range, infinite or not a number.
    static std::optional<Amount> fromDouble(double value);

    std::int64_t units() const { return units_; }
    // The nearest double: fromDouble() gives this amount back.
    double toDouble() const;

    // General format: no trailing zeros, no point for a whole amount, "-" before a negative
    // one ("1500", "1250.5", "-500", "0.0001", "0").
    std::string toString() const;

    // Nothing when the result leaves the range.
    std::optional<Amount> plus(Amount other) const;
    std::optional<Amount> minus(Amount other) const;

    friend constexpr bool operator==(Amount, Amount) = default;

private:
    constexpr explicit Amount(std::int64_t units)
        : units_(units) {}

    std::int64_t units_ = 0;
};

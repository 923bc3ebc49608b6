/*
 * Parses, converts, prints and adds amounts held as ten-thousandths in a 64-bit integer. parse
 * trims blanks and reads the sign, the whole digits and the fraction digits. It builds the units
 * to four decimals and rounds whatever lies beyond, half to even. fromDouble prints the double's
 * exact value and passes that text to parse, so both share one rounding. Every operation that
 * produces an amount ends in fromUnits, which refuses anything beyond ±kMaxUnits.
 */
#include "common/Amount.h"

#include <charconv>
#include <cmath>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

std::optional<Amount> Amount::fromUnits(std::int64_t units) {
    if (units < -kMaxUnits || units > kMaxUnits)
        return std::nullopt;
    return Amount(units);
}

std::optional<Amount> Amount::parse(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    std::string_view body = text.substr(begin, end - begin);

    bool negative = false;
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    const std::size_t point = body.find('.');
    const std::string_view whole = body.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : body.substr(point + 1);
    // A lone "." or a lone sign is refused, while "3." and ".25" are accepted.
    if (whole.empty() && fraction.empty())
        return std::nullopt;
    for (const char c : whole)
        if (!isDigit(c))
            return std::nullopt;
    for (const char c : fraction)
        if (!isDigit(c))
            return std::nullopt;

    // The whole part, stopping as soon as it cannot fit: leading zeros cost nothing.
    std::int64_t units = 0;
    // kWholeLimit is 100000000000. A whole part up to it times 10^4 still fits in int64, and
    // fromUnits refuses what passes here but is too big. Example: "100000000000" gives 10^15
    // units, one past kMaxUnits.
    constexpr std::int64_t kWholeLimit = kMaxUnits / kScale + 1;
    for (const char c : whole) {
        units = units * 10 + (c - '0');
        if (units > kWholeLimit)
            return std::nullopt;
    }
    // Missing decimals count as zeros: ".25" becomes 2500 units.
    for (std::size_t i = 0; i < 4; ++i)
        units = units * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);

    // What lies beyond the fourth decimal decides the rounding: above a half rounds up, a
    // half exactly goes to the even neighbour.
    if (fraction.size() > 4) {
        // Examples: "0.00005" is a tie on 0, which is even, so it stays 0. "0.00015" is a tie on
        // the odd 1, so it becomes 2. "0.000051" is above half, so it becomes 1.
        const std::string_view rest = fraction.substr(4);
        const bool half = rest.front() == '5';
        const bool moreThanHalf = rest.front() > '5' || (half && rest.find_first_not_of('0', 1) !=
                                                                     std::string_view::npos);
        if (moreThanHalf || (half && !moreThanHalf && units % 2 != 0))
            ++units;
    }
    // The sign is applied last, so "-0" gives zero.
    return fromUnits(negative ? -units : units);
}

std::optional<Amount> Amount::fromDouble(double value) {
    // The 1e12 bound keeps the fixed text short: at most twelve whole digits, a sign, the point
    // and 30 decimals fit well within the 64-byte buffer.
    if (!std::isfinite(value) || std::fabs(value) >= 1e12)
        return std::nullopt;
    // The exact binary value to 30 decimals, far enough that no double short of a tie looks
    // like one; then the same rounding as typed text.
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 30);
    if (result.ec != std::errc())
        return std::nullopt;
    // The fixed-format text has no blanks and no exponent, so it is in the form parse accepts.
    return parse(std::string_view(buffer, result.ptr - buffer));
}

double Amount::toDouble() const {
    return static_cast<double>(units_) / static_cast<double>(kScale);
}

std::string Amount::toString() const {
    // Negating is safe because units_ never goes below -kMaxUnits.
    const std::uint64_t magnitude =
        units_ < 0 ? static_cast<std::uint64_t>(-units_) : static_cast<std::uint64_t>(units_);
    std::string text = units_ < 0 ? "-" : "";
    text += std::to_string(magnitude / kScale);
    std::uint64_t fraction = magnitude % kScale;
    if (fraction != 0) {
        // Adding kScale gives five digits with a leading 1; dropping that 1 keeps the four
        // decimals with their leading zeros (5 becomes "0005"). Trimming then turns 2500 into
        // "25".
        std::string digits = std::to_string(fraction + kScale).substr(1);
        digits.erase(digits.find_last_not_of('0') + 1);
        text += '.' + digits;
    }
    return text;
}

// Two in-range amounts add to at most about 2e15, far inside int64, so fromUnits checks the true
// result.
std::optional<Amount> Amount::plus(Amount other) const {
    return fromUnits(units_ + other.units_);
}

std::optional<Amount> Amount::minus(Amount other) const {
    return fromUnits(units_ - other.units_);
}

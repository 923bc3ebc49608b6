// libFuzzer target: Amount against a reference written another way. The reference checks the
// grammar with a regular expression, rounds with 128-bit integers and prints with the C
// library's "%.15g"; any disagreement, or an amount that does not survive its own text or a
// DOUBLE PRECISION column, aborts.
//
//   cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DVIREON_FUZZ=ON
//   cmake --build build-fuzz --target fuzz_amount
//   build-fuzz/fuzz/fuzz_amount -max_total_time=60 fuzz/corpus/amount

#include "common/Amount.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <string_view>

namespace {

using Wide = __int128;

[[noreturn]] void disagree(const char* what, std::string_view input) {
    std::fprintf(stderr, "%s: \"%.*s\"\n", what, static_cast<int>(input.size()), input.data());
    std::abort();
}

// Units of a text, or nothing.
std::optional<std::int64_t> referenceParse(const std::string& text) {
    static const std::regex grammar(R"(^[ \t]*([+-]?)([0-9]*)(?:\.([0-9]*))?[ \t]*$)");
    std::smatch match;
    if (!std::regex_match(text, match, grammar))
        return std::nullopt;
    const bool negative = match[1] == "-";
    std::string whole = match[2];
    const std::string fraction = match[3];
    if (whole.empty() && fraction.empty())
        return std::nullopt;
    whole.erase(0, whole.find_first_not_of('0'));
    if (whole.size() > 12)
        return std::nullopt;
    Wide units = 0;
    for (char c : whole)
        units = units * 10 + (c - '0');
    std::string four = fraction.substr(0, 4);
    four.resize(4, '0');
    for (char c : four)
        units = units * 10 + (c - '0');
    const std::string rest = fraction.size() > 4 ? fraction.substr(4) : std::string();
    // Compare the rest with one half: "5" followed by zeros.
    int versusHalf = -1;
    if (!rest.empty()) {
        if (rest[0] > '5')
            versusHalf = 1;
        else if (rest[0] == '5')
            versusHalf = rest.find_first_not_of('0', 1) == std::string::npos ? 0 : 1;
    }
    if (versusHalf > 0 || (versusHalf == 0 && units % 2 == 1))
        units += 1;
    if (units > Amount::kMaxUnits)
        return std::nullopt;
    return static_cast<std::int64_t>(negative ? -units : units);
}

std::string referenceFormat(Amount amount) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", amount.toDouble());
    std::string text = buffer;
    return text == "-0" ? "0" : text;
}

void checkArithmetic(Amount a, Amount b, std::string_view input) {
    const Wide sum = Wide(a.units()) + b.units();
    const Wide difference = Wide(a.units()) - b.units();
    const auto inRange = [](Wide v) { return v >= -Amount::kMaxUnits && v <= Amount::kMaxUnits; };
    const std::optional<Amount> plus = a.plus(b);
    const std::optional<Amount> minus = a.minus(b);
    if (plus.has_value() != inRange(sum) || (plus && plus->units() != sum))
        disagree("plus", input);
    if (minus.has_value() != inRange(difference) || (minus && minus->units() != difference))
        disagree("minus", input);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The reference's regular expression recurses per character: long inputs only go
    // through the amount itself, which must not crash on them.
    if (size > 256) {
        (void)Amount::parse(text);
        return 0;
    }
    // Two amounts in one input, split at the first '|', for the arithmetic.
    const std::size_t bar = text.find('|');
    const std::string first = text.substr(0, bar);

    const std::optional<Amount> parsed = Amount::parse(first);
    const std::optional<std::int64_t> expected = referenceParse(first);
    if (parsed.has_value() != expected.has_value() || (parsed && parsed->units() != *expected))
        disagree("parse", first);
    if (!parsed)
        return 0;

    const std::string shown = parsed->toString();
    if (shown != referenceFormat(*parsed))
        disagree("format", first);
    const std::optional<Amount> reread = Amount::parse(shown);
    if (!reread || *reread != *parsed)
        disagree("format then parse", first);
    const std::optional<Amount> stored = Amount::fromDouble(parsed->toDouble());
    if (!stored || *stored != *parsed)
        disagree("through a double", first);

    if (bar != std::string::npos)
        if (const std::optional<Amount> second = Amount::parse(text.substr(bar + 1)))
            checkArithmetic(*parsed, *second, text);
    return 0;
}

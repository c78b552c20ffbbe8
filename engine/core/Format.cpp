/*
 * Expands text such as "{0,8:F2}" by replacing each item with one argument, formatted by a
 * standard letter with precision or by a custom digit pattern. AppendComposite hands the text to
 * AppendItems, which parses the items and passes each argument through AppendArg to the integer or
 * floating-point path. Except for plain, D and X integers, NaN and infinities, a numeric value
 * becomes a Number, is cut to length by RoundNumber, and only then is printed, because the
 * printers copy digits and do no rounding. Errors travel back as false with a reason; the entry
 * points then give out the raw format text and log. No state is kept between calls.
 */
#include "engine/core/Format.h"

#include "engine/core/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

namespace engine {
namespace {

// Two digits are the longest precision ParseNumberFormat reads, so F99 is accepted and F100 is
// refused.
constexpr int kMaxPrecision = 99;
// Bounds the padding that a single item can add, and keeps the width far from int overflow while
// its digits are parsed.
constexpr int kMaxAlignment = 10000;
// Used by G when it has no precision, and to trim a floating value before a custom pattern sees
// it.
constexpr int kFloatGeneralDigits = 7;
constexpr int kDoubleGeneralDigits = 15;
// Nine significant digits are enough to tell any two floats apart, and seventeen any two doubles;
// R passes these on as its precision.
constexpr int kFloatRoundTripDigits = 9;
constexpr int kDoubleRoundTripDigits = 17;
constexpr int kDefaultDecimals = 2;  // invariant culture: F, N, P and C
// With no precision, E prints six decimals: 1234.5 becomes 1.234500E+003.
constexpr int kDefaultExponentDecimals = 6;
// Three bytes long, so the pattern scanner must match and skip the whole sequence, not one char.
constexpr std::string_view kPerMille = "\xE2\x80\xB0";  // U+2030 in UTF-8

// ---- decimal digits of a number ---------------------------------------------------------------

// value = 0.d1 d2 d3 ... × 10^scale, with no leading zeros; zero has no digits at all.
struct Number {
    // ASCII characters, not values 0 to 9. 123.45 is held as "12345" with scale 3, and 0.00012 as
    // "12" with scale -3. The first 80 sit inside the object; longer exact expansions move to the
    // heap.
    fmt::basic_memory_buffer<char, 80> digits;
    int scale = 0;
    bool negative = false;
    bool floating = false;  // floats keep the sign of a value that rounds to zero

    int Count() const { return static_cast<int>(digits.size()); }
    char At(int i) const { return i >= 0 && i < Count() ? digits[static_cast<std::size_t>(i)] : '\0'; }
    // The digit at `i` and advance, or '0' once the digits have run out.
    char TakeOrZero(int& i) const { return i < Count() ? digits[static_cast<std::size_t>(i++)] : '0'; }

    // The scale counts from the front, so dropping digits at the end leaves the value alone: 1200
    // goes from "1200" to "12", both with scale 4. When nothing is left the scale is reset, so
    // that zero has a single form.
    void StripTrailingZeros() {
        std::size_t n = digits.size();
        while (n > 0 && digits[n - 1] == '0') --n;
        digits.resize(n);
        if (n == 0) scale = 0;
    }
};

// Expects a fresh Number: digits are appended, and zero returns early, relying on the empty digits
// and scale 0 that the defaults give.
void SetFromInteger(Number& number, std::int64_t value) {
    number.floating = false;
    number.negative = value < 0;
    // The negation is done in unsigned arithmetic because the lowest int64 has no positive
    // counterpart; it yields 2^63 correctly.
    const std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    if (magnitude == 0) return;
    char buffer[24];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, magnitude).ptr;
    number.digits.append(buffer, end);
    number.scale = static_cast<int>(end - buffer);
    number.StripTrailingZeros();
}

// Parses plain decimal text ("123.4500", "0.00012") into digits and scale.
void SetFromDecimalText(Number& number, std::string_view text) {
    const std::size_t dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    // "123.4500" keeps both parts as digits with scale 3. For "0.00012" the lone zero is not a
    // digit, and the three zeros after the point become scale -3, which keeps the rule that a
    // Number has no leading zeros.
    if (whole != "0") {
        number.digits.append(whole.data(), whole.data() + whole.size());
        number.digits.append(fraction.data(), fraction.data() + fraction.size());
        number.scale = static_cast<int>(whole.size());
    } else {
        std::size_t zeros = 0;
        while (zeros < fraction.size() && fraction[zeros] == '0') ++zeros;
        number.digits.append(fraction.data() + zeros, fraction.data() + fraction.size());
        number.scale = -static_cast<int>(zeros);
    }
    number.StripTrailingZeros();
}

// The exact decimal digits of a positive finite value = m / 2^k (m below 2^mantissaBits), worked
// out with integers when they hold it: the whole part, then each next decimal ten times the
// remaining fraction, until nothing remains (the rest would be zeros, which a Number drops). The
// digits the general printer's text gives, in a small part of the time (the printer takes its
// big-number path for every such request). False, with `number` untouched, when the value is out
// of the integers' reach (very small or very large): the caller prints it the general way.
bool SetExactByIntegers(Number& number, double value, int exponent, int mantissaBits) {
    // `exponent` comes from frexp, so the value lies below 2^exponent. For the double 1.5 it is 1,
    // which gives k = 52.
    const int k = mantissaBits - exponent;  // binary fraction digits
    if (k < -10 || k > 60) return false;    // 2^53 × 2^10 still fits 64 bits; 10 × 2^60 too
    char digits[24];
    // With no fraction bits left the value is whole, and the limit on k keeps it below 2^63, so
    // the cast loses nothing.
    if (k <= 0) {  // a whole number
        const char* end = std::to_chars(digits, digits + sizeof digits, static_cast<std::uint64_t>(value)).ptr;
        number.digits.append(digits, end);
        number.scale = static_cast<int>(end - digits);
        number.StripTrailingZeros();
        return true;
    }
    // For 1.5, m is 1.5 × 2^52: the bits above k give the whole part 1, and the fraction is 2^51.
    // Ten times that is 5 × 2^52, so the next digit is 5 and nothing remains.
    const auto m = static_cast<std::uint64_t>(std::ldexp(value, k));  // exact: below 2^mantissaBits
    const std::uint64_t mask = (std::uint64_t{1} << k) - 1;
    std::uint64_t fraction = m & mask;
    if (const std::uint64_t whole = m >> k; whole != 0) {
        const char* end = std::to_chars(digits, digits + sizeof digits, whole).ptr;
        number.digits.append(digits, end);
        number.scale = static_cast<int>(end - digits);
    }
    // Below one, the zeros after the point are no digits: each lowers the scale instead.
    int leadingZeros = 0;
    // Each multiplication by ten uses up one factor of two in the denominator, so the loop ends
    // after at most k turns.
    while (fraction != 0) {
        fraction *= 10;  // below 10 × 2^k
        const char digit = static_cast<char>('0' + static_cast<int>(fraction >> k));
        fraction &= mask;
        // No digits yet means the whole part was zero and only zeros have followed. 0.0625 counts
        // one such zero, stores "625" and ends with scale -1.
        if (digit == '0' && number.digits.size() == 0) {
            ++leadingZeros;
        } else {
            number.digits.push_back(digit);
        }
    }
    if (m >> k == 0) number.scale = -leadingZeros;
    number.StripTrailingZeros();
    return true;
}

// The exact decimal value of a finite float or double. Every binary fraction bit needs exactly one
// decimal digit, so printing that many decimals is exact (no rounding has happened yet).
void SetExact(Number& number, double value, bool single) {
    number.floating = true;
    // signbit also sees the sign of -0.0, which a comparison with zero would miss; the early
    // return below then leaves a negative Number without digits.
    number.negative = std::signbit(value);
    value = std::fabs(value);
    if (value == 0) return;
    int exponent = 0;
    std::frexp(value, &exponent);
    const int mantissaBits = single ? std::numeric_limits<float>::digits : std::numeric_limits<double>::digits;
    if (SetExactByIntegers(number, value, exponent, mantissaBits)) return;
    // Large values have a negative difference here and no fraction at all, hence the floor at
    // zero.
    const int decimals = std::max(0, mantissaBits - exponent);
    fmt::basic_memory_buffer<char, 256> text;
    fmt::format_to(std::back_inserter(text), "{:.{}f}", value, decimals);
    SetFromDecimalText(number, std::string_view(text.data(), text.size()));
}

// The shortest digits that read back as the same float or double.
void SetShortest(Number& number, double value, bool single) {
    number.floating = true;
    number.negative = std::signbit(value);
    value = std::fabs(value);
    if (value == 0) return;
    char buffer[64];
    // A float arrives widened to double and must be narrowed again first: the shortest text for
    // 0.1f is "1e-01", while the same value taken as a double needs many more digits.
    auto result = single ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value), std::chars_format::scientific)
                         : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e = text.find('e');
    for (char c : text.substr(0, e)) {
        if (c != '.') number.digits.push_back(c);
    }
    int exponent = 0;
    std::string_view exponentText = text.substr(e + 1);
    // from_chars does not accept a leading plus sign, which to_chars writes for exponents of zero
    // and up.
    if (!exponentText.empty() && exponentText[0] == '+') exponentText.remove_prefix(1);
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
    // Scientific text has one digit before the point, while a Number has none: 1.2345e+02 becomes
    // "12345" with scale 3.
    number.scale = exponent + 1;
    number.StripTrailingZeros();
}

// Keeps `pos` digits, rounding half away from zero on the digits held (which are exact).
void RoundNumber(Number& number, int pos) {
    // `pos` counts from the first digit, so callers pass scale plus decimals. It may be zero or
    // negative: 0.6 to no decimals has pos 0 and rounds up to 1, while 0.0004 to two decimals has
    // pos -1 and becomes zero. A pos past the end changes nothing.
    int i = 0;
    while (i < pos && i < number.Count()) ++i;
    if (i == pos && i < number.Count() && number.digits[static_cast<std::size_t>(i)] >= '5') {
        while (i > 0 && number.digits[static_cast<std::size_t>(i - 1)] == '9') --i;
        if (i > 0) {
            ++number.digits[static_cast<std::size_t>(i - 1)];
        } else {
            // Every kept digit was a nine, or none was kept, so the carry makes a new leading 1.
            // 9.996 to two decimals has pos 3: the nines fall away, leaving "1" with scale 2,
            // which is 10.
            ++number.scale;
            number.digits[0] = '1';
            i = 1;
        }
    } else {
        while (i > 0 && number.digits[static_cast<std::size_t>(i - 1)] == '0') --i;
    }
    if (i == 0) {
        // An integer that rounds to zero loses its sign, whereas a float keeps it: -0.001 with F2
        // prints -0.00.
        if (!number.floating) number.negative = false;
        number.scale = 0;
    }
    number.digits.resize(static_cast<std::size_t>(i));
}

// ---- standard formats -------------------------------------------------------------------------

void AppendPadded(std::string& out, std::uint64_t value, int minDigits) {
    char buffer[24];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    const int length = static_cast<int>(end - buffer);
    // A minimum of -1, meaning no precision was given, adds no zeros.
    if (minDigits > length) out.append(static_cast<std::size_t>(minDigits - length), '0');
    out.append(buffer, end);
}

// Value 5 with marker E, three digits and the sign flag gives E+005; value -5 gives E-005 whatever
// the flag says.
void AppendExponent(std::string& out, int value, char marker, int minDigits, bool positiveSign) {
    out += marker;
    if (value < 0) {
        out += '-';
    } else if (positiveSign) {
        out += '+';
    }
    // Widened to 64 bits before negating, so that even the lowest int has a magnitude.
    AppendPadded(out, static_cast<std::uint64_t>(value < 0 ? -static_cast<std::int64_t>(value) : value), minDigits);
}

// Needs a number already rounded to scale plus `decimals`; digits past that point would simply be
// left out.
void AppendFixed(std::string& out, const Number& number, int decimals, bool groups) {
    int digPos = number.scale;
    int i = 0;
    if (digPos > 0) {
        for (int left = digPos; left > 0; --left) {
            out += number.TakeOrZero(i);
            // `left` includes the digit just written. 1234567 gets its commas at left 7 and left
            // 4, giving 1,234,567, and the test for more than 1 keeps one from following the last
            // digit.
            if (groups && left > 1 && (left - 1) % 3 == 0) out += ',';
        }
    } else {
        out += '0';
    }
    if (decimals > 0) {
        out += '.';
        // A negative scale stands for zeros between the point and the first digit: 0.05 is "5"
        // with scale -1, so one zero is written and the digit takes the second decimal.
        if (digPos < 0) {
            const int zeros = std::min(-digPos, decimals);
            out.append(static_cast<std::size_t>(zeros), '0');
            decimals -= zeros;
        }
        while (decimals-- > 0) out += number.TakeOrZero(i);
    }
}

// `digits` counts all significant digits, including the one before the point. 12345 rounded to
// three gives 1.23E+004, the exponent being the scale 5 less one.
void AppendScientific(std::string& out, const Number& number, int digits, char marker) {
    int i = 0;
    out += number.TakeOrZero(i);
    if (digits != 1) out += '.';
    while (--digits > 0) out += number.TakeOrZero(i);
    // Zero has scale 0 and would show exponent -1 without this case.
    AppendExponent(out, number.Count() == 0 ? 0 : number.scale - 1, marker, 3, true);
}

void AppendGeneral(std::string& out, const Number& number, int maxDigits, char marker) {
    int digPos = number.scale;
    bool scientific = false;
    // 0.0001 has scale -3 and stays in plain form; 0.00001 has scale -4 and prints as 1E-05. At
    // the upper end, the float 1234567890 has scale 10, over the seven digits of G, and prints as
    // 1.234568E+09.
    if (digPos > maxDigits || digPos < -3) {
        digPos = 1;
        scientific = true;
    }
    int i = 0;
    if (digPos > 0) {
        do {
            out += number.TakeOrZero(i);
        } while (--digPos > 0);
    } else {
        out += '0';
    }
    // The point appears only if something follows it, so whole numbers and zero print without one.
    if (i < number.Count() || digPos < 0) {
        out += '.';
        for (; digPos < 0; ++digPos) out += '0';
        while (i < number.Count()) out += number.digits[static_cast<std::size_t>(i++)];
    }
    // Reads the scale from the number again, because digPos was overwritten to place the point.
    if (scientific) AppendExponent(out, number.scale - 1, marker, 2, true);
}

// Standard format letter with precision (-1: none given) applied to `number`.
bool AppendStandard(std::string& out, Number& number, char letter, int precision) {
    switch (letter) {
        case 'C':
        case 'c':
            if (precision < 0) precision = kDefaultDecimals;
            // 123.456 with two decimals has scale 3, so five digits are kept: "12346", printed as
            // 123.46. Rounding comes before the sign is read, since it may clear the sign.
            RoundNumber(number, number.scale + precision);
            // Negative amounts stand in parentheses instead of taking a minus: -1234.5 gives
            // (¤1,234.50).
            out += number.negative ? "(\xC2\xA4" : "\xC2\xA4";  // invariant currency sign ¤
            AppendFixed(out, number, precision, true);
            if (number.negative) out += ')';
            return true;
        case 'F':
        case 'f':
        case 'N':
        case 'n':
            if (precision < 0) precision = kDefaultDecimals;
            RoundNumber(number, number.scale + precision);
            if (number.negative) out += '-';
            AppendFixed(out, number, precision, letter == 'N' || letter == 'n');
            return true;
        case 'E':
        case 'e':
            if (precision < 0) precision = kDefaultExponentDecimals;
            // The precision of E counts decimals, and one more digit stands before the point.
            ++precision;
            RoundNumber(number, precision);
            if (number.negative) out += '-';
            AppendScientific(out, number, precision, letter);
            return true;
        case 'G':
        case 'g':
            if (precision < 1) precision = number.Count();
            RoundNumber(number, precision);
            if (number.negative) out += '-';
            AppendGeneral(out, number, precision, letter == 'G' ? 'E' : 'e');
            return true;
        case 'P':
        case 'p':
            if (precision < 0) precision = kDefaultDecimals;
            // Multiplies by 100 without touching the digits: 0.1234 becomes 12.34 %. For zero,
            // RoundNumber sets the scale back to 0; otherwise two integer zeros would be printed.
            number.scale += 2;
            RoundNumber(number, number.scale + precision);
            if (number.negative) out += '-';
            AppendFixed(out, number, precision, true);
            out += " %";
            return true;
        default: return false;
    }
}

// ---- custom patterns ("0.00", "#,##0", "0;(0);zero") -----------------------------------------

bool IsPerMille(std::string_view format, std::size_t at) { return format.substr(at, kPerMille.size()) == kPerMille; }

// Start of section `section` (0 positive, 1 negative, 2 zero), or 0 when absent or empty.
std::size_t FindSection(std::string_view format, int section) {
    // Zero is both the start of the first section and the answer for "not found", so a missing
    // section falls back to the first. In "0;(0);zero" section 1 starts at index 2 and section 2
    // at index 6.
    if (section == 0) return 0;
    std::size_t src = 0;
    while (src < format.size()) {
        const char ch = format[src++];
        // Semicolons inside quotes or after a backslash are text and must not end a section;
        // AppendCustom skips them by the same rules.
        if (ch == '\'' || ch == '"') {
            while (src < format.size() && format[src++] != ch) {
            }
        } else if (ch == '\\') {
            if (src < format.size()) ++src;
        } else if (ch == ';') {
            if (--section != 0) continue;
            // An empty section counts as absent: with "0;;z" a negative number uses the first
            // section, and so also gets an automatic minus.
            if (src < format.size() && format[src] != ';') return src;
            return 0;
        }
    }
    return 0;
}

// Works in two passes over the chosen section. The first measures placeholders, point, commas and
// scaling, and rounds the number to fit; the second writes the text. Both must read quotes,
// escapes and exponents alike, or digits would land in the wrong places.
void AppendCustom(std::string& out, Number& number, std::string_view format) {
    const std::size_t itemStart = out.size();
    std::size_t section = FindSection(format, number.Count() == 0 ? 2 : number.negative ? 1 : 0);

    int digitCount, decimalPos, firstDigit, lastDigit, thousandPos, thousandCount = 0, scaleAdjust;
    bool scientific, thousandSeps;
    // Repeats only when rounding turns the number into zero and another section applies. The
    // second turn finds no digits and always leaves the loop.
    while (true) {
        digitCount = 0;
        decimalPos = -1;
        firstDigit = std::numeric_limits<int>::max();
        lastDigit = 0;
        scientific = false;
        thousandPos = -1;
        thousandSeps = false;
        scaleAdjust = 0;
        std::size_t src = section;
        while (src < format.size() && format[src] != ';') {
            if (IsPerMille(format, src)) {
                scaleAdjust += 3;
                src += kPerMille.size();
                continue;
            }
            const char ch = format[src++];
            switch (ch) {
                case '#': ++digitCount; break;
                case '0':
                    // In "#,##0.00" the first '0' is placeholder 3, the point comes after 4, and
                    // the last '0' ends at 6. These positions are counted from the left here and
                    // turned into distances from the point after the loop.
                    if (firstDigit == std::numeric_limits<int>::max()) firstDigit = digitCount;
                    ++digitCount;
                    lastDigit = digitCount;
                    break;
                case '.':
                    if (decimalPos < 0) decimalPos = digitCount;
                    break;
                case ',':
                    // Commas right before the decimal point divide by 1000 each; others group.
                    if (digitCount > 0 && decimalPos < 0) {
                        if (thousandPos >= 0) {
                            // "0,," has two commas at the same position, which is also where the
                            // point falls, so the number is divided by a million. In "#,##0," the
                            // first comma is left behind by the second: it groups, and the last
                            // one divides by 1000.
                            if (thousandPos == digitCount) {
                                ++thousandCount;
                                break;
                            }
                            thousandSeps = true;
                        }
                        thousandPos = digitCount;
                        thousandCount = 1;
                    }
                    break;
                case '%': scaleAdjust += 2; break;
                case '\'':
                case '"':
                    while (src < format.size() && format[src++] != ch) {
                    }
                    break;
                case '\\':
                    if (src < format.size()) ++src;
                    break;
                case 'E':
                case 'e':
                    // An E starts an exponent only when a zero follows, directly or after a sign;
                    // otherwise it is ordinary text.
                    if ((src < format.size() && format[src] == '0') ||
                        (src + 1 < format.size() && (format[src] == '+' || format[src] == '-') && format[src + 1] == '0')) {
                        while (++src < format.size() && format[src] == '0') {
                        }
                        scientific = true;
                    }
                    break;
                default: break;
            }
        }
        // Without a point in the pattern, all placeholders are integer digits.
        if (decimalPos < 0) decimalPos = digitCount;
        if (thousandPos >= 0) {
            if (thousandPos == decimalPos) scaleAdjust -= thousandCount * 3;
            else thousandSeps = true;
        }
        if (number.Count() != 0) {
            number.scale += scaleAdjust;
            // A scientific pattern keeps as many digits as it has placeholders; others keep the
            // integer digits plus the decimals. 1234.567 in "#,##0.00" has scale 4 and keeps 4 + 6
            // - 4 = 6 digits, giving 1,234.57.
            RoundNumber(number, scientific ? digitCount : number.scale + digitCount - decimalPos);
            if (number.Count() == 0) {
                // Rounded to zero: the zero section applies if there is one.
                const std::size_t zeroSection = FindSection(format, 2);
                // If there is no zero section this is 0, so a negative that rounds to zero leaves
                // its own section for the first one.
                if (zeroSection != section) {
                    section = zeroSection;
                    continue;
                }
            }
        } else {
            if (!number.floating) number.negative = false;
            number.scale = 0;
        }
        break;
    }

    // Now counted from the point: "#,##0.00" gives firstDigit 1, at least one integer digit, and
    // lastDigit -2, at least two decimals.
    firstDigit = firstDigit < decimalPos ? decimalPos - firstDigit : 0;
    lastDigit = lastDigit > decimalPos ? decimalPos - lastDigit : 0;
    int digPos, adjust;
    if (scientific) {
        // Scientific digits fill the placeholders from the first one on; the exponent makes up for
        // the difference in scale.
        digPos = decimalPos;
        adjust = 0;
    } else {
        // digPos is the place of the next digit: 1 for the ones, 0 for the first decimal. A
        // positive `adjust` counts integer digits the pattern has no room for, a negative one
        // placeholders without a digit. 1234 in "0" gives 4 and 3; 7 in "000" gives 3 and -2.
        digPos = std::max(number.scale, decimalPos);
        adjust = number.scale - decimalPos;
    }
    // Group separators go after the integer digit whose position (counted from the point) is
    // one more than a multiple of three, up to the number of integer digits printed.
    const int integerDigits = std::max(firstDigit, digPos + std::min(adjust, 0));
    const auto separatorAfter = [&](int position) {
        return thousandSeps && position > 1 && (position - 1) % 3 == 0 && position - 1 < integerDigits;
    };

    // Only the first section gets an automatic minus, as a negative section carries its own marks.
    // It goes ahead of literal text: -5 in "$0" gives -$5. Numbers with scale 0 wait until the
    // end.
    if (number.negative && section == 0 && number.scale != 0) out += '-';

    bool decimalWritten = false;
    int cur = 0;
    std::size_t src = section;
    while (src < format.size() && format[src] != ';') {
        if (IsPerMille(format, src)) {
            out += kPerMille;
            src += kPerMille.size();
            continue;
        }
        char ch = format[src++];
        // The point is included for patterns such as ".00", which have no integer placeholder:
        // 12.3 must write its 12 before the point.
        if (adjust > 0 && (ch == '#' || ch == '0' || ch == '.')) {
            // Integer digits beyond the pattern's placeholders all come out at the first one.
            while (adjust > 0) {
                out += number.TakeOrZero(cur);
                if (separatorAfter(digPos)) out += ',';
                --digPos;
                --adjust;
            }
        }
        switch (ch) {
            case '#':
            case '0': {
                if (adjust < 0) {
                    ++adjust;
                    // 7 in "000" writes two zeros here and then the 7. In "###" firstDigit is 0,
                    // so the empty places print nothing.
                    ch = digPos <= firstDigit ? '0' : '\0';
                } else {
                    // Once the digits run out, zeros continue up to the last '0' placeholder: 1.5
                    // in "0.0##" stays 1.5, but in "0.00" becomes 1.50.
                    ch = cur < number.Count() ? number.digits[static_cast<std::size_t>(cur++)]
                         : digPos > lastDigit ? '0'
                                              : '\0';
                }
                if (ch != '\0') {
                    out += ch;
                    if (separatorAfter(digPos)) out += ',';
                }
                --digPos;
                break;
            }
            case '.':
                if (digPos != 0 || decimalWritten) break;  // repeated points print once
                // A '0' after the point forces it; with only '#' there, digits must remain. In
                // "0.##" 5 prints as 5 and 5.1 as 5.1.
                if (lastDigit < 0 || (decimalPos < digitCount && cur < number.Count())) {
                    out += '.';
                    decimalWritten = true;
                }
                break;
            case '%': out += '%'; break;
            case ',': break;
            case '\'':
            case '"':
                while (src < format.size() && format[src] != ch) out += format[src++];
                // Skips the closing quote; an unclosed quote runs to the end of the pattern.
                if (src < format.size()) ++src;
                break;
            case '\\':
                if (src < format.size()) out += format[src++];
                break;
            case 'E':
            case 'e': {
                if (!scientific) {
                    out += ch;
                    if (src < format.size() && (format[src] == '+' || format[src] == '-')) out += format[src++];
                    while (src < format.size() && format[src] == '0') out += format[src++];
                    break;
                }
                bool positiveSign = false;
                int minDigits = 0;
                // The counting loop below steps forward before it looks. That passes over a sign,
                // but also over a zero standing directly after the E, so that zero is counted
                // here.
                if (src < format.size() && format[src] == '0') {
                    ++minDigits;
                } else if (src + 1 < format.size() && format[src] == '+' && format[src + 1] == '0') {
                    positiveSign = true;
                } else if (src + 1 < format.size() && format[src] == '-' && format[src + 1] == '0') {
                } else {
                    out += ch;
                    break;
                }
                while (++src < format.size() && format[src] == '0') ++minDigits;
                minDigits = std::min(minDigits, 10);
                // 12345 in "0.00E+00" has scale 5 and one integer placeholder, so the exponent is
                // 4 and the result 1.23E+04. Zero shows exponent 0.
                AppendExponent(out, number.Count() == 0 ? 0 : number.scale - decimalPos, ch, minDigits, positiveSign);
                // Only the first exponent is filled in; a later one is copied as text.
                scientific = false;
                break;
            }
            default: out += ch; break;
        }
    }
    // Covers values such as -0.4, with scale 0, and floats rounded to negative zero. The sign is
    // added only if something was printed, so -0.4 in "#" gives nothing rather than a lone minus.
    if (number.negative && section == 0 && number.scale == 0 && out.size() > itemStart) {
        out.insert(itemStart, 1, '-');
    }
}

// ---- one argument -----------------------------------------------------------------------------

enum class FormatKind { Standard, Custom, Bad };

// A letter optionally followed by digits is a standard format; anything else is a pattern.
FormatKind ParseNumberFormat(std::string_view itemFormat, char& letter, int& precision) {
    precision = -1;
    if (itemFormat.empty()) {
        letter = 'G';
        return FormatKind::Standard;
    }
    const char c = itemFormat[0];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return FormatKind::Custom;
    letter = c;
    if (itemFormat.size() == 1) return FormatKind::Standard;
    const std::string_view rest = itemFormat.substr(1);
    // A letter followed by anything but digits is a custom pattern, while a letter with too many
    // digits is an error rather than a pattern.
    if (!std::all_of(rest.begin(), rest.end(), [](char d) { return d >= '0' && d <= '9'; })) return FormatKind::Custom;
    if (rest.size() > 2) return FormatKind::Bad;
    precision = (rest.size() == 2 ? (rest[0] - '0') * 10 + (rest[1] - '0') : rest[0] - '0');
    return precision <= kMaxPrecision ? FormatKind::Standard : FormatKind::Bad;
}

bool AppendInteger(std::string& out, std::int64_t value, bool is64, std::string_view itemFormat, std::string& error) {
    char letter = 'G';
    int precision = -1;
    const FormatKind kind = ParseNumberFormat(itemFormat, letter, precision);
    Number number;
    if (kind == FormatKind::Custom) {
        SetFromInteger(number, value);
        AppendCustom(out, number, itemFormat);
        return true;
    }
    // Clearing this bit turns an ASCII lower-case letter into upper case; `letter` is only ever a
    // letter.
    const char upper = static_cast<char>(letter & ~0x20);
    if (kind == FormatKind::Standard) {
        // Printed straight from the integer, without a Number. D takes its precision as a minimum
        // digit count, not counting the sign: -5 with D3 gives -005.
        if ((upper == 'G' && precision < 1) || upper == 'D') {
            if (value < 0) out += '-';
            AppendPadded(out, value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value),
                         precision);
            return true;
        }
        if (upper == 'X') {
            // Hexadecimal shows the two's complement bits of the argument's own width.
            const std::uint64_t bits = is64 ? static_cast<std::uint64_t>(value)
                                            : static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
            // -1 gives eight F digits as a 32-bit argument and sixteen as a 64-bit one. to_chars
            // writes lower case, so X converts afterwards while x does not; 255 with X4 gives
            // 00FF.
            char buffer[20];
            auto end = std::to_chars(buffer, buffer + sizeof buffer, bits, 16).ptr;
            const int length = static_cast<int>(end - buffer);
            if (precision > length) out.append(static_cast<std::size_t>(precision - length), '0');
            if (letter == 'X') std::transform(buffer, end, buffer, [](char c) { return c >= 'a' ? static_cast<char>(c - 32) : c; });
            out.append(buffer, end);
            return true;
        }
        SetFromInteger(number, value);
        // Unknown letters make AppendStandard return false before it writes anything, and they
        // share the error below with R and overlong precisions.
        if (upper != 'R' && AppendStandard(out, number, letter, precision)) return true;
    }
    error = fmt::format("\"{}\" is not a format for integers", itemFormat);
    return false;
}

bool AppendFloating(std::string& out, double value, bool single, std::string_view itemFormat, std::string& error) {
    char letter = 'G';
    int precision = -1;
    const FormatKind kind = ParseNumberFormat(itemFormat, letter, precision);
    const char upper = static_cast<char>(letter & ~0x20);
    // Tested before NaN and infinity, so a wrong format fails for every value and not just for
    // finite ones.
    if (kind == FormatKind::Bad ||
        (kind == FormatKind::Standard && std::string_view("CFNEGPR").find(upper) == std::string_view::npos)) {
        error = fmt::format("\"{}\" is not a format for {}", itemFormat, single ? "floats" : "doubles");
        return false;
    }
    if (std::isnan(value)) {
        out += "NaN";
        return true;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-Infinity" : "Infinity";
        return true;
    }
    Number number;
    if (kind == FormatKind::Custom) {
        SetExact(number, value, single);
        // Drops the binary tail before the pattern can show it: 0.1f is exactly 0.10000000149...,
        // and seven digits leave 0.1 even for a pattern with ten decimals.
        RoundNumber(number, single ? kFloatGeneralDigits : kDoubleGeneralDigits);
        AppendCustom(out, number, itemFormat);
        return true;
    }
    if (upper == 'R') {
        SetShortest(number, value, single);
        // Never below the number of digits held, so rounding removes nothing. It also moves the
        // switch to an exponent: the double 1e10 has scale 11, under 17, and prints as
        // 10000000000.
        const int digits = std::max(number.Count(), single ? kFloatRoundTripDigits : kDoubleRoundTripDigits);
        return AppendStandard(out, number, letter == 'R' ? 'G' : 'g', digits);
    }
    // Rounding starts from the exact value, not from the shortest text: 2.675 is stored slightly
    // below that, as 2.67499..., so F2 gives 2.67.
    SetExact(number, value, single);
    // Fifteen digits hide small arithmetic noise in doubles: 0.1 + 0.2 prints as 0.3.
    if (upper == 'G' && precision < 1) precision = single ? kFloatGeneralDigits : kDoubleGeneralDigits;
    return AppendStandard(out, number, letter, precision);
}

bool AppendArg(std::string& out, const FormatArg& arg, std::string_view itemFormat, std::string& error) {
    switch (arg.GetKind()) {
        case FormatArg::Kind::Int32: return AppendInteger(out, arg.Int32(), false, itemFormat, error);
        case FormatArg::Kind::Int64: return AppendInteger(out, arg.Int64(), true, itemFormat, error);
        case FormatArg::Kind::Float: return AppendFloating(out, arg.Float(), true, itemFormat, error);
        case FormatArg::Kind::Double: return AppendFloating(out, arg.Double(), false, itemFormat, error);
        // Strings ignore the item format; only the alignment applies to them.
        case FormatArg::Kind::String: out += arg.String(); return true;
    }
    return false;
}

// Characters, not bytes, for alignment: UTF-8 continuation bytes do not count.
std::size_t CountCharacters(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// On failure `out` may already hold earlier text and items; the caller has to cut it back.
bool AppendItems(std::string& out, std::string_view format, std::span<const FormatArg> args, std::string& error) {
    const std::size_t length = format.size();
    std::size_t pos = 0;
    while (pos < length) {
        const char ch = format[pos];
        if (ch == '}') {
            if (pos + 1 < length && format[pos + 1] == '}') {
                out += '}';
                pos += 2;
                continue;
            }
            error = fmt::format("a '}}' at {} closes nothing (write \"}}}}\" for a brace)", pos);
            return false;
        }
        if (ch != '{') {
            const std::size_t next = std::min(format.find_first_of("{}", pos), length);
            out.append(format.substr(pos, next - pos));
            pos = next;
            continue;
        }
        if (pos + 1 < length && format[pos + 1] == '{') {
            out += '{';
            pos += 2;
            continue;
        }
        const std::size_t itemPos = pos++;
        if (pos >= length || !IsDigit(format[pos])) {
            error = fmt::format("the item at {} has no argument number", itemPos);
            return false;
        }
        std::size_t index = 0;
        while (pos < length && IsDigit(format[pos])) {
            index = index * 10 + static_cast<std::size_t>(format[pos++] - '0');
            // Checked after each digit, so a long run of digits is refused before the index can
            // overflow.
            if (index >= 1000000) {
                error = fmt::format("the item at {} has an argument number out of range", itemPos);
                return false;
            }
        }
        while (pos < length && format[pos] == ' ') ++pos;
        int width = 0;
        bool leftAlign = false;
        if (pos < length && format[pos] == ',') {
            ++pos;
            while (pos < length && format[pos] == ' ') ++pos;
            if (pos < length && format[pos] == '-') {
                leftAlign = true;
                ++pos;
            }
            if (pos >= length || !IsDigit(format[pos])) {
                error = fmt::format("the item at {} has a bad alignment", itemPos);
                return false;
            }
            while (pos < length && IsDigit(format[pos])) {
                width = width * 10 + (format[pos++] - '0');
                if (width > kMaxAlignment) {
                    error = fmt::format("the item at {} has an alignment over {}", itemPos, kMaxAlignment);
                    return false;
                }
            }
            while (pos < length && format[pos] == ' ') ++pos;
        }
        std::string_view itemFormat;
        if (pos < length && format[pos] == ':') {
            const std::size_t start = ++pos;
            // The format ends at the first '}', even inside quotes, so a pattern within an item
            // cannot contain a brace.
            while (pos < length && format[pos] != '}') {
                if (format[pos] == '{') {
                    error = fmt::format("the item at {} has a '{{' in its format", itemPos);
                    return false;
                }
                ++pos;
            }
            itemFormat = format.substr(start, pos - start);
        }
        if (pos >= length || format[pos] != '}') {
            error = fmt::format("the item at {} is not closed", itemPos);
            return false;
        }
        ++pos;
        // Needed before args is indexed, as a span does not promise a bounds check of its own.
        if (index >= args.size()) {
            error = fmt::format("the item at {} asks for argument {} of {}", itemPos, index, args.size());
            return false;
        }
        const std::size_t start = out.size();
        if (!AppendArg(out, args[index], itemFormat, error)) return false;
        // Measures only what this argument added, so text before the item does not count toward
        // its width.
        const std::size_t shown = CountCharacters(std::string_view(out).substr(start));
        if (shown < static_cast<std::size_t>(width)) {
            // Width 5 turns 42 into three spaces and 42; with -5 the spaces follow. Text longer
            // than the width is never cut.
            const std::size_t pad = static_cast<std::size_t>(width) - shown;
            if (leftAlign) out.append(pad, ' ');
            else out.insert(start, pad, ' ');
        }
    }
    return true;
}

}  // namespace

bool AppendComposite(std::string& out, std::string_view format, std::span<const FormatArg> args) {
    const std::size_t start = out.size();
    std::string error;
    if (AppendItems(out, format, args, error)) return true;
    // Removes whatever was written before the error but keeps what the caller already had in
    // `out`; the raw format then takes its place, so the mistake shows in the text.
    out.resize(start);
    out.append(format);
    Log::Errorf("Format \"{}\": {}", format, error);
    return false;
}

// The bool result is dropped: after an error the returned string is the unexpanded format.
std::string FormatComposite(std::string_view format, std::initializer_list<FormatArg> args) {
    std::string out;
    AppendComposite(out, format, std::span<const FormatArg>(args.begin(), args.size()));
    return out;
}

// Takes a bare format such as "F2", without braces, index or alignment. If the format does not
// suit the value, the format text itself is returned and the error is logged.
std::string FormatValue(const FormatArg& value, std::string_view format) {
    std::string out;
    std::string error;
    if (!AppendArg(out, value, format, error)) {
        Log::Errorf("Format \"{}\": {}", format, error);
        return std::string(format);
    }
    return out;
}

}  // namespace engine

/*
 * Parses a date and time text from left to right with a small cursor, checks the ranges of the
 * fields, and converts the result to Unix milliseconds by day counting. No locale or system time
 * zone takes part, so the same text gives the same instant everywhere. Any mismatch ends the parse
 * with nullopt.
 */
#include "sdk/remoteconfig/Iso8601.h"

#include <cctype>

namespace sdk {

namespace {

class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}
    // All or nothing: the position and `out` change only after `count` digits were read, so a
    // failed call consumes no input.
    bool Digits(int count, int& out) {
        if (pos_ + static_cast<std::size_t>(count) > text_.size()) return false;
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const char c = text_[pos_ + static_cast<std::size_t>(i)];
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
            value = value * 10 + (c - '0');
        }
        pos_ += static_cast<std::size_t>(count);
        out = value;
        return true;
    }
    bool Take(char c) {
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    // Gives '\0' at the end, which is neither a digit nor a sign, so callers need no separate end
    // check.
    char Peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
    bool AtEnd() const { return pos_ == text_.size(); }
    void Skip() { ++pos_; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Counts years from March, which puts the leap day last; January and February belong to the
    // previous year.
    y -= m <= 2 ? 1 : 0;
    // Subtracting 399 makes the division round down for negative years, keeping yoe within 0 to
    // 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day within the March-based year: 1 March gives 0, 1 January gives (153 * 10 + 2) / 5 = 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 era is 4 and doe 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

}  // namespace

std::optional<std::int64_t> ParseIso8601ToUnixMilliseconds(std::string_view text) {
    Reader r(text);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!r.Digits(4, year) || !r.Take('-') || !r.Digits(2, month) || !r.Take('-') || !r.Digits(2, day)) return std::nullopt;
    if (!r.Take('T') && !r.Take(' ')) return std::nullopt;
    if (!r.Digits(2, hour) || !r.Take(':') || !r.Digits(2, minute) || !r.Take(':') || !r.Digits(2, second)) return std::nullopt;
    int milliseconds = 0;
    if (r.Take('.') || r.Take(',')) {
        int scale = 100, digits = 0;
        while (std::isdigit(static_cast<unsigned char>(r.Peek()))) {
            // ".25" adds 200 and 50. From the fourth digit on scale is 0, so finer fractions are
            // truncated.
            milliseconds += (r.Peek() - '0') * scale;
            scale /= 10;
            r.Skip();
            ++digits;
        }
        if (digits == 0) return std::nullopt;
    }
    int offsetMinutes = 0;
    if (r.Take('Z') || r.Take('z')) {
    } else if (r.Peek() == '+' || r.Peek() == '-') {
        const int sign = r.Peek() == '-' ? -1 : 1;
        r.Skip();
        int oh = 0, om = 0;
        if (!r.Digits(2, oh)) return std::nullopt;
        if (r.Take(':')) {
            if (!r.Digits(2, om)) return std::nullopt;
        } else if (!r.AtEnd() && !r.Digits(2, om)) {
            return std::nullopt;
        }
        if (oh > 23 || om > 59) return std::nullopt;
        // Subtracted later: 12:00 at +02:00 has offset 120 and becomes 10:00 UTC.
        offsetMinutes = sign * (oh * 60 + om);
    }
    if (!r.AtEnd()) return std::nullopt;
    // The month is checked before DaysInMonth uses it as an array index. Second 60 is let through
    // for leap seconds and counts as the first second of the next minute.
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;

    const std::int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    const std::int64_t seconds = days * 86400 + hour * 3600 + minute * 60 + second - offsetMinutes * 60;
    return seconds * 1000 + milliseconds;
}

}  // namespace sdk

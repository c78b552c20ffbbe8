// uikit/NumberText.h — the number texts counters show: plain integers read back from a label, and
// the short form of large amounts ("1.5K", "2.1B").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace uikit {

// The label's text as a plain decimal integer (optional sign, digits, nothing else), or none.
std::optional<int> ParsePlainInteger(std::string_view text);

// Below 1,000 (negatives included) the integer itself; from 1,000, 1,000,000 and 1,000,000,000
// the value divided in float with one decimal and "K", "M" or "B" (999,999 shows as "1000.0K").
std::string AbbreviateNumber(int number);

}  // namespace uikit

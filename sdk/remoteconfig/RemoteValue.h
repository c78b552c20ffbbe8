// sdk/remoteconfig/RemoteValue.h — one value of the remote-config table and its conversions.
//
// Registered defaults are booleans or 32-bit integers; values delivered by the A/B-test service
// are doubles (every JSON number), booleans or texts. The conversions are the game's reading
// rules; each says "cannot convert" with nullopt instead of guessing:
//   ToBoolean  bool as is; a number is true when not zero; a text must spell true or false in any
//              letter case, surrounding white space allowed
//   ToInt32    int as is; bool 1 or 0; a double rounded to nearest, halves to the even neighbour
//              (45.5 -> 46, 44.5 -> 44), nullopt when not finite or outside 32 bits; a text must
//              be a decimal integer (optional sign, surrounding white space allowed) within 32 bits
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace sdk {

using RemoteValue = std::variant<bool, std::int32_t, double, std::string>;
// Registration order matters (repeated keys are logged in order), so defaults are a list.
using RemoteDefaults = std::vector<std::pair<std::string, RemoteValue>>;
using RemoteValues = std::map<std::string, RemoteValue, std::less<>>;

// "True"/"False", the integer, the double in shortest form, or the text itself.
std::string ToText(const RemoteValue& value);
const char* KindName(const RemoteValue& value);  // "boolean", "integer", "double", "text"

std::optional<bool> ToBoolean(const RemoteValue& value);
std::optional<std::int32_t> ToInt32(const RemoteValue& value);

}  // namespace sdk

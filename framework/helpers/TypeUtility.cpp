/*
 * Keeps a process-wide list of registered types and finds them by short name. Lookup scans in
 * registration order, which is what makes the first of two equal short names win.
 */
#include "framework/helpers/TypeUtility.h"

#include <cxxabi.h>

#include <cstdlib>
#include <deque>

namespace framework {

namespace {
std::deque<RegisteredType>& registry() {  // a deque keeps handed-out pointers valid
    // Built on the first call, so a registration made during static initialisation finds it ready.
    static std::deque<RegisteredType> types;
    return types;
}

std::string shortNameOf(const std::string& fullName) {
    // The last name at the outer level: "a::B<c::D>" gives "B<c::D>".
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < fullName.size(); ++i) {
        const char c = fullName[i];
        if (c == '<') ++depth;
        if (c == '>') --depth;
        // A "::" inside angle brackets has depth above 0 and does not move the start.
        if (depth == 0 && c == ':' && i + 1 < fullName.size() && fullName[i + 1] == ':') start = i + 2;
    }
    return fullName.substr(start);
}
}  // namespace

void TypeUtility::RegisterType(const std::type_info& type) {
    // Registering a type again changes nothing.
    for (const auto& entry : registry())
        if (entry.type == std::type_index(type)) return;
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    // The text is copied before the buffer is freed; if demangling fails, the raw name serves
    // instead.
    const std::string fullName = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    registry().push_back({shortNameOf(fullName), fullName, std::type_index(type)});
}

const RegisteredType* TypeUtility::GetTypeByName(std::string_view name) {
    for (const auto& entry : registry())
        if (entry.shortName == name) return &entry;
    return nullptr;
}

}  // namespace framework

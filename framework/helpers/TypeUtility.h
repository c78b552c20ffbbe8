// framework/helpers/TypeUtility.h — types looked up by their short name ("DataManager" for
// framework::DataManager), from a registry filled by the code that wants them found.
// The first registration of a short name wins, like the first match in module order.
#pragma once

#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>

namespace framework {

struct RegisteredType {
    std::string shortName;  // without namespaces
    std::string fullName;   // demangled, with namespaces
    std::type_index type;
};

class TypeUtility {
public:
    template <class T>
    static void RegisterType() {
        RegisterType(typeid(T));
    }
    static void RegisterType(const std::type_info& type);
    // The first type registered under that short name; nullptr when none.
    static const RegisteredType* GetTypeByName(std::string_view name);
};

}  // namespace framework

#pragma once

#include <string>

namespace kalupa {

// What became of a log-off or shut-down request.
enum class LoginRequestResult { Started, Unreachable, Refused };

// The login manager that ends sessions and powers the machine off.
class LoginManager {
public:
    virtual ~LoginManager() = default;
    // Ends the caller's own session.
    virtual LoginRequestResult LogOff() = 0;
    // Powers the machine off, letting the system's policy ask for authorisation.
    virtual LoginRequestResult PowerOff() = 0;
};

}  // namespace kalupa

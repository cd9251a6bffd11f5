#pragma once

#include <string>

namespace kalupa {

// The login name of the effective user, from the user database (passwd
// file, LDAP or whatever the system's name service uses). Empty when the
// user has no entry.
std::string EffectiveUserName();

}  // namespace kalupa

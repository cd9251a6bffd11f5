#pragma once

#include <QString>

#include "platform/login/login_manager.h"

class QDBusMessage;

namespace kalupa {

// Whether a D-Bus error means that nobody could answer (no bus, no login
// manager on it, the login manager went away or never replied), as opposed to
// a login manager that answered and said no.
bool MeansUnreachable(const QString& errorName);

// What the reply to a request sent to the login manager says about it: a
// method return is Started, an error is Unreachable or Refused as above.
LoginRequestResult ResultOfReply(const QDBusMessage& reply);

}  // namespace kalupa

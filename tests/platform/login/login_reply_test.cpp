/*
 * Checks how a D-Bus reply is sorted into Started, Unreachable or Refused. The messages are built
 * in memory, so no bus is needed. A table of error names covers the line between nobody answering
 * and an answer that says no, and two single tests cover messages that are not errors.
 */
#include "platform/login/login_reply.h"

#include <QDBusMessage>

#include <gtest/gtest.h>

#include <ostream>

namespace kalupa {
namespace {

struct ErrorCase {
    const char* errorName;
    LoginRequestResult expected;
};

void PrintTo(const ErrorCase& row, std::ostream* out) { *out << row.errorName; }

class LoginReplyErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(LoginReplyErrorTest, SortsErrorsIntoUnreachableAndRefused) {
    // The error text is the same for every row, so only the error's name can make the difference.
    const QDBusMessage reply =
        QDBusMessage::createError(QString::fromLatin1(GetParam().errorName), QStringLiteral("it failed"));
    EXPECT_EQ(ResultOfReply(reply), GetParam().expected) << GetParam().errorName;
}

// The last two rows pin down how names are matched. One has the familiar ending ServiceUnknown
// under the login manager's own prefix, the other is a known name with one letter added, so
// comparing only the end or only the beginning would sort them wrongly.
INSTANTIATE_TEST_SUITE_P(
    Errors, LoginReplyErrorTest,
    ::testing::Values(
        ErrorCase{"org.freedesktop.DBus.Error.ServiceUnknown", LoginRequestResult::Unreachable},
        ErrorCase{"org.freedesktop.DBus.Error.NameHasNoOwner", LoginRequestResult::Unreachable},
        ErrorCase{"org.freedesktop.DBus.Error.NoReply", LoginRequestResult::Unreachable},
        ErrorCase{"org.freedesktop.DBus.Error.Disconnected", LoginRequestResult::Unreachable},
        ErrorCase{"org.freedesktop.DBus.Error.NoServer", LoginRequestResult::Unreachable},
        ErrorCase{"org.freedesktop.DBus.Error.Timeout", LoginRequestResult::Unreachable},
        ErrorCase{"org.freedesktop.DBus.Error.TimedOut", LoginRequestResult::Unreachable},
        ErrorCase{"org.freedesktop.DBus.Error.Spawn.ChildExited", LoginRequestResult::Unreachable},
        ErrorCase{"org.freedesktop.DBus.Error.AccessDenied", LoginRequestResult::Refused},
        ErrorCase{"org.freedesktop.DBus.Error.InteractiveAuthorizationRequired", LoginRequestResult::Refused},
        ErrorCase{"org.freedesktop.DBus.Error.UnknownMethod", LoginRequestResult::Refused},
        ErrorCase{"org.freedesktop.DBus.Error.UnknownObject", LoginRequestResult::Refused},
        ErrorCase{"org.freedesktop.DBus.Error.InvalidArgs", LoginRequestResult::Refused},
        ErrorCase{"org.freedesktop.login1.NoSuchSession", LoginRequestResult::Refused},
        ErrorCase{"org.freedesktop.login1.NoSessionForPID", LoginRequestResult::Refused},
        // Only the bus's own errors mean nobody answered.
        ErrorCase{"org.freedesktop.login1.ServiceUnknown", LoginRequestResult::Refused},
        ErrorCase{"org.freedesktop.DBus.Error.ServiceUnknownX", LoginRequestResult::Refused}));

TEST(LoginReplyTest, AMethodReturnIsStarted) {
    // The call is never sent; it only serves to derive a reply from. That reply carries no values,
    // so being a method return must be enough for Started.
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PowerOff"));
    EXPECT_EQ(ResultOfReply(call.createReply()), LoginRequestResult::Started);
}

TEST(LoginReplyTest, AMessageThatWasNeverSentIsUnreachable) {
    // A default-constructed QDBusMessage has the invalid type, neither a reply nor an error, so it
    // has no error name to go by.
    EXPECT_EQ(ResultOfReply(QDBusMessage()), LoginRequestResult::Unreachable);
}

}  // namespace
}  // namespace kalupa

#include "platform/login/dbus_login_manager.h"

#include <QByteArray>
#include <QTimer>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <unistd.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "private_login_bus.h"
#include "scoped_variable.h"

namespace kalupa {

// Lets a failed check print the result by name.
void PrintTo(LoginRequestResult result, std::ostream* out) {
    // There is no default branch, so a compiler can warn when an enumerator is added without a
    // name here. A value outside the enumeration falls through to the number printed below.
    switch (result) {
    case LoginRequestResult::Started:
        *out << "Started";
        return;
    case LoginRequestResult::Unreachable:
        *out << "Unreachable";
        return;
    case LoginRequestResult::Refused:
        *out << "Refused";
        return;
    }
    *out << "LoginRequestResult(" << static_cast<int>(result) << ")";
}

namespace {

using testing::MockCall;
using testing::PrivateLoginBus;
using testing::ScopedVariable;

const QString kSevenPath = QStringLiteral("/org/freedesktop/login1/session/c7");
const QString kNinePath = QStringLiteral("/org/freedesktop/login1/session/c9");

// What the stand-in runs for a method: dbusmock executes it as Python.
QString Raise(const char* errorName) {
    // The name is pasted into a quoted Python string without escaping, so it must not contain a
    // quote or a backslash. D-Bus error names consist of letters, digits, underscores and dots.
    return QStringLiteral("raise dbus.exceptions.DBusException('no', name='%1')").arg(QString::fromLatin1(errorName));
}
// dbusmock sends back whatever the snippet assigns to ret.
const QString kAnswersSeven = QStringLiteral("ret = '/org/freedesktop/login1/session/c7'");
const QString kNotInSession = Raise("org.freedesktop.login1.NoSessionForPID");
// The login manager goes away without answering, as when it crashes.
const QString kLeavesTheBus = QStringLiteral("import os; os._exit(0)");

struct MethodBehaviour {
    QString path;
    QString interface;
    QString name;
    QString inSignature;
    QString outSignature;
    QString code;
};

// logind's template has no GetSessionByPID; the tests give it one.
MethodBehaviour PidLookup(const QString& code, const QString& outSignature = QStringLiteral("o")) {
    return {testing::kManagerPath, testing::kManagerInterface, QStringLiteral("GetSessionByPID"),
            QStringLiteral("u"), outSignature, code};
}
// Terminate sits on the session's own object and needs no id, unlike TerminateSession below, which
// sits on the manager and takes one. Logging off uses the first after a successful lookup and the
// second for the id from the environment.
MethodBehaviour SessionTerminate(const QString& path, const QString& code) {
    return {path, testing::kSessionInterface, QStringLiteral("Terminate"), QString(), QString(), code};
}
MethodBehaviour TerminateSession(const QString& code) {
    return {testing::kManagerPath, testing::kManagerInterface, QStringLiteral("TerminateSession"),
            QStringLiteral("s"), QString(), code};
}
MethodBehaviour PowerOffMethod(const QString& code) {
    return {testing::kManagerPath, testing::kManagerInterface, QStringLiteral("PowerOff"), QStringLiteral("b"),
            QString(), code};
}

// The code under test runs in this process, so the lookup must carry this process's id, unsigned
// to fit the signature "u".
MockCall PidLookupCall() { return {QStringLiteral("GetSessionByPID"), {QVariant::fromValue(uint(::getpid()))}}; }
MockCall TerminateCall() { return {QStringLiteral("Terminate"), {}}; }
MockCall TerminateSessionCall(const char* id) { return {QStringLiteral("TerminateSession"), {QString::fromLatin1(id)}}; }
// The argument is the method's interactive flag: true allows the system's policy to ask the user
// for a password.
MockCall PowerOffCall() { return {QStringLiteral("PowerOff"), {QVariant(true)}}; }

// A private bus with the stand-in login manager and two sessions on it, c7
// and c9, so a test can see which one was ended.
class LoginBusTest : public ::testing::Test {
protected:
    // The order is fixed: the login manager needs the bus, and the sessions need the login
    // manager. A failed assertion in SetUp keeps the test's body from running.
    void SetUp() override {
        ASSERT_TRUE(bus_.StartBus());
        ASSERT_TRUE(bus_.StartLoginManager());
        ASSERT_TRUE(bus_.AddSession(QStringLiteral("c7"), 1000, QStringLiteral("ada")));
        ASSERT_TRUE(bus_.AddSession(QStringLiteral("c9"), 1000, QStringLiteral("ada")));
        // Tests compare the manager's whole call log, so anything the setup left in it has to go
        // first.
        ASSERT_TRUE(bus_.ClearCalls(testing::kManagerPath));
    }

    ::testing::AssertionResult Behave(const std::vector<MethodBehaviour>& methods) {
        for (const MethodBehaviour& method : methods) {
            ::testing::AssertionResult added = bus_.AddMethod(method.path, method.interface, method.name,
                                                              method.inSignature, method.outSignature, method.code);
            if (!added) return added;
        }
        return ::testing::AssertionSuccess();
    }

    PrivateLoginBus bus_;
};

// One log-off with its surroundings and the calls expected on each of the three objects. A
// sessionIdVariable of nullopt stands for a variable that is not set. A lookup that raises an
// error is still recorded, so it appears in managerCalls.
struct LogOffCase {
    std::string name;
    std::vector<MethodBehaviour> methods;
    std::optional<QByteArray> sessionIdVariable;
    LoginRequestResult expected;
    std::vector<MockCall> managerCalls;
    std::vector<MockCall> sevenCalls;
    std::vector<MockCall> nineCalls;
};

void PrintTo(const LogOffCase& row, std::ostream* out) { *out << row.name; }

class LogOffTest : public LoginBusTest, public ::testing::WithParamInterface<LogOffCase> {};

TEST_P(LogOffTest, EndsTheCallersSessionAndNoOther) {
    const LogOffCase& row = GetParam();
    ASSERT_TRUE(Behave(row.methods));
    // Replaces whatever value the desktop running the tests has set, which would otherwise decide
    // the fallback. It has to stay in scope until LogOff has returned.
    ScopedVariable sessionId("XDG_SESSION_ID", row.sessionIdVariable);
    DBusLoginManager manager(bus_.Address());

    EXPECT_EQ(manager.LogOff(), row.expected);

    // All three logs are compared, so a call too many fails as surely as a missing one. No row
    // expects a call on c9's own object: where c9 is to end, that goes through TerminateSession on
    // the manager.
    EXPECT_EQ(bus_.Calls(testing::kManagerPath), row.managerCalls);
    EXPECT_EQ(bus_.Calls(kSevenPath), row.sevenCalls);
    EXPECT_EQ(bus_.Calls(kNinePath), row.nineCalls);
}

// Where the lookup finds c7 while the variable says c9, only c7 may be ended. The ids
// "../session/c7" and "c9 c7" must be turned down before anything is sent, so the lookup is the
// only call recorded. A lookup answered with a string counts as answered, so c9 is not tried. The
// path ending in c5 belongs to no session added in SetUp, so ending it fails without a trace on c7
// or c9.
INSTANTIATE_TEST_SUITE_P(
    Sessions, LogOffTest,
    ::testing::Values(
        LogOffCase{"SessionOfTheProcess", {PidLookup(kAnswersSeven)}, std::nullopt, LoginRequestResult::Started,
                   {PidLookupCall()}, {TerminateCall()}, {}},
        LogOffCase{"SessionOfTheProcessBeforeTheEnvironment", {PidLookup(kAnswersSeven)}, QByteArray("c9"),
                   LoginRequestResult::Started, {PidLookupCall()}, {TerminateCall()}, {}},
        LogOffCase{"EnvironmentWhenNotInASession", {PidLookup(kNotInSession)}, QByteArray("c9"),
                   LoginRequestResult::Started, {PidLookupCall(), TerminateSessionCall("c9")}, {}, {}},
        // The template as shipped has no GetSessionByPID: any refusal of the
        // lookup falls back the same way.
        LogOffCase{"EnvironmentWhenTheLookupIsUnknown", {}, QByteArray("c9"), LoginRequestResult::Started,
                   {TerminateSessionCall("c9")}, {}, {}},
        LogOffCase{"RefusedWithoutAnySession", {PidLookup(kNotInSession)}, std::nullopt, LoginRequestResult::Refused,
                   {PidLookupCall()}, {}, {}},
        LogOffCase{"RefusedForAnEmptySessionId", {PidLookup(kNotInSession)}, QByteArray(""),
                   LoginRequestResult::Refused, {PidLookupCall()}, {}, {}},
        LogOffCase{"RefusedForASessionIdThatIsAPath", {PidLookup(kNotInSession)}, QByteArray("../session/c7"),
                   LoginRequestResult::Refused, {PidLookupCall()}, {}, {}},
        LogOffCase{"RefusedForTwoSessionIds", {PidLookup(kNotInSession)}, QByteArray("c9 c7"),
                   LoginRequestResult::Refused, {PidLookupCall()}, {}, {}},
        // A lookup that answers something other than an object path ends nothing.
        LogOffCase{"RefusedWhenTheLookupAnswersAString", {PidLookup(kAnswersSeven, QStringLiteral("s"))},
                   QByteArray("c9"), LoginRequestResult::Refused, {PidLookupCall()}, {}, {}},
        LogOffCase{"RefusedWhenTheSessionFoundIsGone",
                   {PidLookup(QStringLiteral("ret = '/org/freedesktop/login1/session/c5'"))}, std::nullopt,
                   LoginRequestResult::Refused, {PidLookupCall()}, {}, {}},
        LogOffCase{"RefusedWhenTheSessionWillNotEnd",
                   {PidLookup(kAnswersSeven),
                    SessionTerminate(kSevenPath, Raise("org.freedesktop.DBus.Error.AccessDenied"))},
                   std::nullopt, LoginRequestResult::Refused, {PidLookupCall()}, {TerminateCall()}, {}},
        LogOffCase{"RefusedWhenTheEnvironmentSessionWillNotEnd",
                   {PidLookup(kNotInSession), TerminateSession(Raise("org.freedesktop.login1.NoSuchSession"))},
                   QByteArray("c9"), LoginRequestResult::Refused, {PidLookupCall(), TerminateSessionCall("c9")},
                   {}, {}},
        LogOffCase{"RefusedWhenAuthorisationIsNeeded",
                   {PidLookup(kAnswersSeven),
                    SessionTerminate(kSevenPath,
                                     Raise("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired"))},
                   std::nullopt, LoginRequestResult::Refused, {PidLookupCall()}, {TerminateCall()}, {}}));

TEST_F(LoginBusTest, PowerOffAsksWithInteractiveAuthorisation) {
    DBusLoginManager manager(bus_.Address());

    EXPECT_EQ(manager.PowerOff(), LoginRequestResult::Started);

    EXPECT_EQ(bus_.Calls(testing::kManagerPath), std::vector<MockCall>{PowerOffCall()});
}

struct PowerOffRefusalCase {
    std::string name;
    const char* errorName;
};

void PrintTo(const PowerOffRefusalCase& row, std::ostream* out) { *out << row.name; }

// Adds the row's error to the same bus and sessions the other tests use, through the fixture it
// inherits.
class PowerOffRefusalTest : public LoginBusTest, public ::testing::WithParamInterface<PowerOffRefusalCase> {};

TEST_P(PowerOffRefusalTest, AnErrorFromTheLoginManagerIsRefused) {
    ASSERT_TRUE(Behave({PowerOffMethod(Raise(GetParam().errorName))}));
    DBusLoginManager manager(bus_.Address());

    EXPECT_EQ(manager.PowerOff(), LoginRequestResult::Refused);

    // Exactly one call: a refused request is not sent a second time.
    EXPECT_EQ(bus_.Calls(testing::kManagerPath), std::vector<MockCall>{PowerOffCall()});
}

INSTANTIATE_TEST_SUITE_P(
    Errors, PowerOffRefusalTest,
    ::testing::Values(
        PowerOffRefusalCase{"AccessDenied", "org.freedesktop.DBus.Error.AccessDenied"},
        PowerOffRefusalCase{"InteractiveAuthorizationRequired",
                            "org.freedesktop.DBus.Error.InteractiveAuthorizationRequired"},
        PowerOffRefusalCase{"InvalidArgs", "org.freedesktop.DBus.Error.InvalidArgs"},
        PowerOffRefusalCase{"LoginManagerOwnError", "org.freedesktop.login1.OperationInProgress"}));

// While the system's policy waits for a password the gauge goes on refreshing.
TEST_F(LoginBusTest, TheEventLoopRunsWhileTheAnswerIsAwaited) {
    ASSERT_TRUE(Behave({PowerOffMethod(QStringLiteral("import time; time.sleep(0.5)"))}));
    DBusLoginManager manager(bus_.Address());
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(10);

    // Nothing else between starting and stopping the timer runs an event loop, so a tick can only
    // come from inside this call. How many there are depends on the machine's load, hence the
    // check for more than none.
    EXPECT_EQ(manager.PowerOff(), LoginRequestResult::Started);
    timer.stop();

    EXPECT_GT(ticks, 0);
}

struct LeavingCase {
    std::string name;
    std::vector<MethodBehaviour> methods;
    bool logOff;
};

void PrintTo(const LeavingCase& row, std::ostream* out) { *out << row.name; }

class LoginManagerLeavesTest : public LoginBusTest, public ::testing::WithParamInterface<LeavingCase> {};

TEST_P(LoginManagerLeavesTest, NoAnswerIsUnreachable) {
    ASSERT_TRUE(Behave(GetParam().methods));
    // Were the lookup's failure taken for "not in a session", this would be tried.
    ScopedVariable sessionId("XDG_SESSION_ID", QByteArray("c9"));
    DBusLoginManager manager(bus_.Address());

    EXPECT_EQ(GetParam().logOff ? manager.LogOff() : manager.PowerOff(), LoginRequestResult::Unreachable);
}

INSTANTIATE_TEST_SUITE_P(
    MidCall, LoginManagerLeavesTest,
    ::testing::Values(LeavingCase{"DuringPowerOff", {PowerOffMethod(kLeavesTheBus)}, false},
                      LeavingCase{"DuringTheSessionLookup", {PidLookup(kLeavesTheBus)}, true},
                      LeavingCase{"WhileEndingTheSession",
                                  {PidLookup(kAnswersSeven), SessionTerminate(kSevenPath, kLeavesTheBus)}, true},
                      LeavingCase{"WhileEndingTheEnvironmentSession",
                                  {PidLookup(kNotInSession), TerminateSession(kLeavesTheBus)}, true}));

TEST_F(LoginBusTest, ABusThatWentAwayIsUnreachable) {
    DBusLoginManager manager(bus_.Address());
    // A first successful request makes sure that a working connection exists before the bus is
    // stopped.
    ASSERT_EQ(manager.PowerOff(), LoginRequestResult::Started);

    bus_.StopBus();

    EXPECT_EQ(manager.PowerOff(), LoginRequestResult::Unreachable);
    EXPECT_EQ(manager.LogOff(), LoginRequestResult::Unreachable);
}

// The default is the system bus; here DBUS_SYSTEM_BUS_ADDRESS points it at the private one.
TEST_F(LoginBusTest, TheDefaultIsTheSystemBus) {
    // Has to be set before the manager is created and must last until the request is done.
    ScopedVariable systemBus("DBUS_SYSTEM_BUS_ADDRESS", bus_.Address().toUtf8());
    // Stops the test if the variable did not take effect; otherwise PowerOff below would go to the
    // real system bus and could switch the machine off.
    ASSERT_EQ(qgetenv("DBUS_SYSTEM_BUS_ADDRESS"), bus_.Address().toUtf8());
    DBusLoginManager manager;

    EXPECT_EQ(manager.PowerOff(), LoginRequestResult::Started);

    EXPECT_EQ(bus_.Calls(testing::kManagerPath), std::vector<MockCall>{PowerOffCall()});
}

TEST(LoginBusWithoutManagerTest, NobodyOwningTheNameIsUnreachable) {
    // The bus runs but StartLoginManager is never called, so connecting succeeds and only the
    // calls find nobody.
    PrivateLoginBus bus;
    ASSERT_TRUE(bus.StartBus());
    DBusLoginManager manager(bus.Address());

    // With no session to fall back on, a lookup taken for "not in a session"
    // would come back Refused.
    for (const std::optional<QByteArray>& variable : {std::optional<QByteArray>(), std::optional(QByteArray("c9"))}) {
        ScopedVariable sessionId("XDG_SESSION_ID", variable);
        EXPECT_EQ(manager.LogOff(), LoginRequestResult::Unreachable) << variable.value_or("(unset)").constData();
    }
    EXPECT_EQ(manager.PowerOff(), LoginRequestResult::Unreachable);
}

TEST(LoginBusWithoutManagerTest, ABusStartedLaterIsJoinedAtTheNextRequest) {
    PrivateLoginBus bus;
    // The address is already taken from the bus object before the bus is started, so the same
    // manager can reach it later.
    DBusLoginManager manager(bus.Address());
    ASSERT_EQ(manager.PowerOff(), LoginRequestResult::Unreachable);

    ASSERT_TRUE(bus.StartBus());
    ASSERT_TRUE(bus.StartLoginManager());

    EXPECT_EQ(manager.PowerOff(), LoginRequestResult::Started);
    // The log holds one call, so the request that failed earlier was not kept and sent once the
    // bus appeared.
    EXPECT_EQ(bus.Calls(testing::kManagerPath), std::vector<MockCall>{PowerOffCall()});
}

struct AddressCase {
    std::string name;
    QString address;
};

void PrintTo(const AddressCase& row, std::ostream* out) { *out << row.name; }

class UnreachableAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(UnreachableAddressTest, BothRequestsAreUnreachable) {
    // Gives LogOff an id to fall back on, so Unreachable cannot be put down to a lack of one.
    ScopedVariable sessionId("XDG_SESSION_ID", QByteArray("c9"));
    DBusLoginManager manager(GetParam().address);

    EXPECT_EQ(manager.LogOff(), LoginRequestResult::Unreachable);
    EXPECT_EQ(manager.PowerOff(), LoginRequestResult::Unreachable);
}

// The rows fail at different stages: a socket path that does not exist, a port where no connection
// is expected to be accepted, and text that is no bus address at all.
INSTANTIATE_TEST_SUITE_P(
    Addresses, UnreachableAddressTest,
    ::testing::Values(AddressCase{"NoSocket", QStringLiteral("unix:path=/nonexistent/kalupa/bus")},
                      AddressCase{"NobodyListening", QStringLiteral("tcp:host=127.0.0.1,port=1")},
                      AddressCase{"NotAnAddress", QStringLiteral("this is not a bus")},
                      AddressCase{"Empty", QString()}));

}  // namespace
}  // namespace kalupa

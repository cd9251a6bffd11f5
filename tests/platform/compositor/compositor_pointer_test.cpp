#include "platform/compositor/compositor_pointer.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "private_bus.h"
#include "scoped_variable.h"

namespace kalupa {
namespace {

using testing::MockCall;
using testing::PrivateBus;
using testing::ScopedVariable;

// The names below are repeated as literals inside the Python text of ReportCode, so a change to
// the gauge's name has to be made in both places.
const QString kKWin = QStringLiteral("org.kde.KWin");
const QString kScripting = QStringLiteral("/Scripting");
const QString kShell = QStringLiteral("org.gnome.Shell");
const QString kShellPath = QStringLiteral("/org/gnome/Shell");
const QString kGaugeName = QStringLiteral("org.kalupa.Gauge");
const QString kScriptName = QStringLiteral("kalupa-pointer");
// The X screen the gauge's positions are on.
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 800;

// Sends positions to the gauge from the stand-in's own connection, the one
// that owns the compositor's name, and answers with the error the gauge gave
// ("" when it took them).
QString ReportCode(int count) {
    // For a count of 5 this builds the signature 'iiiii' and the list args[0], ..., args[4]. Both
    // are put in by one arg() call, so text inserted for one marker is not searched for the other.
    QStringList arguments;
    for (int index = 0; index < count; ++index) arguments << QStringLiteral("args[%1]").arg(index);
    return QStringLiteral(
               "try:\n"
               "    self.connection.call_blocking('org.kalupa.Gauge', '/org/kalupa/Gauge', 'org.kalupa.Pointer',\n"
               "                                  'Moved', '%1', [%2])\n"
               "    ret = ''\n"
               "except dbus.exceptions.DBusException as error:\n"
               "    ret = error.get_dbus_name()\n")
        .arg(QString(count, QLatin1Char('i')), arguments.join(QStringLiteral(", ")));
}

// A Wayland session on a private bus, with python3-dbusmock standing in for
// the compositor: KWin's scripting object or GNOME Shell's extensions.
class CompositorPointerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus_.Start());
        ASSERT_TRUE(folder_.isValid());
        scriptPath_ = folder_.filePath(QStringLiteral("kalupa-pointer.js"));
        QFile script(scriptPath_);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("// The compositor stand-in never runs it.\n");
    }

    // Both parameters are Python expressions pasted after "ret = ", so they are written as Python
    // spells them: "True" or "False" for whether a script is already loaded, and a number for what
    // loadScript answers, where -1 is a refusal.
    void StartKWin(const QString& scriptLoaded, const QString& loadAnswer) {
        ASSERT_TRUE(bus_.StartMock(compositor_, {QStringLiteral("--session"), kKWin, kScripting,
                                                 QStringLiteral("org.kde.kwin.Scripting")},
                                   kKWin, QStringLiteral("kwin")));
        const QString interface = QStringLiteral("org.kde.kwin.Scripting");
        ASSERT_TRUE(AddMethod(kScripting, interface, QStringLiteral("isScriptLoaded"), QStringLiteral("s"),
                              QStringLiteral("b"), QStringLiteral("ret = ") + scriptLoaded));
        ASSERT_TRUE(AddMethod(kScripting, interface, QStringLiteral("loadScript"), QStringLiteral("ss"),
                              QStringLiteral("i"), QStringLiteral("ret = ") + loadAnswer));
        ASSERT_TRUE(AddMethod(kScripting, interface, QStringLiteral("unloadScript"), QStringLiteral("s"),
                              QStringLiteral("b"), QStringLiteral("ret = True")));
        ASSERT_TRUE(AddMethod(kScripting, interface, QStringLiteral("start"), QString(), QString(),
                              QStringLiteral("pass")));
        // A mocked method has one fixed signature, so there is one method per argument count:
        // Report6 carries a full report, Report5 one that is a number short.
        for (int count : {5, 6}) {
            ASSERT_TRUE(AddMethod(kScripting, QStringLiteral("org.kalupa.Test"),
                                  QStringLiteral("Report%1").arg(count), QString(count, QLatin1Char('i')),
                                  QStringLiteral("s"), ReportCode(count)));
        }
        // Starts the log empty, so that the tests can compare the whole list of calls with what
        // the gauge sent.
        ASSERT_TRUE(bus_.ClearCalls(kKWin, kScripting));
    }

    // The argument is again a Python expression, here for the dictionary that GetExtensionInfo
    // returns.
    void StartShell(const QString& extensionInfo) {
        ASSERT_TRUE(bus_.StartMock(compositor_, {QStringLiteral("--session"), kShell, kShellPath,
                                                 QStringLiteral("org.gnome.Shell.Extensions")},
                                   kShell, QStringLiteral("shell")));
        ASSERT_TRUE(AddMethod(kShellPath, QStringLiteral("org.gnome.Shell.Extensions"),
                              QStringLiteral("GetExtensionInfo"), QStringLiteral("s"), QStringLiteral("a{sv}"),
                              QStringLiteral("ret = ") + extensionInfo));
    }

    ::testing::AssertionResult AddMethod(const QString& path, const QString& interface, const QString& name,
                                         const QString& inSignature, const QString& outSignature,
                                         const QString& code) {
        const QString service = bus_.Control().interface()->isServiceRegistered(kKWin) ? kKWin : kShell;
        return bus_.AskMock(service, path, QStringLiteral("AddMethod"),
                            {interface, name, inSignature, outSignature, code});
    }

    // An empty result means there is nothing to complain about, which covers both success and a
    // session that is not Wayland; otherwise the text is the reason.
    std::optional<std::string> Start(CompositorPointer& pointer) { return pointer.Start(scriptPath_); }

    std::vector<MockCall> ScriptingCalls() { return bus_.Calls(kKWin, kScripting); }

    bool GaugeNameOwned() { return bus_.Control().interface()->isServiceRegistered(kGaugeName); }

    // Runs the event loop until a call made without waiting has its answer,
    // so that the gauge, on this thread, can answer calls meanwhile.
    QDBusMessage Await(const QDBusPendingCall& pending) {
        const QDeadlineTimer deadline(10'000);
        while (!pending.isFinished() && !deadline.hasExpired()) QCoreApplication::processEvents();
        EXPECT_TRUE(pending.isFinished()) << "no answer within 10 s";
        return pending.reply();
    }

    // The error the gauge answered the compositor's report with ("" when none).
    QString ReportFromCompositor(const QVariantList& position) {
        QDBusMessage call = QDBusMessage::createMethodCall(kKWin, kScripting, QStringLiteral("org.kalupa.Test"),
                                                           QStringLiteral("Report%1").arg(position.size()));
        call.setArguments(position);
        const QDBusMessage reply = Await(bus_.Control().asyncCall(call));
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return reply.arguments().value(0).toString();
    }

    ScopedVariable wayland_{"WAYLAND_DISPLAY", QByteArray("wayland-test")};
    ScopedVariable sessionType_{"XDG_SESSION_TYPE", QByteArray("wayland")};
    PrivateBus bus_;
    QProcess compositor_;
    QTemporaryDir folder_;
    QString scriptPath_;
};

TEST_F(CompositorPointerTest, OutsideAWaylandSessionItDoesNothingAndSaysNothing) {
    // KWin is up and would accept the script, so the empty call log below shows that the session
    // type alone kept the gauge from asking.
    StartKWin(QStringLiteral("False"), QStringLiteral("0"));
    // These override the Wayland values the fixture set, and have to be in place before the
    // pointer is started.
    ScopedVariable wayland("WAYLAND_DISPLAY", std::nullopt);
    ScopedVariable sessionType("XDG_SESSION_TYPE", QByteArray("x11"));
    CompositorPointer pointer(bus_.Address(), kScreenWidth, kScreenHeight);
    EXPECT_EQ(Start(pointer), std::nullopt);
    EXPECT_FALSE(GaugeNameOwned());
    EXPECT_TRUE(ScriptingCalls().empty());
}

TEST_F(CompositorPointerTest, OnKWinTheScriptIsLoadedForAsLongAsTheGaugeRuns) {
    StartKWin(QStringLiteral("False"), QStringLiteral("3"));
    {
        CompositorPointer pointer(bus_.Address(), kScreenWidth, kScreenHeight);
        EXPECT_EQ(Start(pointer), std::nullopt);
        EXPECT_TRUE(GaugeNameOwned());
        // The comparison is exact, in order and in number: ask whether the script is loaded, load
        // it, then start it. With "False" as the first answer there must be no unloadScript in
        // between.
        EXPECT_EQ(ScriptingCalls(), (std::vector<MockCall>{{QStringLiteral("isScriptLoaded"), {kScriptName}},
                                                           {QStringLiteral("loadScript"), {scriptPath_, kScriptName}},
                                                           {QStringLiteral("start"), {}}}));
        // Drops the calls made by Start, so the list compared after the scope holds just what the
        // destructor sent.
        ASSERT_TRUE(bus_.ClearCalls(kKWin, kScripting));
    }
    EXPECT_EQ(ScriptingCalls(), (std::vector<MockCall>{{QStringLiteral("unloadScript"), {kScriptName}}}));
    EXPECT_FALSE(GaugeNameOwned());
}

TEST_F(CompositorPointerTest, AScriptLeftByACrashIsUnloadedBeforeOursIsLoaded) {
    // "True" plays a KWin that still has a script of this name from an earlier run.
    StartKWin(QStringLiteral("True"), QStringLiteral("0"));
    CompositorPointer pointer(bus_.Address(), kScreenWidth, kScreenHeight);
    EXPECT_EQ(Start(pointer), std::nullopt);
    const std::vector<MockCall> calls = ScriptingCalls();
    // Stops the test before calls[1] and calls[2] are read from a shorter list. The order matters:
    // unloading has to come before loading under the same name.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[1], (MockCall{QStringLiteral("unloadScript"), {kScriptName}}));
    EXPECT_EQ(calls[2], (MockCall{QStringLiteral("loadScript"), {scriptPath_, kScriptName}}));
}

// Where the compositor cannot report, one line says why, and the gauge holds
// nothing on the bus that a script could still talk to.
TEST_F(CompositorPointerTest, WhereKWinRefusesTheScriptTheGaugeSaysSoAndLeavesTheBus) {
    // A negative number from loadScript is the refusal; the other tests answer 0 or 3, and both
    // count as loaded.
    StartKWin(QStringLiteral("False"), QStringLiteral("-1"));
    CompositorPointer pointer(bus_.Address(), kScreenWidth, kScreenHeight);
    const std::optional<std::string> why = Start(pointer);
    ASSERT_TRUE(why.has_value());
    EXPECT_NE(why->find("KWin refused the script"), std::string::npos) << *why;
    // The reason has to stay on a single line.
    EXPECT_EQ(why->find('\n'), std::string::npos) << *why;
    EXPECT_FALSE(GaugeNameOwned());
    Point position;
    // With no reports to come, Read has to say that it has no position.
    EXPECT_FALSE(pointer.Read(position));
    // It loaded nothing, so it unloads nothing.
    for (const MockCall& call : ScriptingCalls()) EXPECT_NE(call.method, QStringLiteral("unloadScript"));
}

TEST_F(CompositorPointerTest, WithNeitherCompositorOnTheBusTheGaugeSaysSo) {
    CompositorPointer pointer(bus_.Address(), kScreenWidth, kScreenHeight);
    const std::optional<std::string> why = Start(pointer);
    ASSERT_TRUE(why.has_value());
    EXPECT_NE(why->find("neither KWin nor GNOME Shell"), std::string::npos) << *why;
}

TEST_F(CompositorPointerTest, WhenAnotherProgramHoldsTheGaugesNameTheGaugeSaysSoAndLoadsNothing) {
    StartKWin(QStringLiteral("False"), QStringLiteral("0"));
    // The test's control connection takes the name first, so the gauge cannot get it.
    ASSERT_TRUE(bus_.Control().registerService(kGaugeName));
    CompositorPointer pointer(bus_.Address(), kScreenWidth, kScreenHeight);
    const std::optional<std::string> why = Start(pointer);
    ASSERT_TRUE(why.has_value());
    EXPECT_NE(why->find("holds the name org.kalupa.Gauge"), std::string::npos) << *why;
    // Not even isScriptLoaded was called, so the name has to be claimed before KWin is asked
    // anything.
    EXPECT_TRUE(ScriptingCalls().empty());
}

TEST_F(CompositorPointerTest, TheCompositorsReportsLandOnTheXScreenAndNoOneElseIsHeard) {
    StartKWin(QStringLiteral("False"), QStringLiteral("0"));
    CompositorPointer pointer(bus_.Address(), kScreenWidth, kScreenHeight);
    ASSERT_EQ(Start(pointer), std::nullopt);
    Point position;
    // Until the first report arrives there is no position to read, although Start succeeded.
    EXPECT_FALSE(pointer.Read(position));

    // KWin's logical pixels are half the X screen's here.
    EXPECT_EQ(ReportFromCompositor({639, 399, 0, 0, 640, 400}), QString());
    // The report is x, y, then the left, top, width and height of the compositor's screens. Column
    // 639 is the last of 640 and has to land on 1279, the last of 1280; plain doubling would give
    // 1278 and miss the edge.
    ASSERT_TRUE(pointer.Read(position));
    EXPECT_EQ(position.x, 1279);
    EXPECT_EQ(position.y, 799);

    // Any other connection on the bus, and a report that is not one, change nothing.
    QDBusMessage spoof = QDBusMessage::createMethodCall(kGaugeName, QStringLiteral("/org/kalupa/Gauge"),
                                                        QStringLiteral("org.kalupa.Pointer"), QStringLiteral("Moved"));
    // The values form a valid report, so the sender is the sole reason to refuse it: the control
    // connection does not own the compositor's name. Had it been taken, the position would have
    // become 0,0.
    spoof.setArguments({0, 0, 0, 0, 640, 400});
    EXPECT_EQ(Await(bus_.Control().asyncCall(spoof)).errorName(),
              QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
    // Five numbers are one short of a report; the next call has all six but a width of 0, which
    // leaves nothing to scale by. Both come from the right sender, so the error is about the
    // arguments, not about access.
    EXPECT_EQ(ReportFromCompositor({0, 0, 0, 0, 640}), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    EXPECT_EQ(ReportFromCompositor({0, 0, 0, 0, 0, 400}), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    ASSERT_TRUE(pointer.Read(position));
    EXPECT_EQ(position.x, 1279);
    EXPECT_EQ(position.y, 799);
}

// One state of the GNOME Shell extension and what the gauge should say about it.
struct ExtensionRow {
    const char* name;
    const char* info;       // GetExtensionInfo's answer, in Python
    const char* expected;   // part of the line; null when the extension runs
};

// Makes googletest print the row's name instead of its raw bytes when a case fails.
void PrintTo(const ExtensionRow& row, std::ostream* out) { *out << row.name; }

class ShellExtensionStates : public CompositorPointerTest, public ::testing::WithParamInterface<ExtensionRow> {};

TEST_P(ShellExtensionStates, OnGnomeShellTheGaugeSaysWhatTheExtensionLacks) {
    StartShell(QString::fromUtf8(GetParam().info));
    CompositorPointer pointer(bus_.Address(), kScreenWidth, kScreenHeight);
    const std::optional<std::string> why = Start(pointer);
    // A running extension is the success case: no reason is given and the gauge keeps its name, so
    // that the extension can reach it.
    if (!GetParam().expected) {
        EXPECT_EQ(why, std::nullopt);
        EXPECT_TRUE(GaugeNameOwned());
        return;
    }
    ASSERT_TRUE(why.has_value());
    EXPECT_NE(why->find(GetParam().expected), std::string::npos) << *why;
    // As with a refusal by KWin, the name must not stay owned after a failed start.
    EXPECT_FALSE(GaugeNameOwned());
}

// The state is sent as a double, and the rows differ in its value. The row for a missing extension
// answers with an empty dictionary, which needs an explicit signature because Python has no
// entries from which to infer the types.
INSTANTIATE_TEST_SUITE_P(
    Rows, ShellExtensionStates,
    ::testing::Values(
        ExtensionRow{"enabled", "{'state': dbus.Double(1.0), 'uuid': 'kalupa-pointer@kalupa'}", nullptr},
        ExtensionRow{"not installed", "dbus.Dictionary({}, signature='sv')", "is not installed"},
        ExtensionRow{"disabled", "{'state': dbus.Double(2.0)}", "gnome-extensions enable kalupa-pointer@kalupa"},
        ExtensionRow{"failed", "{'state': dbus.Double(3.0)}", "failed to start"},
        ExtensionRow{"too old", "{'state': dbus.Double(4.0)}", "does not support this version"}));

}  // namespace
}  // namespace kalupa

/*
 * Runs a private dbus-daemon and checks D-Bus clients against dbusmock processes on it. Start
 * writes a configuration, launches the daemon and opens the control connection, which the later
 * steps share: StartMock polls it until the mock owns its name, and AskMock sends requests over
 * it. ClearCalls and Calls go through AskMock, and Calls decodes the mock's log into MockCall
 * values that tests can compare and print. Start must therefore succeed before a mock is started
 * or asked.
 */
#include "private_bus.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <sys/prctl.h>

#include <atomic>
#include <csignal>

namespace kalupa::testing {

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");
const QString kMockInterface = QStringLiteral("org.freedesktop.DBus.Mock");
constexpr int kStartMilliseconds = 20'000;

// Everyone may own any name and talk to anyone: nothing but the test and the
// stand-ins ever joins this bus. No service folders, so nothing is started on
// demand and a missing service stays missing.
QString BusConfiguration(const QString& socketPath) {
    return QStringLiteral(
               "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n"
               "  <listen>unix:path=%1</listen>\n"
               "  <auth>EXTERNAL</auth>\n"
               "  <policy context=\"default\">\n"
               "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
               "    <allow eavesdrop=\"true\"/>\n"
               "    <allow own=\"*\"/>\n"
               "  </policy>\n"
               "</busconfig>\n")
        .arg(socketPath);
}

// The type name comes first so that values with equal text can be told apart in a failure message:
// "uint 1" against "int 1".
QString Describe(const QVariant& value) {
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(value.typeName()), value.toString());
}

// The modifier runs in the child between fork and exec, and the death signal setting survives the
// exec. It has to be installed before start() to have an effect.
void DieWithParent(QProcess& process) {
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

void StopProcess(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.kill();
    process.waitForFinished(5'000);
}

}  // namespace

// Compares the method, then the number of arguments, then each pair in order; the size check keeps
// the index valid for both lists.
bool operator==(const MockCall& left, const MockCall& right) {
    if (left.method != right.method || left.arguments.size() != right.arguments.size()) return false;
    for (qsizetype index = 0; index < left.arguments.size(); ++index) {
        const QVariant& one = left.arguments[index];
        const QVariant& other = right.arguments[index];
        // QVariant's own comparison converts between numeric types, so uint 1 would equal int 1.
        // Comparing the meta types first makes a wrong D-Bus type count as a difference.
        if (one.metaType() != other.metaType() || one != other) return false;
    }
    return true;
}

// GoogleTest finds this by argument-dependent lookup when it prints a MockCall. A call Foo with
// uint 3 and the string a reads Foo(uint 3, QString a).
void PrintTo(const MockCall& call, std::ostream* out) {
    QStringList arguments;
    for (const QVariant& argument : call.arguments) arguments << Describe(argument);
    *out << call.method.toStdString() << "(" << arguments.join(QStringLiteral(", ")).toStdString() << ")";
}

PrivateBus::PrivateBus() {
    // Qt keeps connections in a process-wide table by name, and connectToBus with a name in use
    // returns the existing connection. The counter gives each bus its own: kalupa-test-control-0,
    // then -1.
    static std::atomic<unsigned> next{0};
    controlName_ = QStringLiteral("kalupa-test-control-%1").arg(next++);
}

PrivateBus::~PrivateBus() { Stop(); }

QString PrivateBus::Address() const {
    return QStringLiteral("unix:path=%1").arg(folder_.filePath(QStringLiteral("bus")));
}

// Returns an empty string both when the log cannot be opened and when nothing was written to it.
QString PrivateBus::Errors(const QString& name) const {
    QFile file(folder_.filePath(name + QStringLiteral("-errors.log")));
    if (!file.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(file.readAll()).trimmed();
}

::testing::AssertionResult PrivateBus::Start() {
    if (!folder_.isValid()) return ::testing::AssertionFailure() << "no temporary folder for the bus";
    const QString configurationPath = folder_.filePath(QStringLiteral("bus.conf"));
    QFile configuration(configurationPath);
    if (!configuration.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        configuration.write(BusConfiguration(folder_.filePath(QStringLiteral("bus"))).toUtf8()) < 0)
        return ::testing::AssertionFailure() << "cannot write " << configurationPath.toStdString();
    // Closing flushes the buffered text, so the daemon finds the whole configuration when it reads
    // the file.
    configuration.close();

    DieWithParent(daemon_);
    // Only standard error goes to a file; standard output stays a pipe, because the address line
    // is read from it below. With --nofork the daemon remains the process QProcess started, so
    // StopProcess can kill it.
    daemon_.setStandardErrorFile(folder_.filePath(QStringLiteral("bus-errors.log")));
    daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + configurationPath,
                                                  QStringLiteral("--print-address"), QStringLiteral("--nofork")});
    if (!daemon_.waitForStarted(kStartMilliseconds))
        return ::testing::AssertionFailure() << "dbus-daemon does not start: " << daemon_.errorString().toStdString()
                                             << " (the dbus package installs it)";
    // It prints its address once it listens.
    const QDeadlineTimer deadline(kStartMilliseconds);
    // One read may bring only part of a line, hence the loop; the deadline covers all the waits
    // together. The line itself is not parsed, since Address() already gives the socket path.
    while (!daemon_.canReadLine()) {
        if (deadline.hasExpired() || !daemon_.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            return ::testing::AssertionFailure()
                   << "dbus-daemon prints no address: " << Errors(QStringLiteral("bus")).toStdString();
    }

    control_ = QDBusConnection::connectToBus(Address(), controlName_);
    if (!control_.isConnected())
        return ::testing::AssertionFailure()
               << "cannot join the private bus: " << control_.lastError().message().toStdString();
    return ::testing::AssertionSuccess();
}

void PrivateBus::Stop() {
    // Qt closes a connection only when its name is dropped and no QDBusConnection refers to it, so
    // control_ is replaced as well, before the daemon is killed. A repeated call finds nothing
    // left to stop.
    QDBusConnection::disconnectFromBus(controlName_);
    control_ = QDBusConnection(QString());
    StopProcess(daemon_);
}

::testing::AssertionResult PrivateBus::StartMock(QProcess& process, const QStringList& arguments,
                                                 const QString& service, const QString& name) {
    // Importing the module in a separate run first tells a missing package apart from a mock that
    // fails by itself, and gives a message that says what to install.
    QProcess probe;
    probe.start(kPython, {QStringLiteral("-c"), QStringLiteral("import dbusmock")});
    if (!probe.waitForFinished(kStartMilliseconds) || probe.exitStatus() != QProcess::NormalExit ||
        probe.exitCode() != 0)
        return ::testing::AssertionFailure()
               << "/usr/bin/python3 -m dbusmock cannot be run, so there is no " << service.toStdString()
               << " to test against: install the python3-dbusmock package (scripts/test installs it). "
               << QString::fromUtf8(probe.readAllStandardError()).trimmed().toStdString();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), Address());
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), Address());
    process.setProcessEnvironment(environment);
    DieWithParent(process);
    process.setStandardOutputFile(folder_.filePath(name + QStringLiteral(".log")));
    process.setStandardErrorFile(folder_.filePath(name + QStringLiteral("-errors.log")));
    process.start(kPython, QStringList{QStringLiteral("-m"), QStringLiteral("dbusmock")} + arguments);
    if (!process.waitForStarted(kStartMilliseconds))
        return ::testing::AssertionFailure() << "dbusmock does not start: " << process.errorString().toStdString();

    const QDeadlineTimer deadline(kStartMilliseconds);
    // A started Python process does not yet own its name, so the bus is asked every 20 ms.
    // interface() is null on an unconnected control_, which is why Start must have succeeded.
    while (!control_.interface()->isServiceRegistered(service)) {
        if (process.state() == QProcess::NotRunning)
            return ::testing::AssertionFailure() << "dbusmock ended before it owned " << service.toStdString()
                                                 << ": " << Errors(name).toStdString();
        if (deadline.hasExpired())
            return ::testing::AssertionFailure() << "dbusmock never owned " << service.toStdString();
        QThread::msleep(20);
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult PrivateBus::AskMock(const QString& service, const QString& path, const QString& method,
                                               const QVariantList& arguments, QDBusMessage* reply) {
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, kMockInterface, method);
    call.setArguments(arguments);
    const QDBusMessage answer = control_.call(call);
    // Covers error replies from the mock as well as timeouts and a lost connection. The caller's
    // reply is left untouched in these cases.
    if (answer.type() != QDBusMessage::ReplyMessage)
        return ::testing::AssertionFailure() << method.toStdString() << " on " << path.toStdString()
                                             << " failed: " << answer.errorName().toStdString() << ": "
                                             << answer.errorMessage().toStdString();
    if (reply != nullptr) *reply = answer;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult PrivateBus::ClearCalls(const QString& service, const QString& path) {
    return AskMock(service, path, QStringLiteral("ClearCalls"), {});
}

std::vector<MockCall> PrivateBus::Calls(const QString& service, const QString& path) {
    QDBusMessage reply;
    const ::testing::AssertionResult asked = AskMock(service, path, QStringLiteral("GetCalls"), {}, &reply);
    if (!asked) {
        ADD_FAILURE() << asked.message();
        return {};
    }
    // The signature is an array of structures holding a 64-bit timestamp, a method name and an
    // array of variants. It is checked first because the decoding below relies on exactly this
    // layout.
    if (reply.arguments().size() != 1 || reply.signature() != QStringLiteral("a(tsav)")) {
        ADD_FAILURE() << "GetCalls answered " << reply.signature().toStdString();
        return {};
    }
    std::vector<MockCall> calls;
    // The const matters: on a non-const QDBusArgument, beginStructure() would pick the overload
    // that writes instead of the one that reads.
    const QDBusArgument log = reply.arguments().front().value<QDBusArgument>();
    log.beginArray();
    while (!log.atEnd()) {
        MockCall call;
        qulonglong timestamp = 0;
        log.beginStructure();
        // Fields can only be read in order, so the timestamp is extracted although it is not kept.
        log >> timestamp >> call.method;
        log.beginArray();
        while (!log.atEnd()) {
            QDBusVariant argument;
            log >> argument;
            // Unwrapping the variant stores the plain value with its own type, which operator==
            // compares.
            call.arguments << argument.variant();
        }
        log.endArray();
        log.endStructure();
        calls.push_back(call);
    }
    log.endArray();
    return calls;
}

}  // namespace kalupa::testing

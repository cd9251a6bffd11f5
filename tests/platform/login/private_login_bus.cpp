#include "private_login_bus.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>

namespace kalupa::testing {

namespace {

QString Describe(const QVariant& value) {
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(value.typeName()), value.toString());
}

}  // namespace

bool operator==(const MockCall& left, const MockCall& right) {
    if (left.method != right.method || left.arguments.size() != right.arguments.size()) return false;
    for (qsizetype index = 0; index < left.arguments.size(); ++index) {
        const QVariant& one = left.arguments[index];
        const QVariant& other = right.arguments[index];
        if (one.metaType() != other.metaType() || one != other) return false;
    }
    return true;
}

void PrintTo(const MockCall& call, std::ostream* out) {
    QStringList arguments;
    for (const QVariant& argument : call.arguments) arguments << Describe(argument);
    *out << call.method.toStdString() << "(" << arguments.join(QStringLiteral(", ")).toStdString() << ")";
}

PrivateLoginBus::PrivateLoginBus() = default;

PrivateLoginBus::~PrivateLoginBus() {
    if (loginManager_.state() != QProcess::NotRunning) {
        loginManager_.kill();
        loginManager_.waitForFinished(5'000);
    }
}

::testing::AssertionResult PrivateLoginBus::StartLoginManager() {
    return bus_.StartMock(loginManager_, {QStringLiteral("--template"), QStringLiteral("logind"),
                                          QStringLiteral("--system")},
                          kLoginService, QStringLiteral("login-manager"));
}

::testing::AssertionResult PrivateLoginBus::Ask(const QString& path, const QString& method,
                                                const QVariantList& arguments, QDBusMessage* reply) {
    return bus_.AskMock(kLoginService, path, method, arguments, reply);
}

::testing::AssertionResult PrivateLoginBus::AddMethod(const QString& path, const QString& interface,
                                                      const QString& name, const QString& inSignature,
                                                      const QString& outSignature, const QString& code) {
    return Ask(path, QStringLiteral("AddMethod"), {interface, name, inSignature, outSignature, code});
}

::testing::AssertionResult PrivateLoginBus::AddSession(const QString& id, uint uid, const QString& userName) {
    return Ask(kManagerPath, QStringLiteral("AddSession"), {id, QStringLiteral("seat0"), uid, userName, true});
}

::testing::AssertionResult PrivateLoginBus::ClearCalls(const QString& path) {
    return Ask(path, QStringLiteral("ClearCalls"), {});
}

std::vector<MockCall> PrivateLoginBus::Calls(const QString& path) {
    QDBusMessage reply;
    const ::testing::AssertionResult asked = Ask(path, QStringLiteral("GetCalls"), {}, &reply);
    if (!asked) {
        ADD_FAILURE() << asked.message();
        return {};
    }
    if (reply.arguments().size() != 1 || reply.signature() != QStringLiteral("a(tsav)")) {
        ADD_FAILURE() << "GetCalls answered " << reply.signature().toStdString();
        return {};
    }
    std::vector<MockCall> calls;
    const QDBusArgument log = reply.arguments().front().value<QDBusArgument>();
    log.beginArray();
    while (!log.atEnd()) {
        MockCall call;
        qulonglong timestamp = 0;
        log.beginStructure();
        log >> timestamp >> call.method;
        log.beginArray();
        while (!log.atEnd()) {
            QDBusVariant argument;
            log >> argument;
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

/*
 * Overrides an environment variable on construction and puts the earlier state back on
 * destruction.
 */
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

namespace kalupa::testing {

// Sets or clears an environment variable of this process for one test.
class ScopedVariable {
public:
    // An empty optional in saved_ means the variable was unset, which differs from set but empty.
    ScopedVariable(const char* name, const std::optional<QByteArray>& value)
        : name_(name), saved_(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt) {
        Set(value);
    }
    ~ScopedVariable() { Set(saved_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    void Set(const std::optional<QByteArray>& value) {
        if (value)
            qputenv(name_, *value);
        else
            qunsetenv(name_);
    }
    // Only the pointer is kept, so the name must outlive this object.
    const char* name_;
    std::optional<QByteArray> saved_;
};

}  // namespace kalupa::testing

#pragma once

#include "app/version.h"
#include "platform/window_toolkit.h"

namespace kalupa {

// The version and build note this build was made with, for the toolkit.
inline ProgramFacts FactsOfThisBuild() {
    return {KALUPA_VERSION_MAJOR, KALUPA_VERSION_MINOR, KALUPA_VERSION_TEXT, KALUPA_BUILD_NOTE};
}

}  // namespace kalupa

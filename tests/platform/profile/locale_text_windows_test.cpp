#include "platform/profile/locale_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/windows/windows_headers.h"

// The locale's character set on Windows is the ANSI code page.
namespace kalupa {
namespace {

TEST(LocaleCodesetOnWindows, TheAnsiCodePage) {
    UINT codePage = GetACP();
    EXPECT_EQ(LocaleCodeset(), codePage == CP_UTF8 ? "UTF-8" : "CP" + std::to_string(codePage));
}

}  // namespace
}  // namespace kalupa

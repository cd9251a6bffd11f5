#include "platform/file_list/ordinary_file_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kalupa {
namespace {

// The paths the system is asked about, and a system that has an ordinary
// file at every path it is asked about.
std::vector<std::string> asked;

bool EverythingIsAFile(const std::string& path) {
    asked.push_back(path);
    return true;
}

bool NothingIsAFile(const std::string& path) {
    asked.push_back(path);
    return false;
}

TEST(OrdinaryFileName, TheNameAfterTheLastOfTheSystemsSeparators) {
    struct Case {
        const char* path;
        const char* separators;
        const char* name;
    };
    for (Case row : {Case{"skin.bmp", "/", "skin.bmp"}, Case{"/home/a/kalupa/skin.bmp", "/", "skin.bmp"},
                     Case{"C:\\kalupa\\skin.bmp", "/\\", "skin.bmp"}, Case{"C:/kalupa\\sub/skin.bmp", "/\\", "skin.bmp"},
                     // A backslash is part of a name where the system says so.
                     Case{"/home/a/odd\\skin.bmp", "/", "odd\\skin.bmp"},
                     Case{"/home/a/kalupa/", "/", ""}}) {
        asked.clear();
        EXPECT_EQ(OrdinaryFileName(row.path, row.separators, EverythingIsAFile), row.name) << row.path;
        EXPECT_EQ(asked, std::vector<std::string>{row.path}) << "the whole path is tested as it is";
    }
}

TEST(OrdinaryFileName, APathWithAWildcardOrNoneNamesNothingAndTheSystemIsNotAsked) {
    for (const char* path : {"", "*.bmp", "/home/a/kalupa/*.bmp", "/home/a/kalupa/skin?.bmp", "C:\\k*\\skin.bmp"}) {
        asked.clear();
        EXPECT_EQ(OrdinaryFileName(path, "/\\", EverythingIsAFile), "") << path;
        EXPECT_TRUE(asked.empty()) << path;
    }
}

TEST(OrdinaryFileName, WhatTheSystemHasNoOrdinaryFileAtNamesNothing) {
    asked.clear();
    EXPECT_EQ(OrdinaryFileName("/home/a/kalupa/skin.bmp", "/", NothingIsAFile), "");
    EXPECT_EQ(asked, std::vector<std::string>{"/home/a/kalupa/skin.bmp"});
}

}  // namespace
}  // namespace kalupa

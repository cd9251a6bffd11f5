#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "gauge/form1.h"
#include "tests/support/fake_services.h"
#include "tests/support/fake_toolkit.h"
#include "tests/support/temporary_folder.h"

namespace kalupa::testing {

// A gauge on the fake toolkit, with its program folder in a fresh temporary
// folder so that settings and colour files are real files.
struct GaugeRig {
    GaugeRig() {
        toolkit.appPath = programFolder.Path();
        form = std::make_unique<Form1>(services.Services(), toolkit);
        window = toolkit.windows.front();
    }
    ~GaugeRig() { form.reset(); }

    // Label1(i) and Label2(i) are made in that order, after the four bars.
    FakeLabel& Label1(int i) { return *window->labels[i]; }
    FakeLabel& Label2(int i) { return *window->labels[4 + i]; }
    FakeShape& Shape1(int i) { return *window->shapes[i]; }
    FakeTimer& Timer1() { return *window->timers.front(); }
    FakeFileList& File1() { return *window->fileLists.front(); }
    FakeMenu& Menu() { return *window->menus.front(); }

    void WriteFile(const std::string& name, const std::string& text) {
        std::ofstream(folder / name, std::ios::binary) << text;
    }
    std::string ReadFile(const std::string& name) {
        std::ifstream in(folder / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The path as the program makes it: the folder, "/" and the name.
    std::string Path(const std::string& name) { return programFolder.File(name); }

    void SetReadings(std::int32_t system, std::int32_t gdi, std::int32_t user, std::uint32_t memoryLoad,
                     std::uint64_t availableBytes = 1ULL << 30) {
        services.resources = {system, gdi, user};
        services.memory.dwMemoryLoad = memoryLoad;
        services.memory.dwAvailPhys = availableBytes;
    }

    TemporaryFolder programFolder;
    std::filesystem::path folder{programFolder.Path()};
    FakeServices services;
    FakeToolkit toolkit;
    std::unique_ptr<Form1> form;
    FakeWindow* window = nullptr;
};

class GaugeTest : public ::testing::Test, public GaugeRig {};

}  // namespace kalupa::testing

#include "app/command_line.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "app/version.h"

namespace kalupa {
namespace {

// The folder of the real executable, links resolved: the gauge's settings
// and skins live there.
std::string ProgramFolder() {
    // Passing an error code makes a failed link read come back here instead of throwing.
    std::error_code error;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    // On failure this phrase stands in for the path, so the usage still prints, with "the
    // program's folder/Kalupa.ini" as the settings line.
    return error ? std::string("the program's folder") : executable.parent_path().string();
}

// The README installed beside the program, as the build also puts it there;
// named only where it is.
std::string ReadmeLine(const std::string& folder) {
    std::error_code error;
    std::filesystem::path readme = std::filesystem::path(folder) / "README.md";
    if (!std::filesystem::is_regular_file(readme, error)) return "";
    return "\nMore in the README: " + readme.string() + "\n";
}

void PrintUsage(std::FILE* stream) {
    std::string folder = ProgramFolder();
    std::fprintf(stream,
                 "Usage: kalupa [--help | --version]\n"
                 "\n"
                 "A tiny always-on-top gauge of what is still free: the X server's client table (GDI),\n"
                 "your task limit (USER), the lower of the two (System) and memory, refreshed every 10 ms.\n"
                 "Drag it with the left button, double-click it for the next skin, right-click it for\n"
                 "the menu; touching an edge of the screen hides it, touching one again shows it.\n"
                 "\n"
                 "Settings: %s/Kalupa.ini (the position and the skin, written on exit)\n"
                 "Skins:    the *.bmp, *.jpg and *.gif files in %s\n"
                 "\n"
                 "Options:\n"
                 "  -h, --help     show this text and end\n"
                 "      --version  show the version and end\n"
                 "%s",
                 folder.c_str(), folder.c_str(), ReadmeLine(folder).c_str());
}

}  // namespace

std::optional<int> AnswerCommandLine(int argc, char** argv) {
    // Past this check argv[1] exists.
    if (argc <= 1) return std::nullopt;
    std::string_view option = argv[1];
    // Options count only when alone: "kalupa --help --version" has argc 3, skips both matches and
    // ends with status 2.
    if (argc == 2 && (option == "--help" || option == "-h")) {
        PrintUsage(stdout);
        return 0;
    }
    if (argc == 2 && option == "--version") {
        std::printf("kalupa %s\n", KALUPA_VERSION_TEXT);
        return 0;
    }
    if (argc == 2) std::fprintf(stderr, "kalupa: unknown option \"%s\"\n\n", argv[1]);
    else std::fprintf(stderr, "kalupa: one option at most\n\n");
    PrintUsage(stderr);
    return 2;
}

}  // namespace kalupa

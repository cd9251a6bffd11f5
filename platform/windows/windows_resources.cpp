#include "platform/windows/windows_resources.h"

#include "platform/windows/windows_headers.h"

namespace kalupa {

WindowsResources::WindowsResources() {
    // The library is looked for only in the system folder: a DLL of that name
    // in the program's folder, or wherever the program was started from, is
    // not run.
    HMODULE library = LoadLibraryExW(L"rsrc32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!library) return;
    FARPROC function = GetProcAddress(library, "_MyGetFreeSystemResources32@4");
    if (!function) function = GetProcAddress(library, "MyGetFreeSystemResources32");
    if (!function) {
        FreeLibrary(library);
        return;
    }
    library_ = library;
    libraryFunction_ = reinterpret_cast<LibraryFunction>(reinterpret_cast<void*>(function));
}

WindowsResources::~WindowsResources() {
    if (library_) FreeLibrary(static_cast<HMODULE>(library_));
}

std::int32_t WindowsResources::MyGetFreeSystemResources32(std::int32_t kind) {
    if (libraryFunction_) return static_cast<std::int32_t>(libraryFunction_(kind));
    return tables_.FreePercent(kind);
}

std::int32_t WindowsResources::GlobalMemoryStatus(MemoryStatus& status) {
    MEMORYSTATUSEX memory{};
    memory.dwLength = sizeof memory;
    if (!GlobalMemoryStatusEx(&memory)) return 0;
    status.dwMemoryLoad = memory.dwMemoryLoad;
    status.dwTotalPhys = memory.ullTotalPhys;
    status.dwAvailPhys = memory.ullAvailPhys;
    return 1;
}

}  // namespace kalupa

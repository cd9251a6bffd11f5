// GetBaseName on arbitrary paths: the name it gives is always a piece of the
// path that holds no folder separator, and it is exactly what lies between the
// last separator and the last dot when that dot belongs to the file's name.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "settings/get_file_name.h"

namespace {

void Fail(const char* what, std::string_view path, const std::string& name) {
    std::fprintf(stderr, "GetBaseName: %s\n  path (%zu bytes): \"%.*s\"\n  name (%zu bytes): \"%s\"\n", what,
                 path.size(), static_cast<int>(path.size()), path.data(), name.size(), name.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view path(reinterpret_cast<const char*>(data), size);
    std::string name = kalupa::GetBaseName(path);

    if (path.find(name) == std::string_view::npos) Fail("the name is no part of the path", path, name);
    if (name.find_first_of("/\\") != std::string::npos) Fail("the name holds a separator", path, name);

    std::size_t lastSeparator = path.find_last_of("/\\");
    std::size_t nameBegin = lastSeparator == std::string_view::npos ? 0 : lastSeparator + 1;
    std::size_t lastDot = path.rfind('.');
    std::string_view expected;
    if (lastDot != std::string_view::npos && lastDot >= nameBegin)
        expected = path.substr(nameBegin, lastDot - nameBegin);
    if (name != expected) Fail("the name is not what lies between the last separator and the last dot", path, name);
    return 0;
}

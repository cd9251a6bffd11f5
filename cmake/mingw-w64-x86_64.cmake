# Cross-compiles for 64-bit Windows with Debian's mingw-w64, the flavour with
# POSIX threads, so that std::thread and std::mutex are there.
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(kalupaMingwTriplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${kalupaMingwTriplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${kalupaMingwTriplet}-g++-posix)
set(CMAKE_RC_COMPILER ${kalupaMingwTriplet}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${kalupaMingwTriplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained executable: the compiler's runtime and the threads
# library are linked in, so no DLL has to travel with it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# The cross-built tests run under Wine (through a script that starts a
# program again where Wine never got it going).
find_program(KALUPA_WINE wine)
if(KALUPA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/run_under_wine.sh ${KALUPA_WINE})
endif()

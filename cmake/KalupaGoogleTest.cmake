# GoogleTest and GoogleMock as GTest::gtest, GTest::gtest_main and GTest::gmock.
# A native build uses the installed libraries; a cross build compiles Debian's
# sources (libgtest-dev and libgmock-dev put them in /usr/src/googletest) with
# the cross compiler, since no library built for the host links into a
# Windows executable.
if(NOT CMAKE_CROSSCOMPILING)
  find_package(GTest REQUIRED)
  return()
endif()

set(KALUPA_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources, for cross builds")
if(NOT EXISTS ${KALUPA_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "A cross build compiles GoogleTest from its sources, but there are none in "
    "${KALUPA_GOOGLETEST_SOURCE}: install libgtest-dev and libgmock-dev, or set KALUPA_GOOGLETEST_SOURCE.")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${KALUPA_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
foreach(library gtest gtest_main gmock)
  if(NOT TARGET GTest::${library})
    add_library(GTest::${library} ALIAS ${library})
  endif()
endforeach()

# The Windows build, cross-compiled with cmake/mingw-w64-x86_64.cmake:
# third-party libraries from the prefix that scripts/windows-third-party.sh
# fills, a program that needs no DLL beside the system's, the build
# machine's own copies of the build-time tools, and Wine to run the tests.
set(VELMORA_WINDOWS_THIRD_PARTY "${CMAKE_BINARY_DIR}/third-party/prefix" CACHE PATH
    "Prefix of the cross-built third-party libraries (scripts/windows-third-party.sh)")
set(prefix ${VELMORA_WINDOWS_THIRD_PARTY})
if(NOT EXISTS ${prefix}/include/pcre2.h OR NOT EXISTS ${prefix}/lib/libbrotlidec-static.a)
  message(FATAL_ERROR "No cross-built libraries in ${prefix}: run "
                      "scripts/windows-third-party.sh ${CMAKE_BINARY_DIR}/third-party first "
                      "(scripts/setup-windows.sh does it).")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${prefix})

# Neither the GTK backend nor the benchmarks exist for Windows.
set(VELMORA_BUILD_GTK OFF)
set(VELMORA_BUILD_BENCH OFF)

# Windows 10 is the oldest system the program runs on.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 NTDDI_VERSION=0x0A000000)
# The C++ runtime, libgcc and winpthreads go into every executable, so the
# program and the tests import only DLLs that Windows itself ships.
add_link_options(-static)

# The libraries under the names the native build gets from pkg-config and
# CMake packages, so that the folders below need no Windows branch.
function(velmora_imported_library name)
  cmake_parse_arguments(ARG "" "" "LIBRARIES;DEFINITIONS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(paths "")
  foreach(library IN LISTS ARG_LIBRARIES)
    list(APPEND paths ${prefix}/lib/lib${library}.a)
  endforeach()
  set_target_properties(${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${prefix}/include
    INTERFACE_LINK_LIBRARIES "${paths}"
    INTERFACE_COMPILE_DEFINITIONS "${ARG_DEFINITIONS}")
endfunction()

# The encoder serves only the tests that make compressed tables; the linker
# takes nothing of it into the program.
velmora_imported_library(PkgConfig::BROTLI
  LIBRARIES brotlidec-static brotlienc-static brotlicommon-static)
velmora_imported_library(PkgConfig::PCRE2 LIBRARIES pcre2-8 DEFINITIONS PCRE2_STATIC)
velmora_imported_library(nlohmann_json::nlohmann_json)
# ICU is the one Windows ships (icu.dll), loaded at run time by a small
# library of ours that declares only the functions the project calls.
add_library(PkgConfig::ICU INTERFACE IMPORTED GLOBAL)
set_target_properties(PkgConfig::ICU PROPERTIES INTERFACE_LINK_LIBRARIES velmora_system_icu)

if(VELMORA_BUILD_TESTS)
  set(GTest_DIR ${prefix}/lib/cmake/GTest)
  # Test programs run under Wine, each in the build tree's own prefix.
  set(VELMORA_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/wine/run-in-wine.sh
      ${VELMORA_WINE_PREFIX})
  include(WineTests)
endif()

include(HostTools)
include(WindowsResources)

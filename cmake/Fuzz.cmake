# libFuzzer targets. A fuzz folder's CMakeLists.txt needs one call:
#
#   velmora_fuzz_target(fuzz_url SOURCES url_fuzzer.cpp DEPS velmora_url)
#
# Target names start with "fuzz_" so that scripts/fuzz.sh finds and runs them.
# Seed inputs live in fuzz/corpus/<target>; the script starts each run
# from them.
#
# Fuzz builds are their own build folder (scripts/fuzz.sh configures one with
# tests and benchmarks off): the project libraries a fuzz target links are
# compiled with coverage and sanitizer instrumentation there, which a
# non-sanitised test executable could not link against.

if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "VELMORA_BUILD_FUZZ needs clang (libFuzzer); configure with "
                      "-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
endif()
if(VELMORA_BUILD_TESTS OR VELMORA_BUILD_BENCH)
  set(VELMORA_FUZZ_INSTRUMENT_LIBRARIES OFF)
  message(WARNING "Fuzz targets build without coverage feedback from the libraries while "
                  "tests or benchmarks are on; scripts/fuzz.sh configures a dedicated build.")
else()
  set(VELMORA_FUZZ_INSTRUMENT_LIBRARIES ON)
endif()

set(VELMORA_FUZZ_SANITIZERS address,undefined)

# Adds coverage and sanitizer instrumentation to a project library and to the
# project libraries it links, once each.
function(velmora_fuzz_instrument_library target)
  if(NOT TARGET ${target})
    return()
  endif()
  get_target_property(imported ${target} IMPORTED)
  get_target_property(type ${target} TYPE)
  get_target_property(done ${target} VELMORA_FUZZ_INSTRUMENTED)
  if(imported OR done OR NOT type MATCHES "STATIC_LIBRARY|OBJECT_LIBRARY")
    return()
  endif()
  set_target_properties(${target} PROPERTIES VELMORA_FUZZ_INSTRUMENTED TRUE)
  target_compile_options(${target} PRIVATE
    -fsanitize=fuzzer-no-link,${VELMORA_FUZZ_SANITIZERS} -fno-omit-frame-pointer
    -fno-sanitize-recover=all)
  get_target_property(links ${target} LINK_LIBRARIES)
  foreach(link IN LISTS links)
    velmora_fuzz_instrument_library(${link})
  endforeach()
endfunction()

function(velmora_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT name MATCHES "^fuzz_")
    message(FATAL_ERROR "fuzz target ${name}: names start with fuzz_")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  velmora_project_options(${name})
  target_compile_options(${name} PRIVATE
    -fsanitize=fuzzer,${VELMORA_FUZZ_SANITIZERS} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,${VELMORA_FUZZ_SANITIZERS})
  if(VELMORA_FUZZ_INSTRUMENT_LIBRARIES)
    foreach(dep IN LISTS ARG_DEPS)
      velmora_fuzz_instrument_library(${dep})
    endforeach()
  endif()
endfunction()

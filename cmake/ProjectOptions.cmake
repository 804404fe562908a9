# Compiler settings for the project's own code. Third-party headers come in
# as SYSTEM includes through their imported targets, so -Werror stays ours.
option(VELMORA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
# Warnings are errors for developers and CI (scripts/setup.sh turns this on).
# Off by default: a packager's build with another compiler or other flags
# must not stop on a warning that compiler adds or gets wrong.
option(VELMORA_WARNINGS_AS_ERRORS "Treat compiler warnings in project code as errors" OFF)
if(VELMORA_WARNINGS_AS_ERRORS)
  set(VELMORA_WERROR -Werror)
else()
  set(VELMORA_WERROR "")
endif()
# GCC 12 at -O3 reports an overlapping copy (-Wrestrict) inside libstdc++'s
# string insert wherever "text" + std::string is inlined, in several of our
# files; the copy cannot overlap. Real overlapping copies are caught at run
# time by the sanitizer build (ASan's memcpy-param-overlap).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  set(VELMORA_SILENCED_WARNINGS -Wno-restrict)
else()
  set(VELMORA_SILENCED_WARNINGS "")
endif()

function(velmora_project_options target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow
    -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual -Wimplicit-fallthrough
    ${VELMORA_SILENCED_WARNINGS} ${VELMORA_WERROR})
  if(VELMORA_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=all)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# A static library of portable code: sources in the calling folder, include
# root at src/ so that includes read "support/url/url.h".
function(velmora_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  velmora_project_options(${name})
endfunction()

# A GoogleTest executable registered with CTest.
function(velmora_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  velmora_project_options(${name})
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  if(CMAKE_CROSSCOMPILING)
    velmora_wine_test(${name} LABELS ${ARG_LABELS})  # cmake/WineTests.cmake
  else()
    # NO_PRETTY_VALUES: a parameter's printed value (often the bytes of a
    # struct, pointers included) stays out of the test's name, so that names
    # are the same from build to build.
    gtest_discover_tests(${name} NO_PRETTY_VALUES PROPERTIES LABELS "${ARG_LABELS}"
                         DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# Page scripts are kept as real .js files and rendered into a header of
# string constants at build time: an INTERFACE target exposing the header.
#   velmora_embed_script(target NAMESPACE ns HEADER dir/name.h SCRIPTS kName=file.js ...)
function(velmora_embed_script target)
  cmake_parse_arguments(ARG "" "NAMESPACE;HEADER" "SCRIPTS" ${ARGN})
  set(output ${CMAKE_BINARY_DIR}/generated/${ARG_HEADER})
  set(pairs "")
  set(depends "")
  foreach(entry IN LISTS ARG_SCRIPTS)
    string(REPLACE "=" ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts 1 file)
    get_filename_component(path ${file} ABSOLUTE)
    list(APPEND pairs "${name}=${path}")
    list(APPEND depends ${path})
  endforeach()
  string(REPLACE ";" "\\;" pairs_arg "${pairs}")
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} -DNAMESPACE=${ARG_NAMESPACE} "-DPAIRS=${pairs_arg}"
            -P ${PROJECT_SOURCE_DIR}/tools/render_scripts/render_scripts.cmake
    DEPENDS ${depends} ${PROJECT_SOURCE_DIR}/tools/render_scripts/render_scripts.cmake
    COMMENT "Rendering page scripts into ${ARG_HEADER}")
  add_custom_target(${target}_render DEPENDS ${output})
  add_library(${target} INTERFACE)
  add_dependencies(${target} ${target}_render)
  target_include_directories(${target} INTERFACE ${CMAKE_BINARY_DIR}/generated)
endfunction()

# Adds every direct subfolder of the calling folder that has a CMakeLists.txt,
# so that a new test, benchmark, fuzz target or tool needs no edit here.
function(velmora_add_subfolders)
  file(GLOB entries LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY ${entry} AND EXISTS ${entry}/CMakeLists.txt)
      add_subdirectory(${entry})
    endif()
  endforeach()
endfunction()

# A C++ string literal of `value`: backslashes, quotes and line ends escaped.
function(velmora_cpp_string_literal out value)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  string(REPLACE "\n" "\\n" value "${value}")
  string(REPLACE "\r" "\\r" value "${value}")
  set(${out} "\"${value}\"" PARENT_SCOPE)
endfunction()

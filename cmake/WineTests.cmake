# Test programs of the Windows build, run under Wine: one CTest entry per
# program (Wine's start-up is too slow for one per case), label "wine" plus
# the program's own. Cases that fail only because of what Wine lacks are
# listed with their reasons in tests/wine/expected_failures.txt; the
# program's entry leaves them out, and a second entry checks that each of
# them still fails, so the list cannot go stale.
set(VELMORA_WINE_EXPECTED_FAILURES ${PROJECT_SOURCE_DIR}/tests/wine/expected_failures.txt)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${VELMORA_WINE_EXPECTED_FAILURES})

# The listed cases of one program: lines "<program> <Suite.Case>".
function(velmora_wine_expected_failures program out)
  file(STRINGS ${VELMORA_WINE_EXPECTED_FAILURES} lines REGEX "^${program} ")
  set(cases "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^${program} +" "" case "${line}")
    list(APPEND cases ${case})
  endforeach()
  set(${out} ${cases} PARENT_SCOPE)
endfunction()

function(velmora_wine_test name)
  cmake_parse_arguments(ARG "" "" "LABELS" ${ARGN})
  velmora_wine_expected_failures(${name} cases)
  set(filter "")
  if(cases)
    list(JOIN cases ":" joined)
    set(filter "--gtest_filter=-${joined}")
  endif()
  # The emulator (tests/wine/run-in-wine.sh) goes in front of the program.
  add_test(NAME wine.${name} COMMAND ${name} ${filter})
  set_tests_properties(wine.${name} PROPERTIES LABELS "wine;${ARG_LABELS}" TIMEOUT 600)
  if(cases)
    add_test(NAME wine.${name}.listed_failures
             COMMAND ${PROJECT_SOURCE_DIR}/tests/wine/check-listed-failures.sh
                     ${CMAKE_CROSSCOMPILING_EMULATOR} -- $<TARGET_FILE:${name}> ${cases})
    set_tests_properties(wine.${name}.listed_failures PROPERTIES LABELS "wine;${ARG_LABELS}"
                         TIMEOUT 300)
  endif()
endfunction()

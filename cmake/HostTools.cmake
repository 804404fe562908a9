# A cross build cannot run the build-time tools it compiles, so it builds
# them a second time for the build machine, from the same sources, in
# <build>/host-tools, and runs those. Each tool is an imported executable
# under its usual name, so the custom commands that run it need no change.
include(ExternalProject)

set(VELMORA_HOST_TOOLS decode_icon embed_assets make_resources)
set(host_tools_dir ${CMAKE_BINARY_DIR}/host-tools)
# The resource test reads velmora.exe on the build machine
# (tests/resources).
set(VELMORA_HOST_RESOURCE_TEST
    ${host_tools_dir}/tests/resources/velmora_exe_resources_test)
set(host_tool_files "")
foreach(tool IN LISTS VELMORA_HOST_TOOLS)
  list(APPEND host_tool_files ${host_tools_dir}/tools/${tool}/${tool})
endforeach()

set(host_tools_args -DVELMORA_APP_URL=${VELMORA_APP_URL}
    -DVELMORA_WARNINGS_AS_ERRORS=${VELMORA_WARNINGS_AS_ERRORS}
    -DVELMORA_BUILD_TESTS=${VELMORA_BUILD_TESTS} -DVELMORA_BUILD_BENCH=OFF -DVELMORA_BUILD_GTK=OFF)
set(host_targets ${VELMORA_HOST_TOOLS})
if(VELMORA_BUILD_TESTS)
  list(APPEND host_targets velmora_exe_resources_test)
endif()
foreach(language C CXX)
  if(CMAKE_${language}_COMPILER_LAUNCHER)
    list(APPEND host_tools_args -DCMAKE_${language}_COMPILER_LAUNCHER=${CMAKE_${language}_COMPILER_LAUNCHER})
  endif()
endforeach()

ExternalProject_Add(velmora_host_tools
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${host_tools_dir}
  CMAKE_ARGS ${host_tools_args}
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target ${host_targets}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${host_tool_files} ${VELMORA_HOST_RESOURCE_TEST})

foreach(tool file IN ZIP_LISTS VELMORA_HOST_TOOLS host_tool_files)
  add_executable(${tool} IMPORTED GLOBAL)
  set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION ${file})
endforeach()

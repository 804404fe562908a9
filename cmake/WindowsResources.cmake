# The executable's Windows resources, made at build time by make_resources
# (tools/make_resources) from the product's identity and icon set, and
# turned into an object by windres. cmake/Identity.cmake is the one source
# of name, version and icon set; the fallbacks keep this file working
# without it.
if(NOT DEFINED VELMORA_PRODUCT_NAME)
  set(VELMORA_PRODUCT_NAME "Velmora")
endif()
if(NOT DEFINED VELMORA_VERSION)
  set(VELMORA_VERSION "${PROJECT_VERSION}")
endif()
if(NOT DEFINED VELMORA_ICON_ICO)
  set(VELMORA_ICON_ICO "${PROJECT_SOURCE_DIR}/icons/icon.ico")
endif()
# The maker, who is also the package's author.
if(NOT DEFINED VELMORA_COMPANY)
  set(VELMORA_COMPANY "zorvan")
endif()
set(VELMORA_COPYRIGHT "Copyright (C) ${VELMORA_COMPANY}")

# GCC of mingw-w64 links default-manifest.o into every program where the
# toolchain has one; an empty object of that name, found first, keeps the
# program's manifest the only one.
set(velmora_no_default_manifest ${CMAKE_BINARY_DIR}/no-default-manifest)
file(MAKE_DIRECTORY ${velmora_no_default_manifest})
add_custom_command(
  OUTPUT ${velmora_no_default_manifest}/default-manifest.o
  COMMAND ${CMAKE_C_COMPILER} -c -x c /dev/null -o ${velmora_no_default_manifest}/default-manifest.o
  COMMENT "Making an empty default-manifest.o"
  VERBATIM)
add_custom_target(velmora_no_default_manifest
  DEPENDS ${velmora_no_default_manifest}/default-manifest.o)

# Gives `target` the resources: RT_ICON 1-6, RT_GROUP_ICON 32512, RT_VERSION 1
# and RT_MANIFEST 1, in language 1033.
function(velmora_windows_resources target)
  set(res ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.res)
  set(object ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.obj)
  add_custom_command(
    OUTPUT ${object}
    COMMAND make_resources --icon ${VELMORA_ICON_ICO} --product ${VELMORA_PRODUCT_NAME}
            --version ${VELMORA_VERSION} --company ${VELMORA_COMPANY}
            --copyright ${VELMORA_COPYRIGHT} --output ${res}
    COMMAND ${CMAKE_RC_COMPILER} --input-format=res --output-format=coff --input=${res}
            --output=${object}
    DEPENDS make_resources ${VELMORA_ICON_ICO}
    COMMENT "Making the Windows resources of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${object})
  add_dependencies(${target} velmora_no_default_manifest)
  target_link_options(${target} PRIVATE -B${velmora_no_default_manifest}/)
endfunction()

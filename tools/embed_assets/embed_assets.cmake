# velmora_embed_assets(<target> FOLDER <folder> [GENERATED <file>...])
#
# A static library whose generated source defines
# velmora::assets::embedded_asset_table() (shell/assets/embedded_assets.h)
# from every file below <folder>. The table is generated again whenever a
# file of the folder changes, appears or goes away. Files that the build
# writes into the folder are named with GENERATED, so that they are written
# before the table is made.
function(velmora_embed_assets target)
  cmake_parse_arguments(ARG "" "FOLDER" "GENERATED" ${ARGN})
  if(NOT ARG_FOLDER)
    message(FATAL_ERROR "velmora_embed_assets(${target}) needs FOLDER")
  endif()
  file(GLOB_RECURSE files CONFIGURE_DEPENDS LIST_DIRECTORIES false "${ARG_FOLDER}/*")
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}_table.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND embed_assets ${ARG_FOLDER} ${output}
    DEPENDS embed_assets ${files} ${ARG_GENERATED}
    COMMENT "Embedding the frontend folder ${ARG_FOLDER}"
    VERBATIM)
  velmora_library(${target} SOURCES ${output} DEPS velmora_assets)
endfunction()

# The same sources give the same bytes wherever and whenever they are built:
# the source and build folders are written into no object (debug data,
# __FILE__, assertion texts) under their real paths, and the Windows linker
# stamps no link time into the PE header. The build folder is mapped after
# the source folder because GCC tries the last map first and build/ usually
# lies inside the sources.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
                    -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)
if(WIN32)
  add_link_options(-Wl,--no-insert-timestamp)
endif()

# The program's identity: the one place where its name, version, identifier,
# description, maker and icon set are written. The top-level project()
# takes its version from here, src/context generates the C++ constants
# (context/identity.h) from these variables, the start page takes its title
# from them, and the executable's resources read the same variables.
# Included before project(), so it uses no project variables.

set(VELMORA_PRODUCT_NAME "Velmora")
set(VELMORA_VERSION "1.0.0")
set(VELMORA_RELEASE_DATE "2026-12-16")  # of this version, for the packages' release notes
set(VELMORA_IDENTIFIER "com.zorvan.capsule")
set(VELMORA_DESCRIPTION "Velmora · AI 时间胶囊")
# What installers and software centres show below the one-line description.
set(VELMORA_LONG_DESCRIPTION
    "The desktop client of Velmora, an online AI time-capsule service: the Velmora web application in a window of its own, which keeps what the web application stores in the browser from one start to the next.")

# The maker: the package's authors and package name, and the company that
# the executable's version block names.
set(VELMORA_AUTHORS "zorvan")
set(VELMORA_PACKAGE_NAME "zorvan")
set(VELMORA_PUBLISHER "zorvan")
set(VELMORA_COPYRIGHT "Copyright © zorvan")
# Who answers for the Linux package (name and address, as packages want it).
set(VELMORA_MAINTAINER "zorvan <packages@zorvan.example>")

# The icon set, relative to the source folder, in the order packagers read
# it; the .ico container supplies the executable's icon group and, through
# its first image, the default window icon.
set(VELMORA_ICON_SET
    "icons/32x32.png" "icons/128x128.png" "icons/128x128@2x.png" "icons/icon.icns"
    "icons/icon.ico")
cmake_path(SET VELMORA_SOURCE_ROOT NORMALIZE "${CMAKE_CURRENT_LIST_DIR}/..")
cmake_path(APPEND VELMORA_SOURCE_ROOT "icons" "icon.ico" OUTPUT_VARIABLE VELMORA_ICON_ICO)

# The version's numeric parts, for version blocks that want them apart.
if(NOT VELMORA_VERSION MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
  message(FATAL_ERROR "VELMORA_VERSION \"${VELMORA_VERSION}\" is not MAJOR.MINOR.PATCH")
endif()
set(VELMORA_VERSION_MAJOR ${CMAKE_MATCH_1})
set(VELMORA_VERSION_MINOR ${CMAKE_MATCH_2})
set(VELMORA_VERSION_PATCH ${CMAKE_MATCH_3})

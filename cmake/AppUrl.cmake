# The web application's address is the only value supplied at build time.
# It must be an https URL whose path is "/"; everything else is compiled in.
set(VELMORA_APP_URL "" CACHE STRING "The web application's address (https, path \"/\")")

# Development and test builds point the client at the local test web
# application (tests/webapp). Its port is derived from the build folder, so two
# build trees on one machine can run their end-to-end suites at the same time.
# The range 20000-29999 lies below the kernel's ephemeral ports (32768 and up),
# which an outgoing connection could be holding.
option(VELMORA_TEST_WEBAPP
       "Without VELMORA_APP_URL, use https://localhost:<port>/, the port derived from the build folder"
       OFF)
if(VELMORA_APP_URL STREQUAL "" AND VELMORA_TEST_WEBAPP)
  string(SHA256 folder_hash "${CMAKE_BINARY_DIR}")
  string(SUBSTRING "${folder_hash}" 0 8 folder_hash)
  math(EXPR port "20000 + 0x${folder_hash} % 10000")
  set(VELMORA_APP_URL "https://localhost:${port}/")
endif()

if(VELMORA_APP_URL STREQUAL "")
  message(FATAL_ERROR
    "VELMORA_APP_URL is not set. Configure with -DVELMORA_APP_URL=https://host/ "
    "(the address of the web application the client shows).")
endif()
if(NOT VELMORA_APP_URL MATCHES "^https://([^/?#@]+)/$")
  message(FATAL_ERROR
    "VELMORA_APP_URL=\"${VELMORA_APP_URL}\" is not accepted: it must be an https URL "
    "with a host and the path \"/\" alone, no user, query or fragment (for example https://app.example/).")
endif()
# Characters no host may hold, and a port outside 0-65535, would make the
# address fail to parse when the client builds its context.
if(VELMORA_APP_URL MATCHES "[ \t\r\n<>\"^`{|}\\]")
  message(FATAL_ERROR "VELMORA_APP_URL=\"${VELMORA_APP_URL}\" does not parse as a URL: "
                      "its host holds a blank or a character no host may contain.")
endif()
string(REGEX REPLACE "^https://(.*)/$" "\\1" authority "${VELMORA_APP_URL}")
if(NOT authority MATCHES "]$")  # an IPv6 address without a port ends in "]"
  if(authority MATCHES ":([^:]*)$")
    set(port "${CMAKE_MATCH_1}")
    if(NOT port MATCHES "^[0-9]*$" OR (NOT port STREQUAL "" AND port GREATER 65535))
      message(FATAL_ERROR "VELMORA_APP_URL=\"${VELMORA_APP_URL}\" does not parse as a URL: "
                          "the port \"${port}\" is not a number from 0 to 65535.")
    endif()
  endif()
endif()
# The start page forwards to the address's origin, which the build takes
# from the parsed address (tools/start_page), not from this text.

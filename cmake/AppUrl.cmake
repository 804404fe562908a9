# The web application's address is the only value supplied at build time.
# It must be an https URL whose path is "/"; everything else is compiled in.
set(VELMORA_APP_URL "" CACHE STRING "The web application's address (https, path \"/\")")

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

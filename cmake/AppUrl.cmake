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
# Scheme and host (with port), no trailing slash: the start page's target.
string(REGEX REPLACE "/$" "" VELMORA_APP_ORIGIN "${VELMORA_APP_URL}")

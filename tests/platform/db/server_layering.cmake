# The engine holds no server: no file under platform/ includes a header of server/ or names one
# of its targets, and the built engine library (ENGINE) carries none of the server's schema or
# password code and needs no libsodium.
# Run as: cmake -DPLATFORM_DIR=... -DENGINE=libvorkadb.so -P server_layering.cmake
include(${CMAKE_CURRENT_LIST_DIR}/include_check.cmake)
check_includes(${PLATFORM_DIR} GLOB_RECURSE "[\"<]server/" "reaches up to the server")
file(GLOB_RECURSE lists ${PLATFORM_DIR}/CMakeLists.txt)
foreach(list ${lists})
  file(STRINGS ${list} lines REGEX "^[^#]*(vorkaserver|vorka_server|server/include)")
  if(lines)
    message(FATAL_ERROR "${list} links or includes the server: ${lines}")
  endif()
endforeach()

# Names only the server's schemas and packages use, and its password hashing.
file(STRINGS ${ENGINE} freight REGEX "VORKA_FRO|TIPO_FROTA|PKG_ERRO|FRETE|crypto_pwhash")
if(freight)
  message(FATAL_ERROR "${ENGINE} holds server strings: ${freight}")
endif()
file(GET_RUNTIME_DEPENDENCIES LIBRARIES ${ENGINE} RESOLVED_DEPENDENCIES_VAR needed
     UNRESOLVED_DEPENDENCIES_VAR missing)
foreach(library ${needed} ${missing})
  if(library MATCHES "libsodium|libvorkaserver")
    message(FATAL_ERROR "${ENGINE} needs ${library}")
  endif()
endforeach()
message(STATUS "engine free of the server: ${checked_sources} platform sources, ${ENGINE}")

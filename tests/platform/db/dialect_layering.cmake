# The dialect's translator serves both servers: none of its sources includes a driver's header
# or a server's client library. Run as: cmake -DDIALECT_DIR=... -P dialect_layering.cmake
file(GLOB sources ${DIALECT_DIR}/*.cpp ${DIALECT_DIR}/*.h)
foreach(source ${sources})
  file(STRINGS ${source} includes REGEX "^#include")
  foreach(line ${includes})
    if(line MATCHES "sqlite3\\.h|libpq|sqlite_|pg_|dialect_functions|operator_functions|authorizer")
      message(FATAL_ERROR "${source} reaches a driver: ${line}")
    endif()
  endforeach()
endforeach()
list(LENGTH sources count)
message(STATUS "dialect sources free of drivers: ${count}")

# The dialect's translator serves both servers: none of its sources includes a driver's header
# or a server's client library. Run as: cmake -DDIALECT_DIR=... -P dialect_layering.cmake
include(${CMAKE_CURRENT_LIST_DIR}/include_check.cmake)
check_includes(${DIALECT_DIR} GLOB
  "sqlite3\\.h|libpq|sqlite_|pg_|dialect_functions|operator_functions|authorizer" "reaches a driver")
message(STATUS "dialect sources free of drivers: ${checked_sources}")

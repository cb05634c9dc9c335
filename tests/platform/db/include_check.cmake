# check_includes(DIR GLOB_MODE REGEX WHAT): fails naming the first source (.cpp, .h) in DIR whose
# #include line matches REGEX; GLOB_MODE is GLOB or GLOB_RECURSE. Returns the count in
# `checked_sources`.
function(check_includes dir glob_mode regex what)
  file(${glob_mode} sources ${dir}/*.cpp ${dir}/*.h)
  foreach(source ${sources})
    file(STRINGS ${source} includes REGEX "^#include")
    foreach(line ${includes})
      if(line MATCHES "${regex}")
        message(FATAL_ERROR "${source} ${what}: ${line}")
      endif()
    endforeach()
  endforeach()
  list(LENGTH sources count)
  set(checked_sources ${count} PARENT_SCOPE)
endfunction()

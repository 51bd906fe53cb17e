# Prints the size of a .COM image; fails when it is over BUDGET bytes.
file(SIZE ${FILE} size)
get_filename_component(name ${FILE} NAME)
message(STATUS "${name}: ${size} bytes (budget ${BUDGET})")
if(size GREATER BUDGET)
  file(REMOVE ${FILE})
  message(FATAL_ERROR "${name} is over its budget of ${BUDGET} bytes")
endif()

# add_logic_library(name source...): the host library of one part of the
# logic, compiled with the logic's options, and NAME_SOURCES (upper-cased,
# absolute) in the scope above the caller's folder, where the DOS build and
# the fuzz build compile the same files again. The programs' texts come
# from the headers in PROGRAM_TEXTS_DIR. A macro, so that the sources
# reach the top-level folder from the folder that calls it.
macro(add_logic_library name)
  set(_sources ${ARGN})
  list(TRANSFORM _sources PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  string(TOUPPER ${name} _upper)
  set(${_upper}_SOURCES ${_sources} PARENT_SCOPE)
  add_library(${name} STATIC ${_sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROGRAM_TEXTS_DIR})
  target_compile_options(${name} PRIVATE ${LOGIC_COMPILE_OPTIONS})
endmacro()

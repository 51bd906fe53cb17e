# The texts of both programs as the programs write them, made from the one
# data file per program (harness/kalvex.json, harness/qorin.json) when the
# tree is configured, by harness/textheaders.py: in PROGRAM_TEXTS_DIR/texts/,
# kalvex.h and qorin.h for the logic in every build (DOS, host tests, fuzz)
# and for the tests' expectations, and startup.h for the startup code. A
# change to a data file or to the scripts configures the tree again.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(PROGRAM_TEXTS_DIR ${CMAKE_BINARY_DIR}/generated)
set(TEXT_HEADERS_SCRIPT ${PROJECT_SOURCE_DIR}/harness/textheaders.py)

set(_inputs ${TEXT_HEADERS_SCRIPT} ${PROJECT_SOURCE_DIR}/harness/texts.py
            ${PROJECT_SOURCE_DIR}/harness/kalvex.json ${PROJECT_SOURCE_DIR}/harness/qorin.json)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_inputs})
execute_process(
  COMMAND ${Python3_EXECUTABLE} ${TEXT_HEADERS_SCRIPT} ${PROJECT_SOURCE_DIR}/harness
          ${PROGRAM_TEXTS_DIR}
  RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "harness/textheaders.py could not write the texts' headers")
endif()

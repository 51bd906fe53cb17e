# The DOS programs and the release package on a machine that has nothing
# but cmake, make, g++, binutils and the C library's iconv (which makes the
# texts Shift-JIS): the configure and build run with a PATH of those tools
# alone (no git), without GoogleTest and without Python, which CMake would
# otherwise find outside PATH.
#
#   cmake -DSOURCE_DIR=<tree> -DWORK=<scratch folder> -P dosonly_test.cmake
cmake_minimum_required(VERSION 3.16)
file(REMOVE_RECURSE ${WORK})
set(bin ${WORK}/bin)
file(MAKE_DIRECTORY ${bin})
file(CREATE_LINK ${CMAKE_COMMAND} ${bin}/cmake SYMBOLIC)
foreach(tool make g++ gcc as ld objcopy ar ranlib nm strip iconv)
  find_program(path_${tool} ${tool})
  if(NOT path_${tool})
    message(FATAL_ERROR "${tool} is missing on this machine")
  endif()
  file(CREATE_LINK ${path_${tool}} ${bin}/${tool} SYMBOLIC)
endforeach()
set(run ${CMAKE_COMMAND} -E env PATH=${bin} ${CMAKE_COMMAND})

string(TIMESTAMP start "%s")
execute_process(COMMAND ${run} -S ${SOURCE_DIR} -B ${WORK}/build
                        -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
                        -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "configure failed:\n${out}${err}")
endif()
string(REGEX MATCHALL "[^\n]*host tests[^\n]*" said "${out}${err}")
list(LENGTH said lines)
if(NOT lines EQUAL 1)
  message(FATAL_ERROR "expected one line about the host tests, got ${lines}:\n${out}${err}")
endif()

execute_process(COMMAND ${run} --build ${WORK}/build -j 4
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "build failed:\n${out}${err}")
endif()
foreach(program KALVEX QORIN)
  if(NOT EXISTS ${WORK}/build/dos/${program}.COM)
    message(FATAL_ERROR "the build wrote no ${program}.COM:\n${out}")
  endif()
endforeach()
if(EXISTS ${WORK}/build/tests)
  message(FATAL_ERROR "a build without GoogleTest configured the tests")
endif()

execute_process(COMMAND ${run} --build ${WORK}/build --target release
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE failed)
foreach(package KALVEX QORIN)
  if(failed OR NOT EXISTS ${WORK}/build/release/${package}.ZIP)
    message(FATAL_ERROR "the release target wrote no ${package}.ZIP:\n${out}${err}")
  endif()
endforeach()
string(TIMESTAMP end "%s")
math(EXPR seconds "${end} - ${start}")
message(STATUS "configure, build and release with cmake, make, g++, binutils and iconv alone: ${seconds} s")

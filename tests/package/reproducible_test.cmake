# The release packages made twice from one tree, a second apart and the
# second time with another umask, are the same byte for byte: nothing of
# the time or the machine of a build gets into them. Without zipstamp,
# CMake's zips differ in the access and change times of their extra fields
# and in the modes of their files.
#
#   cmake -DSOURCE_DIR=... -DPROGRAMS=... -DZIPSTAMP=... -DRELEASE_SCRIPT=...
#         -DWORK=<scratch folder> -P reproducible_test.cmake
cmake_minimum_required(VERSION 3.16)
file(REMOVE_RECURSE ${WORK})
foreach(run first second)
  set(umask 022)
  if(run STREQUAL second)
    # The times of the files the two runs write differ by a second at least.
    execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1.1)
    set(umask 077)
  endif()
  execute_process(COMMAND sh -c "umask ${umask} && exec \"$0\" \"$@\""
                          ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -DPROGRAMS=${PROGRAMS}
                          -DZIPSTAMP=${ZIPSTAMP} -DOUT=${WORK}/${run} -P ${RELEASE_SCRIPT}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "the ${run} release failed:\n${out}${err}")
  endif()
endforeach()
foreach(package KALVEX QORIN)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
                          ${WORK}/first/${package}.ZIP ${WORK}/second/${package}.ZIP
                  RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "${package}.ZIP differs between two releases of one tree")
  endif()
  file(SHA256 ${WORK}/first/${package}.ZIP sum)
  message(STATUS "${package}.ZIP twice the same: SHA-256 ${sum}")
endforeach()
file(REMOVE_RECURSE ${WORK})

# The texts of both programs as the programs write them, made from the one
# data file per program (harness/kalvex.json, harness/qorin.json) when the
# tree is configured, into PROGRAM_TEXTS_DIR/texts/:
# - kalvex.h and qorin.h (texts::kalvex, texts::qorin), for the logic in
#   every build (DOS, host tests, fuzz) and for the tests' expectations. For
#   text ID "no-path": kNoPath, the whole text; kNoPathWithoutLastLineFeed,
#   the text without its last line feed, for writeLine, which adds it (only
#   for a text whose last line feed follows no CR). A text with a part the
#   program fills in, {name}, has kIdHead and kIdTail instead, the bytes
#   before and after that part. kTextIds names every text that the
#   program's own code writes.
# - startup.h, the texts that the startup code (dosrt/crt0.S) writes before
#   any C++ runs, as macros of string literals for .ascii: for text ID
#   "old-processor", STARTUP_OLD_PROCESSOR, each line feed spelled CR LF,
#   since that code writes raw bytes. Both data files hold these texts, for
#   their program's page of texts: they must agree.
#
# The bytes are Shift-JIS (code page 932) as the C library's iconv makes
# them of the UTF-8 in the data files (the converter behind gcc's
# -fexec-charset), every byte outside printable ASCII an octal escape: each
# compiler makes the same bytes, whatever its execution character set.
# Each text is a pointer to a string literal, so that equal texts and line
# ends share their bytes in a program as the literals of the code do. CMake
# reads the data itself: the DOS build needs no Python.
#
# As a script it writes the headers of other data files (the test that the
# pins of the texts bite):
#   cmake -DDATA_DIR=<kalvex.json, qorin.json> -DOUT_DIR=<folder> -P programtexts.cmake
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.19)
endif()

# The escape of each byte in a C string literal, by its two hex digits:
# _byte_<hex>.
function(define_byte_escapes)
  foreach(value RANGE 255)
    math(EXPR high "${value} / 16")
    math(EXPR low "${value} % 16")
    string(SUBSTRING "0123456789abcdef" ${high} 1 h)
    string(SUBSTRING "0123456789abcdef" ${low} 1 l)
    if(value EQUAL 9)
      set(escape "\\t")
    elseif(value EQUAL 10)
      set(escape "\\n")
    elseif(value EQUAL 13)
      set(escape "\\r")
    elseif(value EQUAL 34)
      set(escape "\\\"")
    elseif(value EQUAL 92)
      set(escape "\\\\")
    elseif(value GREATER_EQUAL 32 AND value LESS 127)
      string(ASCII ${value} escape)
    else()
      # Three octal digits at most, so a digit that follows stays itself.
      math(EXPR a "${value} / 64")
      math(EXPR b "${value} / 8 % 8")
      math(EXPR c "${value} % 8")
      set(escape "\\${a}${b}${c}")
    endif()
    set(_byte_${h}${l} "${escape}" PARENT_SCOPE)
  endforeach()
endfunction()

# Turns the texts named in the list `names` (each a variable holding UTF-8)
# into the bodies of C string literals of their Shift-JIS bytes, in
# <name>_literal. One run of iconv converts them all, each ended by byte 01h,
# which no text holds.
function(shift_jis_literals work names)
  string(ASCII 1 end)
  set(joined "")
  foreach(name ${names})
    string(APPEND joined "${${name}}${end}")
  endforeach()
  file(WRITE ${work}.utf8 "${joined}")
  execute_process(COMMAND ${ICONV_EXECUTABLE} -f UTF-8 -t CP932 ${work}.utf8
                  OUTPUT_FILE ${work}.sjis ERROR_VARIABLE problem RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "iconv makes no Shift-JIS of these texts: ${problem}")
  endif()
  file(READ ${work}.sjis hex HEX)
  string(LENGTH "${hex}" digits)
  list(LENGTH names count)
  set(literal "")
  set(done 0)
  if(digits GREATER 0)
    math(EXPR last "${digits} - 2")
    foreach(at RANGE 0 ${last} 2)
      string(SUBSTRING "${hex}" ${at} 2 byte)
      if(NOT byte STREQUAL "01")
        string(APPEND literal "${_byte_${byte}}")
      elseif(done LESS count)
        list(GET names ${done} name)
        set(${name}_literal "${literal}" PARENT_SCOPE)
        set(literal "")
        math(EXPR done "${done} + 1")
      endif()
    endforeach()
  endif()
  if(NOT done EQUAL count OR NOT literal STREQUAL "")
    message(FATAL_ERROR "iconv did not keep the ends of the texts apart")
  endif()
endfunction()

# Writes text to header unless it holds that already: unchanged texts keep
# what was compiled from them.
function(write_header header text)
  set(before "")
  if(EXISTS ${header})
    file(READ ${header} before)
  endif()
  if(NOT before STREQUAL text)
    file(WRITE ${header} "${text}")
  endif()
endfunction()

# kNameOfTheText from name-of-the-text.
function(text_name id var)
  string(REPLACE "-" ";" words ${id})
  set(name k)
  foreach(word ${words})
    string(SUBSTRING ${word} 0 1 first)
    string(TOUPPER ${first} first)
    string(SUBSTRING ${word} 1 -1 rest)
    string(APPEND name ${first}${rest})
  endforeach()
  set(${var} ${name} PARENT_SCOPE)
endfunction()

# The definition of text `name` whose pieces are in <rows>_<k> for k below
# count, each with its meaning in <rows>_<k>_meaning: one literal piece a
# row; no pieces make the empty text.
function(definition name rows count var)
  if(count EQUAL 0)
    set(${var} "constexpr const char* ${name} = \"\";\n" PARENT_SCOPE)
    return()
  endif()
  set(out "constexpr const char* ${name} =")
  math(EXPR last "${count} - 1")
  foreach(k RANGE ${last})
    string(APPEND out "\n    \"${${rows}_${k}}\"")
    if(k EQUAL last)
      string(APPEND out ";")
    endif()
    if(NOT ${rows}_${k}_meaning STREQUAL "")
      string(APPEND out "  // ${${rows}_${k}_meaning}")
    endif()
  endforeach()
  set(${var} "${out}\n" PARENT_SCOPE)
endfunction()

# The header of program (kalvex, qorin) from data/<program>.json, and the
# startup texts of its data file as <program>_startup_ids and
# <program>_startup_<id> (UTF-8) in the caller's scope.
function(write_program_texts program data out)
  file(READ ${data}/${program}.json json)
  string(JSON shownName GET "${json}" program)
  string(JSON count LENGTH "${json}" texts)
  math(EXPR last "${count} - 1")
  # Every piece to convert, by name: text <i>, line <j>: t<i>_<j>; the part
  # before and after a part filled in: t<i>_head, t<i>_tail.
  set(pieces)
  set(startupIds)
  foreach(i RANGE ${last})
    string(JSON id GET "${json}" texts ${i} id)
    string(JSON by ERROR_VARIABLE none GET "${json}" texts ${i} by)
    string(JSON lines LENGTH "${json}" texts ${i} text)
    math(EXPR lastLine "${lines} - 1")
    set(whole "")
    foreach(j RANGE ${lastLine})
      string(JSON t${i}_${j} GET "${json}" texts ${i} text ${j})
      string(APPEND whole "${t${i}_${j}}")
      list(APPEND pieces t${i}_${j})
    endforeach()
    set(t${i}_whole "${whole}")
    string(REGEX MATCHALL "{[a-z]+}" parts "${whole}")
    list(LENGTH parts t${i}_parts)
    if(t${i}_parts GREATER 1)
      message(FATAL_ERROR "${data}/${program}.json: ${id}: a text fills in one part at most")
    elseif(t${i}_parts EQUAL 1)
      string(FIND "${whole}" "${parts}" at)
      string(LENGTH "${parts}" partLength)
      string(SUBSTRING "${whole}" 0 ${at} t${i}_head)
      math(EXPR tailAt "${at} + ${partLength}")
      string(SUBSTRING "${whole}" ${tailAt} -1 t${i}_tail)
      list(APPEND pieces t${i}_head t${i}_tail)
    endif()
    if(by STREQUAL "startup")
      list(APPEND startupIds ${id})
      set(${program}_startup_${id} "${whole}" PARENT_SCOPE)
    endif()
  endforeach()
  set(${program}_startup_ids "${startupIds}" PARENT_SCOPE)
  shift_jis_literals(${out}/${program} "${pieces}")

  set(h "// ${shownName}'s texts, made by cmake/programtexts.cmake from\n")
  string(APPEND h "// harness/${program}.json: edit that file, not this one.\n")
  string(TOUPPER ${program} guard)
  string(APPEND h "#ifndef TEXTS_${guard}_H\n#define TEXTS_${guard}_H\n\n")
  string(APPEND h "namespace texts { namespace ${program} {\n")
  set(ids "")
  set(comma "")
  foreach(i RANGE ${last})
    string(JSON id GET "${json}" texts ${i} id)
    string(JSON stream GET "${json}" texts ${i} stream)
    string(JSON exit GET "${json}" texts ${i} exit)
    string(JSON by ERROR_VARIABLE none GET "${json}" texts ${i} by)
    if(NOT by STREQUAL "startup")
      string(APPEND ids "${comma}\"${id}\"")
      set(comma ", ")
    endif()
    text_name(${id} name)
    if(stream STREQUAL "error")
      string(APPEND h "\n// ${id}, on the error stream; exit code ${exit}\n")
    else()
      string(APPEND h "\n// ${id}, on standard output; exit code ${exit}\n")
    endif()
    if(t${i}_parts EQUAL 1)
      string(APPEND h "constexpr const char* ${name}Head = \"${t${i}_head_literal}\";\n")
      string(APPEND h "constexpr const char* ${name}Tail = \"${t${i}_tail_literal}\";\n")
      continue()
    endif()
    # kName and kNameWithoutLastLineFeed, one literal piece per line.
    string(JSON lines LENGTH "${json}" texts ${i} text)
    math(EXPR lastLine "${lines} - 1")
    foreach(j RANGE ${lastLine})
      string(JSON row_${j}_meaning GET "${json}" texts ${i} meaning ${j})
      set(row_${j} "${t${i}_${j}_literal}")
    endforeach()
    definition(${name} row ${lines} definition)
    string(APPEND h "${definition}")
    if(t${i}_whole MATCHES "(^|[^\r])\n$")
      string(REGEX REPLACE "\\\\n$" "" row_${lastLine} "${row_${lastLine}}")
      if(row_${lastLine} STREQUAL "")
        set(lines ${lastLine})
      endif()
      definition(${name}WithoutLastLineFeed row ${lines} definition)
      string(APPEND h "${definition}")
    endif()
  endforeach()
  string(APPEND h "\n// Every text above that the program's own code writes, by its name in\n")
  string(APPEND h "// the data file (the startup code's are shown by the end-to-end tests).\n")
  string(APPEND h "constexpr const char* kTextIds[] = {${ids}};\n")
  string(APPEND h "\n} }  // namespace texts::${program}\n\n#endif\n")
  write_header(${out}/texts/${program}.h "${h}")
endfunction()

# startup.h from the startup texts that write_program_texts found in both
# data files.
function(write_startup_texts out)
  if(NOT kalvex_startup_ids STREQUAL qorin_startup_ids)
    message(FATAL_ERROR "kalvex.json and qorin.json list other startup texts")
  endif()
  set(pieces)
  foreach(id ${kalvex_startup_ids})
    if(NOT kalvex_startup_${id} STREQUAL qorin_startup_${id})
      message(FATAL_ERROR "kalvex.json and qorin.json: ${id} differs")
    endif()
    string(TOUPPER ${id} name)
    string(REPLACE "-" "_" name STARTUP_${name})
    string(REPLACE "\n" "\r\n" ${name} "${kalvex_startup_${id}}")
    list(APPEND pieces ${name})
  endforeach()
  shift_jis_literals(${out}/startup "${pieces}")
  set(h "// The startup code's texts, made by cmake/programtexts.cmake from\n")
  string(APPEND h "// harness/kalvex.json and qorin.json: edit those files, not this one.\n")
  string(APPEND h "#ifndef TEXTS_STARTUP_H\n#define TEXTS_STARTUP_H\n")
  foreach(name ${pieces})
    string(APPEND h "\n#define ${name} \"${${name}_literal}\"\n")
  endforeach()
  string(APPEND h "\n#endif\n")
  write_header(${out}/texts/startup.h "${h}")
endfunction()

# The three headers in out/texts from the data files in data.
function(write_texts data out)
  define_byte_escapes()
  write_program_texts(kalvex ${data} ${out})
  write_program_texts(qorin ${data} ${out})
  write_startup_texts(${out})
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  if(NOT ICONV_EXECUTABLE)
    set(ICONV_EXECUTABLE iconv)
  endif()
  write_texts(${DATA_DIR} ${OUT_DIR})
  return()
endif()

find_program(ICONV_EXECUTABLE iconv)
if(NOT ICONV_EXECUTABLE)
  message(FATAL_ERROR "The texts' headers need iconv (the C library's, for CP932)")
endif()
set(PROGRAM_TEXTS_DIR ${CMAKE_BINARY_DIR}/generated)
set(PROGRAM_TEXTS_SCRIPT ${CMAKE_CURRENT_LIST_FILE})
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_FILE} ${PROJECT_SOURCE_DIR}/harness/kalvex.json
  ${PROJECT_SOURCE_DIR}/harness/qorin.json)
write_texts(${PROJECT_SOURCE_DIR}/harness ${PROGRAM_TEXTS_DIR})

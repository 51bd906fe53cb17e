# The texts of both programs as the programs write them, made from the one
# data file per program (harness/kalvex.json, harness/qorin.json) when the
# tree is configured: PROGRAM_TEXTS_DIR/texts/<program>program.h, one
# header each, for the host libraries, the DOS build and the fuzz build
# alike. CMake reads the data itself, so the DOS build needs no Python.
#
# The header keeps the texts in UTF-8: the compiler's -fexec-charset=CP932
# makes them the Shift-JIS bytes that harness/texts.py spells out for the
# tests (clang's fuzz build, which knows no CP932, keeps UTF-8). Each text
# is a pointer to a string literal, so that equal texts and line ends
# share their bytes in a program as the literals of the code do.
#
# For text ID, say "no-path": kNoPath, the whole text; kNoPathLine, the
# text without its last line feed, for writeLine, which adds it (not for a
# text that ends in CR LF). A text with a part the program fills in, {name},
# has kIdHead and kIdTail instead, the bytes before and after that part.
set(PROGRAM_TEXTS_DIR ${CMAKE_BINARY_DIR}/generated)

# text as the body of a C string literal: the escapes of C for what JSON
# decoded, every other byte as it is.
function(c_literal_body text var)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  string(REPLACE "\r" "\\r" text "${text}")
  string(REPLACE "\t" "\\t" text "${text}")
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

# kName, "rows" as the definition of one text in the header.
function(text_definition name rows var)
  set(${var} "constexpr const char* ${name} =${rows};\n" PARENT_SCOPE)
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

# The header of program (kalvex, qorin).
function(generate_program_texts program)
  set(data ${PROJECT_SOURCE_DIR}/harness/${program}.json)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${data})
  file(READ ${data} json)
  string(TOUPPER ${program} guard)
  string(JSON shownName GET "${json}" program)
  set(out "// ${shownName}'s texts, made by cmake/programtexts.cmake from\n")
  string(APPEND out "// harness/${program}.json: edit that file, not this one.\n")
  string(APPEND out "#ifndef TEXTS_${guard}PROGRAM_H\n#define TEXTS_${guard}PROGRAM_H\n\n")
  string(APPEND out "namespace texts { namespace ${program}program {\n")
  string(JSON count LENGTH "${json}" texts)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON id GET "${json}" texts ${i} id)
    string(JSON stream GET "${json}" texts ${i} stream)
    # kNameOfTheText from name-of-the-text.
    string(REPLACE "-" ";" words ${id})
    set(name k)
    foreach(word ${words})
      string(SUBSTRING ${word} 0 1 first)
      string(TOUPPER ${first} first)
      string(SUBSTRING ${word} 1 -1 rest)
      string(APPEND name ${first}${rest})
    endforeach()
    string(JSON lines LENGTH "${json}" texts ${i} text)
    math(EXPR lastLine "${lines} - 1")
    set(whole "")
    set(rows "")
    set(lineRows "")
    foreach(j RANGE ${lastLine})
      string(JSON line GET "${json}" texts ${i} text ${j})
      string(APPEND whole "${line}")
      c_literal_body("${line}" body)
      string(APPEND rows "\n    \"${body}\"")
      if(j EQUAL lastLine)
        string(REGEX REPLACE "\n$" "" line "${line}")
      endif()
      if(NOT line STREQUAL "")
        c_literal_body("${line}" body)
        string(APPEND lineRows "\n    \"${body}\"")
      endif()
    endforeach()
    if(stream STREQUAL "error")
      string(APPEND out "\n// ${id}, on the error stream\n")
    else()
      string(APPEND out "\n// ${id}, on standard output\n")
    endif()
    string(REGEX MATCHALL "{[a-z]+}" parts "${whole}")
    list(LENGTH parts partCount)
    if(partCount EQUAL 0)
      text_definition(${name} "${rows}" definition)
      string(APPEND out "${definition}")
      if(whole MATCHES "[^\r]\n$")
        if(lineRows STREQUAL "")
          set(lineRows " \"\"")
        endif()
        text_definition(${name}Line "${lineRows}" definition)
        string(APPEND out "${definition}")
      endif()
    elseif(partCount EQUAL 1)
      string(FIND "${whole}" "${parts}" at)
      string(LENGTH "${parts}" partLength)
      string(SUBSTRING "${whole}" 0 ${at} head)
      math(EXPR tailAt "${at} + ${partLength}")
      string(SUBSTRING "${whole}" ${tailAt} -1 tail)
      c_literal_body("${head}" head)
      c_literal_body("${tail}" tail)
      text_definition(${name}Head " \"${head}\"" definition)
      string(APPEND out "${definition}")
      text_definition(${name}Tail " \"${tail}\"" definition)
      string(APPEND out "${definition}")
    else()
      message(FATAL_ERROR "${data}: ${id}: a text fills in one part at most")
    endif()
  endforeach()
  string(APPEND out "\n} }  // namespace texts::${program}program\n\n#endif\n")
  write_header(${PROGRAM_TEXTS_DIR}/texts/${program}program.h "${out}")
endfunction()

generate_program_texts(kalvex)
generate_program_texts(qorin)

# PROGRAM_TEXTS_DIR/texts/startup.h: the texts that the startup code of both
# programs writes in its assembly (dosrt/crt0.S) before any C++ runs, as
# macros of string literals for .ascii: for text ID "old-processor",
# STARTUP_OLD_PROCESSOR. That code writes raw bytes, so each line feed is
# spelled CR LF here. Both data files hold these texts, for their program's
# documentation: they must agree.
function(generate_startup_texts)
  set(out "// The startup code's texts, made by cmake/programtexts.cmake from\n")
  string(APPEND out "// harness/kalvex.json and qorin.json: edit those files, not this one.\n")
  string(APPEND out "#ifndef TEXTS_STARTUP_H\n#define TEXTS_STARTUP_H\n")
  foreach(program kalvex qorin)
    file(READ ${PROJECT_SOURCE_DIR}/harness/${program}.json json)
    string(JSON count LENGTH "${json}" texts)
    math(EXPR last "${count} - 1")
    set(found "")
    foreach(i RANGE ${last})
      string(JSON by ERROR_VARIABLE none GET "${json}" texts ${i} by)
      if(NOT by STREQUAL "startup")
        continue()
      endif()
      string(JSON id GET "${json}" texts ${i} id)
      string(JSON text GET "${json}" texts ${i} text 0)
      string(REPLACE "\n" "\r\n" text "${text}")
      list(APPEND found "${id}")
      set(${program}_${id} "${text}")
    endforeach()
    set(${program}_ids "${found}")
  endforeach()
  if(NOT kalvex_ids STREQUAL qorin_ids)
    message(FATAL_ERROR "harness/kalvex.json and qorin.json list other startup texts")
  endif()
  foreach(id ${kalvex_ids})
    if(NOT kalvex_${id} STREQUAL qorin_${id})
      message(FATAL_ERROR "harness/kalvex.json and qorin.json: ${id} differs")
    endif()
    string(TOUPPER ${id} name)
    string(REPLACE "-" "_" name ${name})
    c_literal_body("${kalvex_${id}}" body)
    string(APPEND out "\n#define STARTUP_${name} \"${body}\"\n")
  endforeach()
  string(APPEND out "\n#endif\n")
  write_header(${PROGRAM_TEXTS_DIR}/texts/startup.h "${out}")
endfunction()
generate_startup_texts()

# Reads text/languages.txt, the list of the languages the widget speaks, and sets for the build:
#   MARQUELL_LANGUAGE_SOURCES  each language's table, text/<table in lower case>.cpp
#   MARQUELL_LANGUAGE_LOCALES  each language's policy template folder under policy/, en-US first
#   MARQUELL_LANGUAGE_LANGIDS  each language's Windows LANGID, in the same order
#   MARQUELL_LANGUAGE_TAGS     each language's first tag, in the same order
# and writes generated/text/language_list.h, which gives the code the same list.
set(list_file ${CMAKE_SOURCE_DIR}/text/languages.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list_file})
file(STRINGS ${list_file} lines REGEX "^[^#]")
set(MARQUELL_LANGUAGE_SOURCES)
set(MARQUELL_LANGUAGE_LOCALES)
set(MARQUELL_LANGUAGE_LANGIDS)
set(MARQUELL_LANGUAGE_TAGS)
set(tables "")
set(tags "")
set(resources "")
foreach(line ${lines})
  string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
  list(FILTER fields EXCLUDE REGEX "^$")
  list(LENGTH fields count)
  if(count LESS 4)
    message(FATAL_ERROR "text/languages.txt: \"${line}\" is not a tag, a table, a LANGID and a locale")
  endif()
  list(POP_FRONT fields tag table langid locale)
  if(NOT tag MATCHES "^[A-Za-z0-9-]+$" OR NOT table MATCHES "^[A-Z][A-Z0-9_]*$"
     OR NOT langid MATCHES "^0x[0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f]$" OR NOT locale MATCHES "^[a-z]+-[A-Z]+$")
    message(FATAL_ERROR "text/languages.txt: \"${line}\" is not a tag, a table, a LANGID and a locale")
  endif()
  string(TOLOWER ${table} source)
  set(source text/${source}.cpp)
  foreach(file ${source} policy/${locale}/Marquell.adml)
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${file})
      message(FATAL_ERROR "text/languages.txt lists ${tag}, but there is no ${file}")
    endif()
  endforeach()
  list(APPEND MARQUELL_LANGUAGE_SOURCES ${source})
  list(APPEND MARQUELL_LANGUAGE_LOCALES ${locale})
  list(APPEND MARQUELL_LANGUAGE_LANGIDS ${langid})
  list(APPEND MARQUELL_LANGUAGE_TAGS ${tag})
  string(APPEND tables "${table}, ")
  foreach(name ${tag} ${fields})
    string(APPEND tags "    {\"${name}\", &${table}},\n")
  endforeach()
  string(APPEND resources "    {&${table}, \"${source}\", ${langid}, \"${locale}\"},\n")
endforeach()
list(GET MARQUELL_LANGUAGE_LOCALES 0 first)
if(NOT first STREQUAL "en-US")
  message(FATAL_ERROR "text/languages.txt: English (en-US) comes first")
endif()
string(REGEX REPLACE ", $" "" tables "${tables}")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/text/language_list.h @ONLY CONTENT [[
#pragma once
// Written by cmake/languages.cmake from text/languages.txt, the list to edit.

#include <cstdint>
#include <string_view>

#include "text/languages.h"

namespace marquell {

extern const Language @tables@;

// Every tag that names a language, each language's first tag first and English first.
inline constexpr ListedLanguage LANGUAGE_TAGS[] = {
@tags@};

struct LanguageResources {
  const Language* language;
  std::string_view table;          // its source file
  std::uint16_t langid;            // of its event messages
  std::string_view policy_locale;  // policy/<locale>/Marquell.adml
};

// Each language once, in the list's order.
inline constexpr LanguageResources LANGUAGE_RESOURCES[] = {
@resources@};

}  // namespace marquell
]])

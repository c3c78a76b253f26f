# Script mode (cmake -DIN=loc_keys.rc -DOUT=text_ids.h -P TextIds.cmake):
# writes a header that names every text id of the localisation file's key
# table, kTxt<KeyName> = id, so that code names the texts it shows.
file(STRINGS ${IN} lines REGEX "^[ \t]*[0-9]+[ \t]+\"[A-Za-z_][A-Za-z0-9_]*\"")
set(body "")
set(order "")
set(count 0)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^[ \t]*([0-9]+)[ \t]+\"([A-Za-z0-9_]+)\".*" "\\1" id "${line}")
  string(REGEX REPLACE "^[ \t]*([0-9]+)[ \t]+\"([A-Za-z0-9_]+)\".*" "\\2" key "${line}")
  string(APPEND body "  kTxt${key} = ${id},\n")
  string(APPEND order " \\\n  kTxt${key},")
  math(EXPR count "${count} + 1")
endforeach()
set(text "// Generated at build time from loc_keys.rc: the localisation file's text ids\n")
string(APPEND text "// by their key names. Do not edit; change loc_keys.rc.\n")
string(APPEND text "#pragma once\n\nenum TextId : int {\n${body}};\n")
# The same names once more in the key table's own order, for the module's
# list of the ids a localisation file may define.
string(APPEND text "\nconstexpr int kTextIdCount = ${count};\n")
string(APPEND text "#define WH_TEXT_IDS_IN_KEY_ORDER${order}\n")
# Written only when it changes, so that the sources including it are not
# rebuilt for nothing.
set(old "")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUT} "${text}")
endif()

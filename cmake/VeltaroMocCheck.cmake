# Run by the build before a library's sources compile (cmake -P, MOCS=<mocs_compilation.cpp>):
# fails when a Q_OBJECT header's moc output is not included by its own .cpp.
#
# AUTOMOC puts every moc output that no source includes into one shared file; any edit of
# any Q_OBJECT header then recompiles all of them in that one translation unit, which was
# the longest step of a rebuild. Each .cpp includes its header's moc output instead.
if(NOT EXISTS "${MOCS}")
  return()
endif()
file(STRINGS "${MOCS}" _lines REGEX "^#include \"")
if(NOT _lines)
  return()
endif()
get_filename_component(_autogen "${MOCS}" DIRECTORY)
set(_missing "")
foreach(_line IN LISTS _lines)
  string(REGEX REPLACE "^#include \"(.*)\"$" "\\1" _moc "${_line}")
  get_filename_component(_name "${_moc}" NAME_WE)
  string(REGEX REPLACE "^moc_" "" _name "${_name}")
  # The moc output names its header relative to itself.
  file(STRINGS "${_autogen}/${_moc}" _header REGEX "^#include \"[^\"]*\\.h\"$" LIMIT_COUNT 1)
  string(REGEX REPLACE "^#include \"(.*)\"$" "\\1" _header "${_header}")
  get_filename_component(_header "${_autogen}/${_moc}/../${_header}" ABSOLUTE)
  string(REGEX REPLACE "\\.h$" ".cpp" _source "${_header}")
  if(NOT EXISTS "${_source}")
    string(APPEND _missing "\n  ${_source} (create it beside its header)")
  endif()
  string(APPEND _missing "\n  ${_source}\n      must end with:  #include \"moc_${_name}.cpp\"")
endforeach()
message(FATAL_ERROR "A Qt class's moc output is not included by its own source file "
  "(DEVELOPING.md, \"Qt classes and moc\"):${_missing}\n")

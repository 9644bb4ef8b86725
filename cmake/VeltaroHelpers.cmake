# Each source folder has a CMakeLists.txt that calls veltaro_collect_sources(<target>):
# the folder's own .cpp/.h files join the target, and every sub-folder that has a
# CMakeLists.txt is added too. New files and folders need no edit of any list.
function(veltaro_collect_sources target)
  file(GLOB _sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(_sources)
    target_sources(${target} PRIVATE ${_sources})
  endif()
  veltaro_add_child_folders()
endfunction()

macro(veltaro_add_child_folders)
  file(GLOB _children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
    CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(_child IN LISTS _children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_child}/CMakeLists.txt)
      add_subdirectory(${_child})
    endif()
  endforeach()
endmacro()

# Precompiled Qt headers; each library and test target compiles its own copy.
function(veltaro_use_qt_pch target)
  target_precompile_headers(${target} PRIVATE <QtCore/QtCore> <QtGui/QtGui>)
endfunction()

function(veltaro_use_qt_widgets_pch target)
  target_precompile_headers(${target} PRIVATE <QtCore/QtCore> <QtGui/QtGui> <QtWidgets/QtWidgets>)
endfunction()

# Test code is compiled lighter than the program it tests: -O1 with line tables only
# compiles a widget test in about 70% of the CPU time of -O2 -g, and its object is a quarter
# of the size, which the link of every test program feels. Backtraces keep their lines.
function(veltaro_use_test_flags target)
  target_compile_options(${target} PRIVATE "$<$<CONFIG:RelWithDebInfo>:-O1;-g1>")
endfunction()

# Ninja's moc step only watches the headers it saw on its last run, so a header
# added later (a new file, a merge) would never be scanned. When a target's file
# list changes between configures, its moc step is made to run again.
function(veltaro_refresh_moc_on_new_files)
  foreach(target IN LISTS ARGN)
    get_target_property(_sources ${target} SOURCES)
    get_target_property(_dir ${target} BINARY_DIR)
    string(SHA256 _hash "${_sources}")
    set(_stamp ${_dir}/CMakeFiles/${target}.sources-hash)
    set(_previous "")
    if(EXISTS ${_stamp})
      file(READ ${_stamp} _previous)
    endif()
    if(NOT _previous STREQUAL _hash)
      file(REMOVE ${_dir}/${target}_autogen/timestamp)
      file(WRITE ${_stamp} ${_hash})
    endif()
  endforeach()
endfunction()

# Every .cpp whose header declares a Q_OBJECT (or Q_GADGET) class ends with
# `#include "moc_<name>.cpp"`, so its moc output compiles with it and an edited header
# recompiles only the sources that include it. Before a target's sources compile, the build
# stops with the file and the missing line if AUTOMOC had to gather any moc output into
# the target's shared mocs_compilation.cpp.
function(veltaro_require_included_moc)
  foreach(target IN LISTS ARGN)
    get_target_property(_dir ${target} BINARY_DIR)
    set(_mocs ${_dir}/${target}_autogen/mocs_compilation.cpp)
    set(_stamp ${_dir}/CMakeFiles/${target}.moc-included)
    add_custom_command(OUTPUT ${_stamp}
      COMMAND ${CMAKE_COMMAND} -DMOCS=${_mocs} -P ${PROJECT_SOURCE_DIR}/cmake/VeltaroMocCheck.cmake
      COMMAND ${CMAKE_COMMAND} -E touch ${_stamp}
      DEPENDS ${_mocs} ${PROJECT_SOURCE_DIR}/cmake/VeltaroMocCheck.cmake
      COMMENT "Checking that ${target}'s moc outputs are included by their sources"
      VERBATIM)
    target_sources(${target} PRIVATE ${_stamp})
  endforeach()
endfunction()

# A program module (src/platform/program_module.h): a shared library opened at run time
# from beside the program, or in the build tree from the program's folder, so that the Qt
# modules it links are loaded only when it is first used.
function(veltaro_add_program_module name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "SOURCES;LIBRARIES")
  add_library(${name} MODULE ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES})
  set_target_properties(${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/src/app)
  add_dependencies(veltaro_platform ${name})
endfunction()

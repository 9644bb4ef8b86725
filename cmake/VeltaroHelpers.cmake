# Each source folder has a CMakeLists.txt that calls veltaro_collect_sources(<target>):
# the folder's own .cpp/.h files join the target, and every sub-folder that has a
# CMakeLists.txt is added too. New files and folders need no edit of any list.
function(veltaro_collect_sources target)
  file(GLOB _sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(_sources)
    target_sources(${target} PRIVATE ${_sources})
    _veltaro_unity_groups(${target} "${_sources}")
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

# Precompiled headers of whole Qt modules (and GoogleTest for the tests), each made once (about
# 12 CPU-s) and shared by every target compiled with the same flags: QtCore and QtGui from
# veltaro_platform, with QtWidgets from veltaro_platform_desktop; for what the "dev" preset
# compiles unoptimised (a header precompiled with optimisation serves no such unit) from
# veltaro_domain and veltaro_ui; and the tests' from veltaro_test_support. They take the
# system headers' parse off every unit, which matters most where the code generation is light
# (the tests at -O0, the "dev" preset), and a project header's edit never rebuilds them. A
# file still includes what it uses: build with -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON to check
# (DEVELOPING.md, "Headers"). Call after veltaro_use_quick_rebuild_flags.
function(_veltaro_share_pch target optimised unoptimised)
  get_target_property(_unoptimised ${target} VELTARO_UNOPTIMISED)
  if(_unoptimised)
    set(_owner ${unoptimised})
  else()
    set(_owner ${optimised})
  endif()
  if(target STREQUAL _owner)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  else()
    target_precompile_headers(${target} REUSE_FROM ${_owner})
  endif()
endfunction()

function(veltaro_use_qt_pch target)
  _veltaro_share_pch(${target} veltaro_platform veltaro_domain <QtCore/QtCore> <QtGui/QtGui>)
endfunction()

function(veltaro_use_qt_widgets_pch target)
  _veltaro_share_pch(${target} veltaro_platform_desktop veltaro_ui <QtCore/QtCore> <QtGui/QtGui>
    <QtWidgets/QtWidgets>)
endfunction()

function(veltaro_use_test_pch target)
  if(target STREQUAL "veltaro_test_support")
    target_precompile_headers(${target} PRIVATE <QtCore/QtCore> <QtGui/QtGui> <QtWidgets/QtWidgets>
      <gtest/gtest.h>)
  else()
    target_precompile_headers(${target} REUSE_FROM veltaro_test_support)
  endif()
endfunction()

# Most of a compile here is parsing Qt's headers, so the sources of each folder are compiled
# together, up to sixteen to a unit (a unity build), which parses them once for the sixteen. A
# file added to a folder moves only that folder's units. The most included headers are read by
# nearly every file of the folders that use them, so an edit of one costs a parse per unit, and
# smaller units cost more, not less (CPU time, compiler cache off, 2026-12-16, the worst header's
# compiles / all compiles of a clean build: 16 to a unit 983 / 1,768 CPU-s, 8: 1,035 / 1,843,
# 4: 1,152 / 2,056, 2: 1,305 / 2,443; each file alone 1.9x the clean build's compiles of the
# platform and domain libraries at 8, and their worst header no cheaper). Names in anonymous namespaces and static
# functions must therefore be unique within their folder (DEVELOPING.md, "Unity builds").
# -DVELTARO_UNITY_BUILD=OFF compiles every file on its own (to check a file's own includes).
option(VELTARO_UNITY_BUILD "Compile each folder's sources in batches" ON)
set(VELTARO_UNITY_BATCH 16 CACHE STRING "Most sources of one folder compiled in one unit")

function(veltaro_use_unity_build target)
  if(VELTARO_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    # GCC takes the included sources for headers and warns of every test fixture in an
    # anonymous namespace; within one unit that is harmless.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()

# Splits a folder's sources (sorted) evenly into groups of at most VELTARO_UNITY_BATCH,
# named after the folder.
function(_veltaro_unity_groups target sources)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources _count)
  if(_count LESS 2)
    return()
  endif()
  list(SORT sources)
  math(EXPR _batches "(${_count} + ${VELTARO_UNITY_BATCH} - 1) / ${VELTARO_UNITY_BATCH}")
  file(RELATIVE_PATH _folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(MAKE_C_IDENTIFIER "${_folder}" _folder)
  set(_index 0)
  foreach(_source IN LISTS sources)
    math(EXPR _batch "${_index} * ${_batches} / ${_count}")
    set_source_files_properties(${_source} TARGET_DIRECTORY ${target}
      PROPERTIES UNITY_GROUP ${_folder}_${_batch})
    math(EXPR _index "${_index} + 1")
  endforeach()
endfunction()

# Compiles sources on their own, outside their folder's units: only the list pages, which
# instantiate every record type's list (DEVELOPING.md, "List pages"). A file-local name that
# clashes with a neighbour's is shared or renamed instead (DEVELOPING.md, "Unity builds").
function(veltaro_compile_alone target)
  set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# Test code is compiled lighter than the program it tests: at -O0 with line tables only a test
# unit compiles in about half the CPU time of -O2 -g (with the precompiled headers), and the
# tests still spend their time in the optimised libraries. Backtraces keep their lines.
function(veltaro_use_test_flags target)
  target_compile_options(${target} PRIVATE "$<$<CONFIG:RelWithDebInfo>:-O0;-g1>")
endfunction()

# The program users run is optimised throughout. A developer's build (the "dev" preset of
# CMakePresets.json) compiles the domain, the screens and the benchmarks at -O0, in under half
# the CPU time of -O2: they read most headers an edit touches, and that keeps a header edit
# within three minutes on two cores (DEVELOPING.md, "Build time"). The platform stays
# optimised, as the tests spend their time in it.
option(VELTARO_QUICK_REBUILD "Compile the domain, screens and benchmarks unoptimised, for quick rebuilds while developing" OFF)

function(veltaro_use_quick_rebuild_flags target)
  if(VELTARO_QUICK_REBUILD)
    target_compile_options(${target} PRIVATE "$<$<CONFIG:RelWithDebInfo>:-O0>")
    set_target_properties(${target} PROPERTIES VELTARO_UNOPTIMISED ON)
  endif()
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

# Fails the configure when `target` links one of the libraries named after it, itself or
# through any library it links. Checked at the end of the configure, when every target holds
# all its links.
function(veltaro_forbid_links target)
  # A deferred call reads its arguments when it runs: they are written out now.
  list(JOIN ARGN "]] [[" _names)
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]]
    CALL _veltaro_check_forbidden_links [[${target}]] [[${_names}]])")
endfunction()

function(_veltaro_check_forbidden_links target)
  set(_forbidden ${ARGN})
  set(_seen "")
  set(_queue ${target})
  while(_queue)
    list(POP_FRONT _queue _item)
    if(_item IN_LIST _seen)
      continue()
    endif()
    list(APPEND _seen ${_item})
    if(_item IN_LIST _forbidden)
      message(FATAL_ERROR "${target} must not link ${_item}, itself or through a library it links")
    endif()
    if(NOT TARGET ${_item})
      continue()
    endif()
    get_target_property(_aliased ${_item} ALIASED_TARGET)
    if(_aliased)
      list(APPEND _queue ${_aliased})
      continue()
    endif()
    get_target_property(_type ${_item} TYPE)
    get_target_property(_imported ${_item} IMPORTED)
    set(_links "")
    if(NOT _imported AND NOT _type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(_direct ${_item} LINK_LIBRARIES)
      if(_direct)
        list(APPEND _links ${_direct})
      endif()
    endif()
    get_target_property(_interface ${_item} INTERFACE_LINK_LIBRARIES)
    if(_interface)
      list(APPEND _links ${_interface})
    endif()
    foreach(_link IN LISTS _links)
      # A generator expression may name a target in any branch: every name it holds counts.
      string(REGEX MATCHALL "[A-Za-z0-9_.+-]+(::[A-Za-z0-9_.+-]+)?" _names "${_link}")
      foreach(_name IN LISTS _names)
        if(TARGET ${_name})
          list(APPEND _queue ${_name})
        endif()
      endforeach()
    endforeach()
  endwhile()
endfunction()

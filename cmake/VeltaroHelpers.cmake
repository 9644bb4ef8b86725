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

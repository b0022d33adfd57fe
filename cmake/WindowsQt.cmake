# Programs for Windows linked with the static Qt of tools/build-qt-windows.sh: each is one .exe
# that needs no DLL beside it. A static Qt has no plugin loader, so the platform plugins are linked
# in (into every program that links Qt Gui through tess_io or tess_ui): the windows one, and
# offscreen, which the window tests use under Wine.
#   tess_windows_program(TARGET [GUI])   GUI: the window program (no console, with its icon)
function(tess_windows_program target)
  if(NOT WIN32)
    return()
  endif()
  cmake_parse_arguments(_arg "GUI" "" "" ${ARGN})
  get_target_property(_qt_type Qt6::Core TYPE)
  get_target_property(_links ${target} LINK_LIBRARIES)
  if(_qt_type STREQUAL "STATIC_LIBRARY" AND
     ("tess_ui" IN_LIST _links OR "tess_io" IN_LIST _links OR _arg_GUI))
    qt_import_plugins(${target} INCLUDE Qt6::QWindowsIntegrationPlugin
                      Qt6::QOffscreenIntegrationPlugin)
  endif()
  if(_arg_GUI)
    set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/resources/windows/tesselator.rc)
  endif()
endfunction()

# The core-only tree: the command line without the commands that need tess_io (Qt's sockets,
# serial ports and processes) and the core tests.
file(GLOB TESS_CLI_SOURCES CONFIGURE_DEPENDS src/cli/*.cpp)
list(FILTER TESS_CLI_SOURCES EXCLUDE REGEX "/cmd_diag\\.cpp$")
list(FILTER TESS_CLI_SOURCES EXCLUDE REGEX ${TESS_OTHER_PLATFORM_SOURCES})
add_executable(tesselator-cli ${TESS_CLI_SOURCES})
target_compile_definitions(tesselator-cli PRIVATE TESS_PRODUCT_VARIANT=${PRODUCT_VARIANT}
                           TESS_CLI_CORE_ONLY)
target_link_libraries(tesselator-cli PRIVATE tess_core)

enable_testing()
# A test file stays out when it needs Qt: widgets or io adapters, or the command line started
# through QProcess (runCli). The command line's output is compared with the Linux build's by
# tools/compare-windows.sh instead.
file(GLOB _test_dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*)
foreach(_dir IN LISTS _test_dirs)
  get_filename_component(_name ${_dir} NAME)
  if(NOT IS_DIRECTORY ${_dir} OR _name MATCHES "^(data|support|fuzz)$")
    continue()
  endif()
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${_dir}/*.cpp)
  set(_core_srcs)
  foreach(_src IN LISTS _srcs)
    file(STRINGS ${_src} _qt LIMIT_COUNT 1 REGEX
         "#include (<Q|\"[a-z]+/(ui|io)/)|runCli\\(|TESS_CLI_PATH|TESS_GATEWAY_SIM_PATH")
    if(NOT _qt)
      list(APPEND _core_srcs ${_src})
    endif()
  endforeach()
  if(NOT _core_srcs)
    continue()
  endif()
  add_executable(test_${_name} ${_core_srcs} tests/support/test_main_core.cpp
                                tests/support/test_files.cpp)
  target_include_directories(test_${_name} PRIVATE tests)
  target_compile_definitions(test_${_name} PRIVATE TESS_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data"
                             TESS_CORE_ONLY)
  target_link_libraries(test_${_name} PRIVATE tess_core GTest::gtest GTest::gmock)
  # One ctest entry per program: under Wine each start costs a good part of a second.
  add_test(NAME test_${_name} COMMAND test_${_name})
endforeach()

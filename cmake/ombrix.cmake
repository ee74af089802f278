# Functions shared by the folders' CMakeLists.

# A library of the control: a folder of src/, linking only what is below it.
function(ombrix_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  if(ARG_SOURCES)
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  else()  # a folder that has only headers so far
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_LINKS})
  endif()
endfunction()

# GoogleTest, cross-built by scripts/setup.
if(NOT TARGET ombrix_gtest)
  add_library(ombrix_gtest INTERFACE)
  target_include_directories(ombrix_gtest INTERFACE ${OMBRIX_SDK}/gtest/include)
  target_link_libraries(ombrix_gtest INTERFACE ${OMBRIX_SDK}/gtest/lib/libgmock.a
    ${OMBRIX_SDK}/gtest/lib/libgtest_main.a ${OMBRIX_SDK}/gtest/lib/libgtest.a)
endif()

# One GoogleTest program, run under Wine as one process by CTest, which fails when a handle of its
# own failed to close (tests/support/failed_closes.cpp). BESIDE names companion libraries
# (targets whose file is NAME.dll) that the program loads from its own folder, as the control loads
# them from the install folder: a copy of each is kept beside the test programs.
# DESKTOP: the program makes controls or reads back what the screen shows. Such programs take
# turns, since they share one display, where a window of another could cover what is read back,
# and one named event, the shared login's, which a control's teardown sets for every process.
function(ombrix_test name)
  cmake_parse_arguments(ARG "DESKTOP" "" "SOURCES;LINKS;BESIDE" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/failed_closes.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} ombrix_gtest)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  foreach(lib ${ARG_BESIDE})
    if(NOT TARGET ${lib}_beside_tests)
      set(copy ${CMAKE_BINARY_DIR}/tests/${lib}.dll)
      add_custom_command(OUTPUT ${copy}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${lib}> ${copy}
        DEPENDS ${lib}
        COMMENT "Copying ${lib}.dll beside the test programs")
      add_custom_target(${lib}_beside_tests DEPENDS ${copy})
    endif()
    add_dependencies(${name} ${lib}_beside_tests)
  endforeach()
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  set_tests_properties(${name} PROPERTIES TIMEOUT 240 ENVIRONMENT "OMBRIX_INSTALL=${OMBRIX_INSTALL_DIR}")
  if(ARG_DESKTOP)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK desktop)
  endif()
endfunction()

# libjpeg-turbo, cross-built by scripts/setup (the release 6 interface with its BGR extension).
if(NOT TARGET ombrix_jpeg)
  add_library(ombrix_jpeg INTERFACE)
  target_include_directories(ombrix_jpeg INTERFACE ${OMBRIX_SDK}/libjpeg/include)
  target_link_libraries(ombrix_jpeg INTERFACE ${OMBRIX_SDK}/libjpeg/lib/libjpeg.a)
endif()

# Who the product's files say they come from, in their version records.
set(OMBRIX_COMPANY "The Ombrix project")
set(OMBRIX_COPYRIGHT "Copyright (C) 2026 The Ombrix project")

# A version record (cmake/version.rc.in) for the DLL `target`, from the project's version.
# SELF_REGISTER: the module registers itself (DllRegisterServer), which installers read from the record.
function(ombrix_version_resource target description)
  cmake_parse_arguments(ARG "SELF_REGISTER" "FILE" "" ${ARGN})
  set(OMBRIX_VERSION_TARGET ${target})
  set(OMBRIX_VERSION_FILE ${target}.dll)
  if(ARG_FILE)
    set(OMBRIX_VERSION_FILE ${ARG_FILE})
  endif()
  set(OMBRIX_VERSION_EXTRA "")
  if(ARG_SELF_REGISTER)
    set(OMBRIX_VERSION_EXTRA "            VALUE \"OLESelfRegister\", \"\"")
  endif()
  set(OMBRIX_VERSION_DESCRIPTION "${description}")
  set(rc ${CMAKE_BINARY_DIR}/version/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()

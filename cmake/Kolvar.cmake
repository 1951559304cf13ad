# Build helpers shared by every folder of the project.
#
# KV_NATIVE     host build: portable code, native unit tests, host tools
# KV_WIN        a Windows build (either target)
# KV_WIN64      the x86_64 build, which also builds the Windows tests
# KV_WIN32      the i686 build: the release deliverables
include_guard(GLOBAL)

if(WIN32)
  set(KV_WIN ON)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(KV_WIN64 ON)
  else()
    set(KV_WIN32 ON)
  endif()
else()
  set(KV_NATIVE ON)
endif()

set(KV_SCRIPTS ${CMAKE_SOURCE_DIR}/scripts)

# Warnings for the project's own code only (GoogleTest and libjpeg are built
# with their own flags).
add_library(kv_warnings INTERFACE)
target_compile_options(kv_warnings INTERFACE -Wall -Wextra)

# Size flags for the Windows programs: small, sections collected, stripped.
add_library(kv_release INTERFACE)
if(KV_WIN)
  target_compile_options(kv_release INTERFACE -Os -ffunction-sections -fdata-sections)
  target_link_options(kv_release INTERFACE -Wl,--gc-sections -s)
endif()

# ---------------------------------------------------------------- GoogleTest
if(KV_NATIVE)
  find_package(GTest REQUIRED)
  include(GoogleTest)
  set(KV_GTEST GTest::gtest_main)
  set(KV_GMOCK GTest::gmock)
elseif(KV_WIN64)
  # Cross-built from Debian's sources.
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set(KV_GTEST gtest_main)
  set(KV_GMOCK gmock)
endif()

# ---------------------------------------------------------------- libjpeg
# Cross-built by scripts/build-libjpeg into build/deps/<triple>.
set(KV_DEPS_DIR "${CMAKE_SOURCE_DIR}/build/deps" CACHE PATH "cross-built dependencies")
if(KV_WIN)
  if(KV_WIN64)
    set(_triple x86_64-w64-mingw32)
  else()
    set(_triple i686-w64-mingw32)
  endif()
  if(NOT EXISTS ${KV_DEPS_DIR}/${_triple}/lib/libjpeg.a)
    message(FATAL_ERROR "libjpeg for ${_triple} is missing: run scripts/bootstrap")
  endif()
  add_library(kv_jpeg STATIC IMPORTED GLOBAL)
  set_target_properties(kv_jpeg PROPERTIES
    IMPORTED_LOCATION ${KV_DEPS_DIR}/${_triple}/lib/libjpeg.a
    INTERFACE_INCLUDE_DIRECTORIES ${KV_DEPS_DIR}/${_triple}/include)
endif()

# ---------------------------------------------------------------- tests
# kv_native_test(NAME SOURCES src... [LIBS lib...])
#   A GoogleTest program of portable code, built and run on the host.
function(kv_native_test name)
  if(NOT KV_NATIVE)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} ${KV_GTEST} ${KV_GMOCK} kv_warnings)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 120 LABELS native)
endfunction()

# kv_win_test(NAME SOURCES src... [LIBS lib...] [LOCALE ru|en] [TIMEOUT s])
#   A GoogleTest program of Win32 code, cross-built for x86_64 and run under
#   Wine (scripts/wine-run). LOCALE picks the process's ANSI code page:
#   en -> C.UTF-8 (1252), ru -> ru_RU.UTF-8 (1251).
function(kv_win_test name)
  if(NOT KV_WIN64)
    return()
  endif()
  cmake_parse_arguments(T "" "LOCALE;TIMEOUT" "SOURCES;LIBS;DEPENDS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} ${KV_GTEST} ${KV_GMOCK} kv_warnings)
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  kv_add_wine_test(${name} ${name} "${T_LOCALE}" "${T_TIMEOUT}" "${CMAKE_BINARY_DIR}" "win")
endfunction()

# kv_e2e_test(NAME SOURCES src... [LIBS lib...] [LOCALE ru|en] [TIMEOUT s]
#             [DEPENDS target...] [SMOKE filter])
#   A Windows test program that drives the real programs. It finds them
#   through KV_BIN (the build tree that holds kolvar.exe, stub.exe, ...).
#   With SMOKE, the i686 build tree runs the same program again, with the
#   given --gtest_filter, against the i686 deliverables.
function(kv_e2e_test name)
  if(NOT KV_WIN)
    return()
  endif()
  cmake_parse_arguments(T "" "LOCALE;TIMEOUT;SMOKE" "SOURCES;LIBS;DEPENDS" ${ARGN})
  if(KV_WIN64)
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE kv_driver ${T_LIBS} ${KV_GTEST} ${KV_GMOCK} kv_warnings)
    if(T_DEPENDS)
      add_dependencies(${name} ${T_DEPENDS})
    endif()
    kv_add_wine_test(${name} ${name} "${T_LOCALE}" "${T_TIMEOUT}" "${CMAKE_BINARY_DIR}" "e2e")
  elseif(T_SMOKE)
    # The test program comes from the x86_64 tree; the programs under test
    # are this tree's.
    set(exe ${KV_WIN64_DIR}/bin/${name}.exe)
    kv_add_wine_test(${name}.i686 ${exe} "${T_LOCALE}" "${T_TIMEOUT}" "${CMAKE_BINARY_DIR}"
                     "smoke-i686" --gtest_filter=${T_SMOKE})
  endif()
endfunction()

# Registers one CTest test that runs a Windows program under Wine.
function(kv_add_wine_test testname exe locale timeout bindir label)
  if(NOT locale)
    set(locale en)
  endif()
  if(locale STREQUAL "ru")
    set(lang ru_RU.UTF-8)
  else()
    set(lang C.UTF-8)
  endif()
  if(NOT timeout)
    set(timeout 300)
  endif()
  if(TARGET ${exe})
    set(exe $<TARGET_FILE:${exe}>)
  endif()
  add_test(NAME ${testname} COMMAND ${KV_SCRIPTS}/wine-run ${exe} ${ARGN}
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${testname} PROPERTIES
    TIMEOUT ${timeout} LABELS ${label}
    ENVIRONMENT "LANG=${lang};LC_ALL=${lang};KV_BIN=${bindir};KV_SHOTS=${CMAKE_BINARY_DIR}/screenshots;KV_SOURCE=${CMAKE_SOURCE_DIR}")
endfunction()

# The x86_64 tree's location, for the i686 smoke set.
set(KV_WIN64_DIR "${CMAKE_SOURCE_DIR}/build/win64" CACHE PATH "x86_64 build tree")

# The host package builder (the native tree's bin/pack): the Windows trees
# append packages with it (setup-kolvar.exe, the setup scenarios' fixtures).
# Built by the native tree, so only its path is known at configure time.
if(KV_WIN)
  set(KV_PACK "" CACHE FILEPATH "the host package builder (native tree's bin/pack)")
  if(NOT KV_PACK)
    message(FATAL_ERROR "KV_PACK is not set: configure the Windows trees through the Makefile, "
                        "or pass -DKV_PACK=<native tree>/bin/pack")
  endif()
endif()

# kv_windows_program(target): common settings of a Windows GUI deliverable.
function(kv_windows_program target)
  target_link_libraries(${target} PRIVATE kv_warnings kv_release)
  target_link_options(${target} PRIVATE -mwindows)
  # Print the size of every release executable after it is linked.
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E echo_append "size of ${target}: "
    COMMAND stat -c "%s bytes" $<TARGET_FILE:${target}>)
endfunction()
include(PeHeader)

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

# ---------------------------------------------------------------- sanitizers
# KV_SANITIZE: the host tree built by clang with the address and undefined
# behaviour sanitizers (build/native-san). Every report stops the program, so
# an out-of-bounds read, a use after free, a leak or undefined arithmetic in
# a portable module fails its unit test. The fuzz targets (kv_fuzz_target)
# are built in this tree only.
option(KV_SANITIZE "host tree with ASan and UBSan, and the fuzz targets" OFF)
if(KV_SANITIZE)
  if(NOT KV_NATIVE OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KV_SANITIZE needs the host tree built by clang "
                        "(-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang)")
  endif()
  # The fuzzing copies of the libraries (kv_fuzz_target) are made in the top
  # folder, so the imported libraries they link have to be found here.
  find_package(ZLIB REQUIRED)
  find_package(OpenSSL REQUIRED COMPONENTS Crypto)
  # Without the vptr check: it needs run-time type information, which the
  # stub's libraries are built without.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=all
                      -fno-omit-frame-pointer -O1 -g)
  add_link_options(-fsanitize=address,undefined)
  # clang without its runtimes (libclang-rt-14-dev) cannot link a fuzzer:
  # that is a configure error, not a silently missing target.
  set(_probe ${CMAKE_BINARY_DIR}/CMakeFiles/fuzz-probe.cpp)
  file(WRITE ${_probe} "#include <cstddef>\n#include <cstdint>\n"
       "extern \"C\" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }\n")
  try_compile(_fuzz_links ${CMAKE_BINARY_DIR}/CMakeFiles/fuzz-probe ${_probe}
              COMPILE_DEFINITIONS -fsanitize=fuzzer,address,undefined
              LINK_OPTIONS -fsanitize=fuzzer,address,undefined
              OUTPUT_VARIABLE _fuzz_out)
  if(NOT _fuzz_links)
    message(FATAL_ERROR "clang cannot link a libFuzzer target (is libclang-rt-14-dev "
                        "installed? scripts/bootstrap installs it):\n${_fuzz_out}")
  endif()
endif()

# Warnings for the project's own code only (GoogleTest and libjpeg are built
# with their own flags).
add_library(kv_warnings INTERFACE)
target_compile_options(kv_warnings INTERFACE -Wall -Wextra)

# The release (i686) tree uses the C++ library's reference-counted string
# (the pre-C++11 library ABI, kept by GCC's library beside the other): a copy
# of a std::string shares its text, and construction, copy and destruction are
# calls into the library instead of inline code at every temporary. The
# stub's code is full of string temporaries; this alone takes 5 KB off the
# i686 stub.exe. The whole tree is built one way (nothing in it links a C++
# library built otherwise: no GoogleTest here), so no object sees the other
# layout. The x86_64 tree, which runs the tests, keeps the default.
if(KV_WIN32)
  add_compile_definitions(_GLIBCXX_USE_CXX11_ABI=0)
  # The stub's libraries carry link-time intermediate code beside their
  # object code (KV_STUB_LTO, stub/CMakeLists.txt); only stub.exe is linked
  # from it. Every other program links their object code: the linker must
  # not take the intermediate form up on its own, as it would beside the
  # object code of the same inline functions in the program's other units.
  add_link_options(-fno-use-linker-plugin)
endif()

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

# ---------------------------------------------------------------- zlib
# Linked statically into every Windows program. Windows has no zlib1.dll: a
# program that imports it does not start on a bare machine, and a zlib1.dll
# dropped beside a downloaded setup would be loaded and run. (Wine ships a
# builtin one, which hides both.) Cross-built for size by scripts/build-zlib
# into build/deps/<triple> (the distribution's libz.a is built for speed).
# find_package(ZLIB) elsewhere then finds this target already defined and
# keeps it.
if(KV_WIN)
  if(NOT EXISTS ${KV_DEPS_DIR}/${_triple}/lib/libz.a)
    message(FATAL_ERROR "zlib for ${_triple} is missing: run scripts/bootstrap")
  endif()
  add_library(ZLIB::ZLIB STATIC IMPORTED GLOBAL)
  set_target_properties(ZLIB::ZLIB PROPERTIES
    IMPORTED_LOCATION ${KV_DEPS_DIR}/${_triple}/lib/libz.a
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
#             [DEPENDS target...] [SMOKE filter] [FILTER filter])
#   A Windows test program that drives the real programs. It finds them
#   through KV_BIN (the build tree that holds kolvar.exe, stub.exe, ...).
#   With FILTER, the x86_64 run is limited to the given --gtest_filter (the
#   rest runs as another test, for example under another code page).
#   With SMOKE, the i686 build tree runs the same program again, with the
#   given --gtest_filter, against the i686 deliverables.
function(kv_e2e_test name)
  if(NOT KV_WIN)
    return()
  endif()
  cmake_parse_arguments(T "" "LOCALE;TIMEOUT;SMOKE;FILTER" "SOURCES;LIBS;DEPENDS" ${ARGN})
  if(KV_WIN64)
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE kv_driver ${T_LIBS} ${KV_GTEST} ${KV_GMOCK} kv_warnings)
    if(T_DEPENDS)
      add_dependencies(${name} ${T_DEPENDS})
    endif()
    set(filter)
    if(T_FILTER)
      set(filter --gtest_filter=${T_FILTER})
    endif()
    kv_add_wine_test(${name} ${name} "${T_LOCALE}" "${T_TIMEOUT}" "${CMAKE_BINARY_DIR}" "e2e"
                     ${filter})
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

# The i686 stub.exe travels inside every setup, web-install stub and
# installed update agent: its size is budgeted (bytes, static zlib included).
set(KV_STUB_SIZE_BUDGET 204800 CACHE STRING "size budget of the i686 stub.exe in bytes")
option(KV_STUB_SIZE_ENFORCE "fail the build when the i686 stub.exe is over its budget" ON)

# The i686 linker's default script keeps every .eh_frame section, and each of
# them refers to the code it describes, so --gc-sections can drop no function
# that has unwind information - nearly all of libstdc++, zlib and the C
# runtime pulled in. A program without exceptions (LEAN_RUNTIME) needs no
# unwind information: it links with the same script minus that KEEP, made
# here from the linker's own default.
if(KV_WIN32)
  set(KV_NO_EH_SCRIPT ${CMAKE_BINARY_DIR}/no-eh-frame.ld)
  execute_process(COMMAND ${CMAKE_LINKER} --verbose OUTPUT_VARIABLE _ld RESULT_VARIABLE _rc)
  string(FIND "${_ld}" "KEEP(*(.eh_frame*))" _at)
  if(NOT _rc EQUAL 0 OR _at LESS 0)
    message(FATAL_ERROR "cannot derive ${KV_NO_EH_SCRIPT} from `${CMAKE_LINKER} --verbose`")
  endif()
  string(REGEX REPLACE "^.*\n=+\n(.*)\n=+\n.*$" "\\1" _ld "${_ld}")
  string(REPLACE "KEEP(*(.eh_frame*))" "*(.eh_frame*)" _ld "${_ld}")
  # Each section of the file takes a whole 512-byte block at least. What
  # unwind information stays (the start-up code's) goes at the end of the
  # read-only data; the tables of start-up and exit functions (.CRT) and the
  # template of thread-local data (.tls) go into the data section, the
  # thread-local data first, so its offsets in the section are its offsets
  # in each thread's block.
  set(_block "BLOCK\\(__section_alignment__\\) :\n  {\n([^}]*)  }\n")
  string(REGEX MATCH "  \\.eh_frame ${_block}" _eh "${_ld}")
  set(_eh_body "${CMAKE_MATCH_1}")
  string(REGEX MATCH "  \\.CRT ${_block}" _crt "${_ld}")
  set(_crt_body "${CMAKE_MATCH_1}")
  string(REGEX MATCH "  \\.tls ${_block}" _tls "${_ld}")
  set(_tls_body "${CMAKE_MATCH_1}")
  string(FIND "${_ld}" "    __data_start__ = . ;\n" _data_at)
  string(FIND "${_ld}" "    __rt_psrelocs_start = .;\n" _psrelocs_at)
  if(NOT _eh OR NOT _crt OR NOT _tls OR _data_at LESS 0 OR _psrelocs_at LESS 0)
    message(FATAL_ERROR "cannot merge the small sections in ${KV_NO_EH_SCRIPT}")
  endif()
  string(REPLACE "${_eh}" "" _ld "${_ld}")
  string(REPLACE "${_crt}" "" _ld "${_ld}")
  string(REPLACE "${_tls}" "" _ld "${_ld}")
  string(REPLACE "    __data_start__ = . ;\n" "${_tls_body}    __data_start__ = . ;\n" _ld "${_ld}")
  # (.CRT$XD*, the start-up code's thread-local initialisers, the default
  # script leaves to be placed by name beside the others.)
  string(REPLACE "    __data_end__ = . ;\n"
                 "${_crt_body}    KEEP (*(SORT(.CRT$XD*)))\n    __data_end__ = . ;\n" _ld "${_ld}")
  string(REPLACE "    . = ALIGN(4);\n    __rt_psrelocs_start = .;\n"
                 "${_eh_body}    . = ALIGN(4);\n    __rt_psrelocs_start = .;\n" _ld "${_ld}")
  file(WRITE ${KV_NO_EH_SCRIPT}.tmp "${_ld}\n")
  configure_file(${KV_NO_EH_SCRIPT}.tmp ${KV_NO_EH_SCRIPT} COPYONLY)
endif()

# kv_windows_program(target [DESCRIPTION text] [SIZE_BUDGET bytes]
#                    [LEAN_RUNTIME]): a Windows GUI deliverable.
#   Every deliverable gets the same start and the same face to the system:
#   - common/DllSearch.cpp, which restricts the process's library search to
#     the system folder before the entry point runs;
#   - the application manifest common/program.manifest and a version
#     resource (project version, product name, DESCRIPTION) generated from
#     common/ProgramInfo.rc.in;
#   - its name in the list of release files that tests/release checks;
#   - a link map beside its objects and its size printed after each link; in the release (i686) tree, checked
#     against SIZE_BUDGET when one is given;
#   - with LEAN_RUNTIME (a one-thread program built with -fno-exceptions, as
#     its libraries are), in the release (i686) tree: common/LeanRuntime.cpp
#     in place of the C++ runtime's exception machinery, and the linker script
#     that lets unused library code go. (The x86_64 runtime unwinds through
#     SEH tables that its linker keeps regardless; that tree runs the tests.)
set(KV_COMMON_DIR ${CMAKE_SOURCE_DIR}/common)
set(KV_PRODUCT_NAME "Kolvar")
function(kv_windows_program target)
  cmake_parse_arguments(P "LEAN_RUNTIME" "DESCRIPTION;SIZE_BUDGET" "" ${ARGN})
  if(NOT P_DESCRIPTION)
    set(P_DESCRIPTION "${KV_PRODUCT_NAME} ${target}")
  endif()
  target_link_libraries(${target} PRIVATE kv_warnings kv_release)
  # The link map (<build folder>/<target>.map) shows where the bytes go.
  target_link_options(${target} PRIVATE -mwindows
                      -Wl,-Map,${CMAKE_CURRENT_BINARY_DIR}/${target}.map)

  target_sources(${target} PRIVATE ${KV_COMMON_DIR}/DllSearch.cpp)
  if(P_LEAN_RUNTIME AND KV_WIN32)
    target_sources(${target} PRIVATE ${KV_COMMON_DIR}/LeanRuntime.cpp)
    target_link_options(${target} PRIVATE -Wl,-T,${KV_NO_EH_SCRIPT})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${KV_NO_EH_SCRIPT})
  endif()
  enable_language(RC)
  set(KV_PROGRAM_NAME ${target})
  get_target_property(_out ${target} OUTPUT_NAME)
  if(NOT _out)
    set(_out ${target})
  endif()
  set(KV_PROGRAM_FILE ${_out}.exe)
  set(KV_DESCRIPTION "${P_DESCRIPTION}")
  set(KV_PRODUCT "${KV_PRODUCT_NAME}")
  set(KV_MANIFEST ${KV_COMMON_DIR}/program.manifest)
  string(REPLACE "." "," KV_VERSION_COMMAS "${PROJECT_VERSION}")
  set(_rc ${CMAKE_CURRENT_BINARY_DIR}/${target}-info.rc)
  configure_file(${KV_COMMON_DIR}/ProgramInfo.rc.in ${_rc} @ONLY)
  target_sources(${target} PRIVATE ${_rc})
  set_property(SOURCE ${_rc} APPEND PROPERTY OBJECT_DEPENDS ${KV_MANIFEST})
  set_property(GLOBAL APPEND PROPERTY KV_RELEASE_FILES ${KV_PROGRAM_FILE})

  # Print the size of every release executable after it is linked.
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E echo_append "size of ${target}: "
    COMMAND stat -c "%s bytes" $<TARGET_FILE:${target}>)
  if(P_SIZE_BUDGET AND KV_WIN32)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -DFILE=$<TARGET_FILE:${target}> -DBUDGET=${P_SIZE_BUDGET}
              -DENFORCE=${KV_STUB_SIZE_ENFORCE} -P ${CMAKE_SOURCE_DIR}/cmake/SizeBudget.cmake
      VERBATIM)
  endif()
endfunction()

# kv_delay_load(target DLLS dll... LIBS lib...): the target loads these system
# libraries on the first call into them instead of at start-up. Import
# libraries named like the system's, made from the system's own with the
# delay-load thunks and put in a folder searched first, take every use of them
# in the target's link (its libraries' too) through the runtime's delay-load
# helper. Only libraries of the system's KnownDLLs list belong here: the
# helper loads them by name, and tests/release/check-imports refuses any other.
# LIBS names the static libraries linked into the target, which the i686 link
# needs (scripts/delay-keep); after each link every delay-import slot is
# checked to point at its thunk (scripts/pe-delay-imports --check).
function(kv_delay_load target)
  cmake_parse_arguments(D "" "" "DLLS;LIBS" ${ARGN})
  set(_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}-delayimp)
  file(MAKE_DIRECTORY ${_dir})
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(_imp "__imp__")  # i686: "__imp__Name@N", imported as "Name"
    set(_kill_at -k)
  else()
    set(_imp "__imp_")
    set(_kill_at "")
  endif()
  set(_defs)
  foreach(_dll ${D_DLLS})
    find_library(KV_IMPLIB_${_dll} NAMES lib${_dll}.a REQUIRED)
    execute_process(COMMAND ${CMAKE_NM} ${KV_IMPLIB_${_dll}} OUTPUT_VARIABLE _syms
                    COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL " I ${_imp}[^\n]+" _names "${_syms}")
    list(TRANSFORM _names REPLACE " I ${_imp}" "")
    list(REMOVE_DUPLICATES _names)
    list(JOIN _names "\n" _names)
    file(WRITE ${_dir}/${_dll}.def "LIBRARY ${_dll}.dll\nEXPORTS\n${_names}\n")
    execute_process(COMMAND ${CMAKE_DLLTOOL} ${_kill_at} -d ${_dir}/${_dll}.def
                            -y ${_dir}/lib${_dll}.a COMMAND_ERROR_IS_FATAL ANY)
    list(APPEND _defs ${_dir}/${_dll}.def)
  endforeach()
  target_link_directories(${target} BEFORE PRIVATE ${_dir})
  # The i686 linker keeps a thunk only when its own symbol is referenced, and
  # code compiled against the system headers names just the import slot:
  # each function called so is named to the linker before the link.
  if(KV_WIN32)
    set(_keep ${_dir}/keep.rsp)
    file(TOUCH ${_keep})
    set(_files $<TARGET_OBJECTS:${target}>)
    foreach(_lib ${D_LIBS})
      list(APPEND _files $<TARGET_FILE:${_lib}>)
    endforeach()
    add_custom_command(TARGET ${target} PRE_LINK
      COMMAND ${CMAKE_SOURCE_DIR}/scripts/delay-keep ${CMAKE_OBJDUMP} ${_keep} ${_defs} -- ${_files}
      VERBATIM COMMAND_EXPAND_LISTS)
    target_link_options(${target} PRIVATE @${_keep})
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/pe-delay-imports --check $<TARGET_FILE:${target}>
    VERBATIM)
endfunction()

# kv_release_file(name): a release file made otherwise (a setup built by the
# package builder), checked with the programs by tests/release.
function(kv_release_file name)
  set_property(GLOBAL APPEND PROPERTY KV_RELEASE_FILES ${name})
endfunction()
include(PeHeader)

# ---------------------------------------------------------------- fuzzing
# kv_fuzz_target(NAME SOURCES src... LIBS lib... SEEDS dir [DICT file]
#                [MAX_LEN bytes])
#   A libFuzzer target (sanitizer tree only) over the sources of the given
#   libraries: each of our static libraries, and those it links, is compiled
#   once more for fuzzing (coverage instrumentation and KV_FUZZING, under
#   which the product's huge limits are small, e.g. the inflate cap), so the
#   unit tests keep the real values. SEEDS is the target's seed corpus in the
#   repository, DICT its dictionary. `make test` runs the target briefly
#   (KV_FUZZ_SMOKE_SECONDS); `make fuzz` runs every target for FUZZ_SECONDS
#   (scripts/run-fuzz, which reads ${CMAKE_BINARY_DIR}/fuzz-targets.txt).
set(KV_FUZZ_SMOKE_SECONDS 4 CACHE STRING "seconds of each fuzz target in make test")
function(kv_fuzz_target name)
  if(NOT KV_SANITIZE)
    return()
  endif()
  cmake_parse_arguments(F "" "SEEDS;DICT;MAX_LEN" "SOURCES;LIBS" ${ARGN})
  if(NOT F_SEEDS OR NOT IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${F_SEEDS})
    message(FATAL_ERROR "fuzz target ${name}: SEEDS must name its seed folder")
  endif()
  set(seeds ${CMAKE_CURRENT_SOURCE_DIR}/${F_SEEDS})
  set(dict "")
  if(F_DICT)
    set(dict ${CMAKE_CURRENT_SOURCE_DIR}/${F_DICT})
  endif()
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
  target_compile_definitions(${name} PRIVATE KV_FUZZING)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/fuzz)
  target_link_libraries(${name} PRIVATE kv_warnings)
  # The libraries may still grow sources later in their folders: they are
  # copied and linked once the whole project is read (_kv_fuzz_finish).
  set_property(TARGET ${name} PROPERTY KV_FUZZ_LIBS ${F_LIBS})
  get_property(names GLOBAL PROPERTY KV_FUZZ_NAMES)
  if(NOT names)
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _kv_fuzz_finish)
    add_custom_target(fuzz_targets)
  endif()
  set_property(GLOBAL APPEND PROPERTY KV_FUZZ_NAMES ${name})
  set_property(GLOBAL APPEND PROPERTY KV_FUZZ_LIST
               "${name}|$<TARGET_FILE:${name}>|${seeds}|${dict}|${F_MAX_LEN}")
  add_dependencies(fuzz_targets ${name})
  add_test(NAME ${name}
           COMMAND ${KV_SCRIPTS}/fuzz-target ${name} $<TARGET_FILE:${name}>
                   ${KV_FUZZ_SMOKE_SECONDS} ${CMAKE_BINARY_DIR}/fuzz-smoke/${name} --fresh
                   ${seeds} "${dict}" "${F_MAX_LEN}")
  set_tests_properties(${name} PROPERTIES TIMEOUT 120 LABELS "native;fuzz")
endfunction()

function(_kv_fuzz_finish)
  get_property(names GLOBAL PROPERTY KV_FUZZ_NAMES)
  foreach(name ${names})
    get_target_property(libs ${name} KV_FUZZ_LIBS)
    foreach(lib ${libs})
      _kv_fuzz_copy(${lib} copy)
      target_link_libraries(${name} PRIVATE ${copy})
    endforeach()
  endforeach()
  get_property(list GLOBAL PROPERTY KV_FUZZ_LIST)
  list(JOIN list "\n" text)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzz-targets.txt CONTENT "${text}\n")
endfunction()

# The fuzzing copy of library `lib` (made once): its sources, include
# folders, definitions and options, linked to the copies of the libraries
# it links (other link items as they are).
function(_kv_fuzz_copy lib out)
  set(copy ${lib}.fuzz)
  set(${out} ${copy} PARENT_SCOPE)
  if(TARGET ${copy})
    return()
  endif()
  get_target_property(dir ${lib} SOURCE_DIR)
  get_target_property(srcs ${lib} SOURCES)
  set(abs "")
  foreach(s ${srcs})
    if(NOT IS_ABSOLUTE ${s})
      set(s ${dir}/${s})
    endif()
    list(APPEND abs ${s})
  endforeach()
  add_library(${copy} STATIC ${abs})
  foreach(p INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES COMPILE_DEFINITIONS
            INTERFACE_COMPILE_DEFINITIONS COMPILE_OPTIONS)
    get_target_property(v ${lib} ${p})
    if(v)
      set_property(TARGET ${copy} PROPERTY ${p} "${v}")
    endif()
  endforeach()
  target_compile_options(${copy} PRIVATE -fsanitize=fuzzer-no-link)
  target_compile_definitions(${copy} PRIVATE KV_FUZZING)
  get_target_property(deps ${lib} LINK_LIBRARIES)
  foreach(d ${deps})
    if(TARGET ${d})
      get_target_property(type ${d} TYPE)
      get_target_property(imported ${d} IMPORTED)
      if(type STREQUAL "STATIC_LIBRARY" AND NOT imported)
        _kv_fuzz_copy(${d} d)
      endif()
    endif()
    if(d)
      target_link_libraries(${copy} PUBLIC ${d})
    endif()
  endforeach()
endfunction()

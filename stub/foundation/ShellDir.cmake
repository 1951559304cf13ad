# Directory macros, shell folders and the run-time values they read; part of
# the foundation libraries (included at the end of this folder's
# CMakeLists.txt).
if(TARGET stub_foundation_core)
  target_sources(stub_foundation_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ShellDir.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/RunTimeDir.cpp)
endif()
if(KV_WIN AND TARGET stub_foundation)
  target_sources(stub_foundation PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ShellDir_win.cpp)
endif()

kv_native_test(shelldir_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ShellDir_test.cpp
               LIBS stub_foundation_core)

if(TARGET stub_foundation)
  kv_win_test(shelldir_win_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ShellDir_win_test.cpp
              LIBS stub_foundation LOCALE en)
endif()

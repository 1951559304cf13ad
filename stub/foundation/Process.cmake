# Process handling, part of the foundation libraries (included at the end of
# this folder's CMakeLists.txt).
if(TARGET stub_foundation_core)
  target_sources(stub_foundation_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/Process.cpp)
endif()
if(KV_WIN AND TARGET stub_foundation)
  target_sources(stub_foundation PRIVATE ${CMAKE_CURRENT_LIST_DIR}/Process_win.cpp)
endif()

kv_native_test(process_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/Process_test.cpp
               LIBS stub_foundation_core)

if(KV_WIN64)
  # A program for the tests to find, signal and end: its windows and exit
  # codes tell which window received what.
  add_executable(process_target WIN32 ${CMAKE_CURRENT_LIST_DIR}/ProcessTestTarget.cpp)
  target_link_libraries(process_target PRIVATE kv_warnings)
  target_link_options(process_target PRIVATE -static)
endif()
if(TARGET stub_foundation)
  kv_win_test(process_win_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/Process_win_test.cpp
              LIBS stub_foundation DEPENDS process_target)
endif()

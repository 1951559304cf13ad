# The update agent's downloads and auto-inform (included from
# stub/CMakeLists.txt once the agent, net, package and ui libraries exist).
if(NOT TARGET stub_agent_core OR NOT TARGET stub_net_core OR NOT TARGET stub_package_core)
  return()
endif()
set(_dl ${CMAKE_CURRENT_LIST_DIR})

add_library(stub_audownload_core STATIC ${_dl}/AUDownload.cpp ${_dl}/AUInform.cpp)
target_include_directories(stub_audownload_core PUBLIC ${_dl})
target_compile_options(stub_audownload_core PRIVATE -fno-exceptions -fno-rtti)
target_link_libraries(stub_audownload_core PUBLIC stub_agent_core stub_net_core stub_package_core
                      PRIVATE kv_warnings)
if(KV_WIN)
  target_link_libraries(stub_audownload_core PRIVATE kv_release)
endif()

kv_native_test(AUDownload_test SOURCES ${_dl}/AUDownload_test.cpp LIBS stub_audownload_core)

if(KV_WIN)
  add_library(stub_audownload STATIC ${_dl}/AUDownload_win.cpp ${_dl}/AUInform_win.cpp)
  target_compile_options(stub_audownload PRIVATE -fno-exceptions -fno-rtti)
  target_link_libraries(stub_audownload PUBLIC stub_audownload_core stub_agent stub_net stub_ui
                        stub_package stub_testmode stub_foundation PRIVATE kv_warnings kv_release)
endif()

if(KV_WIN64)
  # Against nginx on 127.0.0.1, serving files the test copies into its root;
  # packages with tokens come from the package builder (tools/pack).
  set(_srv ${CMAKE_CURRENT_BINARY_DIR}/audownload-http)
  kv_win_test(AUDownload_win_test SOURCES ${_dl}/AUDownload_win_test.cpp
              LIBS stub_audownload pack_core TIMEOUT 300)
  set_property(TEST AUDownload_win_test APPEND PROPERTY ENVIRONMENT "KV_HTTP_DIR=${_srv}")
  add_test(NAME audownload_http_start
           COMMAND ${CMAKE_SOURCE_DIR}/stub/net/http-fixture start ${_srv})
  add_test(NAME audownload_http_stop
           COMMAND ${CMAKE_SOURCE_DIR}/stub/net/http-fixture stop ${_srv})
  set_tests_properties(audownload_http_start PROPERTIES FIXTURES_SETUP audownload_http
                       LABELS win TIMEOUT 60)
  set_tests_properties(audownload_http_stop PROPERTIES FIXTURES_CLEANUP audownload_http
                       LABELS win TIMEOUT 60)
  set_tests_properties(AUDownload_win_test PROPERTIES FIXTURES_REQUIRED audownload_http)
endif()

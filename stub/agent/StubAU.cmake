# The update cycle in the running agent (included from stub/CMakeLists.txt
# after the downloads).
if(KV_WIN AND TARGET stub_audownload)
  add_library(stub_au STATIC ${CMAKE_CURRENT_LIST_DIR}/StubAU_win.cpp)
  target_compile_options(stub_au PRIVATE -fno-exceptions -fno-rtti)
  target_link_libraries(stub_au PUBLIC stub_audownload stub_agent stub_foundation stub_ui stub_net
                        PRIVATE kv_warnings kv_release)
endif()

# Extraction (UnPack) and, on Windows, the setup run around it. Included from
# this folder's CMakeLists.txt after the package libraries exist.
add_library(stub_unpack_core STATIC UnPack.cpp)
target_include_directories(stub_unpack_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_options(stub_unpack_core PRIVATE -fno-exceptions -fno-rtti)
target_link_libraries(stub_unpack_core PUBLIC stub_package_core PRIVATE kv_warnings kv_release)

kv_native_test(UnPack_test SOURCES UnPack_test.cpp LIBS stub_unpack_core pack_core)

if(KV_WIN)
  add_library(stub_unpack STATIC UnPack_win.cpp)
  target_compile_options(stub_unpack PRIVATE -fno-exceptions -fno-rtti)
  target_link_libraries(stub_unpack PUBLIC stub_unpack_core stub_package stub_foundation stub_ui
                        PRIVATE kv_warnings kv_release)
endif()

# The setup run around extraction.
add_library(stub_setup_core STATIC StubSetup.cpp)
target_compile_options(stub_setup_core PRIVATE -fno-exceptions -fno-rtti)
target_link_libraries(stub_setup_core PUBLIC stub_package_core stub_language_core
                      PRIVATE kv_warnings kv_release)
kv_native_test(StubSetup_test SOURCES StubSetup_test.cpp LIBS stub_setup_core pack_core)

if(KV_WIN)
  add_library(stub_setup STATIC StubSetup_win.cpp)
  target_compile_options(stub_setup PRIVATE -fno-exceptions -fno-rtti)
  target_link_libraries(stub_setup PUBLIC stub_setup_core stub_unpack stub_agent stub_net stub_foundation
                        PRIVATE kv_warnings kv_release)
endif()

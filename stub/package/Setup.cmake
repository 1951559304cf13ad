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

# Publisher signatures: the portable checks and text forms (every tree), the
# system's CNG (Windows trees), their tests over one table of cases, and the
# signed fixture the Windows tests check (made by the host pack at build time:
# CNG only verifies, signing happens on the publisher's machine).
add_library(stub_signature_core STATIC Signature.cpp)
target_include_directories(stub_signature_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_options(stub_signature_core PRIVATE -fno-exceptions -fno-rtti)
target_link_libraries(stub_signature_core PUBLIC stub_package_core PRIVATE kv_warnings kv_release)

if(KV_WIN)
  add_library(stub_signature STATIC Signature_win.cpp)
  target_compile_options(stub_signature PRIVATE -fno-exceptions -fno-rtti)
  target_link_libraries(stub_signature PUBLIC stub_signature_core stub_foundation
                        PRIVATE kv_warnings kv_release)
endif()

kv_native_test(signature_test SOURCES Signature_test.cpp SignatureCases.cpp
               LIBS stub_signature_core pack_core)
if(TARGET signature_test)
  target_compile_definitions(signature_test PRIVATE KV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()

if(KV_WIN)
  if(NOT KV_PACK)
    message(FATAL_ERROR "KV_PACK (the host build of pack) is needed to sign the test fixtures")
  endif()
  set(_fx ${CMAKE_CURRENT_BINARY_DIR}/signature-fixtures)
  set(_src ${CMAKE_CURRENT_SOURCE_DIR}/fixtures)
  add_custom_command(
    OUTPUT ${_fx}/release-2.info.sig
    COMMAND rm -rf ${_fx}
    COMMAND mkdir -p ${_fx}
    COMMAND ${KV_PACK} keygen --no-passphrase ${_fx}/publisher.key ${_fx}/publisher.pub
    COMMAND ${KV_PACK} keygen --no-passphrase ${_fx}/other.key ${_fx}/other.pub
    COMMAND cp ${_src}/release-2.info ${_src}/release-2.bin ${_fx}/
    COMMAND ${KV_PACK} sign --key ${_fx}/publisher.key ${_fx}/release-2.info
    DEPENDS ${KV_PACK} ${_src}/release-2.info ${_src}/release-2.bin
    COMMENT "Signing the signature test fixture with the host pack"
    VERBATIM)
  add_custom_target(signature_fixtures ALL DEPENDS ${_fx}/release-2.info.sig)

  # Runs the table through this tree's CNG; the i686 smoke set starts it.
  add_executable(signature_probe SignatureProbe.cpp SignatureCases.cpp)
  target_link_libraries(signature_probe PRIVATE stub_signature pack_core kv_warnings)
  target_link_options(signature_probe PRIVATE -static)
  add_dependencies(signature_probe signature_fixtures)
endif()

if(KV_WIN64)
  kv_win_test(signature_win_test SOURCES Signature_win_test.cpp SignatureCases.cpp
              LIBS stub_signature pack_core kv_driver DEPENDS signature_fixtures signature_probe)
elseif(KV_WIN32)
  kv_add_wine_test(signature_win_test.i686 ${KV_WIN64_DIR}/bin/signature_win_test.exe en ""
                   "${CMAKE_BINARY_DIR}" "smoke-i686" --gtest_filter=SignatureProbe.*)
endif()

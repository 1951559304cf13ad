# kv_move_pe_header(target): after `target` is linked, move its PE header to
# offset 256 so bytes 248..255 of the DOS header are free for the package end
# (tools/pehdr). The tool is built with the host compiler, in the cross trees
# too, since it runs during the build.
include_guard(GLOBAL)

set(KV_PEHDR_DIR ${CMAKE_SOURCE_DIR}/tools/pehdr)
set(KV_PEHDR_TOOL ${CMAKE_BINARY_DIR}/host/move-pe-header)

function(kv_move_pe_header target)
  if(NOT KV_WIN)
    return()
  endif()
  if(NOT TARGET kv_move_pe_header_tool)
    find_program(KV_HOST_CXX NAMES c++ g++ REQUIRED)
    add_custom_command(
      OUTPUT ${KV_PEHDR_TOOL}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host
      COMMAND ${KV_HOST_CXX} -std=c++17 -O2 -Wall -Wextra
              ${KV_PEHDR_DIR}/PeMove.cpp ${KV_PEHDR_DIR}/MovePeHeaderMain.cpp
              -o ${KV_PEHDR_TOOL}
      DEPENDS ${KV_PEHDR_DIR}/PeMove.cpp ${KV_PEHDR_DIR}/PeMove.h
              ${KV_PEHDR_DIR}/MovePeHeaderMain.cpp
      COMMENT "Building the host tool move-pe-header"
      VERBATIM)
    add_custom_target(kv_move_pe_header_tool DEPENDS ${KV_PEHDR_TOOL})
  endif()
  add_dependencies(${target} kv_move_pe_header_tool)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${KV_PEHDR_TOOL} $<TARGET_FILE:${target}>
    COMMENT "Moving the PE header of ${target} to 256"
    VERBATIM)
endfunction()

# cmake -DFILE=path -DBUDGET=bytes [-DENFORCE=ON] -P SizeBudget.cmake
# Prints the file's size against its budget. With ENFORCE, a file over its
# budget fails the step (and so the build) with the figure, and is removed:
# left in place, it would count as built and the next build would pass.
file(SIZE "${FILE}" size)
get_filename_component(name "${FILE}" NAME)
math(EXPR over "${size} - ${BUDGET}")
if(over GREATER 0)
  set(text "${name}: ${size} bytes, ${over} bytes over its budget of ${BUDGET} bytes")
  if(ENFORCE)
    file(REMOVE "${FILE}")
    message(FATAL_ERROR "${text}")
  endif()
  message("${text} (reported only: KV_STUB_SIZE_ENFORCE is off)")
else()
  math(EXPR left "0 - ${over}")
  message("${name}: ${size} bytes, within its budget of ${BUDGET} bytes (${left} to spare)")
endif()

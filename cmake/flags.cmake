# The engine's results are fixed to the bit: no contraction into fused
# multiply-adds, no fast-math, and on 32-bit x86 SSE2 instead of the x87's
# extended precision.
set(MORVEL_FP_FLAGS -ffp-contract=off -fno-fast-math)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86)$")
  list(APPEND MORVEL_FP_FLAGS -msse2 -mfpmath=sse)
endif()
add_compile_options(${MORVEL_FP_FLAGS})

# Warnings for the project's own code; targets add this interface library.
add_library(morvel_warnings INTERFACE)
target_compile_options(morvel_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow=local -Wconversion
                                                 -Wno-sign-conversion -Werror=return-type -Werror=switch)

set(MORVEL_SANITIZE "" CACHE STRING "Sanitizers to build with: address,undefined or thread")
if(MORVEL_SANITIZE)
  add_compile_options(-fsanitize=${MORVEL_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${MORVEL_SANITIZE})
endif()

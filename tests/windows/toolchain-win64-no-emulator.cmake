# The 64-bit Windows build as a machine without wine sees it: a cross build
# with no emulator to run its own programs. scripts/ci/30-windows.sh checks
# that it still yields the whole plug-in folder.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/toolchain-win64.cmake)
unset(CMAKE_CROSSCOMPILING_EMULATOR)

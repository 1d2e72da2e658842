# Shared part of the mingw-w64 toolchain files: the including file sets
# MORVEL_MINGW_TRIPLE, CMAKE_SYSTEM_PROCESSOR and MORVEL_WINEARCH.
set(CMAKE_SYSTEM_NAME Windows)

# The posix thread model: the win32 one of this compiler has no std::mutex.
set(CMAKE_C_COMPILER ${MORVEL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MORVEL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MORVEL_MINGW_TRIPLE}-windres)
set(MORVEL_OBJDUMP ${MORVEL_MINGW_TRIPLE}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${MORVEL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes and winpthread linked in: a plug-in or test program
# needs no DLL beside it but the system's own.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -static)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -static)

# Windows programs built here run under wine, each build in a prefix of its own.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh ${MORVEL_WINEARCH}
                                  ${CMAKE_BINARY_DIR}/wineprefix)

# 32-bit Windows with mingw-w64.
set(MORVEL_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(MORVEL_WINEARCH win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)

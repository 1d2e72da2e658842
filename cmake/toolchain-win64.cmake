# 64-bit Windows with mingw-w64.
set(MORVEL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MORVEL_WINEARCH win64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)

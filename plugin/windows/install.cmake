# The Windows install: the DLL, the factory bank and a readme in one folder,
# .reg files that tell the effect where that folder is, and an installer that
# does both.
math(EXPR bits "${CMAKE_SIZEOF_VOID_P} * 8")
set(MORVEL_BITS ${bits} CACHE INTERNAL "The DLL's width, and so the registry view it reads")

# The most bytes of its folder, in UTF-8, the effect reads: its buffer, less
# the terminator.
file(STRINGS ${PROJECT_SOURCE_DIR}/platform/platform.h limitLine REGEX "kBankFolderLimit = [0-9]+")
string(REGEX REPLACE ".*kBankFolderLimit = ([0-9]+).*" "\\1" bufferSize "${limitLine}")
math(EXPR folderLimit "${bufferSize} - 1")
set(MORVEL_FOLDER_LIMIT ${folderLimit} CACHE INTERNAL "The most bytes of its folder (UTF-8) the effect reads")

set(MORVEL_WINDOWS_INSTALL_FOLDER ""
    CACHE STRING "The folder the install's .reg files name; empty for VstPlugins\\morvel in the Program Files folder of each")

# morvel_write_install_reg(out folder VIEW native|wow64): a .reg file that
# sets the registry value "path" to folder, a Windows path, in one registry
# view: the native one, which a DLL of Windows' own width reads, or the
# 32-bit view of 64-bit Windows (Wow6432Node), which a 32-bit DLL reads
# there. One file never writes both, so importing one cannot redirect the
# other DLL. The file is UTF-16LE with a byte-order mark, the form regedit
# reads any folder name from; REGEDIT4 files are read in the ANSI code page.
function(morvel_write_install_reg out folder)
  cmake_parse_arguments(ARG "" "VIEW" "" ${ARGN})
  string(LENGTH "${folder}" bytes)
  if(bytes GREATER MORVEL_FOLDER_LIMIT)
    message(FATAL_ERROR "${folder}: the effect reads at most ${MORVEL_FOLDER_LIMIT} bytes (UTF-8) of its folder")
  endif()
  if(ARG_VIEW STREQUAL "native")
    set(key "SOFTWARE\\larkhollow\\morvel Demo")
  elseif(ARG_VIEW STREQUAL "wow64")
    set(key "SOFTWARE\\Wow6432Node\\larkhollow\\morvel Demo")
  else()
    message(FATAL_ERROR "morvel_write_install_reg: VIEW is native or wow64, not '${ARG_VIEW}'")
  endif()
  string(REPLACE "\\" "\\\\" escaped "${folder}")
  string(ASCII 239 187 191 byteOrderMark)
  set(text "${byteOrderMark}Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\${key}]\n\"path\"=\"${escaped}\"\n")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${out}.utf8 "${text}")
  execute_process(COMMAND iconv -f UTF-8 -t UTF-16LE ${out}.utf8 OUTPUT_FILE ${out} RESULT_VARIABLE failed)
  file(REMOVE ${out}.utf8)
  if(failed)
    message(FATAL_ERROR "iconv could not write ${out} as UTF-16LE")
  endif()
endfunction()

# morvel_install_folder(out programFiles): the folder a .reg file names,
# VstPlugins\morvel under programFiles unless the cache names another.
function(morvel_install_folder out programFiles)
  set(folder "${MORVEL_WINDOWS_INSTALL_FOLDER}")
  if(NOT folder)
    set(folder "${programFiles}\\VstPlugins\\morvel")
  endif()
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()

# morvel_install_reg(name folder view): writes and installs the .reg file
# name; MORVEL_REG_FILES lists them all.
set(MORVEL_REG_FILES "" CACHE INTERNAL "")
function(morvel_install_reg name folder view)
  morvel_write_install_reg(${PROJECT_BINARY_DIR}/${name} "${folder}" VIEW ${view})
  install(FILES ${PROJECT_BINARY_DIR}/${name} DESTINATION .)
  set(MORVEL_REG_FILES ${MORVEL_REG_FILES} ${name} CACHE INTERNAL "The .reg files of the install")
endfunction()

# The .reg file for a DLL of Windows' own width (the 64-bit DLL on 64-bit
# Windows, the 32-bit one on 32-bit Windows) writes the native view; the
# tests' wine prefix is such a Windows, so they install with it. On 64-bit
# Windows a 32-bit DLL has a file of its own.
if(MORVEL_BITS EQUAL 32)
  set(nativeReg morvel-32-bit-windows.reg)
else()
  set(nativeReg morvel-64-bit-view.reg)
endif()
morvel_install_folder(nativeFolder "C:\\Program Files")
morvel_install_reg(${nativeReg} "${nativeFolder}" native)
set(MORVEL_NATIVE_REG ${nativeReg} CACHE INTERNAL "The .reg file of the native view")
set(MORVEL_NATIVE_INSTALL_FOLDER "${nativeFolder}" CACHE INTERNAL "The folder that .reg file names")
if(MORVEL_BITS EQUAL 32)
  morvel_install_folder(wow64Folder "C:\\Program Files (x86)")
  morvel_install_reg(morvel-32-bit-view.reg "${wow64Folder}" wow64)
endif()

configure_file(${CMAKE_CURRENT_LIST_DIR}/README.txt.in ${PROJECT_BINARY_DIR}/README.txt NEWLINE_STYLE CRLF @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)

include(${CMAKE_CURRENT_LIST_DIR}/installer.cmake)

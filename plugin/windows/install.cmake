# The Windows install: the DLL, the factory bank beside it and a .reg file
# that tells the effect where that folder is.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(defaultFolder "C:\\Program Files (x86)\\VstPlugins\\morvel")
else()
  set(defaultFolder "C:\\Program Files\\VstPlugins\\morvel")
endif()
set(MORVEL_WINDOWS_INSTALL_FOLDER "${defaultFolder}"
    CACHE STRING "The folder on the Windows machine that the install's .reg file registers")

# morvel_write_install_reg(out folder): a .reg file that sets the registry
# value "path" to folder, a Windows path.
function(morvel_write_install_reg out folder)
  string(LENGTH "${folder}" length)
  if(length GREATER 199)
    message(FATAL_ERROR "${folder}: the effect reads at most 199 characters of its folder")
  endif()
  string(REPLACE "\\" "\\\\" escaped "${folder}")
  set(key "SOFTWARE\\larkhollow\\morvel Demo")
  set(text "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\${key}]\n\"path\"=\"${escaped}\"\n")
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    # A 32-bit program on 64-bit Windows reads the 32-bit view of the
    # registry, which regedit there writes under Wow6432Node.
    string(REPLACE "SOFTWARE\\larkhollow" "SOFTWARE\\Wow6432Node\\larkhollow" wow64Key "${key}")
    string(APPEND text "\n[HKEY_LOCAL_MACHINE\\${wow64Key}]\n\"path\"=\"${escaped}\"\n")
  endif()
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${out} "${text}")
endfunction()

morvel_write_install_reg(${PROJECT_BINARY_DIR}/morvel-install.reg "${MORVEL_WINDOWS_INSTALL_FOLDER}")
install(FILES ${PROJECT_BINARY_DIR}/morvel-install.reg DESTINATION .)

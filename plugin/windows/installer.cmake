# The target `installer`: morvel-<version>-win32-setup.exe (or win64) in the
# build folder, made with NSIS from what `cmake --install` lays out, so the
# installer holds exactly the files of the install.
find_program(MORVEL_MAKENSIS makensis)
set(MORVEL_INSTALLER ${PROJECT_BINARY_DIR}/morvel-${PROJECT_VERSION}-win${MORVEL_BITS}-setup.exe
    CACHE INTERNAL "The installer the target installer writes")
set(stage ${PROJECT_BINARY_DIR}/installer-stage)
set(MORVEL_INSTALLER_STAGE ${stage} CACHE INTERNAL "The install the installer is made from")
if(MORVEL_MAKENSIS)
  set(makensis ${MORVEL_MAKENSIS})
else()
  set(makensis ${CMAKE_COMMAND} -E echo "makensis not found: install Debian's nsis" COMMAND false)
endif()
add_custom_command(
  OUTPUT ${MORVEL_INSTALLER}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
  COMMAND ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR} --prefix ${stage}
  COMMAND ${makensis} -V2 -DVERSION=${PROJECT_VERSION} -DBITS=${MORVEL_BITS} -DSTAGE=${stage}
          -DFOLDER_LIMIT=${MORVEL_FOLDER_LIMIT} -DOUTFILE=${MORVEL_INSTALLER} ${CMAKE_CURRENT_LIST_DIR}/installer.nsi
  DEPENDS morvel morvel_factory_bank ${CMAKE_CURRENT_LIST_DIR}/installer.nsi ${PROJECT_BINARY_DIR}/README.txt
          ${PROJECT_SOURCE_DIR}/LICENSE
  COMMENT "Building the installer ${MORVEL_INSTALLER}"
  VERBATIM)
add_custom_target(installer DEPENDS ${MORVEL_INSTALLER})

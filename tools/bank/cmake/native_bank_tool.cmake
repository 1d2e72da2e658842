# The bank tool built for the machine that runs the build, from these same
# sources with its own compiler: the tree configured again outside the cross
# toolchain with MORVEL_BANK_TOOL_ONLY, which holds the bank format and the
# tool alone. Without a compiler for this machine the configure stops here,
# as no configuration may leave the plug-in folder without its bank.
function(morvel_native_bank_tool outCommand)
  find_program(MORVEL_NATIVE_CXX NAMES c++ g++ clang++ DOC "The compiler for this machine's morvel-bank")
  if(NOT MORVEL_NATIVE_CXX)
    message(FATAL_ERROR "This cross build cannot run its programs (no CMAKE_CROSSCOMPILING_EMULATOR) and finds no "
                        "compiler for this machine to build its bank tool with: set MORVEL_NATIVE_CXX to one, or "
                        "MORVEL_BANK_TOOL to a native morvel-bank, so the plug-in folder gets its factory bank.")
  endif()
  include(ExternalProject)
  set(binary ${CMAKE_CURRENT_BINARY_DIR}/native)
  ExternalProject_Add(morvel_native_bank_tool
                      SOURCE_DIR ${PROJECT_SOURCE_DIR}
                      BINARY_DIR ${binary}
                      CMAKE_ARGS -DCMAKE_CXX_COMPILER=${MORVEL_NATIVE_CXX} -DCMAKE_BUILD_TYPE=Release
                                 -DMORVEL_BANK_TOOL_ONLY=ON
                      BUILD_COMMAND ${CMAKE_COMMAND} --build ${binary} --target morvel-bank
                      BUILD_ALWAYS ON
                      BUILD_BYPRODUCTS ${binary}/tools/bank/morvel-bank
                      INSTALL_COMMAND "")
  set(${outCommand} ${binary}/tools/bank/morvel-bank PARENT_SCOPE)
endfunction()

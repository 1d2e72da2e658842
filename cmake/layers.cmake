# Each library sees the headers of the layers it links, and no others: a
# layer's headers are reached as "<layer>/name.h" through a folder of the
# build tree that holds one link, named after the layer, to its sources.
# An include of a layer the target does not link fails to compile.
#
# morvel_expose_layer(target folder [INTERFACE]): target's users (and the
# target itself) include folder's headers as "folder/name.h".
function(morvel_expose_layer target folder)
  cmake_parse_arguments(ARG "INTERFACE" "" "" ${ARGN})
  string(REPLACE "/" "-" rootName ${folder})
  set(root ${PROJECT_BINARY_DIR}/layers/${rootName})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  if(ARG_INTERFACE)
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

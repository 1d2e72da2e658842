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

# The libraries each lower layer may link besides the build's own flags
# (morvel_warnings, morvel_common). A link outside its list fails the
# configuration, so a layer that formats and tools stand on never comes to
# depend on one of them: the bank tool and the LV2 Turtle writer link the
# bank format without the VST 2 effect, its editor or the GUI kit.
set(MORVEL_LAYER_LINKS
    "morvel_params:"
    "morvel_bank:morvel_params"
    "morvel_elementary:"
    "morvel_engine:morvel_elementary,morvel_params")

function(morvel_check_layer_links)
  foreach(rule ${MORVEL_LAYER_LINKS})
    string(REPLACE ":" ";" fields "${rule}")
    list(GET fields 0 target)
    list(LENGTH fields fieldCount)
    set(allowed morvel_warnings morvel_common)
    if(fieldCount GREATER 1)
      list(GET fields 1 listed)
      string(REPLACE "," ";" listed "${listed}")
      list(APPEND allowed ${listed})
    endif()
    get_target_property(links ${target} LINK_LIBRARIES)
    foreach(link ${links})
      if(link AND NOT link IN_LIST allowed)
        message(FATAL_ERROR "${target} links ${link}, which its layer may not use (cmake/layers.cmake)")
      endif()
    endforeach()
  endforeach()
endfunction()

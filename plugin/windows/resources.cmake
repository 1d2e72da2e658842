# The bitmap resources of morvel.dll. A bitmap not drawn yet is stood in for
# by a grey one of its size, found on the include path after resources/.
set(MORVEL_BITMAP_SIZES 118:620:177 119:13:20 120:13:20 121:13:20 122:13:16 123:13:20 124:9:7 125:9:8
                        126:8:14 128:31:4340 130:31:155 131:31:93 132:318:113)
set(placeholderDir ${PROJECT_BINARY_DIR}/placeholder-bitmaps)
set(bitmapFiles)
foreach(entry IN LISTS MORVEL_BITMAP_SIZES)
  string(REPLACE ":" ";" fields ${entry})
  list(GET fields 0 id)
  list(GET fields 1 width)
  list(GET fields 2 height)
  set(real ${PROJECT_SOURCE_DIR}/resources/bitmaps/${id}.bmp)
  if(EXISTS ${real})
    list(APPEND bitmapFiles ${real})
  else()
    file(MAKE_DIRECTORY ${placeholderDir}/bitmaps)
    execute_process(COMMAND ${PROJECT_SOURCE_DIR}/cmake/placeholder-bmp.sh ${width} ${height}
                            ${placeholderDir}/bitmaps/${id}.bmp COMMAND_ERROR_IS_FATAL ANY)
    list(APPEND bitmapFiles ${placeholderDir}/bitmaps/${id}.bmp)
    message(STATUS "resources/bitmaps/${id}.bmp missing: using a placeholder")
  endif()
endforeach()

set(rcFile ${PROJECT_SOURCE_DIR}/resources/morvel.rc)
target_sources(morvel PRIVATE ${rcFile})
set_source_files_properties(${rcFile} PROPERTIES OBJECT_DEPENDS "${bitmapFiles}")
target_include_directories(morvel PRIVATE
                           "$<$<COMPILE_LANGUAGE:RC>:${PROJECT_SOURCE_DIR}/resources;${placeholderDir}>")

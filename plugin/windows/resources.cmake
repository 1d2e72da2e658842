# morvel_add_bitmap_resources(target): the editor's bitmaps as resources of
# the target; the resource compiler finds the files named in the script on
# its include path.
function(morvel_add_bitmap_resources target)
  set(rcFile ${PROJECT_SOURCE_DIR}/resources/morvel.rc)
  file(GLOB bitmapFiles ${PROJECT_SOURCE_DIR}/resources/bitmaps/*.bmp)
  target_sources(${target} PRIVATE ${rcFile})
  set_source_files_properties(${rcFile} TARGET_DIRECTORY ${target} PROPERTIES OBJECT_DEPENDS "${bitmapFiles}")
  target_include_directories(${target} PRIVATE "$<$<COMPILE_LANGUAGE:RC>:${PROJECT_SOURCE_DIR}/resources>")
endfunction()

morvel_add_bitmap_resources(morvel)

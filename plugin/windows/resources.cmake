# The bitmap resources of morvel.dll; the resource compiler finds the files
# named in the script on its include path.
set(rcFile ${PROJECT_SOURCE_DIR}/resources/morvel.rc)
file(GLOB bitmapFiles ${PROJECT_SOURCE_DIR}/resources/bitmaps/*.bmp)
target_sources(morvel PRIVATE ${rcFile})
set_source_files_properties(${rcFile} PROPERTIES OBJECT_DEPENDS "${bitmapFiles}")
target_include_directories(morvel PRIVATE "$<$<COMPILE_LANGUAGE:RC>:${PROJECT_SOURCE_DIR}/resources>")

# Writes OUTPUT, a C++ source holding the <id>.bmp files of BITMAP_DIR as byte
# arrays in one table of resources/embedded_bitmaps.h: SCALE 1 the panel's own
# pictures (ids below 500), SCALE 2 those only the LV2 UI draws: its strip
# below the panel (500 up) and every picture drawn at twice the resolution
# (ids 1000 above their twins, as the GUI kit's kDoubleScaleResourceOffset
# has it). Run with cmake -P.
if(SCALE EQUAL 2)
  set(table kEmbeddedExtraBitmaps)
else()
  set(table kEmbeddedBitmaps)
endif()
file(GLOB files "${BITMAP_DIR}/*.bmp")
list(SORT files)
set(arrays "")
set(entries "")
set(count 0)
foreach(path IN LISTS files)
  get_filename_component(id "${path}" NAME_WE)
  if(NOT id MATCHES "^[0-9]+$")
    continue()
  endif()
  if((SCALE EQUAL 2 AND id LESS 500) OR (NOT SCALE EQUAL 2 AND id GREATER_EQUAL 500))
    continue()
  endif()
  file(READ "${path}" hex HEX)
  file(SIZE "${path}" size)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n"
         bytes "${bytes}")
  string(APPEND arrays "const unsigned char kBitmap${id}[] = {\n${bytes}};\n\n")
  string(APPEND entries "    {${id}, kBitmap${id}, ${size}},\n")
  math(EXPR count "${count} + 1")
endforeach()
if(count EQUAL 0)
  # An empty table still links; every lookup then fails.
  set(entries "    {0, nullptr, 0},\n")
endif()
file(WRITE "${OUTPUT}.tmp"
     "// Generated from the bitmaps by resources/embed_bitmaps.cmake; do not edit.\n"
     "#include \"resources/embedded_bitmaps.h\"\n\nnamespace {\n\n${arrays}}  // namespace\n\n"
     "const EmbeddedBitmap ${table}[] = {\n${entries}};\n"
     "const std::size_t ${table}Count = ${count};\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")

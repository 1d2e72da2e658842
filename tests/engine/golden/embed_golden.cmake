# Turns the golden text files into one C++ source, so the test needs no file
# at run time (it also runs cross-compiled, under wine).
#   cmake -DOUTPUT=golden_data.cpp -DINPUTS="a.txt|b.txt" -P embed_golden.cmake
string(REPLACE "|" ";" inputs "${INPUTS}")
set(arrays "")
set(entries "")
set(number 0)
foreach(input IN LISTS inputs)
  get_filename_component(name "${input}" NAME_WE)
  file(READ "${input}" text)
  string(REGEX REPLACE "#[^\n]*\n" "" text "${text}")
  string(REGEX REPLACE "([0-9a-fA-F]+)" "0x\\1u," words "${text}")
  string(APPEND arrays "const std::uint32_t golden${number}[] = {\n${words}};\n")
  string(APPEND entries "    {\"${name}\", golden${number}, sizeof golden${number} / sizeof golden${number}[0]},\n")
  math(EXPR number "${number} + 1")
endforeach()
file(WRITE "${OUTPUT}.tmp" "// Generated from tests/engine/golden/*.txt by embed_golden.cmake; do not edit.
#include \"tests/engine/golden/golden_data.h\"

namespace {
${arrays}}  // namespace

const GoldenData kGoldenData[] = {
${entries}    {nullptr, nullptr, 0},
};
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")

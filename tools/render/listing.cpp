#include "tools/render/listing.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> programNames(EffectRack& rack) {
  const int selected = rack.currentProgram();
  std::vector<std::string> names;
  for (int program = 0; program < rack.numPrograms(); ++program) names.push_back(rack.programName(program));
  rack.selectProgram(selected);
  return names;
}

}  // namespace

void printListing(EffectRack& rack, std::FILE* out) {
  // The names first: reading them switches programs, and a switch re-sends
  // the stored values, so what follows shows the selected program unchanged.
  const std::vector<std::string> names = programNames(rack);
  std::fprintf(out, "parameters of program %d \"%s\":\n", rack.currentProgram(),
               rack.currentProgramName().c_str());
  std::fprintf(out, "  %5s  %-12s %-10s %s\n", "index", "name", "display", "value");
  for (int index = 0; index < rack.numParameters(); ++index)
    std::fprintf(out, "  %5d  %-12s %-10s %g\n", index, rack.parameterName(index).c_str(),
                 rack.parameterDisplay(index).c_str(), double(rack.parameterValue(index)));
  std::fprintf(out, "programs:\n");
  for (size_t program = 0; program < names.size(); ++program)
    std::fprintf(out, "  %5zu  %s\n", program, names[program].c_str());
}

#include "lv2/ui/ui_turtle.h"

#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <string>

#include "lv2/ports.h"
#include "lv2/ui/ui_uris.h"

namespace {

std::string uri(const std::string& text) { return "<" + text + ">"; }

}  // namespace

void writeUiManifest(std::ostream& out) {
  // One panel serves both plug-ins, finding each one's ports by its layout.
  for (const lv2port::PortLayout& layout : lv2port::kLayouts)
    out << "\n" << uri(layout.uri) << "\n\t" << uri(LV2_UI__ui) << " " << uri(lv2ui::kUiUri) << " .\n";
  out << "\n"
      << uri(lv2ui::kUiUri) << "\n"
      << "\ta " << uri(LV2_UI__X11UI) << " ;\n"
      << "\t" << uri(LV2_UI__binary) << " " << uri(lv2ui::kUiBinary) << " ;\n"
      << "\t<http://www.w3.org/2000/01/rdf-schema#seeAlso> " << uri(lv2ui::kUiTurtle) << " .\n";
}

// The panel needs the host's window to sit in and its idle calls to draw
// and take input; its size never changes once open, and it brackets drags
// where the host offers that. A host's scale factor picks the panel drawn
// at 1x or at 2x. The host sends it the Current Cutoff output.
void writeUiTurtle(std::ostream& out) {
  out << "@prefix lv2: <" LV2_CORE_PREFIX "> .\n"
      << "@prefix opts: <" LV2_OPTIONS_PREFIX "> .\n"
      << "@prefix ui: <" LV2_UI_PREFIX "> .\n"
      << "@prefix urid: <" LV2_URID_PREFIX "> .\n\n"
      << uri(lv2ui::kUiUri) << "\n"
      << "\ta ui:X11UI ;\n"
      << "\tlv2:requiredFeature ui:parent , ui:idleInterface ;\n"
      << "\tlv2:optionalFeature ui:touch , ui:fixedSize , ui:noUserResize , opts:options , urid:map ;\n"
      << "\topts:supportedOption ui:scaleFactor ;\n"
      << "\tlv2:extensionData ui:idleInterface ;\n"
      << "\tui:portNotification";
  for (const lv2port::PortLayout& layout : lv2port::kLayouts)
    out << (&layout == lv2port::kLayouts ? " [\n" : " , [\n") << "\t\tui:plugin " << uri(layout.uri) << " ;\n"
        << "\t\tlv2:symbol \"" << lv2port::symbolOf(layout, lv2port::currentCutoff(0)) << "\" ;\n"
        << "\t\tui:protocol ui:floatProtocol\n"
        << "\t]";
  out << " .\n";
}

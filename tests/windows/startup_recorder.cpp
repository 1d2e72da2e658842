/*
 * Routes a module's message boxes and registry opens to functions that note each call in two lists
 * shared by the whole process. The constructor swaps the imports and keeps the earlier addresses,
 * and the destructor writes them back. Recorders that overlap on one module must therefore end in
 * reverse order, or a stale address is restored.
 */
#include "tests/windows/startup_recorder.h"

#include "tests/windows/import_patch.h"

namespace {

int WINAPI recordMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  // A null text or caption is stored as an empty string, since std::string cannot be built from
  // null.
  StartupRecorder::messageBoxes().push_back({owner, text ? text : "", caption ? caption : "", type});
  return IDOK;
}

using RegOpenKeyFunction = LSTATUS(WINAPI*)(HKEY, LPCSTR, DWORD, REGSAM, PHKEY);

LSTATUS WINAPI recordRegOpenKey(HKEY parent, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result) {
  // Noted before the real call, so an open that fails is recorded too.
  StartupRecorder::registryAccess().push_back(access);
  // Not through this program's own imports, which may be patched too.
  static const auto system = reinterpret_cast<RegOpenKeyFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("advapi32.dll"), "RegOpenKeyExA")));
  return system(parent, subKey, options, access, result);
}

LSTATUS WINAPI recordRegOpenKeyHidingProduct(HKEY parent, LPCSTR subKey, DWORD options, REGSAM access,
                                             PHKEY result) {
  // Only this exact path under HKEY_LOCAL_MACHINE is hidden, in any letter case; the attempt is
  // still recorded, and other keys go on to the system.
  if (parent == HKEY_LOCAL_MACHINE && subKey && lstrcmpiA(subKey, "SOFTWARE\\larkhollow\\morvel Demo") == 0) {
    StartupRecorder::registryAccess().push_back(access);
    return ERROR_FILE_NOT_FOUND;
  }
  return recordRegOpenKey(parent, subKey, options, access, result);
}

}  // namespace

// module is declared first and so is set before the two replaceImport calls that read it.
StartupRecorder::StartupRecorder(HMODULE patched, ProductKey productKey)
    : module(patched),
      originalMessageBox(replaceImport(module, "user32.dll", "MessageBoxA", reinterpret_cast<void*>(recordMessageBox))),
      originalRegOpenKey(replaceImport(module, "advapi32.dll", "RegOpenKeyExA",
                                       productKey == ProductKey::kHidden
                                           ? reinterpret_cast<void*>(recordRegOpenKeyHidingProduct)
                                           : reinterpret_cast<void*>(recordRegOpenKey))) {
  clear();
}

StartupRecorder::~StartupRecorder() {
  if (originalMessageBox) replaceImport(module, "user32.dll", "MessageBoxA", originalMessageBox);
  if (originalRegOpenKey) replaceImport(module, "advapi32.dll", "RegOpenKeyExA", originalRegOpenKey);
}

// Built on first use, so a recorder at namespace scope can fill it before main. The constructor's
// clear() also makes sure that both lists outlive such a recorder.
std::vector<RecordedMessageBox>& StartupRecorder::messageBoxes() {
  static std::vector<RecordedMessageBox> recorded;
  return recorded;
}

std::vector<REGSAM>& StartupRecorder::registryAccess() {
  static std::vector<REGSAM> recorded;
  return recorded;
}

void StartupRecorder::clear() {
  messageBoxes().clear();
  registryAccess().clear();
}

/*
 * Finds one imported function in the headers of a module already loaded in this process and swaps
 * the address its calls go through. replaceImport locates the DLL's descriptor, searches its names
 * for the function and leaves the write to swapSlot. The address it returns is what a caller
 * passes back in to undo the change.
 */
#include "tests/windows/import_patch.h"

#include <cstring>

namespace {

template <typename T>
T* at(HMODULE module, DWORD rva) {
  return reinterpret_cast<T*>(reinterpret_cast<BYTE*>(module) + rva);
}

const IMAGE_IMPORT_DESCRIPTOR* importsOf(HMODULE module, const char* dll) {
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
  const auto* nt = at<const IMAGE_NT_HEADERS>(module, DWORD(dos->e_lfanew));
  const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (directory.VirtualAddress == 0) return nullptr;
  // The table ends with an entry whose Name is zero. DLL names are compared without regard to
  // case, as Windows treats them.
  for (auto* entry = at<const IMAGE_IMPORT_DESCRIPTOR>(module, directory.VirtualAddress); entry->Name; ++entry)
    if (_stricmp(at<const char>(module, entry->Name), dll) == 0) return entry;
  return nullptr;
}

void* swapSlot(ULONG_PTR* slot, void* replacement) {
  DWORD oldProtection = 0;
  // The import table may be read-only once loaded, so the slot is made writable just for the swap.
  if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &oldProtection)) return nullptr;
  void* previous = reinterpret_cast<void*>(*slot);
  *slot = reinterpret_cast<ULONG_PTR>(replacement);
  VirtualProtect(slot, sizeof *slot, oldProtection, &oldProtection);
  return previous;
}

}  // namespace

void* replaceImport(HMODULE module, const char* dll, const char* function, void* replacement) {
  if (!module) return nullptr;
  const IMAGE_IMPORT_DESCRIPTOR* entry = importsOf(module, dll);
  // The loader has overwritten the address table with real addresses, so the function names can be
  // read only through the original table.
  if (!entry || !entry->OriginalFirstThunk) return nullptr;
  // The name table and the address table run in parallel.
  auto* names = at<const IMAGE_THUNK_DATA>(module, entry->OriginalFirstThunk);
  auto* addresses = at<IMAGE_THUNK_DATA>(module, entry->FirstThunk);
  for (; names->u1.AddressOfData; ++names, ++addresses) {
    // An import by ordinal carries no name to compare.
    if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
    const auto* byName = at<const IMAGE_IMPORT_BY_NAME>(module, DWORD(names->u1.AddressOfData));
    if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0)
      return swapSlot(&addresses->u1.Function, replacement);
  }
  return nullptr;
}

// Watches a loaded plug-in's start-up as its user would see it: the message
// boxes it shows (answered at once, so none waits for a person) and the
// access it asks for when it opens registry keys (passed on unchanged, or
// with the product's key hidden).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct RecordedMessageBox {
  HWND owner;
  std::string text;
  std::string caption;
  UINT type;
};

// Whether the watched module finds the product's registry key as the
// registry holds it, or finds no such key.
enum class ProductKey { kAsRegistered, kHidden };

class StartupRecorder {
 public:
  // Patches `module`'s imports of MessageBoxA and RegOpenKeyExA; the
  // destructor puts the original ones back. All recorders share one record,
  // which a new recorder clears.
  explicit StartupRecorder(HMODULE module, ProductKey productKey = ProductKey::kAsRegistered);
  ~StartupRecorder();
  StartupRecorder(const StartupRecorder&) = delete;
  StartupRecorder& operator=(const StartupRecorder&) = delete;

  // Whether the module imports both functions, so that nothing escapes.
  bool watching() const { return originalMessageBox && originalRegOpenKey; }

  static std::vector<RecordedMessageBox>& messageBoxes();
  static std::vector<REGSAM>& registryAccess();
  static void clear();

 private:
  HMODULE module;
  void* originalMessageBox;
  void* originalRegOpenKey;
};

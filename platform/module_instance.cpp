/*
 * Keeps one pointer for the whole library, null until set.
 */
#include "platform/module_instance.h"

namespace {
void* storedInstance = nullptr;
}

void* moduleInstance() { return storedInstance; }

void setModuleInstance(void* instance) { storedInstance = instance; }

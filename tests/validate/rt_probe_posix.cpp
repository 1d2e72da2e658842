// Finds the preloaded interposer through the global symbol scope, and makes
// the forbidden calls its self-test needs.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <new>

#include "rt_probe.h"

namespace {

// A name that no loaded object defines gives null, so without the preloaded interposer the program
// still links and starts, and the lookups come back empty.
template <typename F>
F lookUp(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

// Volatile, so the compiler can neither see through nor drop the calls.
void* volatile sink = nullptr;
void* (*volatile allocateFn)(std::size_t) = std::malloc;
void (*volatile releaseFn)(void*) = std::free;

}  // namespace

RtProbe::RtProbe() {
  functionsFn = lookUp<int (*)()>("morvel_rt_functions");
  nameFn = lookUp<const char* (*)(int)>("morvel_rt_name");
  countFn = lookUp<unsigned long long (*)(int)>("morvel_rt_count");
  resetFn = lookUp<void (*)()>("morvel_rt_reset");
  leaveFn = lookUp<void (*)()>("morvel_rt_leave");
  // The enter function is looked up last, and only once the other five are present, so an
  // interposer that lacks one of them never supplies it.
  if (functionsFn && nameFn && countFn && resetFn && leaveFn) enterFn = lookUp<void (*)()>("morvel_rt_enter");
}

const char* RtProbe::howToEnable() { return "run with LD_PRELOAD=<build>/tests/validate/libmorvel_rt_interposer.so"; }

std::vector<std::pair<std::string, bool>> RtProbe::selfTest() const {
  static const char* const kExpected[] = {"malloc", "free", "operator new", "operator delete",
                                          "pthread_mutex_lock", "write"};
  std::vector<std::pair<std::string, bool>> seen;
  std::mutex mutex;
  reset();
  enter();
  sink = allocateFn(64);
  releaseFn(sink);
  sink = ::operator new(64);
  ::operator delete(sink);
  mutex.lock();
  mutex.unlock();
  // The descriptor is invalid, so the call fails without output, yet it still goes through the
  // write symbol.
  [[maybe_unused]] const auto written = ::write(-1, "", 0);
  // Leaving comes before counted(), because building the result lists allocates too and must not
  // mix with the calls made on purpose.
  leave();
  const auto counts = counted();
  for (const char* name : kExpected) {
    bool counted = false;
    for (const auto& entry : counts) counted = counted || entry.first == name;
    seen.emplace_back(name, counted);
  }
  reset();
  return seen;
}

// Values shared between the host's threads without locks. Each access is one
// whole, relaxed atomic load or store: the machine code stays a plain move,
// and the race is defined behaviour that ThreadSanitizer accepts.
#pragma once

#include <atomic>

template <typename T>
inline T relaxedLoad(const T& value) {
  return std::atomic_ref<T>(const_cast<T&>(value)).load(std::memory_order_relaxed);
}

template <typename T>
inline void relaxedStore(T& target, T value) {
  std::atomic_ref<T>(target).store(value, std::memory_order_relaxed);
}

// Stores value only while target still holds expected's bits, so a store
// from another thread in between is kept.
template <typename T>
inline void relaxedReplace(T& target, T expected, T value) {
  std::atomic_ref<T>(target).compare_exchange_strong(expected, value, std::memory_order_relaxed);
}

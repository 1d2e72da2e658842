// The interface of the real-time interposer: a library preloaded into the
// validator that counts calls to allocation, locking and system-call
// functions made by a thread while that thread has its watch flag raised.
// The validator finds these functions at run time, so it still runs without
// the preload and then reports the check as not run.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Raise and lower the calling thread's flag; calls nest.
void morvel_rt_enter(void);
void morvel_rt_leave(void);

// The number of watched functions; the name and the count of calls made
// under a raised flag of function i; clearing every count.
int morvel_rt_functions(void);
const char* morvel_rt_name(int i);
unsigned long long morvel_rt_count(int i);
void morvel_rt_reset(void);

#ifdef __cplusplus
}
#endif

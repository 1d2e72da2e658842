// The engine's passes come in two builds: the SSE2 one, and the AVX2 one
// chosen where the machine has AVX2 and FMA. A test of their results runs
// in each build this machine runs.
#pragma once

#include <gtest/gtest.h>

#include "engine/lanes.h"

template <typename Check>
void inEachLaneBuild(Check check) {
  const bool wide = haveWideLanes();
  for (const bool useWide : {false, true}) {
    if (useWide && !wide) continue;
    SCOPED_TRACE(useWide ? "AVX2" : "SSE2");
    useWideLanes(useWide);
    check();
  }
  useWideLanes(wide);
}

/*
 * Records the callbacks that effects make to their host and answers them. createEffect runs the
 * entry point and then stores the host in the descriptor's resvd1, where the static callback finds
 * it and passes the call on to answer. A mutex guards the record, so one thread may read copies of
 * it while another adds calls.
 */
#include "host/test_host.h"

namespace {

// The host that is creating an effect: callbacks made from inside the entry
// point come before the descriptor can name its host.
thread_local TestHost* constructingHost = nullptr;

TestHost* hostOf(AEffect* effect) {
  if (effect && effect->resvd1) return reinterpret_cast<TestHost*>(effect->resvd1);
  return constructingHost;
}

}  // namespace

AEffect* TestHost::createEffect(PluginEntry entry) {
  if (!entry) return nullptr;
  constructingHost = this;
  AEffect* effect = entry(&TestHost::callback);
  constructingHost = nullptr;
  if (effect) effect->resvd1 = reinterpret_cast<VstIntPtr>(this);
  return effect;
}

VstIntPtr VSTCALLBACK TestHost::callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                         void*, float opt) {
  // With no host in the descriptor and none constructing on this thread, the call goes unrecorded
  // and returns 0.
  TestHost* host = hostOf(effect);
  return host ? host->answer(opcode, index, value, opt) : 0;
}

VstIntPtr TestHost::answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, float opt) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    recorded.push_back({opcode, index, value, opt});
  }
  return opcode == audioMasterVersion ? versionAnswer : 0;
}

std::vector<HostCall> TestHost::calls() const {
  std::lock_guard<std::mutex> lock(mutex);
  return recorded;
}

std::vector<HostCall> TestHost::callsOf(VstInt32 opcode) const {
  std::vector<HostCall> matching;
  // calls() hands back a copy, so the lock is not held while filtering.
  for (const HostCall& call : calls())
    if (call.opcode == opcode) matching.push_back(call);
  return matching;
}

void TestHost::clearCalls() {
  std::lock_guard<std::mutex> lock(mutex);
  recorded.clear();
}

// Registration of the benchmarks that load effects through host/.
#pragma once

#include <string>

// The plug-in measured: MORVEL_PLUGIN when set, otherwise this build's.
std::string morvelPath();
// The peer, LSP's Surge Filter Mono: MORVEL_BENCH_PEER when set, otherwise
// where Debian's lsp-plugins-vst installs it.
std::string peerPath();

void registerEffectBenchmarks(bool withPeer);

// The stages behind the filter in the order the chain runs them, written
// once: the block engine's recursion and its passes behind the filter, its
// sample-by-sample fallback and the plain per-sample form all follow this
// list. Each stage counts as on only when its switch is exactly 1.0.
#pragma once

#include <array>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/stages.h"
#include "params/parameters.h"
#include "params/program.h"

// A stage in the chain: its state, its switch, the tuning it takes from the
// record's values, and whether it feeds back into itself (its output needs
// the one before), which keeps it in the filter's recursion, sample after
// sample. One that does not also has a form over groups of lanes.
struct ReducerLink {
  template <typename Value>
  using State = BasicReducer<Value>;
  using Tuning = ReducerTuning;
  static constexpr bool kFeedsBack = false;
  static constexpr float AutoFilterProgram::*kSwitch = &AutoFilterProgram::redOn;
  static Tuning tuning(const AutoFilterProgram& v) { return {v.red, v.redAmount}; }
  template <bool fused, typename S>
  static double step(S& state, double signal, const Tuning& tuning) {
    return state.step(signal, tuning);
  }
};

struct EqualiserLink {
  template <typename Value>
  using State = BasicEqualiser<Value>;
  using Tuning = EqualiserTuning;
  static constexpr bool kFeedsBack = true;
  static constexpr float AutoFilterProgram::*kSwitch = &AutoFilterProgram::eqOn;
  static Tuning tuning(const AutoFilterProgram& v) { return Tuning(v.eqFreq); }
  template <bool fused, typename S>
  static double step(S& state, double signal, const Tuning& tuning) {
    return state.template step<fused>(signal, tuning);
  }
};

struct SmoothingLink {
  template <typename Value>
  using State = BasicSmoothing<Value>;
  using Tuning = SmoothingTuning;
  static constexpr bool kFeedsBack = false;
  static constexpr float AutoFilterProgram::*kSwitch = &AutoFilterProgram::intOn;
  static Tuning tuning(const AutoFilterProgram& v) { return Tuning(v.interpol); }
  template <bool fused, typename S>
  static double step(S& state, double signal, const Tuning& tuning) {
    return state.step(signal, tuning);
  }
};

// A set of the chain's stages, one bit per place in it.
using StageSet = unsigned;

template <typename... Links>
struct StageList {
  static constexpr int kCount = sizeof...(Links);
  template <int place>
  using At = std::tuple_element_t<place, std::tuple<Links...>>;
  template <typename Value>
  using States = std::tuple<typename Links::template State<Value>...>;
  using Tunings = std::tuple<typename Links::Tuning...>;
  // A form of every stage, Form<Parameter, Link>.
  template <template <typename, typename> class Form, typename Parameter>
  using Each = std::tuple<Form<Parameter, Links>...>;

  template <typename Link>
  static constexpr int placeOf = [] {
    constexpr bool kIs[] = {std::is_same_v<Link, Links>...};
    int place = 0;
    while (!kIs[place]) ++place;
    return place;
  }();

  static Tunings tunings(const AutoFilterProgram& values) { return {Links::tuning(values)...}; }

  static StageSet stagesOn(const AutoFilterProgram& values) {
    return forEachPlace([&]<int... s>(std::integer_sequence<int, s...>) {
      return ((StageSet(isOn(values.*At<s>::kSwitch)) << s) | ... | 0u);
    });
  }

  // The stages that run in the recursion: every one that is on up to the
  // last that is on and feeds back. The rest that are on run behind it.
  static constexpr StageSet inRecursion(StageSet on) {
    StageSet upTo = 0;
    for (int s = 0; s < kCount; ++s)
      if ((on >> s & 1) && feedsBack(s)) upTo = (2u << s) - 1;
    return on & upTo;
  }

  static constexpr bool feedsBack(int place) {
    constexpr bool kFeeds[] = {Links::kFeedsBack...};
    return kFeeds[place];
  }

  // Every set inRecursion can give, in increasing order: the chunk runs the
  // engine instantiates, one per filter type and set.
  static constexpr int kRecursionSetCount = [] {
    int count = 0;
    for (StageSet on = 0; on < (1u << kCount); ++on) count += inRecursion(on) == on;
    return count;
  }();
  static constexpr std::array<StageSet, kRecursionSetCount> kRecursionSets = [] {
    std::array<StageSet, kRecursionSetCount> sets{};
    int n = 0;
    for (StageSet on = 0; on < (1u << kCount); ++on)
      if (inRecursion(on) == on) sets[n++] = on;
    return sets;
  }();
  static constexpr int recursionSetIndex(StageSet set) {
    int index = 0;
    while (kRecursionSets[index] != set) ++index;
    return index;
  }

  // The signal through the stages of `set`, in chain order; a set known when
  // compiled (a std::integral_constant) leaves the steps of its own stages
  // only.
  template <bool fused = false, typename Set, typename States>
  static double run(Set set, States& states, double signal, const Tunings& tunings) {
    forEachPlace([&]<int... s>(std::integer_sequence<int, s...>) {
      ((signal = (StageSet(set) >> s & 1) ? stepAt<s, fused>(states, signal, tunings) : signal), ...);
    });
    return signal;
  }

  template <int place, bool fused, typename States>
  static double stepAt(States& states, double signal, const Tunings& tunings) {
    return At<place>::template step<fused>(std::get<place>(states), signal, std::get<place>(tunings));
  }

  // The states with their values held in another type.
  template <typename To, typename From>
  static States<To> as(const States<From>& states) {
    return std::apply([](const auto&... state) { return States<To>{state.template as<To>()...}; }, states);
  }

  template <typename F>
  static constexpr decltype(auto) forEachPlace(F&& f) {
    return f(std::make_integer_sequence<int, kCount>{});
  }
};

using ChainBehindFilter = StageList<ReducerLink, EqualiserLink, SmoothingLink>;
template <typename Value>
using StagesBehindFilter = ChainBehindFilter::States<Value>;


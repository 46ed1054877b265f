// The summary of process_bench: medians over the rounds of every case, the
// derived costs and the goals, as Markdown tables.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "tools/bench/process_bench.h"

namespace {

// Stands for a figure that was not measured. It carries through every sum and ratio below, so a
// missing case prints as nan and its goal counts as not met.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Sorts its own copy, because the stored series must keep their run order for the pair-by-pair
// tables. An even count gives the mean of the middle two: 1, 2, 4, 9 gives 3.
double median(std::vector<double> v) {
  if (v.empty()) return kNaN;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Uses the first "model name" line of the processor list; if the file or the line is absent, the
// placeholder text is returned.
std::string cpuModel() {
  std::FILE* f = std::fopen("/proc/cpuinfo", "r");
  std::string model = "unknown CPU";
  if (!f) return model;
  char line[512];
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, "model name", 10) == 0) {
      const char* colon = std::strchr(line, ':');
      if (colon) {
        // The text starts after the colon and one space; the line's newline is then trimmed so
        // that it cannot break the heading.
        model = colon + 2;
        while (!model.empty() && (model.back() == '\n' || model.back() == ' ')) model.pop_back();
      }
      break;
    }
  }
  std::fclose(f);
  return model;
}

}  // namespace

// Returning true tells the benchmark library to go on with the runs, also when the console output
// is switched off.
bool Collector::ReportContext(const Context& context) {
  return echo_ ? benchmark::ConsoleReporter::ReportContext(context) : true;
}

// Files each run under its case name, so that the rounds of one case collect in one series for
// printSummary. Values are appended in the order the runs are reported, which is what lets index i
// of two series be treated as the same round.
void Collector::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    // A failed run has no usable time, so it is reported on stderr and kept out of the medians.
    if (run.error_occurred) {
      std::fprintf(stderr, "%s: %s\n", run.benchmark_name().c_str(), run.error_message.c_str());
      continue;
    }
    std::string name = run.benchmark_name();
    // Drops the round suffix, so plugin/16/round and whatever follows it become plugin/16, the key
    // the summary looks up. A name without the suffix stays whole, as rfind then gives npos.
    name = name.substr(0, name.rfind("/round"));
    // This is the CPU time per iteration in the run's own time unit; the summary prints it as ns
    // without converting.
    times[name].push_back(run.GetAdjustedCPUTime());
    for (const auto& [key, counter] : run.counters) counters[name][key].push_back(counter.value);
  }
  if (echo_)
    benchmark::ConsoleReporter::ReportRuns(runs);
  else
    std::fputc('.', stderr);
}

// Looks up each case by the name ReportRuns stored, so a renamed case shows up here as nan rather
// than as an error. The differences and ratios in the first tables are taken between medians,
// while the pair tables near the end work on single rounds. Everything goes to stdout, apart from
// the progress dots on stderr.
void printSummary(const Collector& c, int rounds, double caseTime) {
  auto t = [&](const std::string& name) {
    auto it = c.times.find(name);
    return it == c.times.end() ? kNaN : median(it->second);
  };
  auto counter = [&](const std::string& name, const char* key) {
    auto it = c.counters.find(name);
    if (it == c.counters.end()) return kNaN;
    auto k = it->second.find(key);
    return k == it->second.end() ? kNaN : median(k->second);
  };
  // Takes the largest value over all runs, where the median would hide a single slow call.
  auto counterMax = [&](const std::string& name, const char* key) {
    auto it = c.counters.find(name);
    if (it == c.counters.end()) return kNaN;
    auto k = it->second.find(key);
    return k == it->second.end() ? kNaN : *std::max_element(k->second.begin(), k->second.end());
  };
  // Builds the size part of a case name: 16 gives "/16", so "plugin" + n(16) is plugin/16.
  auto n = [](int32_t size) { return "/" + std::to_string(size); };

  std::printf("\nprocess_bench: %s; %s; %s\n", cpuModel().c_str(), QF_BENCH_COMPILER, QF_BENCH_FLAGS);
  std::printf("medians of %d interleaved rounds, %.2f s per case and round, mono, 48000 Hz; times in ns\n\n", rounds,
              caseTime);
  std::printf(
      "| block | plug-in /call | plug-in /sample | limit /call | JUCE IIR /call | plug-in / limit | "
      "plug-in / JUCE | 1 Cutoff change /call | 6 changes /call | silence /call |\n");
  std::printf("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  for (int32_t size : kBlockSizes) {
    const double p = t("plugin" + n(size)), l = t("limit" + n(size)), j = t("juce" + n(size));
    std::printf("| %d | %.1f | %.3f | %.1f | %.1f | %.3f | %.3f | %.1f | %.1f | %.1f |\n", size, p, p / size, l, j,
                p / l, p / j, t("cutoff" + n(size)), t("six" + n(size)), t("silence" + n(size)));
  }
  std::printf(
      "\nthe LV2 edition: run() per call through its descriptor, controls unchanged, beside the VST 3 process call "
      "and the limit loop\n\n");
  std::printf(
      "| block | run /call | run /sample | process /call | limit /call | run / limit | run / process | "
      "run with 1 Cutoff change /call |\n");
  std::printf("|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  for (int32_t size : kBlockSizes) {
    const double r = t("lv2" + n(size)), p = t("plugin" + n(size)), l = t("limit" + n(size));
    std::printf("| %d | %.1f | %.3f | %.1f | %.1f | %.3f | %.3f | %.1f |\n", size, r, r / size, p, l, r / l, r / p,
                t("lv2_cutoff" + n(size)));
  }
  // The longest block gives the cleanest cost per sample, since whatever a call costs once is
  // spread over 4096 samples.
  const double rate = t("limit/4096") / 4096.0;
  // What remains of a 16-sample call after its samples are paid for at the limit rate. With a rate
  // of 3 ns and a call of 70 ns, the fixed cost is 70 − 48 = 22 ns.
  const double fixed = t("plugin/16") - 16.0 * rate;
  const double fixedFlush = t("plugin_hostftz/16") - 16.0 * rate;
  const double floor = t("floor"), floorFlush = t("floor_hostftz");
  // Both cases share the block size, so the subtraction cancels the sample loop and the ordinary
  // call cost and leaves the price of the change.
  const double cutoffExtra = t("cutoff/16") - t("plugin/16");
  const double quiet = counter("latency_alone", "p999_ns"), loaded = counter("latency_contended", "p999_ns");
  std::printf("\n| measure | ns | goal |\n|---|---:|---|\n");
  std::printf("| limit loop rate at 4096 (per sample) | %.3f | |\n", rate);
  std::printf("| fixed cost per call: plug-in at 16 − 16 × limit rate (host FTZ/DAZ clear) | %.1f | ≤ floor + 15 |\n",
              fixed);
  std::printf("| mandatory floor (host FTZ/DAZ clear) | %.1f | |\n", floor);
  std::printf("| fixed cost − floor (host FTZ/DAZ clear) | %.1f | ≤ 15 |\n", fixed - floor);
  std::printf("| fixed cost per call (host FTZ/DAZ already set) | %.1f | |\n", fixedFlush);
  std::printf("| mandatory floor (host FTZ/DAZ already set) | %.1f | |\n", floorFlush);
  std::printf("| fixed cost − floor (host FTZ/DAZ already set) | %.1f | ≤ 15 |\n", fixedFlush - floorFlush);
  std::printf("| one Cutoff change per block, extra at 16 | %.1f | ≤ 80 |\n", cutoffExtra);
  std::printf(
      "| of which the host queue and the mapping (a Cutoff point whose value does not change), at 16 | %.1f | |\n",
      t("cutoff_same/16") - t("plugin/16"));
  std::printf("| six changes per block, extra at 16 | %.1f | |\n", t("six/16") - t("plugin/16"));
  std::printf("| getState + setState round trip | %.1f | |\n", t("state_roundtrip"));
  std::printf(
      "\nprocess calls at block 64, each timed with the steady clock (%d calls per run; ns; median over the "
      "processor pairs)\n\n",
      kLatencyCalls);
  std::printf(
      "| audio thread | other thread, without pause | p50 | p99.9 | max | p99.9 / alone | other thread's rounds |\n");
  std::printf("|---|---|---:|---:|---:|---:|---:|\n");
  // The first field is the key into the counters and the last names the row's baseline for the
  // p99.9 ratio. A baseline row names itself and so shows 1.00; the floor rows are measured
  // against the floor alone, not against the plug-in.
  const struct {
    const char* name;
    const char* audio;
    const char* other;
    const char* alone;
  } latencyRows[] = {
      {"latency_alone", "plug-in", "none", "latency_alone"},
      {"latency_contended", "plug-in", "getState + setState", "latency_alone"},
      {"latency_save", "plug-in", "getState only", "latency_alone"},
      {"latency_load", "plug-in", "setState only", "latency_alone"},
      {"latency_spin", "plug-in", "exchanges on memory of its own", "latency_alone"},
      {"latency_floor_alone", "floor + limit block", "none", "latency_floor_alone"},
      {"latency_floor_contended", "floor + limit block", "the same lock traffic on the floor's lock",
       "latency_floor_alone"},
  };
  for (const auto& row : latencyRows) {
    std::printf("| %s | %s | %.0f | %.0f | %.0f | %.2f | %.0f |\n", row.audio, row.other, counter(row.name, "p50_ns"),
                counter(row.name, "p999_ns"), counter(row.name, "max_ns"),
                counter(row.name, "p999_ns") / counter(row.alone, "p999_ns"), counter(row.name, "other_rounds"));
  }
  std::printf("\nlargest single call seen in any run: alone %.0f ns, with getState + setState %.0f ns\n",
              counterMax("latency_alone", "max_ns"), counterMax("latency_contended", "max_ns"));
  // Pair by pair: where the other thread sits decides most of it.
  auto series = [&](const char* name, const char* key) {
    // Returns the values in run order instead of a median. A missing case or counter gives an
    // empty series, which the callers test before printing.
    auto it = c.counters.find(name);
    return it == c.counters.end() || !it->second.count(key) ? std::vector<double>{} : it->second.at(key);
  };
  // The recorded CPU numbers set the rows: entry i is the processor the other thread was assigned
  // in run i, and the other series are read at the same index.
  const std::vector<double> pairCpu = series("latency_contended", "other_cpu");
  if (!pairCpu.empty()) {
    std::printf("\np99.9 per processor pair (audio thread on CPU %d), ns\n\n", placementAudioCpu());
    std::printf(
        "| other thread's CPU | plug-in alone | plug-in, getState + setState | plug-in, unrelated spin | "
        "floor alone | floor, same lock traffic |\n|---:|---:|---:|---:|---:|---:|\n");
    const std::vector<double> a = series("latency_alone", "p999_ns"), b = series("latency_contended", "p999_ns"),
                              sp = series("latency_spin", "p999_ns"), fa = series("latency_floor_alone", "p999_ns"),
                              fc = series("latency_floor_contended", "p999_ns");
    for (size_t i = 0; i < pairCpu.size(); ++i) {
      // A series with fewer runs than the CPU list fills its column with nan instead of being read
      // past its end.
      auto at = [i](const std::vector<double>& v) { return i < v.size() ? v[i] : kNaN; };
      std::printf("| %.0f | %.0f | %.0f | %.0f | %.0f | %.0f |\n", pairCpu[i], at(a), at(b), at(sp), at(fa), at(fc));
    }
  }
  // Pair by pair: the plug-in against the floor.
  auto perRound = [&](const char* a, const char* b, const char* key) {
    std::vector<double> ratios;
    // Divides run by run and stops at the shorter series. Taking the median of these ratios keeps
    // each pair of processors together: 200/100 and 900/300 give 2 and 3, median 2.5, while the
    // medians 550 and 200 would give 2.75. If both cases exist, both must hold the counter, as
    // at() throws for a missing key.
    auto ia = c.counters.find(a), ib = c.counters.find(b);
    if (ia == c.counters.end() || ib == c.counters.end()) return ratios;
    const auto &va = ia->second.at(key), &vb = ib->second.at(key);
    for (size_t i = 0; i < std::min(va.size(), vb.size()); ++i) ratios.push_back(va[i] / vb[i]);
    return ratios;
  };
  const std::vector<double> versusFloor = perRound("latency_contended", "latency_floor_contended", "p999_ns");
  const std::vector<double> versusFloorP50 = perRound("latency_contended", "latency_floor_contended", "p50_ns");
  // The guard is needed for the smallest and largest ratio below, which dereference an element
  // that an empty series does not have.
  if (!versusFloor.empty()) {
    std::printf("audio thread on CPU %d; the other thread on CPU", placementAudioCpu());
    auto cpus = c.counters.find("latency_contended");
    if (cpus != c.counters.end() && cpus->second.count("other_cpu"))
      for (double cpu : cpus->second.at("other_cpu")) std::printf(" %.0f", cpu);
    std::printf("\n");
    std::printf(
        "with getState + setState, plug-in / floor on the same pair, median of pairs: p50 %.2f×, p99.9 %.2f× "
        "(pairs from %.2f× to %.2f×)\n",
        median(versusFloorP50), median(versusFloor), *std::min_element(versusFloor.begin(), versusFloor.end()),
        *std::max_element(versusFloor.begin(), versusFloor.end()));
  }
  std::printf("\n| goal | measured | met |\n|---|---:|---|\n");
  // Judges the unrounded value, so 1.0504 against a limit of 1.05 prints as 1.050 and still says
  // no. A value equal to the limit passes, and nan fails because every ordered comparison with it
  // is false.
  auto goal = [](const char* what, double value, double limit, const char* unit) {
    std::printf("| %s ≤ %.2f%s | %.3f%s | %s |\n", what, limit, unit, value, unit, value <= limit ? "yes" : "no");
  };
  goal("plug-in / limit at 512", t("plugin/512") / t("limit/512"), 1.05, "×");
  goal("plug-in / limit at 4096", t("plugin/4096") / t("limit/4096"), 1.02, "×");
  goal("plug-in / JUCE IIR at 512", t("plugin/512") / t("juce/512"), 1.03, "×");
  goal("LV2 run / limit at 512", t("lv2/512") / t("limit/512"), 1.02, "×");
  // Here the limit is 1.0 at every block size: the LV2 run may cost no more than the process call.
  for (int32_t size : kBlockSizes) {
    const std::string what = "LV2 run / process call at " + std::to_string(size);
    goal(what.c_str(), t("lv2" + n(size)) / t("plugin" + n(size)), 1.0, "×");
  }
  goal("fixed cost − floor (FTZ/DAZ clear)", fixed - floor, 15.0, " ns");
  goal("fixed cost − floor (FTZ/DAZ set)", fixedFlush - floorFlush, 15.0, " ns");
  goal("one Cutoff change, extra", cutoffExtra, 80.0, " ns");
  // This is a ratio of two medians over all runs, unlike the pair-by-pair figures above.
  goal("p99.9 contended / alone", loaded / quiet, 2.0, "×");
  goal("the same for the floor + limit block",
       counter("latency_floor_contended", "p999_ns") / counter("latency_floor_alone", "p999_ns"), 2.0, "×");
}

// Google Benchmark of the INI engine through the settings object (TIniFile
// on the system's profile store): reading a key, reading a missing key,
// writing a key, and the reads and writes of a whole ordinary start (the
// daily launch decision), on settings files of the given sizes with the
// launcher's keys first and last. Prints the rows of the benchmark's table.
//   ini_engine_bench --work=DIR [--sizes="1K 1M 10M 100M"] [benchmark flags]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/settings_files.h"
#include "rotation/daily_launch.h"
#include "settings/calendar.h"
#include "settings/date_format.h"
#include "settings/profile_store.h"
#include "settings/settings_file.h"

namespace fs = std::filesystem;

namespace {

// Byte counts are kept as double, the type that benchmark::Counter takes.
struct IoCounters {
  double read = 0;
  double written = 0;
};

// Reads the kernel's lines of the form "rchar: 123". These two count the bytes passed through read
// and write calls, including those served from the page cache, so they are not disk traffic. If
// the file cannot be opened, the loop does not run and both counts stay 0.
IoCounters ProcessIo() {
  std::ifstream io("/proc/self/io");
  std::string name;
  double value;
  IoCounters counters;
  while (io >> name >> value) {
    if (name == "rchar:") counters.read = value;
    if (name == "wchar:") counters.written = value;
  }
  return counters;
}

// Built at the first call and shared by all cases. The date format is static as well, so it lasts
// as long as the context made from it.
const SettingsContext& Context() {
  static const DateFormatSettings date_format = LoadDateFormatSettings();
  static const SettingsContext context{SystemProfileStore(), date_format, SystemClock()};
  return context;
}

// Takes the decision's requests and does nothing, so that no program is started and no window
// opened while its reads and writes are measured.
class NoHost : public LaunchHost {
 public:
  void LaunchCall(const std::string&) override {}
  void QuitRequest() override {}
  void OpenFirstRunSetup() override {}
};

// One settings file to measure on. The template is never written to after main has made it, so the
// working file can be restored from it at any time.
struct Case {
  std::string template_file;  // the file as made
  std::string file;           // the file the benchmark works on
  uint64_t size;
};

// Runs `operation` once per iteration and counts the bytes it moved; with
// `fresh_file`, the file is made anew (untimed) before each iteration.
void Measure(benchmark::State& state, const Case& file_case, bool fresh_file,
             const std::function<void(int64_t iteration)>& operation) {
  // The library may call this function several times with different iteration counts; the copy
  // lets each call start from the same file.
  fs::copy_file(file_case.template_file, file_case.file, fs::copy_options::overwrite_existing);
  IoCounters moved;
  int64_t iteration = 0;
  for (auto _ : state) {
    // For an operation that changes what its next run would find. The copy is made while the clock
    // is paused and before the first counter reading, so it adds neither time nor bytes.
    if (fresh_file) {
      state.PauseTiming();
      fs::copy_file(file_case.template_file, file_case.file, fs::copy_options::overwrite_existing);
      state.ResumeTiming();
    }
    IoCounters before = ProcessIo();
    operation(iteration++);
    IoCounters after = ProcessIo();
    moved.read += after.read - before.read;
    moved.written += after.written - before.written;
  }
  // kAvgIterations divides the total by the iterations: 300 bytes in 3 iterations are reported as
  // 100.
  state.counters["read"] = benchmark::Counter(moved.read, benchmark::Counter::kAvgIterations);
  state.counters["written"] = benchmark::Counter(moved.written, benchmark::Counter::kAvgIterations);
  // Not a measurement: it hands the file size to TableReporter, which needs it for the multiples.
  state.counters["file"] = static_cast<double>(file_case.size);
}

void RegisterCase(const Case& file_case, const std::string& description) {
  struct Operation {
    const char* name;
    const char* program;
    bool fresh_file;
    std::function<void(const std::string& file, int64_t iteration)> run;
  };
  // Each operation makes its own TIniFile, so that is part of the measured time. DoNotOptimize
  // keeps the compiler from dropping a read whose result is not used.
  const std::vector<Operation> operations{
      {"read a key", "TIniFile", false,
       [](const std::string& file, int64_t) {
         TIniFile settings(file, Context());
         benchmark::DoNotOptimize(settings.ReadString("Programs", "0", ""));
       }},
      {"read a missing key", "TIniFile", false,
       [](const std::string& file, int64_t) {
         TIniFile settings(file, Context());
         benchmark::DoNotOptimize(settings.ReadString("Next", "Date", ""));
       }},
      {"write a key", "TIniFile", false,
       [](const std::string& file, int64_t iteration) {
         TIniFile settings(file, Context());
         // Alternates between two values, so that two successive writes in a run never store the
         // same text.
         settings.WriteString("today", "program", iteration % 2 == 0 ? "/bin/true" : "/bin/false");
       }},
      {"an ordinary start's reads and writes", "daily decision on TIniFile", true,
       [](const std::string& file, int64_t) {
         NoHost host;
         RunDailyLaunchDecision(file, Context(), host);
       }},
  };
  for (const Operation& operation : operations) {
    // The "|" separates the row's title from its program column; TableReporter splits the name
    // there, so neither part may contain one.
    std::string name =
        std::string("INI engine, ") + operation.name + ", " + description + "|" + operation.program;
    // The outer lambda copies the case and the operation, because it runs only after this function
    // has returned. The inner one may refer to them, as Measure is done with it before returning.
    // Wall-clock time decides how many iterations fill the 0.2 seconds.
    benchmark::RegisterBenchmark(
        name.c_str(),
        [file_case, operation](benchmark::State& state) {
          Measure(state, file_case, operation.fresh_file,
                  [&](int64_t iteration) { operation.run(file_case.file, iteration); });
        })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.2)
        ->UseRealTime();
  }
}

std::string Bytes(double bytes) {
  char text[64];
  if (bytes < 1024 * 1024) {
    std::snprintf(text, sizeof text, "%.1f KB", bytes / 1024);
  } else if (bytes < 1024.0 * 1024 * 1024) {
    std::snprintf(text, sizeof text, "%.1f MB", bytes / (1024 * 1024));
  } else {
    std::snprintf(text, sizeof text, "%.2f GB", bytes / (1024.0 * 1024 * 1024));
  }
  return text;
}

// Bytes with their multiple of the file, for files of 1 MB and more.
std::string BytesOfFile(double bytes, double file) {
  std::string text = Bytes(bytes);
  // Returning early for small files also keeps a size of 0 out of the division below. 3 MB moved
  // on a 1 MB file read "3.0 MB (3.00× file)".
  if (file < 1024 * 1024) return text;
  char multiple[32];
  std::snprintf(multiple, sizeof multiple, " (%.2f× file)", bytes / file);
  return text + multiple;
}

// Rows in the columns of the benchmark's table.
class TableReporter : public benchmark::BenchmarkReporter {
 public:
  // Returning true lets the benchmarks run; printing nothing here keeps standard output to table
  // rows.
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // The function name is the name as registered, without the suffixes the library adds for
      // settings such as the minimum time.
      std::string name = run.run_name.function_name;
      std::string program = name.substr(name.find('|') + 1);
      name = name.substr(0, name.find('|'));
      // A failed run is reported on standard error and gets no row. It must be skipped before the
      // counters are looked up, since at() throws for a missing one.
      if (run.error_occurred) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), run.error_message.c_str());
        continue;
      }
      double file = run.counters.at("file");
      // Times are per iteration in milliseconds, the unit set at registration. The blank cells
      // keep the row in line with table columns that are not filled here.
      std::printf("| %s | %s | %.2f | %.2f |  | %s | %s |  |  |  |  |  |\n", name.c_str(),
                  program.c_str(), run.GetAdjustedRealTime(), run.GetAdjustedCPUTime(),
                  BytesOfFile(run.counters.at("read"), file).c_str(),
                  BytesOfFile(run.counters.at("written"), file).c_str());
      std::fflush(stdout);
    }
  }
};

// Takes --work= and --sizes= out of the arguments Google Benchmark sees.
std::string TakeFlag(int& argc, char** argv, const char* prefix, const std::string& fallback) {
  std::string value = fallback;
  size_t length = std::strlen(prefix);
  // Starts at 1 to leave the program name in place. Arguments that do not match move forward over
  // the ones taken out, and argc shrinks to fit. If a flag is given twice, the last one counts.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], prefix, length) == 0) {
      value = argv[i] + length;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return value;
}

}  // namespace

// The order matters: our own flags are taken out before the library parses the rest, and the files
// are made and registered before the benchmarks run.
int main(int argc, char** argv) {
  std::string work = TakeFlag(argc, argv, "--work=", "");
  std::string sizes_text = TakeFlag(argc, argv, "--sizes=", "1K 1M 10M 100M");
  if (work.empty()) {
    std::fprintf(stderr, "usage: ini_engine_bench --work=DIR [--sizes=\"1K 1M\"]\n");
    return 2;
  }
  fs::create_directories(work);
  // Each size is made twice, with the launcher's keys first and last, and each file gets four
  // operations: four sizes make 32 benchmarks.
  for (uint64_t size : ParseSizes(sizes_text)) {
    for (KeysAt keys_at : {KeysAt::kFirst, KeysAt::kLast}) {
      std::string where = keys_at == KeysAt::kFirst ? "first" : "last";
      std::string stem = work + "/" + std::to_string(size) + "-" + where;
      Case file_case{stem + ".template", stem + ".ini", size};
      WriteFile(file_case.template_file, SettingsText(size, keys_at, "/bin/true"));
      RegisterCase(file_case, SizeName(size) + " file, launcher's keys " + where);
    }
  }
  benchmark::Initialize(&argc, argv);
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // Deletes the whole directory with everything in it, so --work must name one that holds nothing
  // else.
  fs::remove_all(work);
  return 0;
}

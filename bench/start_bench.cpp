// Measures whole starts of the launcher against the floors, and prints the
// rows of the benchmark's table (bench/README.md tells the columns):
//   start_bench header
//   start_bench linux --launcher P --start-floor P --toolkit-floor P --job-floor P
//                     --work DIR
//   start_bench wine  --launcher P.exe --start-floor P.exe --toolkit-floor P.exe
//                     --job-floor P.exe --started P.exe --work DIR
//   start_bench sizes --launcher P --start-floor P --toolkit-floor P --work DIR
//                     --sizes "1K 1M 10M 100M"
// Common options: --rounds N (measured rounds, default 20), --warmup N
// (default 3), --goals FILE (appends the verdict on each goal it measures),
// --log FILE (the programs' output). Every round starts each program once,
// in alternating order; ratios are the medians of the ratios within a round.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/settings_files.h"
#include "bench/start_runner.h"

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------- options

struct Options {
  // Kept as given; main compares it with the known modes only after the options have been parsed,
  // so a bad option is reported before an unknown mode.
  std::string mode;
  // Keyed by the option name without its dashes. A name given twice keeps its last value.
  std::map<std::string, std::string> values;
  int rounds = 20;
  int warmup = 3;

  // The lookup happens when a mode asks for the value, so a required option is missed only by a
  // mode that needs it; main turns the exception into exit code 1.
  std::string Get(const std::string& name) const {
    auto found = values.find(name);
    if (found == values.end()) throw std::invalid_argument("missing --" + name);
    return found->second;
  }
  std::string Get(const std::string& name, const std::string& fallback) const {
    auto found = values.find(name);
    return found == values.end() ? fallback : found->second;
  }
};

Options ParseOptions(int argc, char** argv) {
  if (argc < 2) throw std::invalid_argument("usage: start_bench header|linux|wine|sizes ...");
  Options options;
  options.mode = argv[1];
  // Options come in pairs of name and value, hence the step of two: in "linux --rounds 5", i = 2
  // is the name and i + 1 the value.
  for (int i = 2; i < argc; i += 2) {
    std::string name = argv[i];
    // rfind with position 0 can match only at the start, so this is a test for a leading "--". A
    // last name without a value is refused as well.
    if (name.rfind("--", 0) != 0 || i + 1 >= argc)
      throw std::invalid_argument("bad option " + name);
    options.values[name.substr(2)] = argv[i + 1];
  }
  options.rounds = std::stoi(options.Get("rounds", "20"));
  options.warmup = std::stoi(options.Get("warmup", "3"));
  // Median needs at least one value, so one measured round is the least allowed; zero warm-up
  // rounds are fine.
  if (options.rounds < 1 || options.warmup < 0) throw std::invalid_argument("bad rounds");
  return options;
}

// ---------------------------------------------------------------- files

std::string ReadText(const std::string& path) {
  // A file that cannot be opened yields empty text rather than an error. The callers that search
  // the text for "[today]" then fail with their own message. Binary mode keeps "\r\n" as it
  // stands.
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string Absolute(const std::string& path) { return fs::absolute(path).lexically_normal(); }

// A copy of `program` in a folder of its own, where its settings file lies.
std::string InstallCopy(const std::string& program, const std::string& folder) {
  // An earlier copy is overwritten, so a rerun in the same work folder measures the program given
  // now.
  fs::create_directories(folder);
  std::string copy = folder + "/" + fs::path(program).filename().string();
  fs::copy_file(program, copy, fs::copy_options::overwrite_existing);
  return copy;
}

std::string WindowsPath(const std::string& path) {
  // Wine maps its drive Z: to the root of the Unix file system by default, so the path must be
  // absolute: "/a/b.exe" becomes "Z:\a\b.exe".
  std::string windows = "Z:" + path;
  std::replace(windows.begin(), windows.end(), '/', '\\');
  return windows;
}

// ---------------------------------------------------------------- measuring

struct Contender {
  std::string case_name;
  // Only the name shown in the table; what is really run stands in `command`.
  std::string program;
  StartCommand command;
  std::string template_file;  // copied over settings_file before each start; empty: none
  // Overwritten by RunOnce, so it must be set whenever template_file is; without a template
  // RunOnce does not touch it.
  std::string settings_file;
};

using Samples = std::vector<StartSample>;  // one per measured round

// Runs the contenders and owns the log descriptor, which the destructor closes; the report
// functions therefore take it by reference. It keeps a reference to the options, which must
// outlive it.
class Bench {
 public:
  explicit Bench(const Options& options) : options_(options) {
    std::string log = options.Get("log", "/dev/null");
    // Append mode adds to a log that earlier runs have filled. O_CLOEXEC keeps this descriptor
    // from staying open across an exec.
    log_fd_ = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    // Throwing here leaves the object unconstructed, so the destructor never closes a negative
    // descriptor.
    if (log_fd_ < 0) throw std::runtime_error("cannot open " + log);
    BecomeSubreaper();
  }
  ~Bench() { close(log_fd_); }

  StartSample RunOnce(const Contender& contender) const {
    if (!contender.template_file.empty()) {
      // A start changes its settings file, such as the next launch date, so without a fresh copy
      // the second ordinary start would find a date already set and do different work. The copy is
      // made before MeasureStart is called.
      fs::copy_file(contender.template_file, contender.settings_file,
                    fs::copy_options::overwrite_existing);
    }
    return MeasureStart(contender.command, log_fd_, std::chrono::seconds(900));
  }

  /// Rounds of one start of each contender, in alternating order after the
  /// warm-up rounds; the samples of the measured rounds, by contender.
  std::vector<Samples> RunRounds(const std::vector<Contender>& contenders) const {
    // Indexed by the contender's place in the argument, not by the order of running, so callers
    // can rely on fixed positions.
    std::vector<Samples> samples(contenders.size());
    for (int round = 0; round < options_.warmup + options_.rounds; ++round) {
      for (size_t step = 0; step < contenders.size(); ++step) {
        // Even rounds run forwards and odd ones backwards: three contenders go 0 1 2, then 2 1 0.
        // No contender keeps the advantage or burden of a fixed place when the machine drifts
        // during a round.
        size_t index = round % 2 == 0 ? step : contenders.size() - 1 - step;
        StartSample sample = RunOnce(contenders[index]);
        // Warm-up starts run in full and only their samples are dropped. As every contender gains
        // one sample per measured round, equal positions in two Samples belong to the same round,
        // which MedianRatio depends on.
        if (round >= options_.warmup) samples[index].push_back(sample);
      }
    }
    return samples;
  }

 private:
  const Options& options_;
  int log_fd_ = -1;
};

// Takes its own copy, so sorting does not disturb the caller's order by round. The values must not
// be empty. An even count gives the mean of the middle two: 1, 2, 4, 9 gives 3.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double MedianOf(const Samples& samples, const std::function<double(const StartSample&)>& field) {
  std::vector<double> values;
  for (const StartSample& sample : samples) values.push_back(field(sample));
  return Median(values);
}

/// The median of the ratios of `field` between `samples` and `reference`
/// within each round.
double MedianRatio(const Samples& samples, const Samples& reference,
                   const std::function<double(const StartSample&)>& field) {
  // Dividing within a round cancels what slowed both starts alike. With 12, 30, 11 against 10, 20,
  // 11 the ratios are 1.2, 1.5, 1.0 and the result is 1.2, whereas the medians alone, 12 and 11,
  // would give about 1.09. `reference` needs at least as many rounds as `samples`; results of one
  // RunRounds call fit.
  std::vector<double> ratios;
  for (size_t round = 0; round < samples.size(); ++round) {
    ratios.push_back(field(samples[round]) / field(reference[round]));
  }
  return Median(ratios);
}

// These pickers share one signature, with the byte counts turned into double, so that any of them
// can be handed to MedianOf and MedianRatio.
double Wall(const StartSample& sample) { return sample.wall_ms; }
double Cpu(const StartSample& sample) { return sample.cpu_ms; }
double Peak(const StartSample& sample) { return sample.peak_mb; }
double Read(const StartSample& sample) { return static_cast<double>(sample.read_bytes); }
double Written(const StartSample& sample) { return static_cast<double>(sample.written_bytes); }

// ---------------------------------------------------------------- the table

std::string Fixed(double value, int decimals) {
  // Rounds to the given decimals and does not cut: 1.046 with two decimals reads 1.05. Text beyond
  // 63 characters would be truncated by snprintf.
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Units are powers of 1024 and the smallest is KB, so 512 bytes read "0.5 KB". The unit is picked
// before rounding, so a byte less than 1 MB still reads "1024.0 KB".
std::string Bytes(double bytes) {
  if (bytes < 1024 * 1024) return Fixed(bytes / 1024, 1) + " KB";
  if (bytes < 1024.0 * 1024 * 1024) return Fixed(bytes / (1024 * 1024), 1) + " MB";
  return Fixed(bytes / (1024.0 * 1024 * 1024), 2) + " GB";
}

std::string Times(double ratio) { return Fixed(ratio, 2) + "×"; }

// A ratio column that a row has no value for shows "–".
struct Row {
  std::string case_name, program;
  double wall = 0, cpu = 0, peak = 0;
  // Held as finished text, unlike the numbers above, because SizeStarts replaces it with the
  // amount plus its multiple of the file.
  std::string read, written;
  std::string wall_start = "–", peak_start = "–";
  std::string wall_toolkit = "–", wall_job = "–", peak_toolkit = "–";
};

void PrintHeader() {
  std::printf(
      "| Case | Program | Wall ms | CPU ms | Peak MB | Read | Written | Wall ÷ start floor | "
      "Peak ÷ start floor | Wall ÷ toolkit floor | Wall ÷ job floor | Peak ÷ toolkit floor |\n"
      "|---|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|\n");
}

// The order of the arguments must follow the columns in PrintHeader; the wall time against the job
// floor comes before the peak against the toolkit floor.
void Print(const Row& row) {
  std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n",
              row.case_name.c_str(), row.program.c_str(), Fixed(row.wall, 1).c_str(),
              Fixed(row.cpu, 1).c_str(), Fixed(row.peak, 1).c_str(), row.read.c_str(),
              row.written.c_str(), row.wall_start.c_str(), row.peak_start.c_str(),
              row.wall_toolkit.c_str(), row.wall_job.c_str(), row.peak_toolkit.c_str());
  // Puts the row out at once even when stdout is a file or a pipe, so finished rows remain if a
  // later measurement throws.
  std::fflush(stdout);
}

// Fills in the absolute medians only. The ratio columns keep their dash until the caller sets
// them, since only the caller knows which samples to compare with.
Row RowFor(const Contender& contender, const Samples& samples) {
  Row row;
  row.case_name = contender.case_name;
  row.program = contender.program;
  row.wall = MedianOf(samples, Wall);
  row.cpu = MedianOf(samples, Cpu);
  row.peak = MedianOf(samples, Peak);
  row.read = Bytes(MedianOf(samples, Read));
  row.written = Bytes(MedianOf(samples, Written));
  return row;
}

// Verdicts go to stderr, leaving stdout to the table. A missed goal is only reported: nothing is
// thrown and the exit code stays 0.
class Goals {
 public:
  explicit Goals(const Options& options) : file_(options.Get("goals", "")) {}
  /// One verdict: `measured` against `limit` (met when not above it).
  void Check(const std::string& goal, double measured, double limit, const std::string& how) {
    // The comparison uses the exact value while `how` usually shows a rounded one, so 1.004
    // against a limit of 1.00 reads "1.00×" and is still MISSED.
    std::string line = "- " + goal + ": " + how + " (goal ≤ " + Fixed(limit, 2) +
                       "): " + (measured <= limit ? "met" : "MISSED");
    std::fprintf(stderr, "%s\n", line.c_str());
    if (file_.empty()) return;
    // Opened in append mode for this one line and closed again, so the verdicts of several runs
    // can gather in one file.
    std::ofstream(file_, std::ios::app) << line << "\n";
  }

 private:
  std::string file_;
};

// ---------------------------------------------------------------- the starts

// The programs of a start comparison; the launcher's two starts share one
// installed copy, whose settings file each start gets afresh, as the start's
// floor does.
struct StartSet {
  // `ordinary` and `repeat` run the same command on the same settings file and differ in their
  // template and case name.
  Contender ordinary, start_floor, repeat, toolkit_floor, job_floor;
};

/// Checks that the start's floor made an ordinary start's three writes: the
/// slot index moved on and today's program set.
void CheckStartFloor(const Bench& bench, const Contender& floor) {
  // This extra start is not measured; only the settings file it leaves behind counts.
  bench.RunOnce(floor);
  std::string after = ReadText(floor.settings_file);
  // From slot 0 the floor writes slot + 1, hence "Program=1". The search minds case, so the
  // "program" key that the floor writes under [today] cannot stand in for it.
  if (after.find("[today]") == std::string::npos || after.find("Program=1") == std::string::npos) {
    throw std::runtime_error(floor.case_name + " made no rotation launch:\n" + after);
  }
}

/// The repeat start's settings: the file as an ordinary start leaves it
/// (the next launch date tomorrow, today's program set).
void MakeRepeatTemplate(const Bench& bench, StartSet& set) {
  // Taking the launcher's own result as the template avoids a second description of what an
  // ordinary start writes. It must run before `repeat` is started, as RunOnce could not copy a
  // template that does not exist yet.
  bench.RunOnce(set.ordinary);
  std::string after = ReadText(set.ordinary.settings_file);
  if (after.find("[today]") == std::string::npos) {
    throw std::runtime_error("the ordinary start made no rotation launch:\n" + after);
  }
  WriteFile(set.repeat.template_file, after);
}

/// The ordinary start against the start's floor, in alternating pairs, with
/// the goals; then the ordinary and the repeat start against the older
/// floors, rows of their own.
void ReportStarts(const Bench& bench, StartSet& set, const std::string& platform, Goals& goals,
                  bool check_peak) {
  // Comes first because a floor that skipped its writes would be too fast, and the ratios against
  // it would mean nothing.
  CheckStartFloor(bench, set.start_floor);
  // From here on, index 0 is the launcher and index 1 the floor.
  std::vector<Samples> pair = bench.RunRounds({set.ordinary, set.start_floor});
  for (size_t i = 0; i < pair.size(); ++i) {
    Row row = RowFor(i == 0 ? set.ordinary : set.start_floor, pair[i]);
    // The floor's own row is compared with itself and so shows 1.00×.
    row.wall_start = Times(MedianRatio(pair[i], pair[1], Wall));
    row.peak_start = Times(MedianRatio(pair[i], pair[1], Peak));
    Print(row);
  }
  double wall = MedianRatio(pair[0], pair[1], Wall);
  goals.Check(platform + " ordinary start, wall time against the start's floor", wall, 1.00,
              Times(wall));
  // When this is off, as for wine, the peak ratio still appears in the table but is not judged.
  if (check_peak) {
    double peak = MedianRatio(pair[0], pair[1], Peak);
    goals.Check(platform + " ordinary start, peak memory against the start's floor", peak, 1.02,
                Times(peak));
  }

  MakeRepeatTemplate(bench, set);
  // The positions matter: the references below are taken from places 2 and 3.
  std::vector<Contender> contenders{set.ordinary, set.repeat, set.toolkit_floor, set.job_floor};
  // Renames the copies in this vector only; `set` keeps its names.
  for (Contender& contender : contenders) contender.case_name += " (older floors)";
  std::vector<Samples> samples = bench.RunRounds(contenders);
  if (ReadText(set.repeat.settings_file) != ReadText(set.repeat.template_file)) {
    std::fprintf(stderr, "start_bench: the repeat start wrote its settings file\n");
  }
  const Samples& toolkit = samples[2];
  const Samples& job = samples[3];
  for (size_t i = 0; i < contenders.size(); ++i) {
    Row row = RowFor(contenders[i], samples[i]);
    row.wall_toolkit = Times(MedianRatio(samples[i], toolkit, Wall));
    row.wall_job = Times(MedianRatio(samples[i], job, Wall));
    row.peak_toolkit = Times(MedianRatio(samples[i], toolkit, Peak));
    Print(row);
  }
}

/// The start's floor, installed in `folder` with the settings file of an
/// ordinary start beside it.
Contender StartFloor(const std::string& case_name, const std::string& program,
                     const std::string& folder, const std::string& template_file,
                     const std::string& wine) {
  std::string copy = InstallCopy(program, folder);
  std::vector<std::string> argv{copy};
  // With wine given, it becomes the program to run and the copy its first argument; an empty
  // string starts the copy directly.
  if (!wine.empty()) argv.insert(argv.begin(), wine);
  std::string name = fs::path(copy).filename().string();
  Contender floor{case_name, name, {argv, folder}, template_file, ""};
  // Must agree with where the floor looks: beside its own executable, with the extension replaced.
  // "floor.exe" and plain "floor" both lead to "floor.ini".
  floor.settings_file = folder + "/" + fs::path(name).replace_extension(".ini").string();
  return floor;
}

// Leaves both file fields empty, so RunOnce copies nothing until the caller sets them, as the
// toolkit floors never need.
Contender Program(const std::string& case_name, const std::string& program,
                  std::vector<std::string> argv, const std::string& folder) {
  return {case_name, program, {std::move(argv), folder}, "", ""};
}

void LinuxStarts(const Options& options) {
  Bench bench(options);
  Goals goals(options);
  // Each measuring mode works in a subfolder of its own, so one --work folder can serve them all.
  std::string work = Absolute(options.Get("work")) + "/linux";
  fs::create_directories(work + "/templates");
  // The launcher is copied because its settings file lies beside it. The toolkit floor gets no
  // settings file and the job floor is told its path, so those two run where they are.
  std::string launcher = InstallCopy(options.Get("launcher"), work + "/launcher");
  std::string job_floor = Absolute(options.Get("job-floor"));
  std::string toolkit_floor = Absolute(options.Get("toolkit-floor"));
  std::string ordinary = work + "/templates/ordinary.ini";
  WriteFile(ordinary, SettingsText(1024, KeysAt::kFirst, "/bin/true"));

  StartSet set;
  std::string launcher_folder = fs::path(launcher).parent_path();
  std::string settings = launcher_folder + "/tolvane-loader.ini";
  set.ordinary = Program("Linux, ordinary start", "tolvane-loader", {launcher}, launcher_folder);
  set.ordinary.template_file = ordinary;
  set.ordinary.settings_file = settings;
  // Copied only after both file fields are set, so the repeat start shares the command and
  // settings path; the next lines change just what differs.
  set.repeat = set.ordinary;
  set.repeat.case_name = "Linux, repeat start";
  // Only a path so far; MakeRepeatTemplate writes the file once the first comparison is done.
  set.repeat.template_file = work + "/templates/repeat.ini";
  set.start_floor = StartFloor("Linux, start floor", options.Get("start-floor"),
                               work + "/start-floor", ordinary, "");
  set.toolkit_floor = Program("Linux, toolkit floor", "toolkit_floor_qt", {toolkit_floor}, work);
  std::string job_settings = work + "/job-floor.ini";
  set.job_floor =
      Program("Linux, job floor", "job_floor_qt", {job_floor, job_settings, "/bin/true"}, work);
  set.job_floor.template_file = ordinary;
  set.job_floor.settings_file = job_settings;
  ReportStarts(bench, set, "Linux", goals, true);
}

void WineStarts(const Options& options) {
  Bench bench(options);
  Goals goals(options);
  std::string wine = options.Get("wine", "/usr/bin/wine");
  std::string work = Absolute(options.Get("work")) + "/wine";
  fs::create_directories(work + "/templates");
  std::string launcher = InstallCopy(options.Get("launcher"), work + "/launcher");
  // Copied, unlike in LinuxStarts, because no argument names its settings file here; that file is
  // placed beside the copy.
  std::string job_floor = InstallCopy(options.Get("job-floor"), work + "/job");
  std::string toolkit_floor = Absolute(options.Get("toolkit-floor"));
  // This path is written into the settings and read by a program inside wine, so it takes the
  // Windows form. The programs handed to wine on the command line keep their Unix paths.
  std::string started = WindowsPath(Absolute(options.Get("started")));
  std::string ordinary = work + "/templates/ordinary.ini";
  WriteFile(ordinary, SettingsText(1024, KeysAt::kFirst, started, "\r\n"));

  auto folder_of = [](const std::string& path) { return fs::path(path).parent_path().string(); };
  StartSet set;
  set.ordinary = Program("Windows under wine, ordinary start", "tolvane-loader.exe",
                         {wine, launcher}, folder_of(launcher));
  set.ordinary.template_file = ordinary;
  set.ordinary.settings_file = folder_of(launcher) + "/tolvane-loader.ini";
  set.repeat = set.ordinary;
  set.repeat.case_name = "Windows under wine, repeat start";
  set.repeat.template_file = work + "/templates/repeat.ini";
  set.start_floor = StartFloor("Windows under wine, start floor", options.Get("start-floor"),
                               work + "/start-floor", ordinary, wine);
  set.toolkit_floor = Program("Windows under wine, toolkit floor", "toolkit_floor_win32.exe",
                              {wine, toolkit_floor}, work);
  set.job_floor = Program("Windows under wine, job floor", "job_floor_win32.exe", {wine, job_floor},
                          folder_of(job_floor));
  set.job_floor.template_file = ordinary;
  set.job_floor.settings_file = folder_of(job_floor) + "/job_floor_win32.ini";
  ReportStarts(bench, set, "Windows under wine", goals, false);
}

// ---------------------------------------------------------------- file sizes

struct SizeResult {
  uint64_t size;
  Shape shape;
  KeysAt keys_at;
  // `samples` runs parallel to this, with the same index for the same program.
  std::vector<Contender> contenders;  // the launcher, the start's floor
  std::vector<Samples> samples;
};

// Read or written bytes as a multiple of the file: what a start moves more
// than the same start on the smallest file, per byte the file has more.
std::string BytesAndMultiple(double bytes, double smallest_bytes, uint64_t size,
                             uint64_t smallest_size) {
  // On the smallest file the difference in size is zero, so this also prevents a division by zero.
  if (size == smallest_size) return Bytes(bytes);
  // Subtracting the smallest file's bytes removes the fixed cost of a start. If 1 KB costs 512000
  // bytes and 1 MB costs 1559552, the extra 1047552 bytes over 1047552 more bytes of file give
  // 1.00.
  double multiple = (bytes - smallest_bytes) / static_cast<double>(size - smallest_size);
  return Bytes(bytes) + " (" + Fixed(multiple, 2) + "× file)";
}

std::string KeysAtName(KeysAt keys_at) { return keys_at == KeysAt::kFirst ? "first" : "last"; }

void SizeStarts(const Options& options) {
  Bench bench(options);
  Goals goals(options);
  std::vector<uint64_t> sizes = ParseSizes(options.Get("sizes", "1K 1M 10M 100M"));
  // The code below takes front() as the smallest size and back() as the largest, in whatever order
  // they were given.
  std::sort(sizes.begin(), sizes.end());
  std::string work = Absolute(options.Get("work")) + "/sizes";
  fs::create_directories(work + "/templates");
  std::string launcher = InstallCopy(options.Get("launcher"), work + "/launcher");
  std::string launcher_folder = fs::path(launcher).parent_path();
  std::string start_floor = Absolute(options.Get("start-floor"));
  const Shape shapes[] = {Shape::kTwentyKeys, Shape::kOneKey, Shape::kFourHuge, Shape::kNoKeys};

  // The toolkit's floor, for the peak memory it takes without any file.
  Contender toolkit = Program("", "", {Absolute(options.Get("toolkit-floor"))}, work);
  // Measured once, in rounds of its own, before any of the files are made. The names are empty
  // because this contender never gets a row.
  double toolkit_peak = MedianOf(bench.RunRounds({toolkit})[0], Peak);

  std::vector<SizeResult> results;
  // Every size is run in four shapes with the keys at either end. Four sizes make 32 combinations,
  // and at the default 23 rounds of two programs that is 1472 starts.
  for (uint64_t size : sizes) {
    for (Shape shape : shapes) {
      for (KeysAt keys_at : {KeysAt::kFirst, KeysAt::kLast}) {
        std::string where = KeysAtName(keys_at);
        std::string name = "Linux, " + SizeName(size) + " settings file, " + ShapeName(shape) +
                           ", launcher's keys " + where;
        // The shape's number and the place of the keys keep the names apart, such as
        // "1024-0-first.ini".
        std::string template_file = work + "/templates/" + std::to_string(size) + "-" +
                                    std::to_string(static_cast<int>(shape)) + "-" + where + ".ini";
        WriteFile(template_file, SettingsText(size, keys_at, "/bin/true", "\n", shape));
        Contender start = Program(name, "tolvane-loader", {launcher}, launcher_folder);
        start.template_file = template_file;
        start.settings_file = launcher_folder + "/tolvane-loader.ini";
        Contender floor = StartFloor(name, start_floor, work + "/start-floor", template_file, "");
        std::vector<Contender> contenders{start, floor};
        results.push_back({size, shape, keys_at, contenders, bench.RunRounds(contenders)});
        // Checks the file left by the launcher's last start. Without this, a launcher that gave up
        // early on some file would pass for a fast one.
        if (ReadText(start.settings_file).find("[today]") == std::string::npos) {
          throw std::runtime_error(name + ": the start made no rotation launch");
        }
        // Keeps the disk use bounded: only one template exists at a time, beside the two installed
        // settings files, which the next combination overwrites.
        fs::remove(template_file);
      }
    }
  }

  // The result is dereferenced without a check, so ask only for combinations the loops above have
  // stored. The reference stays valid because `results` no longer grows.
  auto result_for = [&](uint64_t size, Shape shape, KeysAt keys_at) -> const SizeResult& {
    return *std::find_if(results.begin(), results.end(), [&](const SizeResult& result) {
      return result.size == size && result.shape == shape && result.keys_at == keys_at;
    });
  };
  for (const SizeResult& result : results) {
    const SizeResult& smallest = result_for(sizes.front(), result.shape, result.keys_at);
    for (size_t i = 0; i < result.contenders.size(); ++i) {
      const Samples& samples = result.samples[i];
      Row row = RowFor(result.contenders[i], samples);
      // The baseline is the same program on the smallest file of the same shape and key position,
      // so only the size differs.
      row.read = BytesAndMultiple(MedianOf(samples, Read), MedianOf(smallest.samples[i], Read),
                                  result.size, smallest.size);
      row.written =
          BytesAndMultiple(MedianOf(samples, Written), MedianOf(smallest.samples[i], Written),
                           result.size, smallest.size);
      row.wall_start = Times(MedianRatio(samples, result.samples[1], Wall));
      row.peak_start = Times(MedianRatio(samples, result.samples[1], Peak));
      // A ratio of two medians, not a median of ratios: the toolkit floor ran in separate rounds,
      // so there are no pairs to divide.
      row.peak_toolkit = Times(row.peak / toolkit_peak);
      Print(row);
    }
  }

  // The goals on the largest file, against the start's floor on the same
  // file: every shape, keys first and keys last; the bytes and the memory
  // of the twenty-key sections with the keys last.
  const uint64_t largest_size = sizes.back();
  // With a single size there is nothing to subtract and the multiples below would divide by zero,
  // so the table is printed without verdicts.
  if (largest_size == sizes.front()) return;
  const SizeResult& largest = result_for(largest_size, Shape::kTwentyKeys, KeysAt::kLast);
  const SizeResult& largest_first = result_for(largest_size, Shape::kTwentyKeys, KeysAt::kFirst);
  const SizeResult& smallest = result_for(sizes.front(), Shape::kTwentyKeys, KeysAt::kLast);
  std::string file = SizeName(largest_size) + " file, keys last";
  double last_against_floor = MedianRatio(largest.samples[0], largest.samples[1], Wall);
  goals.Check("Start on a " + file + ", wall time against the start's floor on it",
              last_against_floor, 1.10, Times(last_against_floor));
  double first_against_floor =
      MedianRatio(largest_first.samples[0], largest_first.samples[1], Wall);
  goals.Check("Start on a " + SizeName(largest_size) +
                  " file, keys first, wall time against the start's floor on it",
              first_against_floor, 1.05, Times(first_against_floor));
  // Covers the twenty-key shape again, under its own goal names. With the keys first that shape
  // has to meet 1.05 above and 1.10 here.
  for (Shape shape : shapes) {
    for (KeysAt keys_at : {KeysAt::kFirst, KeysAt::kLast}) {
      const SizeResult& result = result_for(largest_size, shape, keys_at);
      std::string which = "Start on a " + SizeName(largest_size) + " file of " + ShapeName(shape) +
                          ", keys " + KeysAtName(keys_at);
      double wall = MedianRatio(result.samples[0], result.samples[1], Wall);
      goals.Check(which + ", wall time against the start's floor on it", wall, 1.10, Times(wall));
      double peak = MedianRatio(result.samples[0], result.samples[1], Peak);
      goals.Check(which + ", peak memory against the start's floor on it", peak, 1.05, Times(peak));
    }
  }
  const Samples& start = largest.samples[0];
  // The same calculation as in BytesAndMultiple, left as a number so that it can be compared with
  // a limit.
  auto multiple = [&](const std::function<double(const StartSample&)>& field) {
    return (MedianOf(start, field) - MedianOf(smallest.samples[0], field)) /
           static_cast<double>(largest.size - smallest.size);
  };
  // An ordinary start makes three writes that change the text.
  goals.Check("Bytes read per start (" + file + "), as a multiple of the file", multiple(Read),
              1.05, Fixed(multiple(Read), 2) + "×");
  // The total is shared among the three writes: a multiple of 3.03 counts as 1.01 per write.
  goals.Check("Bytes written per start (" + file + "), per write that changes it",
              multiple(Written) / 3, 1.05, Fixed(multiple(Written) / 3, 2) + "×");
  // Megabytes are turned into bytes before dividing by the file's size. A start peaking at 170 MB
  // over a toolkit floor of 60 MB on a 100 MB file gives 1.10.
  double peak_over = (MedianOf(start, Peak) - toolkit_peak) * 1024 * 1024 / largest.size;
  goals.Check("Start on a " + file + ", peak memory above the toolkit's floor, per byte of file",
              peak_over, 1.2,
              Fixed(MedianOf(start, Peak), 1) + " MB = toolkit floor " + Fixed(toolkit_peak, 1) +
                  " MB + " + Fixed(peak_over, 2) + "× the file");
}

}  // namespace

int main(int argc, char** argv) {
  try {
    Options options = ParseOptions(argc, argv);
    // Needs no options and starts no program, so the header can be printed once ahead of the rows
    // of several runs.
    if (options.mode == "header") {
      PrintHeader();
    } else if (options.mode == "linux") {
      LinuxStarts(options);
    } else if (options.mode == "wine") {
      WineStarts(options);
    } else if (options.mode == "sizes") {
      SizeStarts(options);
    } else {
      throw std::invalid_argument("unknown mode " + options.mode);
    }
  } catch (const std::exception& error) {
    // Bad options, failed file operations and the failed checks above all end here. Rows already
    // printed stay on stdout, so the exit code tells whether the table is complete.
    std::fprintf(stderr, "start_bench: %s\n", error.what());
    return 1;
  }
  return 0;
}

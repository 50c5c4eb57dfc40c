// Power cuts: the built launcher on an ext4 file system of its own (an image
// on a loop device), its power cut (EXT4_IOC_SHUTDOWN, the journal not
// flushed: what was not on the disk then is lost) right after each start
// has ended cleanly. A start that has ended has lost none of its writes:
// after the file system comes back, the slot index and today's program are
// those that the start's rotation launch wrote.
//
// Needs root (to attach a loop device, mount and cut); skips and says why
// otherwise. TOLVANE_POWER_CUTS sets the number of cuts (5 by default;
// `make long-kills` runs 60).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "app/e2e/reliability/launcher_process.h"
#include "app/e2e/settings_text.h"

namespace {

namespace fs = std::filesystem;

// From the kernel's fs/ext4/ext4.h: shut the file system down as a power
// cut would, without flushing its journal.
constexpr unsigned long kExt4ShutDown = _IOR('X', 125, std::uint32_t);
constexpr std::uint32_t kWithoutFlushingTheJournal = 0x2;

int PowerCuts() {
  const char* cuts = std::getenv("TOLVANE_POWER_CUTS");
  return cuts ? std::max(1, std::atoi(cuts)) : 5;
}

// An ext4 file system in an image file, on a loop device, mounted at Folder().
class Ext4Image {
 public:
  ~Ext4Image() {
    if (mounted_) ::umount2(mount_point_.c_str(), MNT_DETACH);
    if (loop_ >= 0) {
      ::ioctl(loop_, LOOP_CLR_FD, 0);
      ::close(loop_);
    }
  }

  /// Nothing when it is made and mounted, else why not.
  std::optional<std::string> Make() {
    const std::string image = dir_.File("ext4.img");
    std::fstream(image, std::ios::out).close();
    fs::resize_file(image, 128 << 20);
    const std::string mkfs =
        "mkfs.ext4 -q -F -E lazy_itable_init=0,lazy_journal_init=0 '" + image + "' >/dev/null 2>&1";
    if (std::system(mkfs.c_str()) != 0) return "mkfs.ext4 failed (is e2fsprogs installed?)";
    int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    if (control < 0) return "no /dev/loop-control: " + std::string(std::strerror(errno));
    int number = ::ioctl(control, LOOP_CTL_GET_FREE);
    ::close(control);
    if (number < 0) return "no free loop device: " + std::string(std::strerror(errno));
    device_ = "/dev/loop" + std::to_string(number);
    loop_ = ::open(device_.c_str(), O_RDWR | O_CLOEXEC);
    int backing = ::open(image.c_str(), O_RDWR | O_CLOEXEC);
    loop_config config{};
    config.fd = static_cast<std::uint32_t>(backing);
    const bool attached =
        loop_ >= 0 && backing >= 0 && ::ioctl(loop_, LOOP_CONFIGURE, &config) == 0;
    const std::string error = std::strerror(errno);
    if (backing >= 0) ::close(backing);
    if (!attached) return "cannot attach " + device_ + ": " + error;
    mount_point_ = dir_.File("mounted");
    fs::create_directory(mount_point_);
    return Mount();
  }

  const std::string& Folder() const { return mount_point_; }

  /// Cuts the power: nothing that is not on the disk yet gets there; then
  /// the file system is unmounted and mounted again, as after a reboot.
  std::optional<std::string> CutPowerAndMountAgain() {
    int folder = ::open(mount_point_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::uint32_t flags = kWithoutFlushingTheJournal;
    const bool cut = folder >= 0 && ::ioctl(folder, kExt4ShutDown, &flags) == 0;
    const std::string error = std::strerror(errno);
    if (folder >= 0) ::close(folder);
    if (!cut) return "EXT4_IOC_SHUTDOWN failed: " + error;
    if (::umount2(mount_point_.c_str(), 0) != 0) {
      return "umount failed: " + std::string(std::strerror(errno));
    }
    mounted_ = false;
    return Mount();
  }

  /// Puts everything written so far on the disk.
  void Sync() const {
    int folder = ::open(mount_point_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::syncfs(folder);
    ::close(folder);
  }

 private:
  std::optional<std::string> Mount() {
    if (::mount(device_.c_str(), mount_point_.c_str(), "ext4", 0, "") != 0) {
      return "mount failed: " + std::string(std::strerror(errno));
    }
    mounted_ = true;
    return std::nullopt;
  }

  TempDir dir_;
  std::string device_, mount_point_;
  int loop_ = -1;
  bool mounted_ = false;
};

TEST(PowerCut, AfterACleanExitNoWriteIsLost) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root: to attach a loop device, mount an ext4 image and cut its power";
  }
  Ext4Image disk;
  if (std::optional<std::string> why = disk.Make()) GTEST_SKIP() << "no ext4 image: " << *why;
  std::optional<LauncherFolder> launcher(std::in_place, disk.Folder());
  // The started programs lie elsewhere: their records must not keep the
  // file system busy.
  TempDir programs;
  const std::string first = programs.File("first"), second = programs.File("second");
  fs::copy_file(TOLVANE_RECORDER, first);
  fs::copy_file(TOLVANE_RECORDER, second);
  const std::string set_up = "[First]\nFirst=No\n[Programs]\nTotal=1\n0=" + first + "\n1=" + second;

  const int cuts = PowerCuts();
  int lost = 0;
  int slot = 0;
  for (int cut = 0; cut < cuts; ++cut) {
    // Without a next launch date the start takes today's: each start makes
    // the rotation launch, on the real date.
    TempDir::WriteFile(launcher->Settings(),
                       set_up + "\n[Next]\nProgram=" + std::to_string(slot) + "\n");
    disk.Sync();
    LaunchOptions options;
    // The start's syncs on the loop device wait for the disk, which a busy
    // machine keeps busy: a bound reached only when the start has hung.
    options.limit = std::chrono::seconds(120);
    const LaunchOutcome outcome = launcher->Run(options);
    ASSERT_TRUE(launcher->EndedCleanlyWith(outcome));
    ASSERT_EQ(std::nullopt, disk.CutPowerAndMountAgain());
    const std::string after = TempDir::ReadFile(launcher->Settings());
    // The day's rotation launch started the slot's program and moved on.
    const bool kept = Lookup(after, "Next", "Program") == std::to_string((slot + 1) % 2) &&
                      Lookup(after, "today", "program") == (slot ? second : first);
    slot = (slot + 1) % 2;
    if (!kept) {
      ++lost;
      ADD_FAILURE() << "cut " << cut + 1 << " lost the start's writes; the file holds:\n" << after;
    }
  }
  std::cout << cuts << " power cuts right after a clean exit: " << lost
            << " lost a write of the start\n";
  RecordProperty("power_cuts", cuts);
  RecordProperty("lost", lost);
  launcher.reset();
}

}  // namespace

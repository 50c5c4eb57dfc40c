// The local clock on Linux: the C library's local time.
#include <ctime>

#include "settings/calendar.h"

namespace {

class LocalClock : public Clock {
 public:
  CivilDate Today() const override {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return CivilDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  }
};

}  // namespace

const Clock& SystemClock() {
  static const LocalClock clock;
  return clock;
}

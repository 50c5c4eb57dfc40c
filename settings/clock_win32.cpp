// The local clock on Windows: the system's local time.
#include <windows.h>

#include "settings/calendar.h"

namespace {

class LocalClock : public Clock {
 public:
  CivilDate Today() const override {
    SYSTEMTIME local{};
    GetLocalTime(&local);
    return CivilDate{local.wYear, local.wMonth, local.wDay};
  }
};

}  // namespace

const Clock& SystemClock() {
  static const LocalClock clock;
  return clock;
}

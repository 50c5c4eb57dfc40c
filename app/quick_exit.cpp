#include "app/quick_exit.h"

#include <cstdio>
#include <cstdlib>

// Once the loop has ended, every settings write has been in its file since
// it returned: all that is left is the exit steps and the toolkit's
// teardown. Ending the process hides and destroys every window the same
// way, at once, and frees what the teardown would free (with Qt on X11 it
// first loads the whole font configuration, only to free it). Unless the
// back end still has something to do there that the user would notice, the
// process ends here. _Exit flushes no stdio buffer, so that is done
// first: what the launcher or a library wrote to a redirected stream is
// kept.
void EndUnlessTeardownMatters(const Backend& backend) {
  if (backend.TeardownIsVisible() && !backend.TeardownMayHang()) return;
  std::fflush(nullptr);
  std::_Exit(0);
}

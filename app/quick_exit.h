#pragma once
// The end of the process once the message loop has ended.

#include "toolkit/backend.h"

/// Ends the process with exit code 0 at once, C stdio flushed, skipping the
/// toolkit's teardown, unless `backend` says that the teardown does
/// something the user would notice and cannot hang; then it returns, and
/// the caller ends through every destructor.
void EndUnlessTeardownMatters(const Backend& backend);

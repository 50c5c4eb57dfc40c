#pragma once
// The launcher's version, in one place: the version record of the
// executable and anything else that shows the version take it from here.

#define TOLVANE_VERSION_MAJOR 1
#define TOLVANE_VERSION_MINOR 1
#define TOLVANE_VERSION_RELEASE 0
#define TOLVANE_VERSION_BUILD 2

#define TOLVANE_STRINGIZE_(tokens) #tokens
#define TOLVANE_STRINGIZE(tokens) TOLVANE_STRINGIZE_(tokens)

/// "1.1.0.2"
#define TOLVANE_VERSION_TEXT \
  TOLVANE_STRINGIZE(         \
      TOLVANE_VERSION_MAJOR.TOLVANE_VERSION_MINOR.TOLVANE_VERSION_RELEASE.TOLVANE_VERSION_BUILD)

#define TOLVANE_FILE_DESCRIPTION "Loads different Tolvane program on different dates"
#define TOLVANE_PRODUCT_NAME "Tolvane loader"

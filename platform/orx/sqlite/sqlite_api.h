// The SQLite interface as the binding calls it: through the routines that the loading host hands
// over, so that the binding uses the host's SQLite and never a copy of its own.
#pragma once

#include <sqlite3ext.h>

SQLITE_EXTENSION_INIT3

// Whether memory stays flat: for each model, the resident set size within one statement of ten
// million rows, read after its first rows and at its end; and over ten thousand statements of a few
// rows each, read after the first hundred and after the last. Prints the growth of each.
#pragma once

namespace bench {

// Returns the process's exit status.
int checkMemory();

}  // namespace bench

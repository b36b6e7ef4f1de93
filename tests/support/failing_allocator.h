// Makes the allocations of a test program fail on purpose. failing_allocator.cpp replaces the
// program's operator new and delete, so a program that uses this lists that file among its own
// sources (a replacement taken from a library could be passed over by the linker), and it is
// then the only allocator of the whole process. Only what goes through operator new can be made
// to fail: code that allocates with malloc is left alone. The counts are atomic, but a count meant
// for one call must not be shared with allocations of other threads.
#pragma once

namespace zor::test {

enum class Failing {
  kOnce,        // the one allocation fails, and those after it succeed
  kFromThenOn,  // it and every allocation after it fail, as memory that does not come back
};

// Arms the allocator: the allocation `n` from now (0 is the next one) fails, as `how` says.
void failAllocation(long n, Failing how);
// Disarms it, and tells whether an allocation failed since it was last armed.
bool stopFailing();
// The allocations made and not yet freed.
long liveAllocations();

}  // namespace zor::test

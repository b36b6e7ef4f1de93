// Stand-alone helpers of a mining run that copy what a field knows of its values from a field of
// the same name in another list, and that place default histogram buckets of a round width.
//
// Plain functions without state; they change only the target they are given.
#pragma once

#include "anacore/fields/field.h"

namespace zor {

// The target takes the value range of the list's field of its name, and with `withStatistics`
// its discrete statistics too. A name that no field of the list has changes nothing. 0.
ReturnCode setCatStatistics(ZORCategoricalField& target, const CategoricalFieldList& list,
                            bool withStatistics);
ReturnCode setNumStatistics(ZORNumericField& target, const NumericFieldList& list,
                            bool withStatistics);
// With `withStatistics` the continuous statistics; otherwise only the histogram's buckets. 0.
ReturnCode setContStatistics(ZORNumericField& target, const NumericFieldList& list,
                             bool withStatistics);

// Limits for a histogram of the statistics' number of buckets over the values within two standard
// deviations of the mean, with a bucket width of 2, 5 or 10 times a power of ten. Buckets that the
// narrowed range does not reach are dropped from the statistics. Without spread or buckets, the
// valid limits as they are.
void computeContinuousDefaults(ZORContinuousStatistics& statistics, double& lower, double& upper);

}  // namespace zor

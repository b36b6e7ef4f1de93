// An RBF mining run from a data source: training writes a result file that the import turns into
// an RBFModel; a test scores labelled data with such a file and writes the test's figures; an
// application writes the output table of predicted values, regions and quantile limits.
//
// Training grows a binary tree of regions over a few passes: each leaf's records give it a centre,
// variances and a split direction (the covariance of each input with the target), a leaf that is
// large and not yet accurate on the records held out of the sample splits into two sons along
// that direction, one too small merges back, and one whose target is constant predicts it. Between
// passes the weights of the regions' Gaussians are solved by least squares over the sample.
#pragma once

#include "anacore/messages/return_code.h"
#include "engines/rbf/training/rbf_parameters.h"

namespace zor {

struct RBFRunOutcome {
  // The run could not go on at all (a region without variance); the driver's exit status 2.
  bool fatal = false;
};

// Carries out the run of `parameters.cvUseMode`: kDone, or the error raised.
ReturnCode zorRunRBF(const ZORValuePredictionParameters& parameters, RBFRunOutcome& outcome);

}  // namespace zor

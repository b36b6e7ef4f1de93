// How alike the clusters of a model are to each other, and how alike each is within: the
// measures that an old result's conversion writes and that a mining run steers by.
#include "engines/demographic/segmentation_model.h"

namespace zor {

double ZORSSegmentationModel::calculateSegmentSimilarity(const ZORSSegment& a, const ZORSSegment& b,
                                                         double& S, double& D) const {
  S = 0.0;
  double C = 0.0;
  const double alpha = ivSimilarityThreshold;
  double s = 0.0, d = 0.0;
  const auto add = [&](double w, double sf, double df) {
    S += w * sf;
    C += w * (sf - alpha * (sf + df));
  };
  for (std::size_t i = 0; i < a.ivCatDistributions.size(); ++i) {
    const auto& mine = a.ivCatDistributions[i];
    const long m = mine.numberOfEntries();
    double sf = 0.0, df = 0.0;
    for (long v = 0; v < m; ++v) {
      const double nv = static_cast<double>(mine.getFrequency(v));
      if (!(nv > 0.0)) continue;
      b.ivCatDistributions[i].calcScoreValue(v, m, s, d, static_cast<long>(i));
      sf += s * nv;
      df += d * nv;
    }
    add(catWeights_[i], sf, df);
  }
  for (std::size_t i = 0; i < a.ivDiscNumDistributions.size(); ++i) {
    const auto& mine = a.ivDiscNumDistributions[i];
    double sf = 0.0, df = 0.0;
    for (long v = 0; v < mine.numberOfEntries(); ++v) {
      const double nv = static_cast<double>(mine.getFrequency(v));
      if (!(nv > 0.0)) continue;
      b.ivDiscNumDistributions[i].calcScoreValue(v, s, d, ivDiscNumSimMatrices[i].get());
      sf += s * nv;
      df += d * nv;
    }
    add(discNumWeights_[i], sf, df);
  }
  for (std::size_t i = 0; i < a.ivContDistributions.size(); ++i) {
    const auto& mine = a.ivContDistributions[i];
    double sf = 0.0, df = 0.0;
    const long last = mine.getNumberOfHistoBuckets() + ivLastScoreBucketOffset;
    for (long c = ivFirstScoreBucket; c <= last; ++c) {
      const double f = static_cast<double>(mine.getFrequency(c));
      if (!(f > 0.0)) continue;
      b.ivContDistributions[i].calcScoreValue(mine.getValuesSum(c) / f, s, d, static_cast<long>(i));
      sf += s * f;
      df += d * f;
    }
    add(contWeights_[i], sf, df);
  }
  D = S - 2.0 * C;
  return S + D == 0.0 ? 0.0 : S / (S + D);
}

void ZORSSegmentationModel::calculateSegmentSimilarityMatrix() {
  const long n = std::ssize(ivSegments);
  ivSegmentCondorcets = std::make_unique<ZORTriangularMatrix>(n);
  ivSegmentSimilarities = std::make_unique<ZORTriangularMatrix>(n);
  for (long i = 0; i < n; ++i) {
    for (long j = 0; j <= i; ++j) {
      double S = 0.0, D = 0.0;
      const double r = calculateSegmentSimilarity(*ivSegments[i], *ivSegments[j], S, D);
      ivSegmentCondorcets->setElement(i, j, S - D);
      ivSegmentSimilarities->setElement(i, j, r);
    }
  }
}

void ZORSSegmentationModel::calculateCondorcetOfModel(double& S, double& T, double& condorcet) {
  S = T = 0.0;
  for (const auto& segment : ivSegments) {
    double s = 0.0, t = 0.0;
    segment->calculateCondorcet(s, t);
    S += s;
    T += t;
  }
  condorcet = T == 0.0 ? 0.0 : S / T;
  ivModelInternalSimilarity = S;
  ivModelInternalTotal = T;
  ivModelCondorcet = condorcet;
}

}  // namespace zor

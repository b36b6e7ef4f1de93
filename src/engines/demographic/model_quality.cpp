// How alike the clusters of a model are to each other, and how alike each is within: the
// measures that an old result's conversion writes and that a mining run steers by.
#include <cmath>
#include <cstdio>

#include "anacore/messages/message_service.h"
#include "engines/demographic/messages.h"
#include "engines/demographic/segmentation_model.h"

namespace zor {

// Lets the members of a vote on b: for each value in a, b's distribution gives the votes for (s)
// and against (d) one such member, and these are multiplied by the number of members. S is the
// weighted agreement. D is derived from C, so the threshold enters it, and the return value is the
// share S / (S + D).
double ZORSSegmentationModel::calculateSegmentSimilarity(const ZORSSegment& a, const ZORSSegment& b,
                                                         double& S, double& D) const {
  S = 0.0;
  double C = 0.0;
  const double alpha = ivSimilarityThreshold;
  double s = 0.0, d = 0.0;
  // At a threshold of 0.5, agreement 6 and disagreement 2 give C = 6 - 4 = 2, hence D = 6 - 4 = 2
  // and a share of 0.75. At 0.75, C is 0, D becomes 6 and the share falls to 0.5.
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
    // Bucket 0 lies below the valid limits and the one after the last above them. With 10 buckets,
    // a first of 1 and an offset of 0 cover 1 to 10, while 0 and 1 cover 0 to 11 and so take in
    // the outliers.
    const long last = mine.getNumberOfHistoBuckets() + ivLastScoreBucketOffset;
    for (long c = ivFirstScoreBucket; c <= last; ++c) {
      const double f = static_cast<double>(mine.getFrequency(c));
      if (!(f > 0.0)) continue;
      // The bucket's mean stands for all its members. The test above keeps the divisor from being
      // 0.
      b.ivContDistributions[i].calcScoreValue(mine.getValuesSum(c) / f, s, d, static_cast<long>(i));
      sf += s * f;
      df += d * f;
    }
    add(contWeights_[i], sf, df);
  }
  D = S - 2.0 * C;
  return S + D == 0.0 ? 0.0 : S / (S + D);
}

// Fills the lower triangle with the diagonal, so three segments need six comparisons. For each
// pair the segment with the higher index votes on the other, and that one result stands for both
// directions. One matrix holds the net votes S - D, the other the shares.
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

// The model's value is the ratio of the sums, not the mean of the segments' ratios, so large
// segments count for more: 8 of 10 and 1 of 2 give 9 / 12 = 0.75, where the mean would be 0.65.
// Each segment's own values are refreshed on the way.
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

// Pairs are weighted by the product of their frequencies: a categorical pair agrees on equal
// values, a discrete numeric one by the value similarity matrix, a continuous one by the Gaussian
// similarity of its two bucket means. A first field without frequencies ends its kind's sums.
void ZORSSegmentationModel::calculateCondorcetOfSegment(
    const std::vector<const ZORDiscreteStatistics*>& cat,
    const std::vector<const ZORDiscreteStatistics*>& discNum,
    const std::vector<const ZORContinuousStatistics*>& cont, double& numerator, double& denominator,
    double& condorcet) const {
  // Works on bare statistics, without a segment. Neither field weights nor value weights enter,
  // unlike in ZORSSegment::calculateCondorcet.
  numerator = denominator = 0.0;
  for (const ZORDiscreteStatistics* stats : cat) {
    const auto frequencies = stats->getFrequencies().elements();
    if (frequencies.empty()) break;
    double total = 0.0;
    // Frequencies 4 and 1 give 16 + 1 = 17 agreeing pairs out of 5 * 5 = 25. A member is paired
    // with itself too, and each pair counts in both directions, as in the loops below.
    for (long n : frequencies) {
      numerator += static_cast<double>(n) * static_cast<double>(n);
      total += static_cast<double>(n);
    }
    denominator += total * total;
  }
  for (std::size_t i = 0; i < discNum.size(); ++i) {
    const auto frequencies = discNum[i]->getFrequencies().elements();
    if (frequencies.empty()) break;
    const ZORTriangularMatrix* matrix =
        i < ivDiscNumSimMatrices.size() ? ivDiscNumSimMatrices[i].get() : nullptr;
    const long m = std::ssize(frequencies);
    for (long v = 0; v < m; ++v) {
      for (long w = 0; w < m; ++w) {
        const double pairs =
            static_cast<double>(frequencies[v]) * static_cast<double>(frequencies[w]);
        const double similarity =
            matrix != nullptr ? matrix->getElement(v, w) : (v == w ? 1.0 : 0.0);
        numerator += pairs * similarity;
        denominator += pairs;
      }
    }
  }
  for (std::size_t i = 0; i < cont.size(); ++i) {
    const ZORContinuousStatistics& stats = *cont[i];
    const double unit = ivContDistUnits[i];
    const long last = stats.getNumberOfHistoBuckets() + ivLastScoreBucketOffset;
    for (long b = ivFirstScoreBucket; b <= last; ++b) {
      const double fb = static_cast<double>(stats.getFrequency(b));
      if (!(fb > 0.0)) continue;
      const double mb = stats.getValuesSum(b) / fb;
      for (long c = ivFirstScoreBucket; c <= last; ++c) {
        const double fc = static_cast<double>(stats.getFrequency(c));
        if (!(fc > 0.0)) continue;
        // The factor makes the similarity one half at a distance of one unit: t is then 1.1774,
        // the exponent -0.693 and its exp 0.5. At two units it is 0.0625. The unit must not be 0.
        const double t = (mb - stats.getValuesSum(c) / fc) * 1.1774100225 / unit;
        const double exponent = -0.5 * t * t;
        numerator += fb * fc * (exponent < -307.0 ? 0.0 : std::exp(exponent));
        denominator += fb * fc;
      }
    }
  }
  // Statistics without members have no pairs, and no agreement either.
  condorcet = denominator == 0.0 ? 0.0 : numerator / denominator;
}

// Writes the values that the last calculateCondorcet left in the segments, which are 0 before the
// first one. With tracing off it returns before any text is built.
void ZORSSegmentationModel::writeFieldCondorcetValues() const {
  if (ZORMsg::cvTraceLevel() == 0) return;
  const auto entry = [](const ZORField& field, std::size_t k, double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%lf", value);
    ZORMsg::trace(ZOR_Component::kMining, 1, demographic::msg::kFieldCondorcet, field.getName(),
                  std::to_string(k), std::string(text));
  };
  for (std::size_t k = 0; k < ivSegments.size(); ++k) {
    const ZORSSegment& segment = *ivSegments[k];
    for (std::size_t i = 0; i < ivActiveCatFields.size(); ++i) {
      entry(*ivActiveCatFields[i], k, segment.ivCatCondorcet[i]);
    }
    for (std::size_t i = 0; i < ivActiveDiscNumFields.size(); ++i) {
      entry(*ivActiveDiscNumFields[i], k, segment.ivDiscNumCondorcet[i]);
    }
    for (std::size_t i = 0; i < ivActiveContFields.size(); ++i) {
      entry(*ivActiveContFields[i], k, segment.ivContCondorcet[i]);
    }
  }
}

}  // namespace zor

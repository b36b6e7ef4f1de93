// The result of an RBF run and the stored form of an RBF model: the fields with their usage and
// statistics (from the base result), the offset added to every prediction, the labels of a
// categorical target, the quantile lists of a run, the run's error figures and the regions.
//
// Its PMML form is an RBFModel element; its version-6 file is the base result's section holding
// the same document. A region is stored with its vectors in the result's own field order: the usage
// indicator of an active field is the position of its first value in those vectors (for a
// categorical field the start of its block, one value per category).
//
// The result owns its regions until a region model takes them out. One thread at a time.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "anacore/results/basic_result.h"

namespace zor {

// How a stored region takes part in the model. Any other number stands for an inner region.
enum class ZOR_RegionType : long {
  kInner = 0,
  kWeighted = 1,
  kConstantLeaf = 2,
  kWeightedLeaf = 3,
  kQuantile = 4,
};

// One region as a result stores it. The parent number of the root is "0". A constant leaf keeps
// its value in `weight` and has no vectors; a quantile region keeps its labels, limits and limits
// before elimination in the three vectors.
struct ZORDRegion {
  std::string number;
  std::string parentNumber;
  long type = static_cast<long>(ZOR_RegionType::kInner);
  double offset = 0.0;
  double weight = 0.0;
  std::vector<double> centre;
  std::vector<double> direction;
  std::vector<double> variance;
  // The region's out-of-sample errors; -1.0 when not known.
  double rootMeanSquaredError = -1.0;
  double meanAbsoluteError = -1.0;
  double errorRange = -1.0;
  double relativeError = -1.0;
};

// Whether the region is a root: its parent number is 0. The first root in a result's list is the
// root of its model.
bool isRootRegion(const ZORDRegion& region);
// Refuses a root region that holds a variance below 0, with message 3231 naming the region, the
// variance and its place. The root's variances are the units of distance of every region that has
// none of its own, and a negative unit would make the radial function grow without bound; a
// variance of 0 leaves its dimension without unit, which adds nothing to a distance.
ReturnCode checkRootVariances(const ZORDRegion& root);

class ZORDPredictionResult : public ZORDBasicDescrStatsResult {
 public:
  // An empty result, to be filled by a run or loaded.
  ZORDPredictionResult();
  ZORDPredictionResult(std::string name, std::string fileName);
  // Reads a version-6 RBF result file from the stream; `rc` gets a negative code when it cannot.
  // `name` names the file in messages.
  ZORDPredictionResult(ReturnCode& rc, std::istream& in, std::string_view name);
  // The same from a file.
  ZORDPredictionResult(ReturnCode& rc, const std::string& path);

  // Loads the RBFModel document; negative when it is no such document.
  ReturnCode loadResultXML(const ZORDMemData& text, const ZORLangContext* context);

  double getOffset() const { return offset_; }
  void setOffset(double offset) { offset_ = offset; }

  // The categories of a categorical target that count as 1.0, in order, and how many count.
  const std::vector<std::string>& getPredictedValues() const { return predictedValues_; }
  long getNumberOfPredictedValues() const { return numberOfPredictedValues_; }
  void setPredictedValues(std::vector<std::string> labels, long number);

  const std::vector<double>& getQuantileLabels() const { return quantileLabels_; }
  const std::vector<double>& getOriginalQuantiles() const { return originalQuantiles_; }
  const std::vector<double>& getQuantiles() const { return quantiles_; }
  void setQuantileLabels(std::vector<double> labels) { quantileLabels_ = std::move(labels); }
  void setOriginalQuantiles(std::vector<double> q) { originalQuantiles_ = std::move(q); }
  void setQuantiles(std::vector<double> limits) { quantiles_ = std::move(limits); }

  // The figures of the run that made the model.
  struct RunFigures {
    long passes = 0;
    long useMode = 0;
    double rootMeanSquaredError = 0.0;
    double meanAbsoluteError = 0.0;
    double largestError = 0.0;
    double normalisedError = 0.0;
  };
  const RunFigures& getRunFigures() const { return figures_; }
  void setRunFigures(const RunFigures& figures) { figures_ = figures; }

  const std::vector<std::unique_ptr<ZORDRegion>>& getRegions() const { return regions_; }
  void addRegion(std::unique_ptr<ZORDRegion> region) { regions_.push_back(std::move(region)); }
  // Hands every region over; the result holds none afterwards.
  std::vector<std::unique_ptr<ZORDRegion>> takeRegions() { return std::move(regions_); }

 protected:
  std::string_view modelElementName() const override { return "RBFModel"; }
  void writeModelAttributes(ZORUXMLostream& xml) const override;
  ReturnCode saveModelXML(ZORUXMLostream& xml) const override;
  ReturnCode loadModelXML(DOM_Element model) override;

 private:
  ReturnCode loadRegion(DOM_Element element);
  ReturnCode loadValidLimits(DOM_Element model);

  double offset_ = 0.0;
  std::vector<std::string> predictedValues_;
  long numberOfPredictedValues_ = 0;
  std::vector<double> quantileLabels_;
  std::vector<double> originalQuantiles_;
  std::vector<double> quantiles_;
  RunFigures figures_;
  std::vector<std::unique_ptr<ZORDRegion>> regions_;
};

}  // namespace zor

// Old demographic result files: the result's own section, then the value similarity section,
//
//   N                       the number of entries, on a line of its own
//   NAME                    per entry: an active discrete field's name on a line of its own,
//   n                       the number of its values,
//   m00                     then row i of the lower triangle, i + 1 numbers, one row a line
//   m10 m11 …
//
// and their conversion into a PMML document, with the clusters' quality computed anew.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>

#include "anacore/messages/message_service.h"
#include "anacore/messages/messages.h"
#include "anacore/text/files.h"
#include "anacore/text/numbers.h"
#include "anacore/text/words.h"
#include "engines/demographic/messages.h"
#include "engines/demographic/segmentation_model.h"

namespace zor {
namespace {

namespace dmsg = demographic::msg;

// The next number of the section. The stream reads a number into a text of its own and takes
// memory that runs out there for a number that is not there, so the word is read here.
bool readNumber(std::istream& in, double& value) {
  // The word ends before the next white space, which stays in the stream, or where get fails at
  // the end of the file. value is written only if the word converts, so otherwise the caller's own
  // start value stays.
  std::string word;
  in >> std::ws;
  for (char c = 0; !isSpace(static_cast<char>(in.peek())) && in.get(c);) word.push_back(c);
  const std::optional<double> number = zorStringToRealC(word);
  if (number) value = *number;
  return number.has_value();
}

}  // namespace

// The steps run in the order of the file, each only while code is not negative, and mergeCodes
// joins their outcomes. A file that cannot be opened or loaded leaves result as it was. After that
// point the loaded result is handed over even if a later step failed, so the caller must go by the
// return code and not by whether result is set.
ReturnCode ZORSSegmentationModel::loadModelV6(const std::string& v6File,
                                              std::unique_ptr<ZORDClusteringResult>& result,
                                              bool complete) {
  v6File_ = v6File;
  std::ifstream in(v6File, std::ios::binary);
  auto loaded =
      std::make_unique<ZORDClusteringResult>(ZORV6ResultKind::kDemographicClustering, "", "");
  if (!in || loaded->load(in, v6File) < 0) return resultNotRead();
  in.get();
  ReturnCode code = readResultStatistics(*loaded, true);
  // The section's names are looked up in the active field lists, so these must be filled before
  // this step.
  if (code >= 0 && ivVersion >= 6.2) code = mergeCodes(code, readSimilaritySection(in, v6File));
  if (code >= 0) code = mergeCodes(code, loadModelFromResult(*loaded));
  if (complete && code >= 0) code = mergeCodes(code, completeModel(*loaded));
  result = std::move(loaded);
  return code;
}

// Sizes must be those of the fields; the rows of a field that the model does not have as an
// active discrete field are passed over.
ReturnCode ZORSSegmentationModel::readSimilaritySection(std::istream& in, const std::string& path) {
  // Matrices of an earlier load must not outlive it. A file without the section leaves both lists
  // empty, which copyRestInResult takes as no comparisons to write.
  v6CatMatrices_.clear();
  v6DiscNumMatrices_.clear();
  long count = 0;
  if (!(in >> count)) return kDone;  // No section.
  if (count < 0) return miningError(dmsg::kBadSimilaritySection, path, 0);
  // Reading the count leaves its line end in the stream. Without this the first readLine would
  // begin there and not at the first name.
  in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  // Entries count from 1 because the number goes into the error message, where 0 stands for the
  // count itself.
  for (long entry = 1; entry <= count; ++entry) {
    std::string name;
    long n = -1;
    if (!readLine(in, name) || !(in >> n) || n < 0) {
      return miningError(dmsg::kBadSimilaritySection, path, entry);
    }
    // The file is opened in binary, so a line ended by CR LF keeps its CR, and the name would
    // match no field.
    if (!name.empty() && name.back() == '\r') name.pop_back();
    const ZORField* field = nullptr;
    std::vector<std::unique_ptr<ZORSimilarityMatrix>>* list = nullptr;
    long position = positionOf(ivActiveCatFields, name);
    // position is the index in the active list where the name was found, and it becomes the index
    // of the matrix in its list. Categorical fields are searched first.
    if (position >= 0) {
      field = ivActiveCatFields[position];
      list = &v6CatMatrices_;
    } else if (position = positionOf(ivActiveDiscNumFields, name); position >= 0) {
      field = ivActiveDiscNumFields[position];
      list = &v6DiscNumMatrices_;
    }
    // This also bounds the indexes i and j given to setElement below. For a field the model does
    // not have, n only tells how many numbers to pass over.
    if (field != nullptr && n != field->numberOfValues()) {
      return miningError(dmsg::kMatrixSizeDiffers, name, n, field->numberOfValues());
    }
    auto matrix = field != nullptr ? std::make_unique<ZORSimilarityMatrix>(*field) : nullptr;
    // With n = 3 the rows hold 1, 2 and 3 numbers, 6 in all. They are read even without a matrix
    // to fill, or the next entry would begin in the middle of this one.
    for (long i = 0; i < n; ++i) {
      for (long j = 0; j <= i; ++j) {
        double value = 0.0;
        if (!readNumber(in, value)) return miningError(dmsg::kBadSimilaritySection, path, entry);
        if (matrix) matrix->setElement(i, j, value);
      }
    }
    // This drops what is left of the last row's line, or of the line of n where n is 0, so that
    // the next readLine meets a name.
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    if (matrix) {
      // The list grows only as far as needed. A matrix for position 2 in an empty list makes three
      // places, of which 0 and 1 stay null, so readers must test both the length and the pointer.
      // A second entry for the same field replaces the first.
      if (std::ssize(*list) <= position) list->resize(position + 1);
      (*list)[position] = std::move(matrix);
    }
  }
  return kDone;
}

// Works out the quality figures that saveModelXML writes. It needs the segments of
// loadModelFromResult, and loadModelV6 calls it only when asked for a complete model.
ReturnCode ZORSSegmentationModel::completeModel(const ZORDClusteringResult& result) {
  // Held one higher than the result's number, because copyRestInResult takes one off before it
  // writes: 5 passes are held as 6 and written as 5.
  ivPassNumber = result.getNbOfPasses() + 1;
  ivAccuracy = result.getAccuracy();
  calculateSegmentSimilarityMatrix();
  double S = 0.0, T = 0.0, condorcet = 0.0;
  calculateCondorcetOfModel(S, T, condorcet);
  // Called for the field values it leaves in the global segment, which copySegmentsInResult
  // writes. It overwrites S and T, which is harmless here since calculateCondorcetOfModel has
  // already stored the model's figures.
  if (ivGlobalSegment) ivGlobalSegment->calculateCondorcet(S, T);
  oldName_ = result.getName();
  return kDone;
}

// Builds the whole result before the file is opened. Opening truncates, so a failure in one of the
// three building steps leaves an existing file untouched. The steps depend on their order:
// initResult makes the result that the others fill, and copyRestInResult needs to know whether
// copySegmentsInResult left out a segment.
ReturnCode ZORSSegmentationModel::saveModelXML(const std::string& xmlFile) {
  xmlFile_ = xmlFile;
  ReturnCode code = initResult();
  if (code >= 0) code = mergeCodes(code, copySegmentsInResult());
  if (code >= 0) code = mergeCodes(code, copyRestInResult());
  if (code < 0) return code;
  std::ofstream out(xmlFile_, std::ios::binary | std::ios::trunc);
  if (!out) return fileError(msg::kFileNotWritten, xmlFile_, systemReason());
  ZORUXMLostream xml(out);
  const ReturnCode written = outputResult_->saveResultsXML(xml);
  // A document cut short by a failed write is refused without a message of its own.
  if (!xml.flushPendingStuff() || !out) {
    return fileError(msg::kFileNotWritten, xmlFile_, systemReason());
  }
  return mergeCodes(code, written);
}

// Fixes the order of the fields: active before supplementary and, among the discrete ones, numeric
// before categorical. ZORSSegment::printDistributions delivers a cluster's statistics in the same
// order, so a change here needs one there.
ReturnCode ZORSSegmentationModel::initResult() {
  outputResult_ = std::make_unique<ZORDClusteringResult>(ZORV6ResultKind::kDemographicClustering,
                                                         oldName_, xmlFile_);
  NumericFieldList cont = ivActiveContFields;
  cont.insert(cont.end(), ivSuppContFields.begin(), ivSuppContFields.end());
  // Active fields get usage 0 and supplementary ones -1. The second resize fills only the added
  // places: two active fields and one supplementary give 0, 0, -1.
  std::vector<long> contUsage(ivActiveContFields.size(), 0);
  contUsage.resize(cont.size(), -1);
  FieldList disc = concatFields(ivActiveDiscNumFields, ivActiveCatFields);
  std::vector<long> discUsage(disc.size(), 0);
  disc = concatFields(disc, ivSuppDiscNumFields, ivSuppCatFields);
  discUsage.resize(disc.size(), -1);
  const ReturnCode code = outputResult_->initialize(cont, disc, contUsage, discUsage);
  if (code < 0) return code;
  outputResult_->setOutlierTreatment(ivOutlierTreatment);
  outputResult_->setAndManageCenterFields(calculateCenterFields());
  return kDone;
}

// Gives one entry per active continuous field, one per active discrete numeric field and one per
// label of each active categorical field. calculateCenterVector must yield its numbers in the same
// order, since nothing but the position ties a number to its entry. The global segment must exist,
// as its extremes set the scale.
std::vector<ZORDNormalizedField> ZORSSegmentationModel::calculateCenterFields() const {
  std::vector<ZORDNormalizedField> fields;
  for (std::size_t i = 0; i < ivActiveContFields.size(); ++i) {
    const ZORContinuousStatistics& stats = ivGlobalSegment->ivContDistributions[i];
    ZORDNormalizedField& field = fields.emplace_back(*ivActiveContFields[i]);
    field.setNumMap(stats.getLowestValue(), 0.0);
    field.setNumMap(stats.getHighestValue(), 1.0);
  }
  for (const ZORNumericField* numeric : ivActiveDiscNumFields) {
    const std::vector<double>& values = numeric->getNumericRange();
    ZORDNormalizedField& field = fields.emplace_back(*numeric);
    // For an empty range both iterators are the end and must not be read, so each use below tests
    // for that first and falls back to 0.
    const auto [low, high] = std::ranges::minmax_element(values);
    field.setNumMap(values.empty() ? 0.0 : *low, 0.0);
    field.setNumMap(values.empty() ? 0.0 : *high, 1.0);
  }
  for (const ZORCategoricalField* categorical : ivActiveCatFields) {
    for (const std::string& label : categorical->newCategoryRange()) {
      fields.emplace_back(*categorical).linkToCategory(label);
    }
  }
  return fields;
}

// Numeric entries are means on the field's own scale, not mapped to 0 to 1; that map is in the
// fields of calculateCenterFields. Categorical entries are shares of the cluster's members.
std::vector<double> ZORSSegmentationModel::calculateCenterVector(const ZORSSegment& segment) const {
  std::vector<double> center;
  for (const auto& dist : segment.ivContDistributions) center.push_back(dist.getMean());
  for (std::size_t i = 0; i < ivActiveDiscNumFields.size(); ++i) {
    const std::vector<double>& values = ivActiveDiscNumFields[i]->getNumericRange();
    const auto& dist = segment.ivDiscNumDistributions[i];
    // Values 1, 2 and 4 with frequencies 2, 1 and 1 give sum 4 and weighted 8, hence a mean of 2.
    // Without members the mean is set to 0 to avoid dividing by zero.
    double sum = 0.0, weighted = 0.0;
    for (long v = 0; v < std::ssize(values); ++v) {
      const double n = static_cast<double>(dist.getFrequency(v));
      sum += n;
      weighted += n * values[v];
    }
    center.push_back(sum == 0.0 ? 0.0 : weighted / sum);
  }
  for (std::size_t i = 0; i < ivActiveCatFields.size(); ++i) {
    const long labels = ivActiveCatFields[i]->numberOfValues();
    const auto& dist = segment.ivCatDistributions[i];
    const double sum = static_cast<double>(dist.getSumOfFrequencies());
    for (long v = 0; v < labels; ++v) {
      // Frequencies 3 and 1 become 0.75 and 0.25. A field without counted members gives 0 for each
      // label, so the vector keeps its length.
      center.push_back(sum > 0.0 ? static_cast<double>(dist.getFrequency(v)) / sum : 0.0);
    }
  }
  return center;
}

// Clusters are added in a first pass and get their quality in a second, which pairs clusters()[k]
// with kept[k]. That holds because initResult has just made a result without clusters.
ReturnCode ZORSSegmentationModel::copySegmentsInResult() {
  anySegmentSkipped_ = false;
  std::vector<const ZORSSegment*> kept;
  for (std::size_t k = 0; k < ivSegments.size(); ++k) {
    const ZORSSegment& segment = *ivSegments[k];
    // A segment whose number of members has not changed from the previous one is left out. The
    // others keep their index in ivSegments as their name: if segment 1 of three is skipped, the
    // clusters are named 0 and 2 but stand at places 0 and 1.
    if (segment.ivNumberOfMembers == segment.ivPreviousNumberOfMembers) {
      anySegmentSkipped_ = true;
      continue;
    }
    std::vector<ZORContinuousStatistics> cont;
    std::vector<ZORDiscreteStatistics> disc;
    segment.printDistributions(cont, disc);
    // A cluster's values can add up beyond the doubles where those of all the records do not,
    // and the result would then hold no number for their sum.
    const FieldList contFields = concatFields(ivActiveContFields, ivSuppContFields);
    for (std::size_t i = 0; i < cont.size() && i < contFields.size(); ++i) {
      if (std::isfinite(cont[i].getMean())) continue;
      const ZORContinuousStatistics& all = contFields[i]->asNumeric()->continuousStatistics();
      return miningError(demographic::msg::kValuesBeyondNumbers, contFields[i]->getName(),
                         all.getLowestValue(), all.getHighestValue());
    }
    outputResult_->clusters().emplace_back(std::to_string(k), segment.ivNumberOfMembers,
                                           std::move(cont), std::move(disc));
    kept.push_back(&segment);
  }
  // Numeric before categorical, as in the discrete field list of initResult. Supplementary fields
  // have no such values.
  const auto discreteCondorcets = [](const ZORSSegment& segment) {
    std::vector<double> values = segment.ivDiscNumCondorcet;
    values.insert(values.end(), segment.ivCatCondorcet.begin(), segment.ivCatCondorcet.end());
    return values;
  };
  outputResult_->setFieldCondorcetValues(ivGlobalSegment->ivContCondorcet,
                                         discreteCondorcets(*ivGlobalSegment));
  for (std::size_t k = 0; k < kept.size(); ++k) {
    ZORDCluster& cluster = outputResult_->clusters()[k];
    cluster.setCondorcet(kept[k]->ivCondorcet);
    cluster.setFieldCondorcetValues(kept[k]->ivContCondorcet, discreteCondorcets(*kept[k]));
    cluster.setCenterVector(calculateCenterVector(*kept[k]));
  }
  return kDone;
}

ReturnCode ZORSSegmentationModel::copyRestInResult() {
  ZORDClusteringResult& result = *outputResult_;
  result.setMiningSettings("");
  --ivPassNumber;
  result.setNbOfPasses(ivPassNumber);
  result.setAccuracy(ivAccuracy);
  // The matrix is indexed by the place in ivSegments. Once a segment is left out, its rows would
  // no longer match the clusters written, so it is not stored at all.
  if (!anySegmentSkipped_ && ivSegmentSimilarities) {
    result.setClusterSimilarities(ivSegmentSimilarities->convertToFullMatrix());
  }
  // Settings go to the result's field by name, so they do not depend on the order of its field
  // list.
  const auto store = [&](const auto& fields, std::size_t i, auto&& fill) {
    fill(result.clusteringField(fields[i]->getName()));
  };
  for (std::size_t i = 0; i < ivActiveContFields.size(); ++i) {
    store(ivActiveContFields, i, [&](ZORDClusteringField& f) {
      f.distanceUnit = ivContDistUnits[i];
      if (ivFieldWeighting) f.fieldWeight = contWeights_[i];
      if (ivValueWeighting) f.weightingType = static_cast<int>(ivContWeightingTypes[i]);
    });
  }
  for (std::size_t i = 0; i < ivActiveDiscNumFields.size(); ++i) {
    store(ivActiveDiscNumFields, i, [&](ZORDClusteringField& f) {
      f.distanceUnit = ivDiscNumDistUnits[i];
      if (ivFieldWeighting) f.fieldWeight = discNumWeights_[i];
      if (ivValueWeighting) f.weightingType = static_cast<int>(ivDiscNumWeightingTypes[i]);
      if (i < v6DiscNumMatrices_.size() && v6DiscNumMatrices_[i]) {
        // The result gets a matrix of its own, and the model keeps the one it read.
        f.comparisons = std::make_unique<ZORDSymmMatrix<double>>(*v6DiscNumMatrices_[i]);
      }
    });
  }
  for (std::size_t i = 0; i < ivActiveCatFields.size(); ++i) {
    // Unlike the numeric kinds, categorical fields get no distance unit.
    store(ivActiveCatFields, i, [&](ZORDClusteringField& f) {
      if (ivFieldWeighting) f.fieldWeight = catWeights_[i];
      if (ivValueWeighting) f.weightingType = static_cast<int>(ivCatWeightingTypes[i]);
      if (i < v6CatMatrices_.size() && v6CatMatrices_[i]) {
        f.comparisons = std::make_unique<ZORDSymmMatrix<double>>(*v6CatMatrices_[i]);
      }
    });
  }
  result.setModelCondorcet(ivModelCondorcet);
  return kDone;
}

}  // namespace zor

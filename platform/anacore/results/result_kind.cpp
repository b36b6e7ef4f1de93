/*
 * Matches the first field of a result file against a table of markers, and looks the same table up
 * the other way round.
 */
#include "anacore/results/result_kind.h"

#include <array>
#include <utility>

#include "anacore/text/words.h"

namespace zor {
namespace {

constexpr std::pair<ZORV6ResultKind, std::string_view> kMarkers[] = {
    {ZORV6ResultKind::kDemographicClustering, "ZOR-DEMOGRAPHIC-CLUSTERING-RESULTS"},
    {ZORV6ResultKind::kNeuralClustering, "ZOR-NEURAL-CLUSTERING-RESULTS"},
    {ZORV6ResultKind::kDecisionTree, "ZOR-CLASSIFICATION-RESULTS"},
    {ZORV6ResultKind::kNeuralClassification, "ZOR-NEURAL-CLASSIFICATION-RESULTS"},
    {ZORV6ResultKind::kRBF, "ZOR-RBF-PREDICTION-RESULTS"},
    {ZORV6ResultKind::kNeuralPrediction, "ZOR-NEURAL-PREDICTION-RESULTS"},
    {ZORV6ResultKind::kRegression, "STAT Statistic result"},
};

// A tree file need not have a results section; it then begins with the label of a tree.
constexpr std::string_view kTreeLabel = "ZORSLIQLABEL___";

// Room for the terminating null included; a marker added to the table must be shorter than this to
// be recognised.
constexpr std::size_t kLongestField = 64;

}  // namespace

// Skips leading white space, then reads at most 63 characters of the line, so the stream has moved
// on afterwards.
ZORV6ResultKind ZORDResTypeCheck(std::istream& in) {
  std::array<char, kLongestField> buffer{};
  (in >> std::ws).get(buffer.data(), buffer.size());
  const std::string_view line = buffer.data();
  const std::string_view field = trim(line.substr(0, line.find(',')));
  for (const auto& [kind, marker] : kMarkers) {
    if (field == marker) return kind;
  }
  // A tree label is matched by its beginning only, since more text may follow it.
  return field.starts_with(kTreeLabel) ? ZORV6ResultKind::kDecisionTree : ZORV6ResultKind::kNone;
}

std::string_view resultMarker(ZORV6ResultKind kind) {
  for (const auto& [known, marker] : kMarkers) {
    if (known == kind) return marker;
  }
  // kNone has no marker and yields an empty view.
  return {};
}

}  // namespace zor

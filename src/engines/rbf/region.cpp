/*
 * Computes how far the current record lies from a region's centre, on which side of the region's
 * hyperplane it falls and how strongly the region responds to it. The record is taken from the
 * model, so setEffectiveDimensions must have read it first. A running position `p` walks the
 * centre, direction and unit vectors in the model's order: continuous, discrete numeric, then the
 * category blocks. prepareDistanceUnits has to run after the variances are set and before
 * distances are asked for.
 */
#include "engines/rbf/region.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "anacore/messages/message_service.h"
#include "anacore/messages/messages.h"
#include "engines/rbf/radial_function.h"

namespace zor {
namespace {

// A dimension without a unit adds nothing; the trace says where.
void traceMissingUnit(long position) {
  if (ZORMsg::cvTraceLevel() == 0) return;
  std::array<char, 64> line{};
  std::snprintf(line.data(), line.size(), "Zero default distance unit at index %ld.", position);
  ZORMsg::trace(ZOR_Component::kMining, 1, msg::kTraceText, line.data());
}

}  // namespace

// The vector lengths are fixed from the model's vector size at this moment, so computeVectorSize
// must have run.
ZORRDivisibleObject::ZORRDivisibleObject(ZORRBFModel* model)
    : model_(model),
      direction_(model->vectorSize(), 0.0),
      centre_(model->vectorSize(), 0.0),
      variance_(model->vectorSize(), 0.0),
      units_(model->vectorSize(), 0.0) {}

// Does not refresh the distance units, so prepareDistanceUnits must follow whenever the variances
// change.
void ZORRDivisibleObject::setVectors(std::vector<double> centre, std::vector<double> direction,
                                     std::vector<double> variance) {
  centre_ = std::move(centre);
  direction_ = std::move(direction);
  variance_ = std::move(variance);
}

// A dimension uses its own variance if positive, else the root region's, else 0. Variances 2, 0, 0
// with global variances 5, 3, 0 give the units 2, 3, 0.
void ZORRDivisibleObject::prepareDistanceUnits() {
  const std::span<const double> global = model_->globalVariances();
  units_.assign(variance_.size(), 0.0);
  for (std::size_t p = 0; p < variance_.size(); ++p) {
    if (variance_[p] > 0.0) {
      units_[p] = variance_[p];
    } else if (p < global.size() && global[p] != 0.0) {
      units_[p] = global[p];
    }
  }
  // The index of the first zero unit, or the full size if there is none; in the example 2.
  // Dimensions before it can be divided by without a check.
  knownUnits_ = static_cast<std::size_t>(std::ranges::find(units_, 0.0) - units_.begin());
}

// Sums the squared differences, each divided by its unit. Missing fields add nothing, which is why
// rbf passes on the number of effective dimensions as well.
double ZORRDivisibleObject::getNormSqDistToCenter() const {
  const std::span<const double> numbers = model_->recordNumbers();
  const std::span<const int> missing = model_->missingFlags();
  const std::span<const double> periods = model_->cyclePeriods();
  const std::size_t continuous = model_->continuousFields().size();
  double distance = 0.0;
  std::size_t p = 0;
  // Captures `p` by reference, so it uses the unit of whichever dimension the loops have reached.
  const auto add = [&](double d) {
    if (units_[p] != 0.0) {
      distance += d * d / units_[p];
    } else {
      traceMissingUnit(static_cast<long>(p));
    }
  };
  // Where every unit is known, as it mostly is, the loop needs no check of the unit.
  for (const std::size_t known = std::min(continuous, knownUnits_); p < known; ++p) {
    if (missing[p] == 0) {
      const double d = centre_[p] - numbers[p];
      distance += d * d / units_[p];
    }
  }
  // Goes on from where the loop above stopped, now checking each unit.
  for (std::size_t i = p; i < continuous; ++i, ++p) {
    if (missing[i] == 0) add(centre_[p] - numbers[i]);
  }
  for (std::size_t j = 0; j < periods.size(); ++j, ++p) {
    if (missing[continuous + j] != 0) continue;
    double d = centre_[p] - numbers[continuous + j];
    if (const double period = periods[j]; period > 0.0) {
      // Takes the shorter way round the cycle: with period 7, centre 6 and value 1, the difference
      // 5 exceeds 3.5 and becomes -2.
      if (d > 0.5 * period) {
        d -= period;
      } else if (d < -0.5 * period) {
        d += period;
      }
    }
    add(d);
  }
  const std::span<const long> categories = model_->recordCategories();
  const std::vector<long>& counts = model_->categoryCounts();
  for (std::size_t f = 0; f < categories.size(); ++f) {
    if (const long k = categories[f]; k >= 0) {
      // Only the record's own category counts, and without a unit: a centre of 0.8 there adds
      // 0.04.
      const double d = centre_[p + k] - 1.0;
      distance += d * d;
    }
    // The whole block is skipped even when the category is missing, or later fields would read the
    // wrong positions.
    p += counts[f];
  }
  return distance;
}

// Projects the record's offset from the centre onto the direction and returns the side by its
// sign. A missing field is left out, as if it lay on the centre.
long ZORRDivisibleObject::getSubdivisionNumber() const {
  const std::span<const double> numbers = model_->recordNumbers();
  const std::span<const int> missing = model_->missingFlags();
  double s = 0.0;
  std::size_t p = 0;
  for (std::size_t i = 0; i < numbers.size(); ++i, ++p) {
    if (missing[i] == 0) s += (numbers[i] - centre_[p]) * direction_[p];
  }
  const std::span<const long> categories = model_->recordCategories();
  const std::vector<long>& counts = model_->categoryCounts();
  for (std::size_t f = 0; f < categories.size(); ++f) {
    const long k = categories[f];
    if (k < 0) {
      p += counts[f];
      continue;
    }
    // Unlike the distance, this uses the whole block: centres 0.5, 0.3, 0.2 and category 1 give
    // the differences -0.5, 0.7 and -0.2.
    for (long j = 0; j < counts[f]; ++j, ++p) {
      s += ((j == k ? 1.0 : 0.0) - centre_[p]) * direction_[p];
    }
  }
  // A sum of exactly 0, as for a record with no values at all, goes to side 2.
  return s > 0.0 ? 1 : 2;
}

ZORRegion::ZORRegion(long number, long index, ZORRBFModel* model)
    : ZORRDivisibleObject(model), number_(number), index_(index) {}

// Hands the squared distance back through `distance`, so a caller can use it without computing it
// again.
double ZORRegion::rbf(double& distance) const {
  distance = getNormSqDistToCenter();
  return gaussian(distance, model_->effectiveDimensions());
}

}  // namespace zor

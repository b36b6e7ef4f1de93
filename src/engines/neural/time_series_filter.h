// Two runtime objects that a saved agent stream may name: a sliding window over successive input
// vectors, and a filter that passes its input on unchanged.
//
// The window holds the last a records of c values each, delayed by b records, followed by d extra
// values of the newest record. Restoring does not carry the geometry; it is 0 until
// setTimeSeriesParams.
#pragma once

#include <string>
#include <vector>

#include "neurokit/object.h"

namespace zor {

class ZORRTimeSeriesFilter final : public PYXObject {
 public:
  static constexpr long kTypeId = 1123;

  explicit ZORRTimeSeriesFilter(std::string name);

  int beginEpoch() override { return reset(); }
  int process() override;
  int reset() override;

  void setTimeSeriesParams(long a, long b, long c, long d);
  PYXFloatBuffer& inputLink() { return inputLink_; }
  const PYXFloatBuffer& output() const { return output_; }
  bool full() const { return full_; }

 private:
  PYXFloatBuffer inputDummy_;
  PYXFloatBuffer inputLink_;
  PYXFloatBuffer output_;
  long a_ = 0, b_ = 0, c_ = 0, d_ = 0;
  std::vector<double> history_;
  long count_ = 0;
  bool full_ = false;
};

class ZORRFilter final : public PYXFilter {
 public:
  static constexpr long kTypeId = 1121;
  explicit ZORRFilter(std::string name) : PYXFilter(std::move(name), kTypeId) {}
};

}  // namespace zor

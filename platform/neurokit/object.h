// The objects of the neural runtime: something with a name and a type id, a registry of named
// parameters and buffers that its saved record carries, and the four operations through which an
// agent drives it record by record (beginEpoch, process for each record, endEpoch; reset).
//
// An object's saved data is its parameters and registered buffers, then whatever a derived class
// adds; the type id and name that come before it are written by the agent. Parameters and buffers
// are members of the object that registers them. An object is used by one thread at a time.
#pragma once

#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "neurokit/buffer.h"
#include "neurokit/messages.h"

namespace zor {

// Type ids of the runtime's own objects.
namespace pyx {
enum : long {
  kConnection = 1005,
  kFilter = 1010,
  kBackPropNetwork = 1030,
  kKohonenMapNetwork = 1040,
};
}

class PYXParameter {
 public:
  enum class Kind { kString, kDiscrete, kFloat };

  PYXParameter(const PYXParameter&) = delete;
  PYXParameter& operator=(const PYXParameter&) = delete;

  const std::string& name() const { return name_; }
  long id() const { return id_; }

  long getDiscrete() const { return discrete_; }
  double getFloat() const { return real_; }
  // Values outside the range of a discrete parameter are refused.
  bool setDiscrete(long value);
  void setFloat(double value) { real_ = value; }

  void save(std::ostream& out) const;
  bool restore(std::istream& in);

 protected:
  PYXParameter(std::string name, long id, Kind kind)
      : name_(std::move(name)), id_(id), kind_(kind) {}

  std::string name_;
  long id_;
  Kind kind_;
  long discrete_ = 0;
  long minimum_ = 0;
  long maximum_ = 0;
  double real_ = 0.0;
  std::string text_;
};

class PYXStringParameter final : public PYXParameter {
 public:
  PYXStringParameter(std::string name, long id, std::string value = {})
      : PYXParameter(std::move(name), id, Kind::kString) {
    text_ = std::move(value);
  }
};

class PYXDiscreteParameter final : public PYXParameter {
 public:
  PYXDiscreteParameter(std::string name, long id, long value, long minimum, long maximum)
      : PYXParameter(std::move(name), id, Kind::kDiscrete) {
    discrete_ = value;
    minimum_ = minimum;
    maximum_ = maximum;
  }
};

class PYXFloatParameter final : public PYXParameter {
 public:
  PYXFloatParameter(std::string name, long id, double value)
      : PYXParameter(std::move(name), id, Kind::kFloat) {
    real_ = value;
  }
};

// Receives the runtime's error reports: a message number and up to five texts.
using PYXErrorHandler = std::function<void(long code, const std::vector<std::string>& texts)>;

class PYXObject {
 public:
  enum Status : int { kCreated = 1, kReady = 2, kInEpoch = 3 };

  PYXObject(std::string name, long typeId) : name_(std::move(name)), typeId_(typeId) {}
  PYXObject(const PYXObject&) = delete;
  PYXObject& operator=(const PYXObject&) = delete;
  virtual ~PYXObject() = default;

  const std::string& getName() const { return name_; }
  // An agent finds its objects by name, so a run renames the one it keeps.
  void setName(std::string name) { name_ = std::move(name); }
  long getTypeId() const { return typeId_; }
  int getStatus() const { return status_; }
  void setStatus(int status) { status_ = status; }

  // Both return 1 when done and 0 when not. A failed restore leaves the object unusable.
  virtual int save(std::ostream& out) const;
  virtual int restore(std::istream& in);
  // The object alone in a file, with what it has measured so far: a copy to go back to within one
  // run, not a stream for an agent. Both return 1 when done and 0 when not.
  int saveToFile(const std::string& path) const;
  int restoreFromFile(const std::string& path);
  virtual int beginEpoch() { return 0; }
  virtual int process() { return 0; }
  virtual int endEpoch() { return 0; }
  virtual int reset() { return 0; }

  PYXParameter* findParameter(std::string_view name) const;
  PYXFloatBuffer* findBuffer(std::string_view name) const;

  static void setErrHandler(PYXErrorHandler handler);
  static void reportError(long code, std::vector<std::string> texts);

 protected:
  void registerParameter(PYXParameter& parameter) { parameters_.push_back(&parameter); }
  // A registered buffer is saved and restored with its values.
  void registerBuffer(std::string name, PYXFloatBuffer& buffer) {
    buffers_.push_back({std::move(name), &buffer});
  }
  // What a file of saveToFile carries after the saved data. Nothing unless a class adds it.
  virtual void saveFigures(std::ostream& /*out*/) const {}
  virtual bool restoreFigures(std::istream& /*in*/) { return true; }

 private:
  struct NamedBuffer {
    std::string name;
    PYXFloatBuffer* buffer;
  };

  std::string name_;
  long typeId_;
  int status_ = kCreated;
  std::vector<PYXParameter*> parameters_;
  std::vector<NamedBuffer> buffers_;
};

// A filter object of the runtime that passes its input on unchanged.
class PYXFilter : public PYXObject {
 public:
  PYXFilter(std::string name, long typeId = pyx::kFilter) : PYXObject(std::move(name), typeId) {}
};

// Skips the rest of a connection record: the names of two objects and of their buffers.
bool PYXConnection_restore(std::istream& in);

// One of the runtime's own objects, or null for a type id it does not know.
std::unique_ptr<PYXObject> NewPYXObject(long typeId, std::string name);

}  // namespace zor

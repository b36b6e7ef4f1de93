#include "neurokit/object.h"

#include <fstream>
#include <mutex>
#include <utility>
#include <vector>

#include "neurokit/backprop_network.h"
#include "neurokit/kohonen_map.h"
#include "neurokit/object_stream.h"

namespace zor {
namespace {

// The handler is one for the process, while agents are made and report on many threads at once:
// it is set and taken under a lock, and called outside it.
struct SharedHandler {
  std::mutex lock;
  PYXErrorHandler handler;
};

SharedHandler& errorHandler() {
  static SharedHandler shared;
  return shared;
}

}  // namespace

bool PYXParameter::setDiscrete(long value) {
  if (value < minimum_ || value > maximum_) return false;
  discrete_ = value;
  return true;
}

void PYXParameter::save(std::ostream& out) const {
  out << name_ << ' ';
  switch (kind_) {
    case Kind::kString:
      stream::writeText(out, text_);
      break;
    case Kind::kDiscrete:
      stream::writeLong(out, discrete_);
      break;
    case Kind::kFloat:
      stream::writeReal(out, real_);
      break;
  }
}

bool PYXParameter::restore(std::istream& in) {
  switch (kind_) {
    case Kind::kString:
      return stream::readText(in, text_);
    case Kind::kDiscrete: {
      long value = 0;
      return stream::readLong(in, value) && setDiscrete(value);
    }
    case Kind::kFloat:
      return stream::readReal(in, real_);
  }
  return false;
}

// The saved data: "P", the parameter count and each parameter by name; then "B", the buffer count
// and each buffer by name with its size and values.
int PYXObject::save(std::ostream& out) const {
  out << "\nP ";
  stream::writeLong(out, static_cast<long>(parameters_.size()));
  for (const PYXParameter* parameter : parameters_) {
    out << ' ';
    parameter->save(out);
  }
  out << "\nB ";
  stream::writeLong(out, static_cast<long>(buffers_.size()));
  for (const NamedBuffer& named : buffers_) {
    out << '\n' << named.name << ' ';
    stream::writeLong(out, named.buffer->getSize());
    for (const double value : named.buffer->values()) {
      out << ' ';
      stream::writeReal(out, value);
    }
  }
  out << '\n';
  return out ? 1 : 0;
}

// Parameters and buffers that the object does not know make the record unreadable: a stream of
// another layout must not pass for this one.
int PYXObject::restore(std::istream& in) {
  std::string word;
  long count = 0;
  if (!stream::readWord(in, word) || word != "P" || !stream::readLong(in, count) || count < 0) {
    return 0;
  }
  for (long i = 0; i < count; ++i) {
    PYXParameter* parameter = stream::readWord(in, word) ? findParameter(word) : nullptr;
    if (parameter == nullptr || !parameter->restore(in)) return 0;
  }
  if (!stream::readWord(in, word) || word != "B" || !stream::readLong(in, count) || count < 0) {
    return 0;
  }
  for (long i = 0; i < count; ++i) {
    PYXFloatBuffer* buffer = stream::readWord(in, word) ? findBuffer(word) : nullptr;
    long size = 0;
    if (buffer == nullptr || !stream::readLong(in, size) || size < 0) return 0;
    // The values are read before the buffer is sized: a size in a short stream must not make
    // for a large allocation.
    std::vector<double> values;
    for (long k = 0; k < size; ++k) {
      double value = 0.0;
      if (!stream::readReal(in, value)) return 0;
      values.push_back(value);
    }
    buffer->setValues(std::move(values));
  }
  return 1;
}

int PYXObject::saveToFile(const std::string& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out || save(out) != 1) return 0;
  saveFigures(out);
  out.close();
  return out ? 1 : 0;
}

int PYXObject::restoreFromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return in && restore(in) == 1 && restoreFigures(in) ? 1 : 0;
}

PYXParameter* PYXObject::findParameter(std::string_view name) const {
  for (PYXParameter* parameter : parameters_) {
    if (parameter->name() == name) return parameter;
  }
  return nullptr;
}

PYXFloatBuffer* PYXObject::findBuffer(std::string_view name) const {
  for (const NamedBuffer& named : buffers_) {
    if (named.name == name) return named.buffer;
  }
  return nullptr;
}

void PYXObject::setErrHandler(PYXErrorHandler handler) {
  SharedHandler& shared = errorHandler();
  const std::scoped_lock hold(shared.lock);
  shared.handler = std::move(handler);
}

void PYXObject::reportError(long code, std::vector<std::string> texts) {
  texts.resize(5);
  PYXErrorHandler handler;
  {
    SharedHandler& shared = errorHandler();
    const std::scoped_lock hold(shared.lock);
    handler = shared.handler;
  }
  if (handler) handler(code, texts);
}

bool PYXConnection_restore(std::istream& in) {
  std::string word;
  for (int i = 0; i < 4; ++i) {
    if (!stream::readWord(in, word)) return false;
  }
  return true;
}

std::unique_ptr<PYXObject> NewPYXObject(long typeId, std::string name) {
  switch (typeId) {
    case pyx::kFilter:
      return std::make_unique<PYXFilter>(std::move(name));
    case pyx::kBackPropNetwork:
      return std::make_unique<BackPropNetwork>(std::move(name));
    case pyx::kKohonenMapNetwork:
      return std::make_unique<KohonenMapNetwork>(std::move(name));
    default:
      return nullptr;
  }
}

}  // namespace zor

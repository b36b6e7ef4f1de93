/*
 * Keeps an agent's objects in a bounded list that owns them, finds them by name and type, and
 * writes the agent's record followed by theirs.
 */
#include "neurokit/agent.h"

#include "neurokit/object_stream.h"

namespace zor {

bool PYXObjectList::append(std::unique_ptr<PYXObject>& object) {
  if (objects_.size() >= kCapacity) return false;
  objects_.push_back(std::move(object));
  return true;
}

// Pops one by one because vector::clear() leaves the order of destruction open.
void PYXObjectList::clear() {
  while (!objects_.empty()) objects_.pop_back();
}

int savePYXRecord(std::ostream& out, const PYXObject& object) {
  stream::writeLong(out, object.getTypeId());
  out << ' ' << object.getName();
  return object.save(out);
}

int PYXAgent::save(std::ostream& out) const {
  // Written here and not through savePYXRecord(), whose virtual save() would call this method
  // again without end.
  stream::writeLong(out, getTypeId());
  out << ' ' << getName();
  if (PYXObject::save(out) != 1) return 0;
  for (std::size_t i = 0; i < objects_.count(); ++i) {
    if (savePYXRecord(out, *objects_.at(i)) != 1) return 0;
  }
  return out ? 1 : 0;
}

int PYXAgent::restoreOwnRecord(std::istream& in) {
  long typeId = 0;
  std::string name;
  // The type id must match, but the stored name is only read past: the agent keeps its own.
  if (!stream::readLong(in, typeId) || typeId != getTypeId() || !stream::readWord(in, name)) {
    return 0;
  }
  return PYXObject::restore(in);
}

PYXObject* PYXAgent::getPYXObject(std::string_view name, long typeId) const {
  // When several objects fit, the first in list order is returned.
  for (std::size_t i = 0; i < objects_.count(); ++i) {
    PYXObject* object = objects_.at(i);
    if (object->getName() == name && (typeId == 0 || object->getTypeId() == typeId)) return object;
  }
  return nullptr;
}

}  // namespace zor

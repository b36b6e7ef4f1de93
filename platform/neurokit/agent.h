// An agent: an object that owns a list of further objects and saves itself and them as one stream.
//
// The stream is the agent's own record, then one record per object in list order. Every record
// begins with the type id and the name of its object, followed by the object's saved data. The
// list holds at most ten objects and deletes them from the last to the first.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "neurokit/object.h"

namespace zor {

class PYXObjectList {
 public:
  static constexpr std::size_t kCapacity = 10;

  PYXObjectList() = default;
  PYXObjectList(const PYXObjectList&) = delete;
  PYXObjectList& operator=(const PYXObjectList&) = delete;
  ~PYXObjectList() { clear(); }

  // False, leaving the object to be deleted by the caller's pointer, when the list is full.
  bool append(std::unique_ptr<PYXObject>& object);
  void clear();
  std::size_t count() const { return objects_.size(); }
  PYXObject* at(std::size_t index) const { return objects_[index].get(); }

 private:
  std::vector<std::unique_ptr<PYXObject>> objects_;
};

class PYXAgent : public PYXObject {
 public:
  PYXAgent(std::string name, long typeId) : PYXObject(std::move(name), typeId) {}

  // The whole stream: the agent's record and those of its objects.
  int save(std::ostream& out) const override;

  // The object of that name, or null. A type id of 0 takes an object of any type.
  PYXObject* getPYXObject(std::string_view name, long typeId) const;
  // The object of that name if it is of class T, else null.
  template <typename T>
  T* find(std::string_view name) const {
    return dynamic_cast<T*>(getPYXObject(name, 0));
  }

  PYXObjectList& objects() { return objects_; }
  const PYXObjectList& objects() const { return objects_; }

 protected:
  // Reads the agent's own record: its type id, which must be the agent's, its name and its data.
  int restoreOwnRecord(std::istream& in);

 private:
  PYXObjectList objects_;
};

// Writes one object's record: type id, name and saved data.
int savePYXRecord(std::ostream& out, const PYXObject& object);

}  // namespace zor

// A directory of a test's own, removed with everything in it when the test ends.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zor::test {

struct Outcome {
  int status;
  std::string output;
  std::string errors;
};

class ScratchDirectory {
 public:
  ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  ~ScratchDirectory();

  std::string path(std::string_view name = {}) const { return path_ + "/" + std::string(name); }

  // Gives the file's path.
  std::string write(std::string_view name, std::string_view content) const;
  std::string read(std::string_view name) const;
  // The names of the files, sorted.
  std::vector<std::string> list() const;

  // Runs one of the built programs with this as its working and its temporary directory. The
  // command is shell text, such as "zormine tree train --db data.db ...".
  Outcome run(const std::string& command) const;

 private:
  std::string path_;
};

}  // namespace zor::test

/*
 * Gives a test its own directory, removed with the object, and runs shell commands inside it.
 * run() captures both streams in files and returns them with the exit status.
 */
#include "support/scratch_directory.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "anacore/text/files.h"

namespace zor::test {

ScratchDirectory::ScratchDirectory() : path_(ZORUFile::getTempDirectory() + "zortestXXXXXX") {
  // mkdtemp replaces the X's in path_ itself, which then holds the real name.
  if (mkdtemp(path_.data()) == nullptr) throw std::runtime_error("cannot create " + path_);
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  // The error_code overload reports failures without throwing filesystem errors out of the
  // destructor.
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDirectory::write(std::string_view name, std::string_view content) const {
  // The temporary stream closes at the end of this statement, so the content is written out before
  // the path is returned.
  std::ofstream(path(name), std::ios::binary) << content;
  return path(name);
}

std::string ScratchDirectory::read(std::string_view name) const {
  std::ostringstream content;
  content << std::ifstream(path(name), std::ios::binary).rdbuf();
  return content.str();
}

std::vector<std::string> ScratchDirectory::list() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename());
  }
  // Directory iteration has no specified order.
  std::sort(names.begin(), names.end());
  return names;
}

Outcome ScratchDirectory::run(const std::string& command) const {
  // A second directory keeps the captured streams out of list().
  const ScratchDirectory streams;
  // The parentheses make the redirections cover the whole command, even several joined by
  // semicolons.
  const std::string script =
      "cd '" + path_ + "' && export TMPDIR=\"$PWD\" PATH='" ZOR_BUILD_DIR "/bin':\"$PATH\" && (" +
      command + ") >'" + streams.path("output") + "' 2>'" + streams.path("errors") + "'";
  const int status = std::system(script.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, streams.read("output"),
          streams.read("errors")};
}

}  // namespace zor::test

// The settings and modes of one run of the tree code: a statement's scoring or a training run.
//
// Each classifier holds its own copy, so that trees open on different threads share nothing. The
// members keep the names of the training options that set them. Only those that scoring reads are
// here; the training run adds its options when it is built.
#pragma once

#include <cstdint>

namespace zor::tree {

// The deepest nesting of predicates that a model document may have; nothing in the tree code
// recurses over them, and the limit keeps absurd splits out. Node elements may nest as deep as the
// run's memory budget allows: reading, scoring and destroying a tree take no stack for its depth,
// and a tree that training grows must be read back whatever its depth.
inline constexpr int kMaxPredicateNesting = 1000;

struct TreeRunSettings {
  // Memory budget of the run in bytes, and the factor by which it may be exceeded.
  std::int64_t BufSize = 67108864;
  float MemCheckRelaxation = 1.2F;

  // The target is categorical, or continuous. Reading a tree sets both.
  int Classification = 1;
  int Regression = 0;

  // Records come from scoring calls: a category that the model does not know is a value of its own.
  int XMLResultUsed = 0;
  // The confidence is computed and reported with each result.
  int WriteConfValue = 0;

  // What a classifier built for scoring runs with.
  static TreeRunSettings forScoring() {
    TreeRunSettings settings;
    settings.XMLResultUsed = 1;
    settings.WriteConfValue = 1;
    return settings;
  }
};

}  // namespace zor::tree

// The settings and modes of one run of the tree code: a statement's scoring or a training run.
//
// Each classifier holds its own copy, so that trees open on different threads share nothing. The
// members keep the names of the training options that set them. Only those that scoring reads are
// here; the training run adds its options when it is built.
#pragma once

#include <cstdint>

namespace zor::tree {

// The deepest nesting of Node elements, and of predicates, that a model document may have. Nothing
// in the tree code recurses over a document; the limit keeps absurd documents out.
inline constexpr int kMaxNesting = 1000;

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

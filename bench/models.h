// The models that the timings score: PMML documents written here, and models that the system's own
// training makes from the bench's rows.
#pragma once

#include <string>

namespace bench {

constexpr int kTreeDepth = 12;

double coefficient(int i);
// The linear model, and the same with `padding` bytes of comment inside the document.
std::string linearModel(long padding = 0);
// A full binary tree of depth 12 whose header names `application`.
std::string treeModel(const std::string& application);
// A balanced tree of `nodes` nodes (an odd number), whose header names `application`.
std::string treeModel(long nodes, const std::string& application = "Tarn Quillon Scoring");

// Result files of the training runs, made by the mining-run tool from the first rows of the bench's
// table in a temporary folder that lives as long as the process.
struct TrainedModels {
  std::string network;      // a neural classification network with 10 hidden units
  std::string map;          // a 4 x 4 Kohonen map
  std::string rbf;          // an RBF model with 16 regions
  std::string demographic;  // a demographic model with 9 clusters
};

// Trains the models once; throws where a run fails or a model has not the size asked.
const TrainedModels& trainedModels();

}  // namespace bench

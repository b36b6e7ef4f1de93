/*
 * Writes the SQL that scores a table with a model, and keeps the list of scorings that the
 * benchmarks and the memory check walk through. Entries refer to models by name, and addModels
 * inserts rows under those same names, so the two must change together. Expressions for the record
 * are generated column by column and placed inside the apply and accessor calls.
 */
#include "scoring.h"

#include <stdexcept>

#include "models.h"

namespace bench {
namespace {

std::string record() {
  std::string text;
  for (int i = 0; i < kColumns; ++i) {
    text +=
        (i > 0 ? " || " : "") + std::string("DM_applData('") + column(i) + "', " + column(i) + ")";
  }
  return text;
}

// SQLite allocates the result of each || anew, through its process-wide allocator; a builder's
// result goes into a buffer that SQLite keeps from row to row.
std::string nestedRecord() {
  // Each round wraps the text so far: after c1 it reads DM_applData(DM_applData('c0', c0), 'c1',
  // c1).
  std::string text = "DM_applData('" + column(0) + "', " + column(0) + ")";
  for (int i = 1; i < kColumns; ++i) {
    text = "DM_applData(" + text + ", '" + column(i) + "', " + column(i) + ")";
  }
  return text;
}

std::string plainExpression() {
  // The same intercept and coefficients as linearModel, starting 1.5 + 0.100000 * c0 + 0.200000 *
  // c1.
  std::string text = "1.5";
  for (int i = 0; i < kColumns; ++i) {
    text += " + " + std::to_string(coefficient(i)) + " * " + column(i);
  }
  return text;
}

}  // namespace

// The table may be a list such as "t, fifty", which joins into the FROM clause. The model's name
// goes between quotes as it is, so it must contain no single quote.
std::string Scoring::query(const std::string& table) const {
  if (model.empty()) {
    std::string text = plain;
    // Replaces the first TABLE, which a plain query must contain; otherwise replace throws.
    text.replace(text.find("TABLE"), 5, table);
    return text;
  }
  // Through orx_lob, so that SQLite does not copy the model on every row.
  return "SELECT sum(" + accessor + "(" + apply + "(orx_lob('models', 'image', m.rowid), " +
         (nested ? nestedRecord() : record()) + "))) FROM " + table +
         ", models AS m WHERE m.name = '" + model + "'";
}

const std::vector<Scoring>& scorings() {
  // A static list, so references that scoring() returns stay valid.
  static const std::vector<Scoring> kScorings = {
      Scoring::plainQuery("plain SQL expression",
                          "SELECT sum(" + plainExpression() + ") FROM TABLE"),
      Scoring::plainQuery("records only", "SELECT sum(length(" + record() + ")) FROM TABLE"),
      {"linear regression", "linear", "applyRegressMdl", "getPredValue", 8},
      {"linear regression, nested record", "linear", "applyRegressMdl", "getPredValue", 8, true},
      {"tree of depth 12", "tree", "applyClassifMdl", "getClassifConf", 9},
      {"another producer's tree of depth 12", "foreign tree", "applyClassifMdl", "getClassifConf",
       9},
      {"network of 10 hidden units", "network", "applyClassifMdl", "getClassifConf", 12},
      {"4 x 4 Kohonen map", "map", "applyClusterMdl", "getClusterScore", 12},
      {"RBF of 16 regions", "rbf", "applyRegressMdl", "getPredValue", 12},
      {"demographic of 9 clusters", "demographic", "applyClusterMdl", "getClusterScore", 30},
  };
  return kScorings;
}

const Scoring& scoring(const std::string& name) {
  for (const Scoring& s : scorings()) {
    if (s.name == name) return s;
  }
  throw std::logic_error("no scoring " + name);
}

// Call once per database: names are not unique in the table, and a second copy would make each
// query score its rows twice.
void addModels(Database& db) {
  db.insertModel("linear", "impRegressModel", linearModel());
  db.insertModel("tree", "impClassifModel", treeModel("Tarn Quillon Scoring"));
  db.insertModel("foreign tree", "impClassifModel", treeModel("another producer"));
  // The first call runs the training; the File imports below take paths, not document text.
  const TrainedModels& trained = trainedModels();
  db.insertModel("network", "impClassifFile", trained.network);
  db.insertModel("map", "impClusterFile", trained.map);
  db.insertModel("rbf", "impRegressFile", trained.rbf);
  db.insertModel("demographic", "impClusterFile", trained.demographic);
}

}  // namespace bench

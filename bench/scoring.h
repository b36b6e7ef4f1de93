// The statements that the timings and the memory check run: each scores every row of a table with
// one model, through orx_lob, and sums what an accessor reads from the results.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "database.h"

namespace bench {

struct Scoring {
  Scoring(std::string name, std::string model, std::string apply, std::string accessor,
          double target = 0, bool nested = false)
      : name(std::move(name)),
        model(std::move(model)),
        apply(std::move(apply)),
        accessor(std::move(accessor)),
        target(target),
        nested(nested) {}
  // A query without a model.
  static Scoring plainQuery(std::string name, std::string sql) {
    Scoring made(std::move(name), "", "", "");
    made.plain = std::move(sql);
    return made;
  }

  std::string name;
  std::string model;     // the model's name in `models`; empty for the two without a model
  std::string apply;     // the apply function
  std::string accessor;  // the function that reads a number from its result
  double target = 0;     // the most it may cost a row, in units of the plain expression; 0 for none
  // The record built by nesting the builders, each adding its value to the record of the one
  // inside, rather than by joining their one-value records with ||.
  bool nested = false;
  std::string plain;  // the query of the two without a model, with TABLE for the table

  std::string query(const std::string& table = "t") const;
};

// The plain expression first, then the records alone, then the models.
const std::vector<Scoring>& scorings();
const Scoring& scoring(const std::string& name);

// Imports every model that scorings() names.
void addModels(Database& db);

}  // namespace bench

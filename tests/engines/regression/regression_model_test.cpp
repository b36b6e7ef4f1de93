/*
 * Checks the regression model and its containers by filling them through their add methods and
 * reading the contents back. Most model tests flatten the model into a list of Term values with
 * termsOf and compare that list with a literal one, so the order of terms is tested along with
 * their content. Limits are tested by going just past them and comparing the message numbers that
 * a Messages object gathered, which must therefore exist before the calls it is to observe.
 * Doubles are compared exactly, so the inputs are figures whose results carry no rounding.
 */
#include "engines/regression/regression_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anacore/messages/message_service.h"
#include "engines/regression/dynamic_arrays.h"
#include "engines/regression/predictors.h"

namespace zor {
namespace {

// Collects the numbers of the messages raised while it lives.
class Messages {
 public:
  // The callback holds this object's address, so a Messages must stay where it was constructed and
  // not be copied.
  Messages() {
    service_.onMessage = [this](const Message& m) { numbers.push_back(m.number); };
  }
  std::vector<long> numbers;

 private:
  // Declared between the list and the scope on purpose: members are destroyed in reverse order, so
  // the scope ends before its service goes, and the list outlives both.
  ZORMsg service_;
  ZORMsg::Scope scope_{service_};
};

// A categorical term keeps exponent 0, which is why the expected lists below write 0 beside a
// category. Equality covers all four members.
struct Term {
  std::string name;
  std::string value;  // Empty for a numeric term.
  long exponent = 0;
  double coefficient = 0.0;
  bool operator==(const Term&) const = default;
};

// Walks the model-wide term numbers, which run on across predictors, and picks the getter that
// fits each term's kind. Mean and significance are read but dropped, so a test that cares about
// them must ask the model itself.
std::vector<Term> termsOf(const ZORStatRegressionModel& model) {
  std::vector<Term> terms;
  for (long t = 0; t < model.getTotalNumberOfPredictorTerms(); ++t) {
    Term term;
    double mean = 0.0;
    double significance = 0.0;
    if (model.isNumericPredictorTerm(t)) {
      model.getNumericPredictorTerm(t, term.name, term.exponent, term.coefficient, mean,
                                    significance);
    } else {
      model.getCategoricalPredictorTerm(t, term.name, term.value, term.coefficient, significance);
    }
    terms.push_back(term);
  }
  return terms;
}

TEST(RegressionArrays, GrowUpToTheirLimits) {
  Messages messages;
  ZORStatDynamicRealArray array;
  EXPECT_EQ(array.capacity(), 2);
  // The last position allowed: capacity goes from 2 to 128, positions 0 to 127. The two calls to
  // set after it fall outside on either side, and each raises 7505 and leaves the maximum position
  // at 127.
  array.set(127, 1.0);
  EXPECT_EQ(array.capacity(), 128);
  EXPECT_EQ(array.getMaxPosition(), 127);
  array.set(128, 2.0);
  array.set(-1, 3.0);
  EXPECT_EQ(messages.numbers, (std::vector<long>{7505, 7505}));
  EXPECT_EQ(array.getMaxPosition(), 127);
  EXPECT_EQ(array.get(5), 0.0);

  ZORStatCatPredictor predictor;
  for (int i = 0; i < 129; ++i) predictor.addTerm("v" + std::to_string(i), i + 1.0, 0.0);
  EXPECT_EQ(predictor.getNumPredTerms(), 128);
  // The list is cumulative: the first two numbers come from the array above, and the refused 129th
  // category adds 7503 and then 7505.
  EXPECT_EQ(messages.numbers, (std::vector<long>{7505, 7505, 7503, 7505}));
  // Category number i was given the coefficient i + 1, so v127 yields 128, while the refused v128
  // yields 0 like an unknown value.
  EXPECT_EQ(predictor.calculate("v127"), 128.0);
  EXPECT_EQ(predictor.calculate("v128"), 0.0);
}

TEST(RegressionModel, HoldsAtMost1024Predictors) {
  Messages messages;
  ZORStatRegressionModel model;
  for (int i = 0; i < 1025; ++i)
    model.addNumericPredictorTerm("p" + std::to_string(i), 1, 1.0, 0, 0);
  EXPECT_EQ(model.getNumberOfPredictors(), 1024);
  EXPECT_EQ(messages.numbers, std::vector<long>{7503});
  EXPECT_EQ(model.findPredictor("p1023"), 1023);
  EXPECT_EQ(model.findPredictor("p1024"), -1);
}

TEST(RegressionModel, NumbersOnlyTermsWithCoefficients) {
  Messages messages;
  ZORStatRegressionModel model;
  model.addNumericPredictorTerm("A", 0, 5.0, 1.0, 0.5);  // Exponent 0 is never a term.
  model.addNumericPredictorTerm("A", 2, 3.0, 1.0, 0.5);
  model.addNumericPredictorTerm("A", 1, 0.0, 1.0, 0.5);  // Nor is a zero coefficient.
  model.addCategoricalPredictorTerm("C", "x", 0.0, 0.5);
  model.addCategoricalPredictorTerm("C", "y", 0.0, 0.5);
  model.addNumericPredictorTerm("B", 1, 4.0, 1.0, 0.5);
  model.addCategoricalPredictorTerm("D", "x", 1.0, 0.5);
  model.addCategoricalPredictorTerm("D", "y", 2.0, 0.5);
  model.addCategoricalPredictorTerm("D", "x", 6.0, 0.5);  // The later coefficient counts.
  model.addNumericPredictorTerm("B", 1, 9.0, 1.0, 0.5);
  EXPECT_EQ(termsOf(model),
            (std::vector<Term>{
                {"A", "", 2, 3.0}, {"B", "", 1, 9.0}, {"D", "x", 0, 6.0}, {"D", "y", 0, 2.0}}));
  EXPECT_EQ(model.getNumberOfPredictors(), 4);
  // Predictors are numbered in the order they were first added, so 1 is C: it counts as a
  // predictor although both its coefficients are zero and it has no terms.
  EXPECT_EQ(model.getNumberOfPredictorTerms(1), 0);
  EXPECT_TRUE(model.isSPRModel());
  EXPECT_TRUE(messages.numbers.empty());
}

TEST(RegressionModel, ChangesThePredictorKindWithItsLastTerm) {
  ZORStatRegressionModel model;
  model.addNumericPredictorTerm("A", 1, 2.0, 1.0, 0.25);
  model.addCategoricalPredictorTerm("A", "x", 3.0, 0.75);
  model.addNumericPredictorTerm("B", 1, 1.0, 1.0, 1.0);
  EXPECT_TRUE(model.isCategoricalPredictor(0));
  EXPECT_EQ(termsOf(model), (std::vector<Term>{{"A", "x", 0, 3.0}, {"B", "", 1, 1.0}}));
  EXPECT_EQ(model.getPredSignificance(0), 0.25);  // Restarted from 0.75, not kept at 0.25.
  // What comes back is one minus the significance passed in: 1.0 gives 0.0 here, and 0.75 gave
  // 0.25 above.
  EXPECT_EQ(model.getPredSignificance(1), 0.0);
  EXPECT_TRUE(model.isLinearModel());
}

TEST(RegressionModel, CopiesInReverseOrder) {
  ZORStatRegressionModel model;
  model.setIntercept(2.0);
  model.setTargetVariableName("Y");
  model.addNumericPredictorTerm("A", 1, 1.0, 0.0, 0.5);
  model.addNumericPredictorTerm("A", 2, 2.0, 0.0, 0.5);
  model.addCategoricalPredictorTerm("B", "x", 3.0, 0.5);
  model.addCategoricalPredictorTerm("B", "y", 4.0, 0.5);
  model.addNumericPredictorTerm("C", 1, 5.0, 0.0, 0.5);
  const ZORStatRegressionModel copy(&model);
  // Predictors and the categories within one come out reversed, but exponents stay ascending, as A
  // shows. Copying the copy therefore restores the first order.
  EXPECT_EQ(termsOf(copy), (std::vector<Term>{{"C", "", 1, 5.0},
                                              {"B", "y", 0, 4.0},
                                              {"B", "x", 0, 3.0},
                                              {"A", "", 1, 1.0},
                                              {"A", "", 2, 2.0}}));
  EXPECT_EQ(copy.getIntercept(), 2.0);
  EXPECT_EQ(copy.getTargetVariableName(), "Y");
  EXPECT_EQ(copy.getPolynomDegree(), 2);
  EXPECT_EQ(copy.getPredSignificance(2), 0.5);
  const ZORStatRegressionModel again(&copy);
  EXPECT_EQ(termsOf(again), termsOf(model));
}

TEST(RegressionPredictors, EvaluateByHornersRule) {
  ZORStatNumPredictor predictor;
  predictor.addTerm(0, 100.0, 1.0, 0.0);
  predictor.addTerm(1, -2.0, 3.0, 0.0);
  predictor.addTerm(3, 0.5, 0.0, 0.0);
  // ((0.5 * 3 + 0) * 3 - 2) * 3; exponent 0 plays no part.
  EXPECT_EQ(predictor.calculate(3.0), 7.5);
  // Would be 100 if the coefficient of exponent 0 were added in.
  EXPECT_EQ(predictor.calculate(0.0), 0.0);
  // Only exponents with both coefficient and mean: -2 * 3.
  EXPECT_EQ(predictor.calculateDefault(), -6.0);
  // The mean belongs to the power itself and is not squared again: 1 * 10 joins the -6 to make 4.
  predictor.addTerm(2, 1.0, 10.0, 0.0);
  EXPECT_EQ(predictor.calculateDefault(), 4.0);
}

}  // namespace
}  // namespace zor

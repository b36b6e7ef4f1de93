/*
 * Checks how raw field values become network numbers and back, and how a prediction agent survives
 * being written to a stream and read again. The normalising filter and the import object work on
 * fields through pointers: a test sets a field, calls getNextRecord or process, then reads the
 * result from the field itself or from the output buffer. Further tests cover the mapping between
 * field values and class indices, the choice of active fields by usage, and a sliding window over
 * records. The agent tests also depend on a message scope or on hand-built text streams.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "anacore/messages/message_service.h"
#include "engines/neural/import_object.h"
#include "engines/neural/neural_model.h"
#include "engines/neural/normalize_filter.h"
#include "engines/neural/prediction_agent.h"
#include "engines/neural/time_series_filter.h"
#include "neurokit/backprop_network.h"
#include "neurokit/messages.h"

namespace zor {
namespace {

// A continuous field that has seen the values 0, 2 and 10: range [0, 10], mean 4.
void see(ZORNumericField& field) {
  // The mean 4 is not the middle of the range, which is 5, so a limit computed from the wrong one
  // of the two shows up in the tests.
  for (const double v : {0.0, 2.0, 10.0}) field.continuousStatistics().update(v);
}

TEST(NormalizeDataFilter, MapsThroughThreePointsAndBack) {
  ZORNumericField field("X", ZOR_FieldType::kContinuous);
  see(field);
  ZORRNormalizedFieldParams params{&field};
  // The limits must be filled in first, because mapValue reads low, mid and high from params.
  ZORRNormalizeDataFilter::computeLimits(ZOR_OutlierTreatment::kValidValues, params);
  EXPECT_EQ(params.low, 0.0);
  EXPECT_EQ(params.mid, 4.0);
  EXPECT_EQ(params.high, 10.0);
  const struct {
    double raw, normalized;
  } cases[] = {{2, 0.25}, {4, 0.5}, {7, 0.75}, {-1, 0.0}, {12, 1.0}};
  // Two straight lines meet at the mean: 2 gives 0.5 · 2/4 = 0.25 below it, and 7 gives 0.5 + 0.5
  // · 3/6 = 0.75 above it. With kValidValues, -1 and 12 are held to the ends 0 and 1.
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(
        ZORRNormalizeDataFilter::mapValue(params, ZORRNormalizeDataFilter::kInputTargets, c.raw),
        c.normalized)
        << c.raw;
  }

  ZORNumericField discrete("D", ZOR_FieldType::kDiscreteNumeric);
  discrete.setValueRange({3, 1, 10, 2});
  double low, mid, high;
  ZORRNormalizeDataFilter::computeStatistics(discrete, low, mid, high);
  // A discrete field takes the middle of its range, (1 + 10)/2 = 5.5, and not the mean of its
  // values, which would be 4. The order in which the values are listed does not matter.
  EXPECT_EQ(std::vector<double>({low, mid, high}), std::vector<double>({1, 5.5, 10}));

  // With a single value, low, mid and high coincide and both segments have width zero; the mapping
  // has to give 0 rather than the NaN of 0/0.
  ZORNumericField flat("F", ZOR_FieldType::kDiscreteNumeric);
  flat.setValueRange({3});
  ZORRNormalizedFieldParams flatParams{&flat};
  ZORRNormalizeDataFilter::computeLimits(ZOR_OutlierTreatment::kValidValues, flatParams);
  EXPECT_EQ(
      ZORRNormalizeDataFilter::mapValue(flatParams, ZORRNormalizeDataFilter::kInputTargets, 3),
      0.0);
}

// A data input of one record whose fields the test sets.
class FixedInput final : public ZORDataInput {
 public:
  // The list holds pointers, so what the test writes to its own fields is what the filter sees,
  // and those fields must outlive the input.
  explicit FixedInput(FieldList fields) : fields_(std::move(fields)) {}
  ReturnCode open() override { return kDone; }
  ReturnCode rewind() override { return kDone; }
  ReturnCode close() override { return kDone; }
  // There is no end of data and no field is touched, so the same record can be fetched again after
  // each change of its values.
  bool getNextRecord() override { return true; }
  State getState() const override { return State::kReady; }
  long getInputSize() override { return 1; }
  long getRecordNumber() const override { return 1; }
  const FieldList& getAllFields() const override { return fields_; }

 private:
  FieldList fields_;
};

TEST(NormalizeDataFilter, NormalisesInPlaceKeepsMissingValuesMissingAndReverts) {
  ZORNumericField x("X", ZOR_FieldType::kContinuous);
  see(x);
  ZORNumericField y("Y", ZOR_FieldType::kContinuous);
  // Four values of 100 and one of 200 give the range [100, 200] with mean 120, which puts the bend
  // of the mapping well off centre.
  for (const double v : {100.0, 100.0, 100.0, 100.0, 200.0}) y.continuousStatistics().update(v);
  FixedInput input({&x, &y});
  ZORRNormalizeDataFilter filter(input);
  filter.setOutlierTreatment(ZOR_OutlierTreatment::kMissingValues);
  filter.setInputOutputFields({&x}, 1, &y, 1);

  x.setValue(-1.0);  // Below the valid limits: missing with this treatment.
  y.setMissing();
  ASSERT_TRUE(filter.getNextRecord());
  EXPECT_FALSE(x.isValid());
  EXPECT_FALSE(y.getNumericValue().has_value());
  // Normalising overwrites the fields, so the raw value has to be kept aside: even the -1 that was
  // turned into a missing value comes back.
  filter.revertAllFieldValues();
  EXPECT_EQ(x.getNumericValue(), -1.0);

  x.setValue(7.0);
  y.setValue(150.0);
  ASSERT_TRUE(filter.getNextRecord());
  EXPECT_DOUBLE_EQ(*x.getNumericValue(), 0.75);
  // The target is mapped to [0.1, 0.9] instead of [0, 1], with the mean at 0.5: 150 lies 30 of the
  // 80 above the mean, so it gets 0.5 + 0.4 · 30/80 = 0.65.
  EXPECT_DOUBLE_EQ(*y.getNumericValue(), 0.5 + 30.0 * 0.4 / 80.0);
  filter.revertAllFieldValues();
  EXPECT_EQ(x.getNumericValue(), 7.0);
  EXPECT_EQ(y.getNumericValue(), 150.0);

  // Output limits [100, 200] around the mean 120.
  const struct { double y, value; } inverse[] = {{0.5, 120}, {0.9, 200}, {0.1, 100}, {0.3, 110}};
  // The inverse has its own slope on each side of 0.5: 0.3 is halfway from 0.1 to 0.5 and so gives
  // 110, halfway from 100 to 120.
  for (const auto& c : inverse) EXPECT_DOUBLE_EQ(filter.invertOutNorm(c.y), c.value) << c.y;
}

TEST(ImportObject, EncodesFieldsIntoTheNetworkInputs) {
  ZORNumericField a("A"), b("B");
  ZORCategoricalField four("C4"), three("C3"), two("C2");
  four.setValueRange({"p", "q", "r", "s"});
  three.setValueRange({"A", "B", "C"});
  two.setValueRange({"N", "Y"});
  ZORNumericField target("T");
  ZORRImport import("Import");
  import.setSourceFields({&a, &b, &four}, 1, &target);
  // One slot for each numeric field and four for the four-valued category: 1 + 1 + 4 = 6.
  EXPECT_EQ(import.inputSize(), 6);
  EXPECT_EQ(import.outputSize(), 1);

  import.setSourceFields({&a, &three, &two, &b}, 1, &target);
  a.setValue(0.25);
  b.setMissing();
  three.setValue("A");
  two.setValue("Y");
  target.setValue(0.7);
  import.process();
  const std::vector<double> encoded(import.outputBuffer().values().begin(),
                                    import.outputBuffer().values().end());
  // Slots follow the order of the source fields, with the target last. Value "A" has index 0 of 3
  // and fills the last of its slots, 3 - 1 - 0 = 2. The two-valued field needs a single slot, 1
  // for "Y", and the missing numeric field gives the neutral 0.5.
  EXPECT_EQ(encoded, (std::vector<double>{0.25, 0.0, 0.0, 1.0, 1.0, 0.5, 0.7}));

  two.setMissing();
  three.setMissing();
  import.process();
  // A missing category sets none of its one-of-N slots, whereas a missing two-valued field falls
  // back to 0.5 in its single slot.
  EXPECT_EQ(import.outputBuffer().values()[1] + import.outputBuffer().values()[2] +
                import.outputBuffer().values()[3],
            0.0);
  EXPECT_EQ(import.outputBuffer().values()[4], 0.5);

  // Without one-of-N a categorical input takes one slot: index 0 or 1, else 0.5.
  import.setSourceFields({&three}, 0, nullptr);
  three.setValue("C");
  import.process();
  EXPECT_EQ(import.outputBuffer().values()[0], 0.5);
  three.setValue("B");
  import.process();
  EXPECT_EQ(import.outputBuffer().values()[0], 1.0);

  // A class target takes one slot per class, class c on slot K - 1 - c.
  import.classification = 1;
  import.setSourceFields({&a}, 1, &three);
  three.setValue("A");
  import.process();
  // The first slot belongs to the input field, so the comparison starts after it.
  EXPECT_EQ(std::vector<double>(import.outputBuffer().values().begin() + 1,
                                import.outputBuffer().values().end()),
            (std::vector<double>{0.0, 0.0, 1.0}));
}

TEST(ImportObject, ClassFieldsOfEveryKind) {
  // A continuous class field has a class per inner bucket: here 4 of width 2 over [0, 8].
  ZORNumericField amount("AMOUNT", ZOR_FieldType::kContinuous);
  amount.continuousStatistics() = ZORContinuousStatistics(4, 0.0, 8.0);
  EXPECT_EQ(ZORRImport::nbOfClasses(amount), 4);
  // The labels are the bucket bounds, so there is one more of them than there are classes.
  EXPECT_EQ(ZORRImport::classLabels(amount), (std::vector<std::string>{"0", "2", "4", "6", "8"}));
  EXPECT_EQ(ZORRImport::classValue(amount), kMissingIndex);
  const struct {
    double value;
    long bucket;
  } buckets[] = {{3.0, 2}, {7.5, 4}, {-1.0, 0}, {9.0, 5}};
  // Inner buckets count from 1: 3.0 lies in [2, 4), the second. Index 0 stands for values below
  // the range and 5 for those above it, so a result can lie outside the 4 classes.
  for (const auto& c : buckets) {
    amount.setValue(c.value);
    EXPECT_EQ(ZORRImport::classValue(amount), c.bucket) << c.value;
  }
  // A text gives no class for a continuous field, even when it reads as a number.
  EXPECT_EQ(ZORRImport::classValue(amount, "3"), kMissingIndex);
  // For a continuous field the number is stored as the value itself and not as a bucket index; 3.0
  // falls in bucket 2.
  ZORRImport::setClassValue(amount, 0, 3);
  EXPECT_EQ(amount.getNumericValue(), 3.0);
  // Without buckets a continuous value has no class.
  ZORNumericField plain("PLAIN", ZOR_FieldType::kContinuous);
  plain.setValue(1.0);
  EXPECT_EQ(ZORRImport::classValue(plain), kMissingIndex);

  // Discrete fields count and label their values, and take a class from a text or an index.
  ZORNumericField rooms("ROOMS", ZOR_FieldType::kDiscreteNumeric);
  rooms.setValueRange({1.0, 5.0, 9.0});
  EXPECT_EQ(ZORRImport::nbOfClasses(rooms), 3);
  // The leading number of the text decides: 5 is the second value, index 1. Indices of discrete
  // fields count from 0, unlike the buckets above.
  EXPECT_EQ(ZORRImport::classValue(rooms, "5 rooms"), 1);
  ZORCategoricalField colour("COLOUR");
  colour.setValueRange({"red", "green", "blue"});
  EXPECT_EQ(ZORRImport::nbOfClasses(colour), 3);
  EXPECT_EQ(ZORRImport::classLabels(colour), (std::vector<std::string>{"red", "green", "blue"}));
  EXPECT_EQ(ZORRImport::classValue(colour, "blue"), 2);
  ZORRImport::setClassValue(colour, 1, 1);
  EXPECT_EQ(ZORRImport::classValue(colour), 1);
  // A second argument of 0 leaves a categorical field without a class, whatever index comes with
  // it.
  ZORRImport::setClassValue(colour, 0, 1);
  EXPECT_EQ(ZORRImport::classValue(colour), kMissingIndex);
}

// Only fields of a usage that is not negative are active: supplementary fields and the class are
// not, and an active field keeps its place among the active ones of its kind.
TEST(NeuralModel, ActiveFieldsAreTakenFromTheResultByUsage) {
  ZORNumericField a("A"), s("S"), b("B");
  ZORCategoricalField c("C"), d("D"), e("E");
  auto owned = std::make_unique<ZORDNeuralClassificationResult>();
  // The reference is taken before the pointer is moved into the model; the object itself stays
  // where it is, so the reference remains valid as long as the model keeps it.
  ZORDNeuralClassificationResult& result = *owned;
  ASSERT_EQ(result.initialize({&a, &s, &b}, {&c, &d, &e}, {0, usage::kSupplementary, 3},
                              {usage::kClass, 0, usage::kSupplementary}),
            kDone);
  const ZORRClfModel model(std::move(owned));
  EXPECT_EQ(model.getnewActiveContFields(result), (NumericFieldList{&a, &b}));
  EXPECT_EQ(model.getnewActiveDiscrFields(result), FieldList{&d});
  // The combined list puts the continuous fields before the discrete ones, each group in its own
  // order.
  EXPECT_EQ(model.getnewAllActiveFieldsFromStats(), (FieldList{&a, &b, &d}));
}

TEST(TimeSeriesFilter, SlidesAWindowOverTheRecords) {
  ZORRTimeSeriesFilter filter("Series");
  filter.setTimeSeriesParams(2, 0, 1, 0);
  filter.reset();
  // The oldest value comes first and the newest last. After the first record the older place still
  // holds 0, and full() turns true only once two records have gone through.
  const double expected[][2] = {{0, 5}, {5, 6}, {6, 7}};
  for (int i = 0; i < 3; ++i) {
    filter.inputLink().data()[0] = 5.0 + i;
    filter.process();
    EXPECT_EQ(filter.output().values()[0], expected[i][0]);
    EXPECT_EQ(filter.output().values()[1], expected[i][1]);
    EXPECT_EQ(filter.full(), i >= 1);
  }
}

TEST(Agent, ReportsTheRuntimesErrorsAsEngineErrors) {
  ZORMsg messages;
  const ZORMsg::Scope scope{messages};
  const ZORRPredictionAgent agent;  // Hands the runtime its error handler.
  BackPropNetwork network("Net");
  // Here 1 reports a failure, whereas restore in the tests below returns 1 for success. The
  // network is never attached to the agent, so the error arrives through the handler that the
  // agent's constructor installed.
  EXPECT_EQ(network.setNetArchitecture(0, 2, 0, 0, 1), 1);
  EXPECT_EQ(messages.pending().severity, kError);
  EXPECT_EQ(messages.pending().number, pyx::kBadArchitecture);
  EXPECT_EQ(messages.pending().tokens, (Tokens{"Net", "", "", "", ""}));
  EXPECT_NE(messages.pending().text().find("network Net has no usable architecture"),
            std::string::npos)
      << messages.pending().text();
}

std::string agentRecord() {
  std::ostringstream out;
  ZORRPredictionAgent agent;
  agent.save(out);
  return out.str();
}

// Each record adds one object to the agent that restores it, so count is also the expected number
// of objects.
std::string filterRecords(int count) {
  std::ostringstream out;
  for (int i = 0; i < count; ++i) out << "1121 F" << i << "\nP 0\nB 0\n";
  return out.str();
}

TEST(Agent, RestoresObjectsAndRefusesStreamsItCannotUseWhole) {
  // Header and connection lines are accepted but do not count as objects. Ten objects are the most
  // an agent restores; the eleventh makes the whole restore fail. The objects figure is compared
  // only where restored is 1.
  const struct {
    const char* what;
    std::string stream;
    int restored;
    std::size_t objects;
  } cases[] = {
      {"header only", agentRecord() + "V3R1M00594 1 rest\nline one\nline two\n", 1, 0},
      {"other header word, then an object", agentRecord() + "V9 0\n" + filterRecords(1), 1, 1},
      {"connection", agentRecord() + "1005 c a OutputBuffer b InputBuffer\n" + filterRecords(2), 1,
       2},
      {"ten objects", agentRecord() + filterRecords(10), 1, 10},
      {"eleven objects", agentRecord() + filterRecords(11), 0, 10},
      {"unknown type", agentRecord() + "1999 Thing\nP 0\nB 0\n", 0, 0},
      {"truncated object", agentRecord() + "1121 F\nP 0\nB 1\nX", 0, 0},
      {"no agent record", filterRecords(1), 0, 0},
  };
  for (const auto& c : cases) {
    ZORRPredictionAgent agent;
    std::istringstream in(c.stream);
    EXPECT_EQ(agent.restore(in), c.restored) << c.what;
    if (c.restored == 1) {
      EXPECT_EQ(agent.objects().count(), c.objects) << c.what;
    } else {
      // A refused stream must leave a reason behind, which is checked only for being present, not
      // for its wording.
      EXPECT_FALSE(agent.restoreFailure().empty()) << c.what;
    }
  }
}

TEST(Agent, CarriesItsNormalisationFlagInTheStream) {
  ZORRPredictionAgent trained;
  // The value has to differ from the default of 1 checked at the end; otherwise a flag lost in the
  // stream would go unnoticed.
  trained.setNormalizeData(0);
  std::stringstream stream;
  trained.save(stream);
  ZORRPredictionAgent loaded;
  ASSERT_EQ(loaded.restore(stream), 1);
  EXPECT_EQ(loaded.normalizeData(), 0);
  EXPECT_EQ(ZORRPredictionAgent().normalizeData(), 1);
}

}  // namespace
}  // namespace zor

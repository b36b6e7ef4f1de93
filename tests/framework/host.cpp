/*
 * Builds the arguments of a database call from plain strings, makes the call and turns what it
 * left behind into a value that a test can compare. An apply statement keeps one scratchpad and
 * one set of buffers from its first row to its final call, while an import gets fresh buffers.
 * Null inputs travel as an indicator beside an empty text.
 */
#include "framework/host.h"

#include <cstring>

#include <gtest/gtest.h>

namespace zor::test {

HostCallBuffers::HostCallBuffers(std::int32_t codePage) {
  std::strcpy(sqlstate, "00000");
  message[0] = '\0';
  std::strcpy(dbinfo.dbname, "test");
  dbinfo.comp_codepage = codePage;
}

LobValue::LobValue(std::string_view bytes) {
  // One element for the length and one for the bytes left over by the division: 5 bytes take 2 + 1
  // elements, so 12 bytes, 4 for the length and 8 for the data.
  storage_.resize(2 + bytes.size() / sizeof(std::int32_t));
  get()->length = static_cast<std::int32_t>(bytes.size());
  if (!bytes.empty()) std::memcpy(get()->data, bytes.data(), bytes.size());
}

LobValue LobValue::withRoom(std::size_t size) {
  LobValue value;
  value.storage_.resize(2 + size / sizeof(std::int32_t));
  value.get()->length = static_cast<std::int32_t>(size);
  return value;
}

std::string LobValue::bytes() const {
  const auto* lob = reinterpret_cast<const sqludf_lob*>(storage_.data());
  return {lob->data, static_cast<std::size_t>(lob->length)};
}

CallOutcome ApplyStatement::row(std::optional<std::string_view> model,
                                std::optional<std::string_view> record) {
  CallOutcome outcome = call(model, record, started_ ? SQLUDF_NORMAL_CALL : SQLUDF_FIRST_CALL);
  // A row with a null model or record does not count as started, so the next row is again a first
  // call.
  started_ = started_ || (model && record);
  return outcome;
}

CallOutcome ApplyStatement::call(std::optional<std::string_view> model,
                                 std::optional<std::string_view> record, int callType) {
  std::strcpy(buffers_.sqlstate, "00000");
  buffers_.message[0] = '\0';
  const orx::LocatorPtr modelLocator = viewOf(model.value_or(""));
  const orx::LocatorPtr recordLocator = viewOf(record.value_or(""), SQLUDF_CLOB_LOCATOR);
  std::string result(SQLUDF_CHAR_RESULT_SIZE + 1, '?');
  orx::Indicator modelNull = model ? SQLUDF_NOT_NULL : SQLUDF_NULL;
  orx::Indicator recordNull = record ? SQLUDF_NOT_NULL : SQLUDF_NULL;
  // Neither indicator value, so the check below notices a function that sets none.
  orx::Indicator resultNull = 99;
  apply_(modelLocator.get(), recordLocator.get(), result.data(), &modelNull, &recordNull,
         &resultNull, buffers_.sqlstate, nullptr, nullptr, buffers_.message, &scratchpad_,
         &callType, &buffers_.dbinfo);
  EXPECT_TRUE(resultNull == SQLUDF_NULL || resultNull == SQLUDF_NOT_NULL);
  if (resultNull == SQLUDF_NULL) return buffers_.outcome(std::nullopt);
  return buffers_.outcome(result.substr(0, result.find('\0')));
}

CallOutcome ApplyStatement::finish() {
  // Empty but not null: the final call has no row, and its indicators still say not null.
  CallOutcome outcome = call(std::string_view(), std::string_view(), SQLUDF_FINAL_CALL);
  started_ = false;
  finished_ = true;
  return outcome;
}

std::string importedImage(orx::ImportModelLocatorUdf* import, std::string_view document) {
  HostCallBuffers buffers;
  const orx::LocatorPtr input = viewOf(document, SQLUDF_CLOB_LOCATOR);
  sqludf_locator* result = nullptr;
  orx::Indicator inputNull = SQLUDF_NOT_NULL;
  orx::Indicator resultNull = 99;
  import(input.get(), &result, &inputNull, &resultNull, buffers.sqlstate, nullptr, nullptr,
         buffers.message, &buffers.dbinfo);
  EXPECT_EQ(resultNull, SQLUDF_NOT_NULL) << buffers.sqlstate << " " << buffers.message;
  if (resultNull != SQLUDF_NOT_NULL) return {};
  return orx::takeResult(result).value_or("");
}

}  // namespace zor::test

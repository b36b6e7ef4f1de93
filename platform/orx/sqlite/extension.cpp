// The SQLite extension orx_sqlite: loads the four libraries of external functions that lie beside
// it and registers their functions, and the names that messages carry, on each connection.
//
// The libraries are loaded once for the process, on the first connection, and stay loaded. Each is
// loaded on its own (RTLD_LOCAL): the three scoring libraries export the same names, and each name
// is looked up in the library that it belongs to.
#include <dlfcn.h>
#include <limits.h>
#include <sqlite3ext.h>
#include <stdlib.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "orx/sqlite/sql_functions.h"

namespace orx::sqlite {
namespace {

// Each value is the index of its library in kLibraryFiles and in the handles of loadLibraries, so
// the order here and there must agree. kLibraryCount sizes both arrays and has to stay last.
enum Library { kPredix, kClassix, kClustix, kRecix, kLibraryCount };

// Indexed by Library: kPredix is 0 and stands for the first name, kRecix is 3 and stands for the
// last. A library without a name here would leave a null pointer.
constexpr std::array<const char*, kLibraryCount> kLibraryFiles = {"libpredix.so", "libclassix.so",
                                                                  "libclustix.so", "librecix.so"};

// One row of kExports. The SQL name need not be unique, as SQLite tells functions apart by name
// and argument count: DM_impClasFile has one row with one argument and one with two. With the same
// count, the later registration would replace the earlier.
struct Export {
  const char* sqlName;
  // Decides the argument count and the C signature that the address is cast to. Nothing checks it
  // against the library, so a wrong shape shows only when the function is called.
  Shape shape;
  Library library;
  const char* symbol;
  unsigned flags = kNoFlags;
  // A second function for the builders whose last argument may be a number or a text; callShape
  // chooses between the two at each call. It stays null in rows whose shape fixes the type.
  const char* textSymbol = nullptr;
};

// sqliteFlags turns this into SQLITE_DIRECTONLY: SQLite then refuses the function inside views,
// triggers and other expressions of the schema.
constexpr unsigned kFiles = kReadsFiles;
// Becomes SQLITE_DETERMINISTIC, which lets SQLite reuse the result of a call with constant
// arguments within a statement. A function may carry it only if its result depends on nothing but
// its arguments.
constexpr unsigned kPure = kDeterministic;

// clang-format off
constexpr Export kExports[] = {
    {"applyClassifMdl", Shape::kApplyLocator, kClassix, "udf_applyClassifMdl"},
    {"applyClassifMdlF", Shape::kApplyValue, kClassix, "udf_applyClassifMdlF"},
    {"impClassifFile", Shape::kImportFileLocator, kClassix, "udf_impClassifFile", kFiles},
    {"impClassifFileE", Shape::kImportFileEncodingLocator, kClassix, "udf_impClassifFileE", kFiles},
    {"impClassifFileF", Shape::kImportFileValue, kClassix, "udf_impClassifFileF", kFiles},
    {"impClassifFileEF", Shape::kImportFileEncodingValue, kClassix, "udf_impClassifFileEF", kFiles},
    {"impClassifModel", Shape::kImportModelLocator, kClassix, "udf_impClassifModel"},
    {"impClassifModelF", Shape::kImportModelValue, kClassix, "udf_impClassifModelF"},
    {"getClassifModelName", Shape::kModelInfoLocator, kClassix, "udf_getClassifModelName"},
    {"getClassifModelNameF", Shape::kModelInfoValue, kClassix, "udf_getClassifModelNameF"},
    {"getPredClass", Shape::kTextAccessor, kClassix, "udf_getPredClass", kPure},
    {"getClassifConf", Shape::kDoubleAccessor, kClassix, "udf_getClassifConf", kPure},

    {"applyClusterMdl", Shape::kApplyLocator, kClustix, "udf_applyClusterMdl"},
    {"applyClusterMdlF", Shape::kApplyValue, kClustix, "udf_applyClusterMdlF"},
    {"impClusterFile", Shape::kImportFileLocator, kClustix, "udf_impClusterFile", kFiles},
    {"impClusterFileE", Shape::kImportFileEncodingLocator, kClustix, "udf_impClusterFileE", kFiles},
    {"impClusterFileF", Shape::kImportFileValue, kClustix, "udf_impClusterFileF", kFiles},
    {"impClusterFileEF", Shape::kImportFileEncodingValue, kClustix, "udf_impClusterFileEF", kFiles},
    {"impClusterModel", Shape::kImportModelLocator, kClustix, "udf_impClusterModel"},
    {"impClusterModelF", Shape::kImportModelValue, kClustix, "udf_impClusterModelF"},
    {"getClusterModelName", Shape::kModelInfoLocator, kClustix, "udf_getClusterModelName"},
    {"getClusterModelNameF", Shape::kModelInfoValue, kClustix, "udf_getClusterModelNameF"},
    {"getClusterModelType", Shape::kModelInfoLocator, kClustix, "udf_getClusterModelType"},
    {"getClusterModelTypeF", Shape::kModelInfoValue, kClustix, "udf_getClusterModelTypeF"},
    {"getClusterId", Shape::kIntegerAccessor, kClustix, "udf_getClusterId", kPure},
    {"getClusterId2", Shape::kIntegerAccessor, kClustix, "udf_getClusterId2", kPure},
    {"getClusterScore", Shape::kDoubleAccessor, kClustix, "udf_getClusterScore", kPure},
    {"getClusterScore2", Shape::kDoubleAccessor, kClustix, "udf_getClusterScore2", kPure},
    {"getClusterConf", Shape::kDoubleAccessor, kClustix, "udf_getClusterConf", kPure},

    {"applyRegressMdl", Shape::kApplyLocator, kPredix, "udf_applyRegressMdl"},
    {"applyRegressMdlF", Shape::kApplyValue, kPredix, "udf_applyRegressMdlF"},
    {"impRegressFile", Shape::kImportFileLocator, kPredix, "udf_impRegressFile", kFiles},
    {"impRegressFileE", Shape::kImportFileEncodingLocator, kPredix, "udf_impRegressFileE", kFiles},
    {"impRegressFileF", Shape::kImportFileValue, kPredix, "udf_impRegressFileF", kFiles},
    {"impRegressFileEF", Shape::kImportFileEncodingValue, kPredix, "udf_impRegressFileEF", kFiles},
    {"impRegressModel", Shape::kImportModelLocator, kPredix, "udf_impRegressModel"},
    {"impRegressModelF", Shape::kImportModelValue, kPredix, "udf_impRegressModelF"},
    {"getRegressModelName", Shape::kModelInfoLocator, kPredix, "udf_getRegressModelName"},
    {"getRegressModelNameF", Shape::kModelInfoValue, kPredix, "udf_getRegressModelNameF"},
    {"getPredValue", Shape::kDoubleAccessor, kPredix, "udf_getPredValue", kPure},
    {"getUpperQuant", Shape::kDoubleAccessor, kPredix, "udf_getUpperQuant", kPure},
    {"getLowerQuant", Shape::kDoubleAccessor, kPredix, "udf_getLowerQuant", kPure},
    {"getRegionId", Shape::kIntegerAccessor, kPredix, "udf_getRegionId", kPure},
    {"xmlelemUDF", Shape::kMarkup, kPredix, "xmlelemUDF", kPure},
    {"zorXmlFindContentUDF", Shape::kMarkup, kPredix, "zorXmlFindContentUDF", kPure},

    {"double2xml", Shape::kNumberToRecordLocator, kRecix, "udf_double2xml", kPure},
    {"char2xml", Shape::kTextToRecordLocator, kRecix, "udf_char2xml", kPure},
    {"double2xmlNI", Shape::kNumberToNewRecordLocator, kRecix, "udf_double2xmlNI", kPure},
    {"char2xmlNI", Shape::kTextToNewRecordLocator, kRecix, "udf_char2xmlNI", kPure},
    {"double2xml3", Shape::kNumberToRecordLocator, kRecix, "udf_double2xml3", kPure},
    {"char2xml3", Shape::kTextToRecordLocator, kRecix, "udf_char2xml3", kPure},
    {"double2xml3NI", Shape::kNumberToNewRecordLocator, kRecix, "udf_double2xml3NI", kPure},
    {"char2xml3NI", Shape::kTextToNewRecordLocator, kRecix, "udf_char2xml3NI", kPure},
    {"double2xmlF", Shape::kNumberToRecordValue, kRecix, "udf_double2xmlF", kPure},
    {"double2xml2", Shape::kNumberToRecordValue, kRecix, "udf_double2xml2", kPure},
    {"char2xmlF", Shape::kTextToRecordValue, kRecix, "udf_char2xmlF", kPure},
    {"char2xml2", Shape::kTextToRecordValue, kRecix, "udf_char2xml2", kPure},
    {"double2xmlFNI", Shape::kNumberToNewRecordValue, kRecix, "udf_double2xmlFNI", kPure},
    {"double2xml2NI", Shape::kNumberToNewRecordValue, kRecix, "udf_double2xml2NI", kPure},
    {"char2xmlFNI", Shape::kTextToNewRecordValue, kRecix, "udf_char2xmlFNI", kPure},
    {"char2xml2NI", Shape::kTextToNewRecordValue, kRecix, "udf_char2xml2NI", kPure},
    {"charImport", Shape::kTextImportLocator, kRecix, "udf_charImport", kPure},
    {"charImportF", Shape::kTextImportValue, kRecix, "udf_charImportF", kPure},
    {"clobImport", Shape::kClobImportLocator, kRecix, "udf_clobImport", kPure},
    {"clobImportF", Shape::kClobImportValue, kRecix, "udf_clobImportF", kPure},

    // The names that messages carry.
    {"DM_applyClasModel", Shape::kApplyLocator, kClassix, "udf_applyClassifMdl"},
    {"DM_applyClusModel", Shape::kApplyLocator, kClustix, "udf_applyClusterMdl"},
    {"DM_applyRegModel", Shape::kApplyLocator, kPredix, "udf_applyRegressMdl"},
    {"DM_impClasFile", Shape::kImportFileLocator, kClassix, "udf_impClassifFile", kFiles},
    {"DM_impClasFile", Shape::kImportFileEncodingLocator, kClassix, "udf_impClassifFileE", kFiles},
    {"DM_impClusFile", Shape::kImportFileLocator, kClustix, "udf_impClusterFile", kFiles},
    {"DM_impClusFile", Shape::kImportFileEncodingLocator, kClustix, "udf_impClusterFileE", kFiles},
    {"DM_impRegFile", Shape::kImportFileLocator, kPredix, "udf_impRegressFile", kFiles},
    {"DM_impRegFile", Shape::kImportFileEncodingLocator, kPredix, "udf_impRegressFileE", kFiles},
    // Records are short, so the value forms, which need no locators, build them.
    {"DM_applData", Shape::kRecordBuilderByValue, kRecix, "udf_double2xmlF", kPure,
     "udf_char2xmlF"},
    {"DM_applData", Shape::kNewRecordBuilderByValue, kRecix, "udf_double2xmlFNI", kPure,
     "udf_char2xmlFNI"},
    {"DM_impApplData", Shape::kTextImportLocator, kRecix, "udf_charImport", kPure},
};
// clang-format on

// The folder of this file, with its final slash.
std::string ownFolder() {
  Dl_info self{};
  char path[PATH_MAX];
  // The tests run left to right, so realpath gets a name only once dladdr has supplied one. It
  // makes the name absolute and follows symbolic links: the libraries are sought beside the real
  // file, not beside a link to it.
  if (dladdr(reinterpret_cast<void*>(&ownFolder), &self) == 0 || self.dli_fname == nullptr ||
      realpath(self.dli_fname, path) == nullptr) {
    return {};
  }
  const std::string file(path);
  // For /opt/orx/orx_sqlite.so the last slash is at 8, and the first 9 characters are /opt/orx/.
  // The path is absolute, so there is a slash to find.
  return file.substr(0, file.rfind('/') + 1);
}

// The function table, or why it could not be made.
using Loaded = std::variant<std::vector<SqlFunction>, std::string>;

// Opens the four libraries, then resolves each row of kExports. The first failure returns its text
// in place of the table, so registration sees a full table or none. The addresses outlive the
// handles kept here because no library is closed.
Loaded loadLibraries() {
  const std::string folder = ownFolder();
  if (folder.empty()) return std::string("orx_sqlite: cannot find its own folder");
  std::array<void*, kLibraryCount> libraries{};
  for (int i = 0; i < kLibraryCount; ++i) {
    const std::string path = folder + kLibraryFiles[i];
    // RTLD_NOW resolves a library's undefined functions here, so that one with a missing
    // dependency fails now, with a text that names it, and not in the middle of a statement.
    libraries[i] = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (libraries[i] == nullptr) return "orx_sqlite: cannot load " + path + ": " + dlerror();
  }
  std::vector<SqlFunction> functions;
  // True with the address untouched when the row names no symbol: an absent textSymbol is no
  // failure. False only when a name was given and the lookup in the row's library finds nothing.
  const auto find = [&](const Export& entry, const char* symbol, void*& address) {
    if (symbol == nullptr) return true;
    address = dlsym(libraries[entry.library], symbol);
    return address != nullptr;
  };
  for (const Export& entry : kExports) {
    SqlFunction function{entry.sqlName, entry.shape, nullptr, entry.flags, nullptr};
    // The text symbol is sought only after the main one was found, so a null function.function
    // below means that the main one is missing. With udf_double2xmlF present and udf_char2xmlF
    // absent, the message ends in "librecix.so has no udf_char2xmlF".
    if (!find(entry, entry.symbol, function.function) ||
        !find(entry, entry.textSymbol, function.textFunction)) {
      return std::string("orx_sqlite: ") + kLibraryFiles[entry.library] + " has no " +
             (function.function == nullptr ? entry.symbol : entry.textSymbol);
    }
    functions.push_back(function);
  }
  return functions;
}

}  // namespace
}  // namespace orx::sqlite

// SQLite derives the name of the entry point from the file name, keeping only its letters:
// orx_sqlite.so gives sqlite3_orxsqlite_init. extern "C" keeps that name unmangled, and the
// attribute exports it even where symbols are hidden by default.
extern "C" __attribute__((visibility("default"))) int sqlite3_orxsqlite_init(
    sqlite3* db, char** error, const sqlite3_api_routines* api) {
  orx::sqlite::useApi(api);
  // Loaded once for the process, whichever connection comes first, and never unloaded.
  static const orx::sqlite::Loaded loaded = orx::sqlite::loadLibraries();
  std::string reason;
  int code = SQLITE_ERROR;
  if (const auto* functions = std::get_if<std::vector<orx::sqlite::SqlFunction>>(&loaded)) {
    code = orx::sqlite::registerFunctions(db, *functions, reason);
  } else {
    // The failure is kept in the static too: each later connection gets the same text, without a
    // new attempt to load.
    reason = std::get<std::string>(loaded);
  }
  // SQLite frees this text with sqlite3_free, so it must come from SQLite's own allocator. The
  // extra byte holds the terminating zero.
  if (code != SQLITE_OK && error != nullptr) {
    *error = static_cast<char*>(api->malloc64(reason.size() + 1));
    if (*error != nullptr) std::memcpy(*error, reason.c_str(), reason.size() + 1);
  }
  return code;
}

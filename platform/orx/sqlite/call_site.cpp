#include "orx/sqlite/call_site.h"

#include <utility>
#include <vector>

#include "orx/sqlite/sqlite_api.h"

namespace orx::sqlite {
namespace {

// Any negative index is shared by every place of a statement, also with other extensions that use
// one; an unusual value keeps them apart.
constexpr int kStatementIndex = -0x6f7278;

// The sites of a statement in the order of their first calls. Each row calls them in much the same
// order, so the search starts after the site found last.
class StatementSites {
 public:
  CallSite& siteOf(sqlite3_context* context, const BoundFunction& function) {
    const std::size_t count = sites_.size();
    for (std::size_t step = 0, at = next_; step < count; ++step, ++at) {
      if (at == count) at = 0;
      if (sites_[at].first == context) {
        next_ = at + 1;
        return *sites_[at].second;
      }
    }
    sites_.emplace_back(context, std::make_unique<CallSite>(function));
    next_ = sites_.size();
    return *sites_.back().second;
  }

 private:
  std::vector<std::pair<sqlite3_context*, std::unique_ptr<CallSite>>> sites_;
  std::size_t next_ = 0;
};

void destroySites(void* sites) { delete static_cast<StatementSites*>(sites); }

}  // namespace

sqludf_lob* LobBuffer::reserve(std::size_t size) {
  const std::size_t needed = offsetof(sqludf_lob, data) + size + 1;
  if (needed > capacity_) {
    storage_ = std::make_unique_for_overwrite<std::byte[]>(needed);
    capacity_ = needed;
  }
  auto* lob = reinterpret_cast<sqludf_lob*>(storage_.get());
  lob->length = static_cast<std::int32_t>(size);
  return lob;
}

CallSite::CallSite(const BoundFunction& function)
    : function_(function), diagnostics_(function.name) {
  scratchpad.length = SQLUDF_SCRATCHPAD_LEN;
}

CallSite::~CallSite() {
  if (firstCallMade) makeFinalCall(*this);
}

char* CallSite::characterResult() {
  if (!characters_) characters_ = std::make_unique<char[]>(SQLUDF_CHAR_RESULT_SIZE + 1);
  characters_[0] = '\0';
  return characters_.get();
}

CallSite* statementSite(sqlite3_context* context, const BoundFunction& function) {
  auto* sites = static_cast<StatementSites*>(sqlite3_get_auxdata(context, kStatementIndex));
  if (sites == nullptr) {
    sqlite3_set_auxdata(context, kStatementIndex, new StatementSites, destroySites);
    // Where the call has no statement, or memory ran out, SQLite has destroyed the map already.
    sites = static_cast<StatementSites*>(sqlite3_get_auxdata(context, kStatementIndex));
    if (sites == nullptr) return nullptr;
  }
  return &sites->siteOf(context, function);
}

}  // namespace orx::sqlite

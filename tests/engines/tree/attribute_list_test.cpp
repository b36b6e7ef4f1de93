// Attribute lists on disk: what they hold against the budget, how many files they keep open, and
// runs of zormine on tables that do not fit in memory.
#include <dirent.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engines/tree/training/attribute_list.h"
#include "support/scratch_directory.h"

namespace zor::tree {
namespace {

int openDescriptors() {
  int n = 0;
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return -1;
  while (const dirent* entry = readdir(dir)) n += entry->d_name[0] != '.' ? 1 : 0;
  closedir(dir);
  return n;
}

SprintAtt recordOf(int list, int i) {
  return {static_cast<float>(list * 1000 + i), i, static_cast<float>(list % 3)};
}

// The lists of a wide level: 3000 on disk, written in turns as growth writes a node's lists, then
// each read back. They share one file, and what they hold stays a small part of the budget.
TEST(AttributeLists, ManyListsOnDiskShareAFileAndFitTheBudget) {
  test::ScratchDirectory dir;
  MemoryBudget budget(67108864, 1.2F);
  ListContext context{budget, dir.path(), 67108864};
  const int before = openDescriptors();
  std::vector<std::unique_ptr<AttArray>> lists;
  lists.reserve(3000);
  for (int i = 0; i < 3000; ++i) lists.push_back(std::make_unique<AttArray>(40, i, true, context));
  for (int round = 0; round < 40; ++round) {
    for (int i = 0; i < 3000; ++i) lists[i]->insert(recordOf(i, round));
  }
  EXPECT_LE(openDescriptors(), before + 2);
  EXPECT_LT(budget.used(), 67108864 / 4);
  for (int i = 0; i < 3000; i += 7) {
    ListReader reader(*lists[i]);
    ASSERT_TRUE(reader.seek(5));
    SprintAtt r;
    for (int k = 5; k < 40; ++k) {
      ASSERT_TRUE(reader.next(r)) << i << " " << k;
      EXPECT_EQ(r.value, recordOf(i, k).value);
      EXPECT_EQ(r.rid, k);
      EXPECT_EQ(r.classValue, recordOf(i, k).classValue);
    }
    EXPECT_FALSE(reader.next(r));
  }
  lists.clear();
  EXPECT_LE(openDescriptors(), before + 1);
}

// A list that outgrows its first stretch of the file, cleared in part and refilled, as a level's
// shared lists are: the records read back are the last ones written, across the stretches. The
// file's room goes back with the list, and the next list of that size takes it again.
TEST(AttributeLists, GrowAcrossStretchesAndRefillAfterAClear) {
  test::ScratchDirectory dir;
  MemoryBudget budget(67108864, 1.2F);
  ListContext context{budget, dir.path(), 67108864};
  std::int64_t spanned = 0;
  for (int pass = 0; pass < 2; ++pass) {
    AttArray other(16, 1, true, context);
    for (int i = 0; i < 10000; ++i) other.insert(recordOf(3, i));
    other.sort();
    if (pass == 0) spanned = context.store().records();
  }
  EXPECT_EQ(context.store().records(), spanned);
  AttArray list(16, 0, true, context);
  for (int i = 0; i < 10000; ++i) list.insert(recordOf(1, i));
  EXPECT_EQ(list.clear(3000), 3000);
  for (int i = 7000; i < 9000; ++i) list.insert(recordOf(2, i));
  ASSERT_EQ(list.count(), 9000);
  ListReader reader(list);
  ASSERT_TRUE(reader.seek(6990));
  SprintAtt r;
  for (int i = 6990; i < 9000; ++i) {
    ASSERT_TRUE(reader.next(r));
    EXPECT_EQ(r.value, recordOf(i < 7000 ? 1 : 2, i).value) << i;
  }
  EXPECT_FALSE(reader.next(r));
  EXPECT_EQ(list.clear(-1), 9000);
  EXPECT_FALSE(reader.seek(0));
}

// A list is read into a smaller one a capacity at a time; the last fill says the list is done,
// also when it fills the buffer exactly. A written copy is a list on disk with every record.
TEST(AttributeLists, FillABufferAndWriteACopy) {
  test::ScratchDirectory dir;
  MemoryBudget budget(67108864, 1.2F);
  ListContext context{budget, dir.path(), 67108864};
  for (const int n : {10, 8}) {
    AttArray list(n, 0, false, context);
    for (int i = 0; i < n; ++i) list.insert(recordOf(1, i));
    const std::unique_ptr<AttArray> copy = list.write();
    ASSERT_TRUE(copy->onDisk());
    ASSERT_EQ(copy->count(), n);
    AttArray buffer(4, 0, false, context);
    ListReader reader(*copy);
    std::vector<float> seen;
    std::vector<bool> done;
    for (bool last = false; !last;) {
      last = AttArray::fill(reader, buffer);
      done.push_back(last);
      for (std::int64_t i = 0; i < buffer.count(); ++i) seen.push_back(buffer[i].value);
    }
    const std::vector<bool> expected =
        n == 10 ? std::vector<bool>{false, false, true} : std::vector<bool>{false, true};
    EXPECT_EQ(done, expected);
    ASSERT_EQ(std::ssize(seen), n);
    for (int i = 0; i < n; ++i) EXPECT_EQ(seen[i], recordOf(1, i).value);
  }
}

// 3000 rows of 40 columns need about 1.5 MB as lists, more than a budget of 1 MiB: the run moves
// to disk. It must grow there the tree that memory grows, in both disk modes, with few files open.
TEST(TreeRuns, GrowOnDiskWhereMemoryDoesNotSuffice) {
  test::ScratchDirectory dir;
  std::string columns;
  std::string values;
  for (int c = 0; c < 40; ++c) {
    columns += "x" + std::to_string(c) + " REAL, ";
    values += "(i * " + std::to_string(2 * c + 7) + ") % " + std::to_string(97 + c) + ", ";
  }
  const auto made = dir.run(
      "sqlite3 data.db \"CREATE TABLE t (" + columns +
      "class TEXT); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
      "INSERT INTO t SELECT " +
      values +
      "CASE WHEN (i * 7) % 97 < 40 AND (i * 11) % 98 > 30 OR i % 13 = 0 THEN 'yes' ELSE 'no' END "
      "FROM n;\"");
  ASSERT_EQ(made.status, 0) << made.errors;
  const std::string train = "zormine tree train --db data.db --table t --target class --out ";
  ASSERT_EQ(dir.run(train + "memory.res --set ProduceDistributions=0").status, 0);
  const std::string memory = dir.read("memory.res");
  const auto tree = [](const std::string& file) {
    const auto at = file.find("ZORSLIQLABEL___  pruned.tree");
    const auto mode = at == std::string::npos ? at : file.find("\nmode ", at);
    return mode == std::string::npos ? std::string() : file.substr(mode);
  };
  ASSERT_NE(tree(memory).find("children 2"), std::string::npos) << memory;
  for (const char* mode : {"", " -onDisk -multiple", " -onDisk -depthFirst"}) {
    const auto run =
        dir.run("ulimit -n 64 && " + train +
                "disk.res --set ProduceDistributions=0 --options '-buf 1" + mode + "'");
    ASSERT_EQ(run.status, 0) << mode << run.output << run.errors;
    EXPECT_EQ(tree(dir.read("disk.res")), tree(memory)) << mode;
  }
}

}  // namespace
}  // namespace zor::tree

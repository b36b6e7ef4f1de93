#!/usr/bin/env bash
# Grows a tree with zormine on a small table made here, imports its result file in SQL and scores
# the rows, and checks that SQL gives every row the class of zormine's apply run.
# Usage: tree_training.sh SHELL EXTENSION ZORMINE EXPECTED
set -euo pipefail
shell=$1 extension=$2 zormine=$3 expected=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export TMPDIR=$work

# Twelve rows: the class is low up to x = 6, whatever the colour.
"$shell" data.db <<'SQL'
CREATE TABLE rows (id INTEGER, x REAL, colour TEXT, class TEXT);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12)
INSERT INTO rows SELECT i, i, CASE i % 3 WHEN 0 THEN 'red' WHEN 1 THEN 'green' ELSE 'blue' END,
                        CASE WHEN i <= 6 THEN 'low' ELSE 'high' END FROM n;
SQL
{
  "$zormine" tree train --db data.db --table rows --target class --fields x,colour --out tree.res
  "$zormine" tree test --db data.db --table rows --target class --fields x,colour --model tree.res \
    --out test.res
  "$zormine" tree apply --db data.db --table rows --fields x,colour --model tree.res --into applied
  grep -A1 'Errors' test.res | head -1
  LD_PRELOAD=${ZOR_SHELL_PRELOAD:-} "$shell" -header -column data.db -cmd ".load $extension" <<'SQL'
CREATE TABLE models AS SELECT impClassifFile('tree.res') AS image;
SELECT r.id, getPredClass(applyClassifMdl(m.image, DM_applData('x', r.x) || DM_applData('colour', r.colour))) AS class
FROM rows r, models m WHERE r.id IN (1, 6, 7, 12) ORDER BY r.id;
SELECT count(*) AS disagreeing FROM rows r, models m JOIN applied a ON a.id = r.id
WHERE getPredClass(applyClassifMdl(m.image, DM_applData('x', r.x) || DM_applData('colour', r.colour))) <> a.predicted;
SQL

  # 6,000 rows whose class changes every five: unpruned, the tree is a chain 1,199 splits deep,
  # which SQL must import and score as zormine's apply run does.
  "$shell" data.db <<'SQL'
CREATE TABLE blocks (id INTEGER, x REAL, class TEXT);
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 5999)
INSERT INTO blocks SELECT i, i, CASE (i / 5) % 2 WHEN 0 THEN 'a' ELSE 'b' END FROM n;
SQL
  "$zormine" tree train --db data.db --table blocks --target class --fields x --out deep.res \
    --options '-pruneFactor 0'
  "$zormine" tree apply --db data.db --table blocks --fields x --model deep.res --into deep_applied
  sed -n '/^ZORSLIQLABEL___  pruned.tree$/,/^ZORSLIQLABEL___/p' deep.res | grep -c 'children 2'
  LD_PRELOAD=${ZOR_SHELL_PRELOAD:-} "$shell" -header -column data.db -cmd ".load $extension" <<'SQL'
CREATE TABLE deep AS SELECT impClassifFile('deep.res') AS image;
SELECT count(*) AS scored,
       sum(getPredClass(applyClassifMdl(orx_lob('deep', 'image', m.rowid), DM_applData('x', b.x))) = a.predicted) AS agreeing,
       sum(a.predicted = b.class) AS right
FROM blocks b, deep m JOIN deep_applied a ON a.id = b.id;
SQL
} >output 2>&1 || true
diff -u "$expected" output

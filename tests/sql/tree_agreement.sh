#!/usr/bin/env bash
# Trees grown by zormine on small tables made here, whose rows test how a class is chosen: ties in a
# leaf, missing and unseen categories, a category longer than a tree keeps, and a table that still
# holds the class column. SQL must give every row the class of zormine's apply run.
# Usage: tree_agreement.sh SHELL EXTENSION ZORMINE EXPECTED
set -euo pipefail
shell=$1 extension=$2 zormine=$3 expected=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export TMPDIR=$work

# Trains a tree on TABLE from its columns FIELDS for its column class, applies it to SCORED and
# counts the rows where SQL disagrees; then shows zormine's classes of the rows named.
agree() {
  local table=$1 scored=$2 fields=$3 options=$4 shown=$5 record="''" field
  for field in ${fields//,/ }; do record+=" || DM_applData('$field', r.$field)"; done
  "$zormine" tree train --db data.db --table "$table" --target class --fields "$fields" \
    --out "$table.res" --options "$options"
  "$zormine" tree apply --db data.db --table "$scored" --model "$table.res" --into "${scored}_applied"
  LD_PRELOAD=${ZOR_SHELL_PRELOAD:-} "$shell" -header -column data.db -cmd ".load $extension" <<SQL
CREATE TABLE ${scored}_model AS SELECT impClassifFile('$table.res') AS image;
SELECT count(*) AS scored,
       sum(getPredClass(applyClassifMdl(m.image, $record)) IS NOT a.predicted) AS disagreeing
FROM $scored r, ${scored}_model m JOIN ${scored}_applied a ON a.id = r.id;
SELECT r.id, a.predicted, round(a.confidence, 3) AS confidence
FROM $scored r JOIN ${scored}_applied a ON a.id = r.id WHERE r.id IN ($shown) ORDER BY r.id;
SQL
}

"$shell" data.db <<'SQL'
-- Unpruned, the leaf x < 3 holds one b and one a; its score is b, the class seen first.
CREATE TABLE ties (id INTEGER, x REAL, class TEXT);
INSERT INTO ties VALUES (1, 1, 'b'), (2, 1, 'a'), (3, 5, 'a'), (4, 6, 'a'), (5, 7, 'a'), (6, 8, 'a');
-- x < 3 splits the root (a 5, b 4, score a), then y < 3 its first child (a 1, b 3); the second
-- child holds a 4 and b 1. A row without x goes down both sides, and with y = 5 it reaches (b 3)
-- and (a 4, b 1): a tie, which the root's score settles.
CREATE TABLE halves (id INTEGER, x REAL, y REAL, class TEXT);
INSERT INTO halves VALUES (1, 1, 5, 'b'), (2, 1, 5, 'b'), (3, 1, 5, 'b'), (4, 1, 1, 'a'),
  (5, 5, 5, 'a'), (6, 5, 5, 'a'), (7, 5, 5, 'a'), (8, 5, 5, 'a'), (9, 5, 5, 'b');
CREATE TABLE halfway (id INTEGER, x REAL, y REAL);
INSERT INTO halfway VALUES (1, NULL, 5), (2, NULL, 1), (3, 1, 5), (4, 5, NULL);
-- A missing category is learnt as one of its own: c = 'a' is p, 'b' and NULL are q. The tree splits
-- c in {a}, so a NULL goes where 'b' goes, and so does 'zz', which training never saw.
CREATE TABLE nulls (id INTEGER, c TEXT, class TEXT);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 18)
INSERT INTO nulls SELECT i, CASE WHEN i <= 10 THEN 'a' WHEN i <= 14 THEN 'b' END,
                         CASE WHEN i <= 10 THEN 'p' ELSE 'q' END FROM n;
CREATE TABLE unseen (id INTEGER, c TEXT);
INSERT INTO unseen VALUES (1, 'a'), (2, 'b'), (3, NULL), (4, 'zz'), (5, '');
-- Categories of 1997 letters, an é across byte 1998 and different ends, which a tree keeps as the
-- same 1997 letters: the split's set names them.
CREATE TABLE long (id INTEGER, c TEXT, class TEXT);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 13)
INSERT INTO long SELECT i, CASE WHEN i <= 4 OR i = 13
                                THEN substr(replace(hex(zeroblob(999)), '0', 'x'), 1, 1997) || 'é' ||
                                     CASE WHEN i = 13 THEN 'two' ELSE 'one' END
                                WHEN i <= 8 THEN 'm' ELSE 'n' END,
                        CASE WHEN i <= 4 OR i = 13 THEN 'p' ELSE 'q' END FROM n;
-- A number where the tree was trained on text, which is read as a category, as SQL reads it.
CREATE TABLE numbers (id INTEGER, c REAL);
INSERT INTO numbers VALUES (1, 3);
-- A category that reads as a label line of the tree file.
CREATE TABLE labels (id INTEGER, c TEXT, class TEXT);
INSERT INTO labels VALUES (1, 'ZORSLIQLABEL___  pruned.tree', 'p'), (2, 'x', 'q'), (3, 'x', 'q');
SQL
{
  agree ties ties x '-pruneFactor 0' 1,2,3
  agree halves halfway x,y '-pruneFactor 0 -growthSize 2' 1,2,3,4
  # The table still holds its class column, which apply leaves out.
  agree nulls nulls c '' 1,11,15
  agree nulls unseen c '' 1,2,3,4,5
  agree nulls numbers c '' 1
  agree long long c '' 1,5,13
  "$zormine" tree train --db data.db --table labels --target class --fields c --out labels.res ||
    echo "exit status $?"
  test -e labels.res || echo "no result file"
} >output 2>&1 || true
diff -u "$expected" output

#!/usr/bin/env bash
# Trains regressions with zormine on a table made here, imports each result file with
# impRegressFile, scores every row with applyRegressMdl and has regression_scores.py compare the
# scores with least squares: a linear, a polynomial and a stepwise model and two whose terms R
# squared chooses, each with a categorical input, and one whose categories hold a line feed and a
# trailing blank. Given a CSV file and its target column, it trains a linear model of the target
# on every numeric column of the file instead.
# Usage: regression_runs.sh SHELL EXTENSION ZORMINE [CSV TARGET]
# ZOR_SHELL_PRELOAD names libraries for the shell to load first, such as a sanitizer's runtime.
set -euo pipefail
shell=$1 extension=$2 zormine=$3 csv=${4:-} target=${5:-}
check=$(cd "$(dirname "$0")" && pwd)/regression_scores.py
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export TMPDIR=$work

sql() { LD_PRELOAD=${ZOR_SHELL_PRELOAD:-} "$shell" -bail data.db -cmd ".load $extension" "$@"; }

# train NAME TARGET NUMERIC CATEGORICAL DEGREE METHOD [LEFT_OUT]
train() {
  local name=$1 target=$2 numeric=$3 categorical=$4 degree=$5 method=$6 left_out=${7:-}
  local fields=$numeric${categorical:+,$categorical}
  "$zormine" regression train --db data.db --table t --target "$target" --fields "$fields" \
    --set PolynomDegree="$degree" --set Method="$method" --out "$name.res"
  sql "INSERT INTO models VALUES ('$name', impRegressFile('$name.res'))"
  sql "SELECT t.rowid || '|' || printf('%.17g', getPredValue(applyRegressMdl(m.image,
         $("$check" record "$numeric" "$categorical")))) FROM t, models AS m
       WHERE m.name = '$name'" >"$name.scores"
  "$check" check data.db t "$name.scores" "$target" "$degree" "$numeric" "$categorical" \
    "$left_out"
}

sql "CREATE TABLE models(name TEXT PRIMARY KEY, image BLOB)"
if [[ -n $csv ]]; then
  "$check" table data.db t "$csv"
  numeric=$(sql "SELECT group_concat(name) FROM pragma_table_info('t')
                 WHERE type = 'REAL' AND name <> '$target'")
  train csv "$target" "$numeric" "" 1 Full
  exit
fi

# w depends on x1, x2 and the region, y on the square of x1 as well; z is noise that a stepwise
# selection leaves out.
sql "CREATE TABLE t(x1 REAL, x2 REAL, z REAL, region TEXT, w REAL, y REAL);
     WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 199)
     INSERT INTO t SELECT x1, x2, z, region, w, w + 0.5 * x1 * x1
     FROM (SELECT x1, x2, z, region,
                  3 + 2 * x1 - x2 + CASE region WHEN 'south' THEN 5 WHEN 'east' THEN 2 ELSE 0 END
                    + noise AS w
           FROM (SELECT i % 17 - 8.0 AS x1, (i * 5) % 11 * 1.0 AS x2, (i * 13) % 7 * 1.0 AS z,
                        CASE (i * 3 + i / 7) % 3 WHEN 0 THEN 'north' WHEN 1 THEN 'south'
                          ELSE 'east' END AS region,
                        ((i * 7919 + 13) % 1000) / 1000.0 - 0.5 AS noise FROM n));"
train linear w x1,x2 region 1 Full
train polynomial y x1,x2 region 2 Full
train stepwise w x1,x2,z region 1 Stepwise z
# Chosen by R squared, y keeps z as well, which raises R squared and has a significance of 0.92
# (not above 0.95) beside the others; chosen by adjusted R squared it loses z, which lowers the
# adjusted R squared from 0.4717 to 0.4690.
train rsquared y x1,x2,z region 1 RSquared
train adjusted y x1,x2,z region 1 AdjustedRSquared z

# Categories that hold a line feed or end in a blank come back from the result file as they were
# trained, so that each scores its own mean.
sql "CREATE TABLE odd(c TEXT, y REAL);
     WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 89)
     INSERT INTO odd SELECT CASE (i * 7 + i / 5) % 3 WHEN 0 THEN 'a' || char(10) || 'b'
                              WHEN 1 THEN 'q ' ELSE 'r' END,
                            (i * 7 + i / 5) % 3 * 3.5 + ((i * 7919 + 13) % 1000) / 1000.0 FROM n;"
"$zormine" regression train --db data.db --table odd --target y --fields c --out odd.res
sql "INSERT INTO models VALUES ('odd', impRegressFile('odd.res'))"
scoring=$(sql "SELECT count(*) FROM (SELECT c, avg(y) AS mean FROM odd GROUP BY c) AS g, models AS m
           WHERE m.name = 'odd'
             AND abs(getPredValue(applyRegressMdl(m.image, DM_applData('c', g.c))) - g.mean) < 1e-9")
[[ $scoring == 3 ]] || { echo "odd categories: $scoring of 3 score their mean" >&2; exit 1; }

# A model that explains its target exactly has infinite F values, which the import takes as such.
sql "CREATE TABLE exact(x REAL, y REAL); INSERT INTO exact VALUES (1, 2), (2, 4), (3, 6), (4, 8);"
"$zormine" regression train --db data.db --table exact --target y --out exact.res
grep -qx '1,20,20,inf,0' exact.res || { echo "exact fit: no infinite F in its ANOVA" >&2; exit 1; }
sql "INSERT INTO models VALUES ('exact', impRegressFile('exact.res'))"
exact=$(sql "SELECT getPredValue(applyRegressMdl(image, DM_applData('x', 10))) FROM models
             WHERE name = 'exact'")
[[ $exact == 20.0 ]] || { echo "exact fit: x = 10 scores $exact, not 20" >&2; exit 1; }

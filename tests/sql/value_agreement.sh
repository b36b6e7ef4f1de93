#!/usr/bin/env bash
# Trains a model of each kind with zormine on small tables made here, applies it with zormine and
# scores the same rows in SQL, and counts the rows where the two disagree: columns whose declared
# type does not fit their values, texts and reals that are no finite number, and integers that a
# double does not hold. A kind that zormine cannot apply checks that SQL scores a value that is no
# finite number as it scores NULL.
# Usage: value_agreement.sh SHELL EXTENSION ZORMINE EXPECTED
set -euo pipefail
shell=$1 extension=$2 zormine=$3 expected=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export TMPDIR=$work

sql() { LD_PRELOAD=${ZOR_SHELL_PRELOAD:-} "$shell" -batch data.db -cmd ".load $extension" "$@"; }

# The record of a row of `t` with the given columns, as an SQL expression.
record() {
  local expression="" column
  for column in ${1//,/ }; do
    expression+="${expression:+ || }DM_applData('$column', t.$column)"
  done
  echo "$expression"
}

# What SQL scores for a kind, and how its score differs from the one in zormine's output table a.
score_of() {
  case $1 in
    rbf) echo "getPredValue(applyRegressMdl(m.image, $2))" ;;
    regression) echo "getPredValue(applyRegressMdl(m.image, $2))" ;;
    tree | neural) echo "getPredClass(applyClassifMdl(m.image, $2))" ;;
    *) echo "getClusterId(applyClusterMdl(m.image, $2))" ;;
  esac
}
import_of() {
  case $1 in
    rbf | regression) echo "impRegressFile('$1.res')" ;;
    tree | neural) echo "impClassifFile('$1.res')" ;;
    *) echo "impClusterFile('$1.res')" ;;
  esac
}
applied_of() {
  case $1 in
    rbf) echo "a.predicted" ;;
    tree) echo "a.predicted" ;;
    *) echo "CAST(a.cluster AS INTEGER)" ;;
  esac
}

# train KIND TABLE FIELDS [TARGET] [DISCRETE]: the model KIND.res.
train() {
  local target=${4:+--target $4} discrete=${5:+--discrete $5} settings=""
  [[ $1 == rbf ]] && settings="--set MaxNumberOfPasses=4"
  # shellcheck disable=SC2086
  "$zormine" "$1" train --db data.db --table "$2" --fields "$3" $target $discrete $settings \
    --out "$1.res" 2>/dev/null
}

# agree KIND TABLE FIELDS [DISCRETE]: zormine's apply of KIND.res to TABLE against SQL's scores of
# its rows.
agree() {
  local applied="applied_$1_$2" score discrete=${4:+--discrete $4}
  score=$(score_of "$1" "$(record "$3")")
  sql "DROP TABLE IF EXISTS $applied"
  # shellcheck disable=SC2086
  if ! "$zormine" "$1" apply --db data.db --table "$2" --fields "$3" $discrete --model "$1.res" \
    --into "$applied" 2>apply.err; then
    # Any message in words will do: the engines word their own.
    if [[ $(tail -1 apply.err) =~ [A-Za-z]+\ [A-Za-z]+\ [A-Za-z]+ ]]; then
      echo "$1 $2: refused, saying why"
    else
      echo "$1 $2: refused without a word: $(cat apply.err)"
    fi
    return
  fi
  sql "SELECT '$1 $2: ' || count(*) || ' rows, ' ||
         sum(CASE WHEN typeof($(applied_of "$1")) = 'real'
                  THEN coalesce(abs($score - $(applied_of "$1")) > 1e-9, 1)
                  ELSE $score IS NOT $(applied_of "$1") END) || ' disagree'
       FROM $2 t JOIN $applied a USING (id), (SELECT $(import_of "$1") AS image) m"
}

# as_null KIND TABLE FIELDS: SQL's scores of TABLE against those of the same rows with NULL where a
# value is no finite number.
as_null() {
  local score plain
  score=$(score_of "$1" "$(record "$3")")
  plain=$(score_of "$1" "$(record "$3" | sed 's/t\.x)/n.x)/g')")
  sql "SELECT '$1 $2 as NULL: ' || count(*) || ' rows, ' || sum($score IS NOT $plain) || ' disagree'
       FROM $2 t JOIN ${2}_null n USING (id), (SELECT $(import_of "$1") AS image) m"
}

{
  # Categories in columns declared REAL or INTEGER or without a type whose first value is a
  # number: SQLite keeps the letters as TEXT, and SQL takes them as the categories they are. And
  # numbers in columns declared TEXT, which SQL takes as numbers for a numeric field.
  sql <<'SQL'
CREATE TABLE words (id INTEGER, a REAL, c TEXT, y REAL, k TEXT);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 90)
INSERT INTO words SELECT i, (i * 7) % 11, substr('xyz', i % 3 + 1, 1), 0, '' FROM n;
UPDATE words SET y = a + 10 * instr('xyz', c), k = CASE WHEN c = 'x' OR a > 8 THEN 'p' ELSE 'q' END;
CREATE TABLE words_real (id INTEGER, a REAL, c REAL, y REAL, k TEXT);
CREATE TABLE words_integer (id INTEGER, a REAL, c INTEGER, y REAL, k TEXT);
CREATE TABLE words_untyped (id INTEGER, a REAL, c, y REAL, k TEXT);
CREATE TABLE numbers_text (id INTEGER, a TEXT, c TEXT, y TEXT, k REAL);
CREATE TABLE numbers_untyped (id INTEGER, a, c TEXT, y, k TEXT);
CREATE TABLE numbers_target (id INTEGER, a REAL, c TEXT, value TEXT);
INSERT INTO words_real SELECT * FROM words;
INSERT INTO words_integer SELECT * FROM words;
INSERT INTO words_untyped SELECT id, a, CASE id WHEN 1 THEN 5 ELSE c END, y, k FROM words;
INSERT INTO numbers_text SELECT * FROM words;
INSERT INTO numbers_untyped SELECT id, CASE id WHEN 1 THEN 'none' ELSE a END, c,
                                   CASE id WHEN 1 THEN 'none' ELSE y END, k FROM words;
INSERT INTO numbers_target SELECT id, a, c, y FROM words;
SQL
  # Each kind reads every column as the model's field takes it, whatever its declared type.
  for kind in demographic kohonen rbf tree; do
    target=$(case $kind in rbf) echo y ;; tree) echo k ;; esac)
    train $kind words a,c "$target"
    for table in words_real words_integer words_untyped numbers_text numbers_untyped; do
      agree $kind $table a,c
    done
  done
  # So does a test, its target too: a tree's classes in a column declared REAL, an rbf model's
  # values in one declared TEXT, whatever the target's name.
  "$zormine" tree test --db data.db --table numbers_text --target k --fields a,c --model tree.res \
    --out tested.res --into tested_tree
  sql "SELECT 'tree test numbers_text: ' || count(*) || ' rows, ' ||
         sum($(score_of tree "$(record a,c)") IS NOT a.predicted) || ' disagree'
       FROM numbers_text t JOIN tested_tree a USING (id), (SELECT $(import_of tree) AS image) m"
  errors() {
    "$zormine" rbf test --db data.db --table "$1" --target "$2" --fields a,c --model rbf.res \
      --out "tested_$1.res" 2>/dev/null
    grep -o 'x-rootMeanSquaredError="[^"]*"' "tested_$1.res" | head -1
  }
  for table in numbers_text numbers_target; do
    target=$(case $table in numbers_target) echo value ;; *) echo y ;; esac)
    on_words=$(errors words y)
    [[ -n $on_words && $(errors $table $target) == "$on_words" ]] && echo "rbf test $table: as on words"
  done

  # Texts and reals that are no finite number are missing values, in SQL as in zormine.
  sql <<'SQL'
CREATE TABLE odd (id INTEGER, x REAL, z REAL, y REAL, k TEXT);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 120)
INSERT INTO odd SELECT i, (i * 37) % 101 / 10.0, (i * 11) % 7, 0, '' FROM n;
UPDATE odd SET y = 3 * x - z, k = CASE WHEN x > 5 THEN 'p' ELSE 'q' END;
CREATE TABLE odd_null AS SELECT * FROM odd;
UPDATE odd SET x = CASE id % 5 WHEN 0 THEN 'inf' WHEN 1 THEN '-inf' WHEN 2 THEN 'nan'
                              WHEN 3 THEN 1e999 ELSE -1e999 END
WHERE id % 3 = 0;
UPDATE odd_null SET x = NULL WHERE id % 3 = 0;
SQL
  for kind in demographic kohonen rbf tree neural regression; do
    target=$(case $kind in rbf | regression) echo y ;; tree | neural) echo k ;; esac)
    train $kind odd_null x,z "$target"
    case $kind in neural | regression) ;; *) agree $kind odd x,z ;; esac
    as_null $kind odd x,z
  done

  # Integers that a double rounds: four categories that differ in their last digits, in an
  # INTEGER column taken as discrete and in a column without a type whose first value is a text.
  sql <<'SQL'
CREATE TABLE wide (id INTEGER, a REAL, n INTEGER, w, y REAL, k TEXT);
WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 80)
INSERT INTO wide SELECT i, (i * 7) % 11, 9007199254740993 + i % 4,
                        CASE i WHEN 1 THEN 'first' ELSE 4611686018427387905 + i % 4 END, 0, '' FROM s;
UPDATE wide SET y = a + 10 * (n % 4), k = CASE WHEN n % 4 < 2 THEN 'p' ELSE 'q' END;
SQL
  for kind in kohonen tree; do
    target=$(case $kind in tree) echo k ;; esac)
    train $kind wide a,n "$target" n
    agree $kind wide a,n n
  done
  for kind in demographic kohonen rbf tree; do
    target=$(case $kind in rbf) echo y ;; tree) echo k ;; esac)
    train $kind wide a,w "$target"
    agree $kind wide a,w
  done

  # What --into copies keeps its values and their types: BLOBs, empty ones among them, integers that
  # a double rounds, and a STRICT table's column of type ANY that holds texts, among them texts that
  # read as numbers, and integers.
  sql <<'SQL'
CREATE TABLE kept (id INTEGER, x REAL, c TEXT, b BLOB, n INTEGER, u ANY, y REAL, k TEXT) STRICT;
WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 90)
INSERT INTO kept SELECT i, (i * 7) % 11, substr('xyz', i % 3 + 1, 1),
                        CASE i % 4 WHEN 0 THEN X'' ELSE CAST(printf('%04d', i) AS BLOB) END,
                        9007199254740993 + i,
                        CASE i % 6 WHEN 1 THEN 'w' || i WHEN 3 THEN printf('%04d', i)
                                   WHEN 5 THEN i || '.0' ELSE i END, 0, '' FROM s;
UPDATE kept SET y = x + 10 * instr('xyz', c), k = CASE WHEN c = 'x' OR x > 8 THEN 'p' ELSE 'q' END;
SQL
  differing() {
    local column condition=""
    for column in ${2//,/ }; do
      condition+="${condition:+ OR }o.$column IS NOT t.$column OR typeof(o.$column) <> typeof(t.$column)"
    done
    sql "SELECT '$1: ' || count(*) || ' rows, ' || sum($condition) || ' with another value'
         FROM kept t JOIN $1 o USING (id)"
  }
  all=x,c,b,n,u
  "$zormine" tree train --db data.db --table kept --target k --fields x,c --out tree.res --into tree_trained
  "$zormine" tree test --db data.db --table kept --target k --fields x,c --model tree.res --out test.res \
    --into tree_tested
  "$zormine" tree apply --db data.db --table kept --fields x,c --model tree.res --into tree_applied
  "$zormine" rbf train --db data.db --table kept --target y --fields x,c --out rbf.res --into rbf_trained \
    2>/dev/null
  "$zormine" rbf apply --db data.db --table kept --fields x,c --model rbf.res --into rbf_applied
  "$zormine" kohonen train --db data.db --table kept --fields x,c --out kohonen.res --into kohonen_trained
  "$zormine" kohonen apply --db data.db --table kept --fields x,c --model kohonen.res --into kohonen_applied
  "$zormine" neural train --db data.db --table kept --target k --fields x,c --out neural.res \
    --into neural_trained
  "$zormine" demographic train --db data.db --table kept --fields x,c --out demographic.res
  "$zormine" demographic apply --db data.db --table kept --model demographic.res --into demographic_applied
  for table in tree_trained tree_tested tree_applied rbf_applied kohonen_trained kohonen_applied \
    neural_trained demographic_applied; do
    differing $table $all
  done
  # A training run of rbf writes its table from the records that it plays back from its own buffer,
  # which keeps the bytes of a BLOB but reads numbers as doubles.
  differing rbf_trained x,c,b
} >output 2>&1 || true
diff -u "$expected" output

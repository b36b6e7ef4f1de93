-- A step function trained, applied and tested by zormine, then imported and scored in SQL: y is
-- 10 for x up to 100 and 30 above. Both halves have a constant target, so their leaves predict
-- exactly 10 and 30, and batch application and SQL agree on value and region for every row.
.shell rm -f steps.db steps.rbf tested.rbf
ATTACH 'steps.db' AS d;
CREATE TABLE d.steps(x REAL, y REAL);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)
INSERT INTO d.steps SELECT i, CASE WHEN i <= 100 THEN 10 ELSE 30 END FROM n;
DETACH d;
.shell zormine rbf train --db steps.db --table steps --target y --out steps.rbf --set MaxNumberOfPasses=4 --set InSample=2 --set OutOfSample=1 2>/dev/null
.shell zormine rbf apply --db steps.db --table steps --model steps.rbf --into scored 2>/dev/null
.shell zormine rbf test --db steps.db --table steps --target y --model steps.rbf --out tested.rbf 2>/dev/null
CREATE TABLE models(image BLOB);
INSERT INTO models VALUES (impRegressFile('steps.rbf'));
ATTACH 'steps.db' AS d;
CREATE TABLE sql_scores AS
SELECT s.x, s.y,
       getPredValue(applyRegressMdl(m.image, DM_applData('x', s.x))) AS value,
       getRegionId(applyRegressMdl(m.image, DM_applData('x', s.x))) AS region
FROM d.steps AS s, models AS m;
-- The levels and regions that SQL predicts on each side of the step.
SELECT y, min(value) AS lowest, max(value) AS highest, min(region) AS region, count(*) AS n
FROM sql_scores GROUP BY y ORDER BY y;
-- Rows where the batch application differs from SQL: none.
SELECT count(*) AS disagreements FROM sql_scores AS q JOIN d.scored AS b ON b.x = q.x
WHERE abs(b.predicted - q.value) > 1e-9 OR CAST(b.region AS INTEGER) <> q.region;
SELECT count(*) AS applied FROM d.scored;
DETACH d;
-- A model trained without quantiles has none to give: the run warns and writes no quantile columns.
.shell zormine rbf apply --db steps.db --table steps --model steps.rbf --into plain --set ComputeQuantiles=1
ATTACH 'steps.db' AS d;
SELECT group_concat(name, ' ') AS columns FROM pragma_table_info('plain', 'd');
DETACH d;
.shell rm -f steps.db steps.rbf tested.rbf

-- Quantiles: a slope with a little regular noise, trained with the quantile limits of each
-- prediction in the output and applied again from the model that the run wrote.
.shell rm -f slope.db slope.rbf five.rbf plain.rbf
ATTACH 'slope.db' AS d;
CREATE TABLE d.slope(x REAL, y REAL);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)
INSERT INTO d.slope SELECT i, 2 * i + (i * 37) % 11 - 5 FROM n;
DETACH d;
.shell zormine rbf train --db slope.db --table slope --target y --out slope.rbf --into trained --set ComputeQuantiles=1 --set MaxNumberOfPasses=4 --set InSample=2 --set OutOfSample=1 2>/dev/null
.shell zormine rbf apply --db slope.db --table slope --model slope.rbf --into applied --set ComputeQuantiles=1 2>/dev/null
.shell zormine rbf train --db slope.db --table slope --target y --out plain.rbf --into plain --set MaxNumberOfPasses=4 --set InSample=2 --set OutOfSample=1 2>/dev/null
.shell zormine rbf train --db slope.db --table slope --target y --out five.rbf --into five --set ComputeQuantiles=1 --set MaxNumberOfPasses=4 --set InSample=2 --set OutOfSample=1 --options "-quantiles 5;50 95" 2>/dev/null
ATTACH 'slope.db' AS d;
-- Each interval between neighbouring labels holds its share of the 300 rows: 2, 8, 15, 25, 25,
-- 15, 8 and 2 percent.
SELECT lower_quantile, upper_quantile, count(*) AS n FROM d.trained GROUP BY 1, 2 ORDER BY 1;
-- The intervals follow the predictions: a row in a higher interval never has a lower prediction.
SELECT count(*) AS out_of_order FROM d.trained AS a JOIN d.trained AS b
ON a.lower_quantile < b.lower_quantile WHERE a.predicted >= b.predicted;
-- The application reads the limits back from the model and gives every row the same interval.
SELECT count(*) AS n, sum(a.predicted <> t.predicted OR a.lower_quantile <> t.lower_quantile
                          OR a.upper_quantile <> t.upper_quantile) AS disagreements
FROM d.trained AS t JOIN d.applied AS a ON a.x = t.x;
-- The quantiles come after the fit: without them the run predicts the same and writes no limits.
SELECT count(*) AS n, sum(p.predicted <> t.predicted OR p.region <> t.region) AS disagreements
FROM d.plain AS p JOIN d.trained AS t ON t.x = p.x;
SELECT group_concat(name, ' ') AS columns FROM pragma_table_info('plain', 'd');
-- The run's option text can name other labels, parted by semicolons or blanks.
SELECT lower_quantile, upper_quantile, count(*) AS n FROM d.five GROUP BY 1, 2 ORDER BY 1;
-- Scoring in SQL reports the value and the region, never the quantile labels.
SELECT getLowerQuant(r) IS NULL AS no_lower, getUpperQuant(r) IS NULL AS no_upper,
       getRegionId(r) IS NOT NULL AS has_region
FROM (SELECT applyRegressMdl(impRegressFile('slope.rbf'), DM_applData('x', 10)) AS r);
CREATE VIEW d.flat AS SELECT x, 10.0 AS y FROM slope;
DETACH d;
-- A target that never changes cannot be predicted: the run names its one value.
.shell zormine rbf train --db slope.db --table flat --target y --out flat.rbf
.shell rm -f slope.db slope.rbf five.rbf plain.rbf

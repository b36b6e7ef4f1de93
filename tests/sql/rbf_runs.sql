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
.shell rm -f steps.db steps.rbf tested.rbf

-- A network trained by zormine on a table made here, imported, and scored in SQL: every row must
-- get the class and the confidence that the run's own final pass wrote. The class is 'a' exactly
-- when x > y, and the colour says nothing.
ATTACH 'rows.db' AS d;
CREATE TABLE d.points(id INTEGER PRIMARY KEY, x REAL, y REAL, colour TEXT, class TEXT);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60)
INSERT INTO d.points SELECT i, (i * 37 % 101) / 100.0, (i * 61 % 103) / 102.0,
  CASE i % 3 WHEN 0 THEN 'red' WHEN 1 THEN 'green' ELSE 'blue' END,
  CASE WHEN (i * 37 % 101) / 100.0 > (i * 61 % 103) / 102.0 THEN 'a' ELSE 'b' END FROM n;
DETACH d;
.shell zormine neural train --db rows.db --table points --target class --fields x,y,colour --out points.res --into scored
.shell zormine neural train --db rows.db --table points --target class --fields x,y,colour --out again.res
ATTACH 'rows.db' AS d;
CREATE TABLE models AS SELECT impClassifFile('points.res') AS image;
CREATE TABLE sql AS SELECT p.id,
  getPredClass(applyClassifMdl(m.image, DM_applData('x', p.x) || DM_applData('y', p.y) || DM_applData('colour', p.colour))) AS class,
  getClassifConf(applyClassifMdl(m.image, DM_applData('x', p.x) || DM_applData('y', p.y) || DM_applData('colour', p.colour))) AS confidence
FROM d.points AS p, models AS m;
-- The same rows, the same classes, the same confidences to the last digit (both in single
-- precision, where the run's output gave the network's double).
SELECT count(*) AS rows, sum(s.class IS NOT o.predicted) AS other_classes,
  sum(s.confidence IS NOT o.confidence) AS other_confidences
FROM sql AS s JOIN d.scored AS o USING (id);
-- Trained on a separable table, it classifies most rows right.
SELECT sum(class = (SELECT class FROM d.points WHERE id = s.id)) >= 54 AS at_least_90_percent FROM sql AS s;
-- The same input gives the same model.
SELECT readfile('points.res') = readfile('again.res') AS same_result_file;

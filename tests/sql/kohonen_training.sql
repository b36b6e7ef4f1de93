-- A Kohonen map trained by zormine on a table made here, imported, and scored in SQL: every row
-- must get the clusters, scores and confidence that the run's own final pass wrote. The rows lie
-- in four tight groups at the corners of a square, so a 2 x 2 map gives each group a unit.
ATTACH 'rows.db' AS d;
CREATE TABLE d.points(id INTEGER PRIMARY KEY, x REAL, y REAL, corner INTEGER);
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 39)
INSERT INTO d.points SELECT i + 1, (i % 4) % 2 * 10 + (i * 7 % 5) / 10.0,
  (i % 4) / 2 * 10 + (i * 3 % 5) / 10.0, i % 4 FROM n;
DETACH d;
.shell zormine kohonen train --db rows.db --table points --fields x,y --set Rows=2 --set Columns=2 --out map.res --into scored
ATTACH 'rows.db' AS d;
CREATE TABLE models AS SELECT impClusterFile('map.res') AS image;
CREATE TABLE sql AS SELECT p.id, p.corner, applyClusterMdl(m.image, DM_applData('x', p.x) || DM_applData('y', p.y)) AS r
FROM d.points AS p, models AS m;
SELECT count(*) AS rows, sum(getClusterId(s.r) IS NOT CAST(o.cluster AS INTEGER)) AS other_clusters,
  sum(getClusterId2(s.r) IS NOT CAST(o.cluster2 AS INTEGER)) AS other_seconds,
  sum(abs(getClusterScore(s.r) - o.score) > 1e-9 OR abs(getClusterScore2(s.r) - o.score2) > 1e-9) AS other_scores,
  sum(abs(getClusterConf(s.r) - o.confidence) > 1e-9) AS other_confidences
FROM sql AS s JOIN d.scored AS o USING (id);
-- Each corner is one cluster, and no two corners share one.
SELECT corner, count(DISTINCT getClusterId(r)) AS clusters FROM sql GROUP BY corner;
SELECT count(DISTINCT getClusterId(r)) AS clusters FROM sql;
-- Applying the result file in a run gives the same table.
.shell zormine kohonen apply --db rows.db --table points --fields x,y --model map.res --into applied
SELECT count(*) AS rows, sum(a.cluster IS NOT o.cluster OR a.score IS NOT o.score) AS differing
FROM d.applied AS a JOIN d.scored AS o USING (id);

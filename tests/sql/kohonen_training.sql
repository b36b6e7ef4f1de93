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
-- A map trained without normalisation measures the raw values. A value beyond its reach (2^26
-- times its largest weight) is scored as missing, by SQL and by zormine alike: such a row gets the
-- clusters of the same row with that value NULL.
CREATE TABLE d.raw(id INTEGER PRIMARY KEY, x REAL, z REAL);
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99)
INSERT INTO d.raw SELECT i + 1, i * 7 % 11, i * 3 % 5 FROM n;
CREATE TABLE d.far(id INTEGER PRIMARY KEY, x REAL, z REAL, same INTEGER);
INSERT INTO d.far VALUES (1, 1e9, 2, 4), (2, 1e10, 2, 4), (3, 1e15, 2, 4), (4, NULL, 2, 4),
  (5, 3, 1e9, 6), (6, 3, NULL, 6), (7, -1e300, 1e300, 8), (8, NULL, NULL, 8), (9, 3, 2, 9);
DETACH d;
.shell zormine kohonen train --db rows.db --table raw --fields x,z --set NormalizeData=0 --out raw.res
.shell zormine kohonen apply --db rows.db --table far --fields x,z --model raw.res --into farApplied
ATTACH 'rows.db' AS d;
CREATE TABLE rawModel AS SELECT impClusterFile('raw.res') AS image;
CREATE TABLE farSql AS SELECT f.id, f.same, applyClusterMdl(m.image,
  DM_applData('x', f.x) || DM_applData('z', f.z)) AS r FROM d.far AS f, rawModel AS m;
SELECT count(*) AS rows, sum(getClusterId(s.r) IS NOT CAST(a.cluster AS INTEGER)
  OR getClusterId2(s.r) IS NOT CAST(a.cluster2 AS INTEGER)) AS other_clusters,
  sum(abs(getClusterScore(s.r) - a.score) > 1e-9 OR abs(getClusterConf(s.r) - a.confidence) > 1e-9)
  AS other_figures FROM farSql AS s JOIN d.farApplied AS a USING (id);
SELECT s.id, getClusterId(s.r) IS getClusterId(t.r) AND getClusterScore(s.r) IS getClusterScore(t.r)
  AND getClusterConf(s.r) IS getClusterConf(t.r) AS as_if_missing
FROM farSql AS s JOIN farSql AS t ON t.id = s.same WHERE s.id <> s.same;

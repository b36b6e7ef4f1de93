-- Train a demographic model with zormine on a table of two well-separated groups, import its
-- result file, score the table in SQL, and apply the same file with zormine: both agree.
CREATE TABLE people(id INTEGER PRIMARY KEY, height REAL, children REAL, town TEXT);
INSERT INTO people VALUES
  (1, 150, 0, 'north'), (2, 152, 0, 'north'), (3, 151, 1, 'north'), (4, 149, 0, 'north'),
  (5, 153, 1, 'north'), (6, 150, 0, 'north'),
  (7, 190, 3, 'south'), (8, 192, 4, 'south'), (9, 191, 3, 'south'), (10, 189, 4, 'south'),
  (11, 193, 3, 'south'), (12, 190, 4, 'south');
.shell zormine demographic train --db run.db --table people --fields height,children,town --discrete children --out people.res
.shell zormine demographic apply --db run.db --table people --model people.res --into scored
CREATE TABLE models AS SELECT impClusterFile('people.res') AS image;
CREATE TABLE by_sql AS
SELECT p.id, getClusterId(s.r) AS cluster, getClusterScore(s.r) AS score,
       getClusterId2(s.r) AS cluster2, getClusterScore2(s.r) AS score2, getClusterConf(s.r) AS conf
FROM people AS p,
     (SELECT p2.id AS id, applyClusterMdl(m.image, DM_applData('height', p2.height) ||
             DM_applData('children', p2.children) || DM_applData('town', p2.town)) AS r
      FROM people AS p2, models AS m) AS s
WHERE s.id = p.id;
-- Each group is one cluster.
SELECT town, count(DISTINCT cluster) AS clusters, count(*) AS rows FROM by_sql JOIN people USING (id) GROUP BY town;
SELECT count(DISTINCT cluster) AS clusters_in_all FROM by_sql;
-- Batch application and SQL agree on every row.
SELECT count(*) AS rows_compared,
       sum(CAST(b.cluster AS INTEGER) <> q.cluster) AS other_cluster,
       sum(abs(b.score - q.score) > 1e-9) AS other_score,
       sum(abs(b.confidence - q.conf) > 1e-9) AS other_confidence,
       sum(q.score <= 0 OR q.score > 1) AS scores_outside
FROM scored AS b JOIN by_sql AS q ON q.id = b.id;

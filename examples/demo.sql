-- Import three models, then score a table of customers with them.
CREATE TABLE models(name TEXT PRIMARY KEY, image BLOB);
INSERT INTO models VALUES
  ('risk', impClassifFile('examples/risk-tree.pmml')),
  ('old risk', impClassifFile('examples/risk-tree.v6')),
  ('income', impRegressFile('examples/income.pmml'));
SELECT name, getClassifModelName(image) AS stored_name, length(image) AS bytes FROM models;

CREATE TABLE customers(id INTEGER PRIMARY KEY, age REAL, region TEXT);
INSERT INTO customers VALUES (1, 22, 'N'), (2, 45, 'S'), (3, 51, 'E'), (4, NULL, 'N');

-- The record of a row, built from its columns.
SELECT id, DM_applData('AGE', age) || DM_applData('REGION', region) AS record FROM customers;

-- The class, its confidence and the predicted income of each customer.
SELECT c.id,
       getPredClass(applyClassifMdl(r.image, DM_applData('AGE', c.age) || DM_applData('REGION', c.region))) AS risk,
       round(getClassifConf(applyClassifMdl(r.image, DM_applData('AGE', c.age) || DM_applData('REGION', c.region))), 3) AS confidence,
       getPredValue(applyRegressMdl(i.image, DM_applData('AGE', c.age) || DM_applData('REGION', c.region))) AS income
FROM customers AS c, models AS r, models AS i
WHERE r.name = 'risk' AND i.name = 'income'
ORDER BY c.id;

-- The old tree file gives the same classes as the PMML tree.
SELECT c.id, getPredClass(applyClassifMdl(o.image, DM_applData('AGE', c.age) || DM_applData('REGION', c.region))) AS old_risk
FROM customers AS c, models AS o WHERE o.name = 'old risk' ORDER BY c.id;

-- Train a regression of the spend on age and region from a table of purchases with zormine,
-- which reads a database file, then import its result file and predict each customer's spend.
CREATE TABLE purchases(AGE REAL, REGION TEXT, SPEND REAL);
INSERT INTO purchases VALUES
  (21, 'N', 53.1), (25, 'S', 70.4), (30, 'E', 62.2), (34, 'N', 71.0), (38, 'S', 86.9),
  (41, 'E', 79.5), (45, 'N', 87.8), (49, 'S', 103.6), (52, 'E', 95.1), (57, 'N', 105.2),
  (60, 'S', 118.3), (64, 'E', 113.0);
ATTACH 'purchases.db' AS run;
CREATE TABLE run.purchases AS SELECT * FROM purchases;
DETACH run;
.system zormine regression train --db purchases.db --table purchases --target SPEND --out spend.res
INSERT INTO models VALUES ('spend', impRegressFile('spend.res'));
SELECT c.id,
       round(getPredValue(applyRegressMdl(s.image, DM_applData('AGE', c.age) || DM_applData('REGION', c.region))), 2) AS spend
FROM customers AS c, models AS s WHERE s.name = 'spend' ORDER BY c.id;

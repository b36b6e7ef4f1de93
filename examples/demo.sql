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

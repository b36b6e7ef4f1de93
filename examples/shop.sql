-- A small shop: its customers, with the risk that each turned out to be, and their purchases.
-- `sqlite3 shop.db < examples/shop.sql` makes the database that the README and docs/mining-runs.md
-- train their models on. A model's fields take the names of the columns as they are written here,
-- and a record names them the same way: AGE is not age.
CREATE TABLE customers(AGE REAL, REGION TEXT, risk TEXT);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 80)
INSERT INTO customers
SELECT 18 + (i * 37) % 60, substr('NSEW', 1 + i % 4, 1),
       CASE WHEN i % 11 = 0 THEN 'low'
            WHEN 18 + (i * 37) % 60 < 30 OR (i % 4 = 2 AND 18 + (i * 37) % 60 < 45) THEN 'high'
            ELSE 'low' END
FROM n;

CREATE TABLE purchases(AGE REAL, REGION TEXT, spend REAL);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 120)
INSERT INTO purchases
SELECT 18 + (i * 23) % 60, substr('NSEW', 1 + i % 4, 1),
       round(20 + 1.5 * (18 + (i * 23) % 60) + 8 * (i % 4) + (i * 7) % 10 - 4.5, 2)
FROM n;

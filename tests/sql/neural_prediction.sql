-- A version-6 neural prediction file, imported and scored. Its network has one input X and one
-- logistic output with the weight 2 and the bias -1. X has seen 0, 2 and 10 (low 0, mean 4, high
-- 10), so X = 2 enters as 0.25 and X = 10 as 1.0; a missing X enters as 0.5. The output maps back
-- through Y's low 100, mean 120 and high 200, 0.1 to 0.5 onto 100 to 120 and 0.5 to 0.9 onto 120
-- to 200: logistic(-0.5) = 0.377541 gives 113.877; logistic(0) = 0.5 gives 120; logistic(1) =
-- 0.731059 gives 166.212.
CREATE TABLE models AS SELECT impRegressFile('tests/sql/neural_prediction.res') AS image;
CREATE TABLE rows(x REAL);
INSERT INTO rows VALUES (2), (NULL), (10);
SELECT x, round(getPredValue(applyRegressMdl(m.image, DM_applData('X', r.x))), 3) AS predicted
FROM rows AS r, models AS m;
-- Files that cannot be read are refused in words that name the record or the place and what it
-- holds, each word of them in the statement's message (a reason given as a token was cut short).
.shell sed 's/^1030 PredictionNetwork$/1999 PredictionNetwork/' tests/sql/neural_prediction.res > unknown.res
.shell sed 's/^1122 Agent$/1122/' tests/sql/neural_prediction.res > nameless.res
.shell sed 's/600/nan/' tests/sql/neural_prediction.res > sum.res
SELECT getPredValue(applyRegressMdl(impRegressFile('unknown.res'), DM_applData('X', 2)));
SELECT getPredValue(applyRegressMdl(impRegressFile('nameless.res'), DM_applData('X', 2)));
SELECT getPredValue(applyRegressMdl(impRegressFile('sum.res'), DM_applData('X', 2)));

-- Another producer's tree: its predicates are true, false or unknown, and a record stops where
-- one is unknown. The root counts yes 2 and no 7; the first child (yes 2, no 0) is taken when
-- X < 5 and C = 'red', else the second (yes 0, no 7).
CREATE TABLE models(image BLOB);
INSERT INTO models VALUES (impClassifModel('<PMML version="1.1"><Header><Application name="another producer"/></Header>
<DataDictionary><DataField name="X" optype="continuous"/><DataField name="C" optype="categorical"/>
<DataField name="Y" optype="categorical"/></DataDictionary>
<TreeModel modelName="foreign"><MiningSchema><MiningField name="X"/><MiningField name="C"/>
<MiningField name="Y" usageType="predicted"/></MiningSchema>
<Node score="no"><True/><ScoreDistribution value="yes" recordCount="2"/><ScoreDistribution value="no" recordCount="7"/>
  <Node score="yes"><CompoundPredicate booleanOperator="and">
      <Predicate field="X" operator="lessThan" value="5"/><Predicate field="C" operator="equal" value="red"/>
    </CompoundPredicate>
    <ScoreDistribution value="yes" recordCount="2"/><ScoreDistribution value="no" recordCount="0"/></Node>
  <Node score="no"><True/><ScoreDistribution value="yes" recordCount="0"/><ScoreDistribution value="no" recordCount="7"/></Node>
</Node></TreeModel></PMML>'));

CREATE TABLE rows(id INTEGER PRIMARY KEY, x REAL, c TEXT);
INSERT INTO rows VALUES (1, 1, 'red'), (2, 7, 'red'), (3, NULL, 'red'), (4, NULL, 'blue'), (5, 1, NULL), (6, 1, 'green');

-- true; false; unknown and true; unknown and false; true and unknown; an unseen category.
SELECT r.id, getPredClass(applyClassifMdl(m.image, DM_applData('X', r.x) || DM_applData('C', r.c))) AS class,
       round(getClassifConf(applyClassifMdl(m.image, DM_applData('X', r.x) || DM_applData('C', r.c))), 4) AS confidence
FROM rows AS r, models AS m ORDER BY r.id;

-- A tree that cannot be opened says why: here a count that is no number.
SELECT getPredClass(applyClassifMdl(impClassifModel('<PMML version="1.1"><Header><Application name="another producer"/></Header>
<DataDictionary><DataField name="X" optype="continuous"/><DataField name="Y" optype="categorical"/></DataDictionary>
<TreeModel modelName="uncounted"><MiningSchema><MiningField name="X"/><MiningField name="Y" usageType="predicted"/></MiningSchema>
<Node score="no"><True/><ScoreDistribution value="yes" recordCount="nan"/><ScoreDistribution value="no" recordCount="7"/></Node>
</TreeModel></PMML>'), DM_applData('X', 1))) AS class;

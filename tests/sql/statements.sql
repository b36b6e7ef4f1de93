-- How apply statements keep their models, and what they refuse.
CREATE TABLE models(name TEXT PRIMARY KEY, image BLOB);
INSERT INTO models VALUES
  ('risk', impClassifFile('examples/risk-tree.pmml')),
  ('old risk', impClassifFile('examples/risk-tree.v6')),
  ('income', impRegressFile('examples/income.pmml'));
CREATE TABLE customers(id INTEGER PRIMARY KEY, age REAL, region TEXT);
INSERT INTO customers VALUES (1, 22, 'N'), (2, 45, 'S'), (3, 51, 'E'), (4, NULL, 'N');

-- A model read through orx_lob scores as the BLOB does.
SELECT c.id, getPredClass(applyClassifMdl(orx_lob('models', 'image', m.rowid),
                                          DM_applData('AGE', c.age) || DM_applData('REGION', c.region))) AS risk
FROM customers AS c, models AS m WHERE m.name = 'risk' ORDER BY c.id;

-- Rows without a model come out NULL, and the later rows are scored.
SELECT c.id, getPredClass(applyClassifMdl(CASE WHEN c.id < 3 THEN NULL ELSE m.image END,
                                          DM_applData('AGE', c.age))) AS risk
FROM customers AS c, models AS m WHERE m.name = 'risk' ORDER BY c.id;

-- The value form and the locator form agree.
SELECT getPredValue(applyRegressMdlF(image, DM_applData('AGE', 30))) AS income FROM models WHERE name = 'income';

-- One call site applies one model: the second row brings another.
SELECT name, getPredClass(applyClassifMdl(image, DM_applData('AGE', 40))) FROM models
WHERE name IN ('risk', 'old risk') ORDER BY name;

-- A model of another family, and what is no model.
SELECT applyRegressMdl(image, DM_applData('AGE', 40)) FROM models WHERE name = 'risk';
SELECT applyClassifMdl(x'5a4f5200', DM_applData('AGE', 40));
SELECT getClusterModelType(image) FROM models WHERE name = 'risk';
SELECT getRegressModelName(image) AS name, getClassifModelName(image) AS same FROM models WHERE name = 'income';

-- Documents that do not fit.
SELECT impClassifModel('<PMML version="1.1"');
SELECT impClassifModel('<PMML version="2.0"><DataDictionary/><TreeModel/></PMML>');
SELECT impRegressModel(CAST(readfile('examples/risk-tree.pmml') AS TEXT));
SELECT impClassifFile('examples/no-such-folder/with/a/name/long/enough/that/seventy/characters/cut/it/model.pmml');
SELECT impClassifFile('examples');
-- A model that its engine cannot open is refused at the import: these clusters have no fields.
SELECT impClusterModel('<PMML version="1.1"><DataDictionary/>' ||
  '<ClusteringModel modelClass="distributionBased"/></PMML>');
SELECT getClassifModelName(impClassifModel(CAST(readfile('examples/risk-tree.pmml') AS TEXT))) AS name;

-- Records made elsewhere, and builders given what they cannot use.
SELECT charImport('<row><field name="AGE">3</field></row>') AS record, clobImport('no record') AS unusable;
SELECT double2xmlNI('AGE', 'abc');

-- A document type is read without fetching anything; a malformed record is an engine's error.
SELECT getClassifModelName(impClassifModel('<!DOCTYPE PMML SYSTEM "http://localhost:1/pmml.dtd">' ||
  '<PMML version="1.1"><DataDictionary><DataField name="Y" optype="categorical"/></DataDictionary>' ||
  '<TreeModel modelName="typed"><MiningSchema><MiningField name="Y" usageType="predicted"/></MiningSchema>' ||
  '<Node score="a"><True/></Node></TreeModel></PMML>')) AS name;
SELECT applyClassifMdl(image, '<field name="AGE">1</fi') FROM models WHERE name = 'risk';

-- The value and encoding forms of the imports and the model information.
SELECT getRegressModelNameF(impRegressFileF('examples/income.pmml')) AS file,
       getRegressModelNameF(impRegressFileEF('examples/income.pmml', 'ISO-8859-1')) AS encoded,
       getRegressModelName(impRegressFileE('examples/income.pmml', 'UTF-8')) AS locator,
       getClassifModelNameF(impClassifFileF('examples/risk-tree.pmml')) AS tree,
       getRegressModelNameF(impRegressModelF(CAST(readfile('examples/income.pmml') AS TEXT))) AS clob;
SELECT getClusterModelTypeF(impClusterModelF('<PMML version="1.1"><DataDictionary>' ||
         '<DataField name="c" optype="categorical"><Value value="a"/></DataField></DataDictionary>' ||
         '<ClusteringModel modelClass="distributionBased"><MiningSchema><MiningField name="c"/></MiningSchema>' ||
         '<ModelStats><UnivariateStats field="c"><Counts totalFreq="1" missingFreq="0"/>' ||
         '<DiscrStats><Array n="1" type="int">1</Array></DiscrStats></UnivariateStats></ModelStats>' ||
         '<ClusteringField field="c"/><Cluster name="0"><Partition name="0" size="1">' ||
         '<PartitionFieldStats field="c"><Counts totalFreq="1" missingFreq="0"/>' ||
         '<DiscrStats><Array n="1" type="int">1</Array></DiscrStats></PartitionFieldStats>' ||
         '</Partition></Cluster></ClusteringModel></PMML>')) AS type,
       getClusterModelNameF(impClusterModelF('<PMML version="1.1"><DataDictionary>' ||
         '<DataField name="x" optype="continuous"/></DataDictionary>' ||
         '<ClusteringModel modelName="segments" modelClass="centerBased"><MiningSchema>' ||
         '<MiningField name="x"/></MiningSchema><Cluster name="0"><Array n="1" type="real">0</Array>' ||
         '</Cluster></ClusteringModel><Extension><X-ZORCheckSection>' || char(10) ||
         '1122 SegmentationAgent' || char(10) || 'P 1 NormalizeData 0' || char(10) || 'B 0' || char(10) ||
         '1120 Import' || char(10) || 'P 3 SourceFileName 0  NumFieldsPerRecord 1 Delimiters 0 ' || char(10) ||
         'B 0' || char(10) || '1040 KMapNetwork' || char(10) ||
         'P 12 Inputs 1 Rows 1 Columns 1 Epochs 1 EpochsDone 1 Seed 1 InitialSigma 0 FinalSigma 0.5 ' ||
         'InitialRate 0.5 FinalRate 0.02 Sigma 0.5 Rate 0.02' || char(10) || 'B 1' || char(10) ||
         'Weights 1 0' || char(10) || '</X-ZORCheckSection></Extension></PMML>')) AS name;
SELECT getUpperQuant('<predVal>4</predVal><loQLabel>1.5</loQLabel><hiQLabel>2.5</hiQLabel>') AS upper,
       getLowerQuant('<predVal>4</predVal>') IS NULL AS no_lower;

-- Records built in CLOBs and in values.
SELECT char2xml3(double2xml3NI('AGE', 3), 'REGION', 'N') AS clob,
       double2xml2(clobImportF('<row><field name="A">1</field></row>'), 'B', 2) AS value,
       char2xml2NI('C', NULL) AS missing, double2xml3NI('D', NULL) AS missing_number;

#!/usr/bin/python3
"""Fits least squares on the train rows of a CSV file with scikit-learn and writes the fit as a
PMML 1.1 RegressionModel, for checking the regression engine by hand against an independent fit.

Usage: export-sklearn-regression.py DATA.csv TARGET MODEL.pmml PREDICTIONS.tsv

DATA.csv has a header row, numeric columns and a column `fold` that says `train` or `test`.
PREDICTIONS.tsv gets one line for each test row: the record text the engine reads, a tab, and
scikit-learn's prediction written so that it reads back exactly. Needs Debian's python3-sklearn.
"""
import csv
import sys
from xml.sax.saxutils import quoteattr

import numpy
from sklearn.linear_model import LinearRegression


def read(path, target):
    with open(path, newline="") as f:
        rows = list(csv.DictReader(f))
    inputs = [name for name in rows[0] if name not in (target, "fold")]
    def matrix(fold):
        chosen = [r for r in rows if r["fold"] == fold]
        return (numpy.array([[float(r[n]) for n in inputs] for r in chosen]),
                numpy.array([float(r[target]) for r in chosen]))
    return inputs, matrix("train"), matrix("test")


def document(inputs, target, fit, means):
    fields = "".join(f'<DataField name={quoteattr(n)} optype="continuous"/>'
                     for n in inputs + [target])
    schema = "".join(f'<MiningField name={quoteattr(n)}/>' for n in inputs)
    predictors = "".join(
        f'<NumericPredictor name={quoteattr(n)} exponent="1" coefficient="{c!r}" mean="{m!r}"/>'
        for n, c, m in zip(inputs, fit.coef_.tolist(), means.tolist()))
    return (f'<?xml version="1.0" encoding="UTF-8"?>\n<PMML version="1.1">'
            f'<Header copyright="none"/><DataDictionary numberOfFields="{len(inputs) + 1}">'
            f'{fields}</DataDictionary><RegressionModel modelName="least squares" '
            f'functionName="regression" modelType="linearRegression" '
            f'targetVariableName={quoteattr(target)}><MiningSchema>{schema}'
            f'<MiningField name={quoteattr(target)} usageType="predicted"/></MiningSchema>'
            f'<RegressionTable intercept="{float(fit.intercept_)!r}">{predictors}'
            f'</RegressionTable></RegressionModel></PMML>\n')


def main():
    data, target, model_path, predictions_path = sys.argv[1:5]
    inputs, (x_train, y_train), (x_test, _) = read(data, target)
    fit = LinearRegression().fit(x_train, y_train)
    print(f"intercept {float(fit.intercept_)!r}", file=sys.stderr)
    for name, coefficient in zip(inputs, fit.coef_.tolist()):
        print(f"{name} {coefficient!r}", file=sys.stderr)
    with open(model_path, "w") as f:
        f.write(document(inputs, target, fit, x_train.mean(axis=0)))
    with open(predictions_path, "w") as f:
        for row, predicted in zip(x_test.tolist(), fit.predict(x_test).tolist()):
            record = "".join(f'<field name={quoteattr(n)}>{v!r}</field>' for n, v in zip(inputs, row))
            f.write(f"{record}\t{predicted!r}\n")


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Fits a scikit-learn decision tree on the train rows of a CSV file and writes it as a PMML 1.1
TreeModel, with the tree's prediction for every row beside it. For checking the tree engine by
hand; CI does not run this.

Usage: export-sklearn-tree.py DATA.csv TARGET OUT.pmml OUT-predictions.csv
The column `fold` says train or test and is no input.
"""
import csv
import sys
from xml.sax.saxutils import quoteattr

import numpy as np
from sklearn.tree import DecisionTreeClassifier


def main(data_path, target, pmml_path, predictions_path):
    with open(data_path, newline="") as f:
        rows = list(csv.DictReader(f))
    inputs = [name for name in rows[0] if name not in (target, "fold")]
    X = np.array([[float(row[name]) for name in inputs] for row in rows])
    y = np.array([row[target] for row in rows])
    train = np.array([row["fold"] == "train" for row in rows])

    model = DecisionTreeClassifier(random_state=0).fit(X[train], y[train])
    write_pmml(model, inputs, target, pmml_path)

    tree = model.tree_
    leaves = model.apply(X.astype(np.float32))
    with open(predictions_path, "w", newline="") as f:
        out = csv.writer(f)
        out.writerow(["row", "fold", "predicted", "tie"])
        for i, (label, leaf) in enumerate(zip(model.predict(X), leaves)):
            counts = tree.value[leaf][0]
            tie = int(np.sum(counts == counts.max()) > 1)
            out.writerow([i, rows[i]["fold"], label, tie])
    accuracy = np.mean(model.predict(X[~train]) == y[~train])
    print(f"{data_path}: {tree.node_count} nodes, depth {tree.max_depth}, test accuracy {accuracy:.3f}")


def write_pmml(model, inputs, target, path):
    tree = model.tree_
    classes = [str(c) for c in model.classes_]
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', '<PMML version="1.1">',
             '<Header><Application name="scikit-learn" version="1.2.1"/></Header>',
             "<DataDictionary>"]
    lines += [f'<DataField name={quoteattr(n)} optype="continuous"/>' for n in inputs]
    lines += [f'<DataField name={quoteattr(target)} optype="categorical"/>', "</DataDictionary>",
              '<TreeModel modelName="sklearn">', "<MiningSchema>"]
    lines += [f'<MiningField name={quoteattr(n)} usageType="active"/>' for n in inputs]
    lines += [f'<MiningField name={quoteattr(target)} usageType="predicted"/>', "</MiningSchema>"]

    # Pre-order with an explicit stack: (node, predicate text) or None to close a Node.
    stack = [(0, "<True/>")]
    while stack:
        item = stack.pop()
        if item is None:
            lines.append("</Node>")
            continue
        node, predicate = item
        counts = tree.value[node][0]
        score = classes[int(np.argmax(counts))]
        lines.append(f'<Node score={quoteattr(score)} recordCount="{tree.n_node_samples[node]}">')
        lines.append(predicate)
        for label, count in zip(classes, counts):
            lines.append(f'<ScoreDistribution value={quoteattr(label)} recordCount="{int(round(count))}"/>')
        stack.append(None)
        left, right = tree.children_left[node], tree.children_right[node]
        if left != -1:
            field = quoteattr(inputs[tree.feature[node]])
            threshold = repr(float(tree.threshold[node]))
            stack.append((right, f'<Predicate field={field} operator="greaterThan" value="{threshold}"/>'))
            stack.append((left, f'<Predicate field={field} operator="lessOrEqual" value="{threshold}"/>'))
    lines += ["</TreeModel>", "</PMML>"]
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(*sys.argv[1:])

#!/usr/bin/python3
"""Trains zormine's neural run with its default settings on the train rows of four data sets, scores
the test rows in SQL, and sets the share of test rows classified right beside that of scikit-learn's
MLPClassifier (standard scaling, default settings) on the same rows, with the training times. For
measuring by hand; CI does not run this.

Usage: compare-neural-accuracy.py BUILD_DIR WINE.csv TUMOURS.csv [--set NAME=VALUE]...
The two CSV files have a column `fold` that says train or test and is no input; their classes are in
`cultivar` and `diagnosis`. Digits and iris come with scikit-learn and are split here, one row in
three to test, the same way on every run. Settings after the files go to each zormine run.
"""
import csv
import os
import sqlite3
import subprocess
import sys
import tempfile
import time

import numpy as np
from sklearn.datasets import load_digits, load_iris
from sklearn.model_selection import train_test_split
from sklearn.neural_network import MLPClassifier
from sklearn.pipeline import make_pipeline
from sklearn.preprocessing import StandardScaler


def from_csv(path, target):
    with open(path, newline="") as f:
        rows = list(csv.DictReader(f))
    inputs = [name for name in rows[0] if name not in (target, "fold")]
    X = np.array([[float(row[name]) for name in inputs] for row in rows])
    y = np.array([row[target] for row in rows])
    train = np.array([row["fold"] == "train" for row in rows])
    return inputs, X[train], y[train], X[~train], y[~train]


def bundled(data):
    inputs = [f"x{i}" for i in range(data.data.shape[1])]
    y = np.array([str(data.target_names[t]) for t in data.target])
    X_train, X_test, y_train, y_test = train_test_split(
        data.data, y, test_size=1 / 3, random_state=0, stratify=y)
    return inputs, X_train, y_train, X_test, y_test


def write_table(db, name, inputs, X, y):
    columns = ", ".join(f'"{c}" REAL' for c in inputs)
    db.execute(f'CREATE TABLE {name}({columns}, class TEXT)')
    marks = ", ".join("?" for _ in range(len(inputs) + 1))
    db.executemany(f"INSERT INTO {name} VALUES ({marks})",
                   [list(map(float, row)) + [label] for row, label in zip(X, y)])
    db.commit()


def zormine_accuracy(build, work, inputs, X_train, y_train, X_test, y_test, settings):
    path = os.path.join(work, "rows.db")
    with sqlite3.connect(path) as db:
        write_table(db, "train", inputs, X_train, y_train)
        write_table(db, "test", inputs, X_test, y_test)
    result = os.path.join(work, "model.res")
    started = time.perf_counter()
    subprocess.run([os.path.join(build, "bin", "zormine"), "neural", "train", "--db", path,
                    "--table", "train", "--target", "class", "--out", result]
                   + [word for setting in settings for word in ("--set", setting)], check=True)
    seconds = time.perf_counter() - started
    db = sqlite3.connect(path)
    db.enable_load_extension(True)
    db.load_extension(os.path.join(build, "lib", "orx_sqlite"))
    db.execute("CREATE TEMP TABLE model AS SELECT impClassifFile(?) AS image", (result,))
    record = " || ".join(f"DM_applData('{c}', t.\"{c}\")" for c in inputs)
    right, rows = db.execute(
        f"SELECT sum(getPredClass(applyClassifMdl(m.image, {record})) IS t.class), count(*) "
        "FROM test AS t, model AS m").fetchone()
    db.close()
    os.remove(path)
    return right / rows, seconds


def mlp_accuracy(X_train, y_train, X_test, y_test):
    model = make_pipeline(StandardScaler(), MLPClassifier(random_state=0))
    started = time.perf_counter()
    model.fit(X_train, y_train)
    seconds = time.perf_counter() - started
    return model.score(X_test, y_test), seconds


def main(build, wine, tumours, settings):
    sets = [("wine", from_csv(wine, "cultivar")), ("tumours", from_csv(tumours, "diagnosis")),
            ("digits", bundled(load_digits())), ("iris", bundled(load_iris()))]
    print("| data | train / test | zormine | MLPClassifier | difference | zormine s | MLP s |")
    print("|---|---|---:|---:|---:|---:|---:|")
    with tempfile.TemporaryDirectory() as work:
        for name, (inputs, X_train, y_train, X_test, y_test) in sets:
            ours, our_time = zormine_accuracy(build, work, inputs, X_train, y_train, X_test,
                                              y_test, settings)
            theirs, their_time = mlp_accuracy(X_train, y_train, X_test, y_test)
            print(f"| {name} | {len(y_train)} / {len(y_test)} | {100 * ours:.1f} | "
                  f"{100 * theirs:.1f} | {100 * (ours - theirs):+.1f} | {our_time:.2f} | "
                  f"{their_time:.2f} |", flush=True)


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    main(os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3],
         [a for a in sys.argv[4:] if a != "--set"])

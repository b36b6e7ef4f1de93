#!/usr/bin/python3
"""Trains zormine's neural run with its default settings on the train rows of four data sets, scores
the test rows in SQL, and sets the share of test rows classified right beside that of scikit-learn's
MLPClassifier (standard scaling, default settings) on the same rows, with the training times. For
measuring by hand; CI does not run this.

Usage: compare-neural-accuracy.py BUILD_DIR [--splits N] [--set NAME=VALUE]...
The data sets are those that come with scikit-learn: wine, breast tumours, digits and iris. Each is
split N times (10 by default), one row in three to test, stratified by class, with the random states
0 to N - 1, so that every run makes the same splits. Each line gives the mean over the splits and,
in brackets, the lowest and the highest. Settings go to each zormine run. Installs Debian's
scikit-learn when it is missing.
"""
import argparse
import os
import sqlite3
import subprocess
import sys
import tempfile
import time
import warnings

import numpy as np

try:
    import sklearn  # noqa: F401
except ImportError:
    subprocess.run([os.path.join(os.path.dirname(os.path.abspath(__file__)), "install-packages.sh"),
                    "python3-sklearn"], check=True)

from sklearn.datasets import load_breast_cancer, load_digits, load_iris, load_wine
from sklearn.exceptions import ConvergenceWarning
from sklearn.model_selection import train_test_split
from sklearn.neural_network import MLPClassifier
from sklearn.pipeline import make_pipeline
from sklearn.preprocessing import StandardScaler

# The defaults are what is compared, also where they stop before the fit converges.
warnings.filterwarnings("ignore", category=ConvergenceWarning)

DATA_SETS = [("wine", load_wine), ("tumours", load_breast_cancer), ("digits", load_digits),
             ("iris", load_iris)]


def split(data, seed):
    y = np.array([str(data.target_names[t]) for t in data.target])
    return train_test_split(data.data, y, test_size=1 / 3, random_state=seed, stratify=y)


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


def spread(values):
    # Rounded first, so that a figure just below 0 is shown as 0.0, not -0.0.
    shown = [f"{round(100 * v, 1) + 0.0:.1f}" for v in (np.mean(values), min(values), max(values))]
    return f"{shown[0]} ({shown[1]} to {shown[2]})"


def main(build, splits, settings):
    print(f"Mean over {splits} splits (lowest to highest), in percent right and in seconds.")
    print("| data | train / test rows | zormine % | MLPClassifier % | difference | zormine s "
          "| MLPClassifier s |")
    print("|---|---|---:|---:|---:|---:|---:|")
    with tempfile.TemporaryDirectory() as work:
        for name, load in DATA_SETS:
            data = load()
            inputs = [f"x{i}" for i in range(data.data.shape[1])]
            figures = {"ours": [], "theirs": [], "our_time": [], "their_time": []}
            for seed in range(splits):
                X_train, X_test, y_train, y_test = split(data, seed)
                ours, our_time = zormine_accuracy(build, work, inputs, X_train, y_train, X_test,
                                                  y_test, settings)
                theirs, their_time = mlp_accuracy(X_train, y_train, X_test, y_test)
                for key, value in zip(figures, (ours, theirs, our_time, their_time)):
                    figures[key].append(value)
            difference = np.array(figures["ours"]) - np.array(figures["theirs"])
            print(f"| {name} | {len(y_train)} / {len(y_test)} | {spread(figures['ours'])} | "
                  f"{spread(figures['theirs'])} | {spread(difference)} | "
                  f"{np.mean(figures['our_time']):.2f} | {np.mean(figures['their_time']):.2f} |",
                  flush=True)


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build")
    parser.add_argument("--splits", type=int, default=10)
    parser.add_argument("--set", action="append", default=[], metavar="NAME=VALUE")
    arguments = parser.parse_args()
    if arguments.splits < 1:
        sys.exit("--splits must be at least 1")
    main(os.path.abspath(arguments.build), arguments.splits, arguments.set)

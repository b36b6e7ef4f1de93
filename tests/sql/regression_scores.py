#!/usr/bin/python3
"""Least squares by numpy, to check the scores of regressions that zormine trained.

  regression_scores.py record NUMERIC CATEGORICAL
      prints the SQL expression of a row's record (columns given with commas)
  regression_scores.py table DB TABLE CSV
      makes TABLE in DB from a CSV file with a header: REAL columns where every value is a
      number, TEXT columns elsewhere
  regression_scores.py check DB TABLE SCORES TARGET DEGREE NUMERIC CATEGORICAL [LEFT_OUT]
      fits TARGET on the powers of the NUMERIC columns up to DEGREE and on indicators of the
      CATEGORICAL ones, and compares each score of SCORES (lines of rowid|score) with the fit.
      The NUMERIC columns named in LEFT_OUT must be those that a stepwise selection leaves
      out: not significant at 0.10 beside the others, while the others are at 0.01.
"""
import csv
import sqlite3
import sys


TOLERANCE = 1e-9


class LeastSquares:
    """The fit of y on the columns of x and a constant."""

    def __init__(self, x, y):
        import numpy as np
        self.np = np
        self.b = np.linalg.lstsq(self.with_constant(x), y, rcond=None)[0]

    def with_constant(self, x):
        return self.np.hstack([self.np.ones((x.shape[0], 1)), x])

    def predict(self, x):
        return self.with_constant(x) @ self.b


def names(text):
    return [n for n in text.split(",") if n]


def record(numeric, categorical):
    expression = None
    for name in numeric + categorical:
        value = '"%s"' % name
        expression = ("DM_applData('%s', %s)" % (name, value) if expression is None
                      else "DM_applData(%s, '%s', %s)" % (expression, name, value))
    print(expression)


def table(db, name, path):
    with open(path, newline="") as f:
        rows = list(csv.reader(f))
    header, rows = rows[0], rows[1:]

    def numeric(column):
        try:
            for row in rows:
                float(row[column])
            return True
        except ValueError:
            return False
    kinds = ["REAL" if numeric(c) else "TEXT" for c in range(len(header))]
    connection = sqlite3.connect(db)
    connection.execute("CREATE TABLE %s(%s)" % (
        name, ", ".join('"%s" %s' % (h, k) for h, k in zip(header, kinds))))
    connection.executemany("INSERT INTO %s VALUES (%s)" % (name, ", ".join("?" * len(header))),
                           [[float(v) if k == "REAL" else v for v, k in zip(row, kinds)]
                            for row in rows])
    connection.commit()


def design(rows, numeric, categorical, levels, degree):
    columns = []
    for e in range(1, degree + 1):
        for n in numeric:
            columns.append([r[n] ** e for r in rows])
    for c in categorical:
        for level in levels[c][1:]:  # Any reference gives the same predictions.
            columns.append([1.0 if r[c] == level else 0.0 for r in rows])
    import numpy as np
    return np.array(columns, dtype=float).reshape(len(columns), len(rows)).T


def significance(with_term, without_term, y):
    """The F significance of the terms that with_term has beyond without_term."""
    def residual(m):
        predicted = LeastSquares(m, y).predict(m)
        return float(((y - predicted) ** 2).sum())
    full, reduced = residual(with_term), residual(without_term)
    extra = with_term.shape[1] - without_term.shape[1]
    dof = len(y) - with_term.shape[1] - 1
    from scipy.special import fdtrc
    return float(fdtrc(extra, dof, ((reduced - full) / extra) / (full / dof)))


def check(db, name, scores, target, degree, numeric, categorical, left_out):
    connection = sqlite3.connect(db)
    connection.row_factory = sqlite3.Row
    rows = {r["rowid"]: dict(r) for r in
            connection.execute('SELECT rowid, * FROM "%s"' % name)}
    train = [r for r in rows.values() if r[target] is not None]
    levels = {c: sorted({r[c] for r in train}) for c in categorical}
    kept = [n for n in numeric if n not in left_out]
    import numpy as np
    y = np.array([r[target] for r in train])
    def x(numeric):
        return design(train, numeric, categorical, levels, degree)
    for n in left_out:
        p = significance(x(kept + [n]), x(kept), y)
        assert p > 0.10, "%s would enter with significance %g" % (n, p)
    for n in kept if left_out else []:
        p = significance(x(kept), x([k for k in kept if k != n]), y)
        assert p < 0.01, "%s is not clearly significant: %g" % (n, p)
    fit = LeastSquares(design(train, kept, categorical, levels, degree), y)
    worst, count = 0.0, 0
    with open(scores) as f:
        for line in f:
            rowid, score = line.strip().split("|")
            row = rows[int(rowid)]
            expected = fit.predict(design([row], kept, categorical, levels, degree))[0]
            worst = max(worst, abs(float(score) - expected) / max(abs(expected), 1e-300))
            count += 1
    assert count == len(rows), "%d scores for %d rows" % (count, len(rows))
    print("%s: %d scores, largest relative difference from least squares %.1e"
          % (scores, count, worst))
    return worst <= TOLERANCE


if __name__ == "__main__":
    command, arguments = sys.argv[1], sys.argv[2:]
    if command == "record":
        record(names(arguments[0]), names(arguments[1]))
    elif command == "table":
        table(*arguments)
    else:
        db, name, scores, target, degree, numeric, categorical = arguments[:7]
        left_out = names(arguments[7]) if len(arguments) > 7 else []
        sys.exit(0 if check(db, name, scores, target, int(degree), names(numeric),
                            names(categorical), left_out) else 1)

#!/usr/bin/python3
"""Trains every kind with zormine on random tables, and holds each run to what SQL scores of it.

  differential_runs.py SHELL EXTENSION ZORMINE

The tables come from a fixed seed: columns of every declared type and none (a STRICT table's ANY),
NULLs, texts in numeric columns, integers that a double rounds, long categories and odd ones (beyond
ASCII, with control characters, no UTF-8, what markup escapes), names that SQL quotes, from one row
to a few hundred; some are trained from a view. Each kind that takes a table trains on it, on its
plain road and with the settings that take another one. A run that refuses must say why in words,
end without a signal and leave no result and no scratch file. A run that exits 0 must write a
result without nan or inf that the import takes, that zormine's apply and SQL score alike on every
row of the table and of rows that training has not seen (the same class or cluster, values within a
tight tolerance, NULL where zormine writes its empty mark), that scores as the training run's
--into table does, and whose --into tables keep every copied value with its type. A test run's
result scores as the model that it tests.

Each finding is one line. The list KNOWN holds the findings that are known: those being mended, and
those that the model's own rules give and the documents describe. They are reported as known. Any
other finding fails the test, and so does a known one that no longer shows, so that the list only
shrinks.

ZOR_SHELL_PRELOAD names libraries for the shell to load first, such as a sanitizer's runtime.
ZOR_DIFFERENTIAL_TABLES, when set, draws the first that many tables only, and then a known finding
that does not show is only noted; ZOR_DIFFERENTIAL_REFUSALS=1 prints every refusal's words as well.
"""
import collections
import concurrent.futures
import math
import os
import random
import re
import sqlite3
import subprocess
import sys
import tempfile

SEED = 20270105
TABLES = 48
RELATIVE_TOLERANCE = 1e-9
# Seconds after which a run is stopped, and reported: the slowest take well under one.
RUN_TIME = 120
# What a sanitizer's leak checker says when it cannot look at a process that has ended, which on a
# busy machine it sometimes cannot: the process is run once more.
TRACER_FAILED = b"LeakSanitizer has encountered a fatal error"

# Findings that are known: a pattern that a finding's line matches, and what it is.
KNOWN = [
    (r"^demographic (FieldWeights|units) .*: table \d+ \(seed \d+, [1-5] rows"
     r".*SQL scores every row empty",
     "on a table of a few rows, a field of one value makes a member of that value count as barely "
     "similar, so that records join no cluster; scoring warns of each (W3161), as documented"),
]


class Odd(bytes):
    """A text whose bytes are no UTF-8: written with CAST(? AS TEXT)."""


def stored(value):
    """What SQLite is given for a value: the bytes of an Odd text, which the statement casts."""
    return bytes(value) if isinstance(value, Odd) else value


# --------------------------------------------------------------------------------------------
# The tables

PLAIN = ["a", "b", "c", "d"]
NON_ASCII = ["café", "naïve", "日本語", "😀 smile", "Ωmega"]
LONG = ["long " + "x" * 300, "longer " + "y" * 1200 + " end", "z" * 80]
ODD = ["tab\there", "bell\x07", "line\nbreak", "ctrl\x01", "\ufffe", Odd(b"bad\xff\xfe"),
       Odd(b"half\xc3")]
# Texts that markup or a careless reader may change: escapes, spaces at the ends, an empty text.
MARKUP = ["a<b", "x&y", 'say "hi"', "it's", "]]>", " padded ", "trailing ", ""]
NUMERIC_TEXTS = ["12", "3.5", "0012", "-0", " 12", "1e5", "0x10"]
# Texts in a numeric column, of which "inf" and "nan" are no finite number.
NOT_NUMBERS = ["n/a", "12.5", "", "none", "inf", "nan", "1e5 "]
ODD_WORDS = {"inf", "nan", "-inf", "+inf", "infinity", "-nan"}
# Numbers that are whole, signed zeros or beyond the normal doubles.
ODD_NUMBERS = [-0.0, 5e-324, 2.2250738585072014e-308, 1e20, 123456789.0]


class Table:
    """A random table: its columns, each with a declared type and a role, and its rows."""

    def __init__(self, number):
        self.number = number
        self.seed = SEED + number
        draw = random.Random(self.seed)
        self.strict = draw.random() < 0.2
        # Training reads the table or a view of it.
        self.view = draw.random() < 0.2
        self.trained = "v" if self.view else "t"
        self.rows = draw.choice([1, 2, 3, 8, 30, 90, 150, 300, 400])
        # name: (declared type, generator of a value for row i)
        self.columns = {"id": ("INTEGER", None)}
        self.inputs = []
        self.shapes = {}
        self.scales = {}
        # The far rows by id: what is far in each.
        self.far = {}
        self.discrete = []
        self.odd_categories = draw.random() < 0.25
        # A few values far out among ordinary ones, up to the top of the doubles.
        self.outliers = draw.random() < 0.2
        for n in range(draw.randint(2, 4)):
            shape = draw.choice(["real", "real", "integer", "wide", "category", "category",
                                 "untyped"] + (["any"] if self.strict else []))
            name = f"{shape[0]}{n}"
            if draw.random() < 0.12:
                # Names that SQL quotes, with a space, a letter beyond ASCII, a keyword or capitals.
                name = draw.choice([f"{shape[0]} {n}", f"Größe{n}", f"Order{n}", f"MiXed{n}"])
            self.scales[name] = draw.choice([1.0, 1.0, 1e-3, 1e6, 1e12])
            self.columns[name] = (self.declared(shape), self.values(draw, shape, self.scales[name]))
            self.inputs.append(name)
            self.shapes[name] = shape
            if shape == "integer" and draw.random() < 0.4:
                self.discrete.append(name)
        self.columns["b"] = ("BLOB", None)
        self.columns["k"] = ("TEXT", None)
        self.columns["y"] = ("REAL", None)
        self.classes = self.class_labels(draw)
        # Every sixth table has nine classes, from the inputs alone.
        self.many_classes = number % 6 == 5
        if self.many_classes:
            self.classes = [f"class {c}" for c in range(9)]
        self.data = self.make_rows(draw)

    def declared(self, shape):
        return {"real": "REAL", "integer": "INTEGER", "wide": "INTEGER", "category": "TEXT",
                "untyped": "ANY" if self.strict else "", "any": "ANY"}[shape]

    def values(self, draw, shape, scale):
        pool = list(PLAIN[:draw.randint(2, 4)])
        if draw.random() < 0.4:
            pool += draw.sample(NON_ASCII, 2)
        if draw.random() < 0.3:
            pool += draw.sample(MARKUP, 2)
        if draw.random() < 0.3:
            pool += draw.sample(LONG, 1)
        if self.odd_categories and draw.random() < 0.6:
            pool += draw.sample(ODD, 2)
        nulls = draw.choice([0.0, 0.0, 0.05, 0.3])
        texts = 0.0 if self.strict else draw.choice([0.0, 0.0, 0.05])

        def value(i, r):
            if r.random() < nulls:
                return None
            if shape in ("real", "integer", "wide") and r.random() < texts:
                return r.choice(NOT_NUMBERS)
            if shape == "real" and self.outliers and r.random() < 0.03:
                return r.choice([1.7e308, -1.7e308, 1e154, 1e15, 1e9, -1e10])
            if shape == "real" and r.random() < 0.02:
                return r.choice(ODD_NUMBERS)
            if shape == "real":
                return round(r.gauss(5, 3), 3) * scale
            if shape == "integer":
                return r.randint(0, 6)
            if shape == "wide":
                return r.choice([9007199254740993, 9007199254740994, 4611686018427387905,
                                 -9223372036854775808, 9223372036854775807])
            if shape == "category":
                if r.random() < 0.05 and not self.strict:
                    return r.choice(NUMERIC_TEXTS)
                return r.choice(pool)
            # Untyped and ANY: numbers, texts that read as numbers, categories.
            return r.choice([r.randint(0, 9), round(r.gauss(0, 2), 2), r.choice(NUMERIC_TEXTS),
                             r.choice(pool)])
        return value

    def class_labels(self, draw):
        labels = draw.choice([["p", "q"], ["p", "q"], ["1", "01"], ["", "q"], ["P", "p"]])
        if draw.random() < 0.3:
            labels.append("rare")
        if draw.random() < 0.2:
            labels = [draw.choice(NON_ASCII), "p"] + labels[2:]
        if self.odd_categories and draw.random() < 0.5:
            labels.append(draw.choice(ODD))
        return labels

    def make_rows(self, draw):
        rows = []
        for i in range(1, self.rows + 1):
            row = {"id": i}
            # The target and the class follow the inputs, each at its own scale, with noise.
            numeric = 0.0
            for n, name in enumerate(self.inputs):
                v = self.columns[name][1](i, draw)
                row[name] = v
                scale = self.scales[name]
                if self.shapes[name] == "real" and isinstance(v, float) and abs(v) < 1e15 * scale:
                    numeric += (n + 1) * v / scale
                elif isinstance(v, int) and abs(v) < 10:
                    numeric += v
                elif isinstance(v, str):
                    numeric += len(v) % 3
            row["b"] = draw.choice([b"", b"\x00\x01", bytes([i % 256]) * 3, None])
            # A rare class on one row.
            labels = self.classes
            k = labels[0] if (numeric + draw.gauss(0, 1)) % 8 < 4 else labels[1]
            if len(labels) > 2 and i == 1 + (self.seed % self.rows):
                k = labels[2]
            if len(labels) > 3 and i % 7 == 3:
                k = labels[3]
            if self.many_classes:
                k = f"class {int(abs(numeric)) % 9}"
            row["k"] = None if draw.random() < 0.03 else k
            row["y"] = None if draw.random() < 0.03 else round(numeric + draw.gauss(0, 0.5), 4)
            if not self.strict and draw.random() < 0.02:
                row["y"] = draw.choice(NOT_NUMBERS)
            rows.append(row)
        return rows

    def far_rows(self):
        """Rows that training has not seen, for the tables that are scored: each has one input far
        out or a category that is new, the others as in the first row; and a row of NULLs."""
        rows = []
        for name in self.inputs:
            shape = self.shapes[name]
            if shape in ("real", "any", "untyped"):
                values = [1e9 * self.scales.get(name, 1.0), -1e15, 1e300, -1.7e308]
            elif shape in ("integer", "wide"):
                values = [10**9, -10**15]
            else:
                values = ["unseen", ""]
            for value in values:
                rows.append((f"{name} {value!r}", dict(self.data[0], **{name: value})))
        rows.append(("all NULL", dict(self.data[0], **{name: None for name in self.inputs})))
        for i, (what, row) in enumerate(rows):
            row["id"] = self.rows + 1 + i
            self.far[row["id"]] = what
        return [row for _, row in rows]

    def write(self, path):
        """The table t that is trained on, and u, which is scored: t and the far rows."""
        db = sqlite3.connect(path)
        declared = ", ".join(f'"{name}" {kind}'.strip() for name, (kind, _) in self.columns.items())
        for table, rows in (("t", self.data), ("u", self.data + self.far_rows())):
            db.execute(f"CREATE TABLE {table} ({declared}){' STRICT' if self.strict else ''}")
            names = list(self.columns)
            for row in rows:
                marks = ", ".join("CAST(? AS TEXT)" if isinstance(row[n], Odd) else "?"
                                  for n in names)
                db.execute(f"INSERT INTO {table} VALUES ({marks})", [stored(row[n]) for n in names])
        if self.view:
            db.execute("CREATE VIEW v AS SELECT * FROM t")
        # The costs of mistaking one class for another, for the runs that weigh errors.
        db.execute("CREATE TABLE costs (actual TEXT, predicted TEXT, cost REAL)")
        draw = random.Random(self.seed * 7)
        db.executemany("INSERT INTO costs VALUES (CAST(? AS TEXT), CAST(? AS TEXT), ?)",
                       [(stored(a), stored(p), draw.choice([0.5, 2, 5, 10]))
                        for a in self.classes for p in self.classes
                        if a != p and draw.random() < 0.7])
        db.commit()
        db.close()

    def describe(self):
        return (f"table {self.number} (seed {self.seed}, {self.rows} rows, "
                + ", ".join(f"{n} {k or 'untyped'}" for n, (k, _) in self.columns.items()
                            if n in self.inputs)
                + (", STRICT" if self.strict else "")
                + (", trained from a view" if self.view else "") + ")")


# --------------------------------------------------------------------------------------------
# The runs

# What SQL imports and scores for a kind: the import, the apply function and, for each column of
# zormine's table, the accessor that gives the same value in SQL.
SCORING = {
    "classification": ("impClassifFile", "applyClassifMdl",
                       {"predicted": "getPredClass", "confidence": "getClassifConf"}),
    "regression": ("impRegressFile", "applyRegressMdl", {"predicted": "getPredValue"}),
    "rbf": ("impRegressFile", "applyRegressMdl",
            {"predicted": "getPredValue", "region": "getRegionId"}),
    "clustering": ("impClusterFile", "applyClusterMdl",
                   {"cluster": "getClusterId", "score": "getClusterScore",
                    "cluster2": "getClusterId2", "score2": "getClusterScore2",
                    "confidence": "getClusterConf"}),
}


class Road:
    """One way to train a kind: its target, its settings, and how its results are checked."""

    def __init__(self, kind, name, target, scoring, settings=(), applied=True, trained_into=True,
                 tested=False, apply_settings=(), trained_settings=None, numeric_only=False,
                 test_settings=(), sql_refusal=None):
        self.kind, self.name, self.target, self.scoring = kind, name, target, scoring
        self.settings, self.applied, self.trained_into = settings, applied, trained_into
        self.numeric_only, self.test_settings = numeric_only, list(test_settings)
        self.sql_refusal = sql_refusal
        # The settings of an apply run that scores as SQL does, and of one that scores as the
        # training run's --into does.
        self.tested, self.apply_settings = tested, list(apply_settings)
        self.trained_settings = (self.apply_settings if trained_settings is None
                                 else trained_settings)

    def label(self):
        return f"{self.kind} {self.name}"

    def prepare(self, table):
        """The fields, discrete fields and settings of this road on a table; None if none fit."""
        fields = list(table.inputs)
        if self.numeric_only:
            fields = [c for c in fields if table.shapes[c] in ("real", "integer", "wide")
                      and c not in table.discrete]
        if not fields:
            return None
        discrete = [c for c in table.discrete if c in fields]
        settings = self.settings
        if callable(settings):
            chosen = settings(table, fields, random.Random(f"{table.seed} {self.label()}"))
            if chosen is None:
                return None
            settings, more = chosen
            discrete += [c for c in more if c not in discrete]
        return fields, discrete, list(settings)


def cyclic(table, fields, draw):
    """A small integer column that wraps around, of a period that it may or may not fill."""
    codes = [c for c in fields if table.shapes[c] == "integer"]
    if not codes:
        return None
    start, period = draw.choice([(0, 7), (0, 24), (-3, 3.5), (-1.7e308, 1.7e308)])
    return ["--set", f"CyclicFields={codes[0]}:{start:g}:{period:g}"], [codes[0]]


def outliers(table, fields, draw):
    """How values beyond the training range are taken, which the far rows try."""
    treatment = draw.choice(["IncreasingBuckets", "MissingValues", "MinMax"])
    return ["--set", f"OutlierTreatment={treatment}"], []


def tree_growth(table, fields, draw):
    """Options and settings of a tree that grow or prune it otherwise. The search of every subset
    of an input's categories takes time that doubles with each category: only for a few."""
    categories = max(len({v for row in table.data if isinstance(v := row[c], (str, Odd))})
                     for c in fields)
    every_subset = ["-sub e"] if categories <= 12 else []
    options = draw.sample(every_subset + ["-pruning M", "-pruning B", "-i t", "-i m",
                                          "-growthDepth 2", "-pruneFactor 0", "-growthPurity 80",
                                          "-unified", "-depthFirst"], 2)
    settings = draw.sample(["MaxTreeDepth=2", "Purity=80", "MinRecordsPerNode=10",
                            "ProduceDistributions=0", "ProduceUnprunedTree=0"], 1)
    return ["--options", " ".join(options), "--set", settings[0]], []


def map_shape(table, fields, draw):
    rows, columns = draw.choice([(1, 5), (2, 2), (3, 4)])
    return ["--set", f"Rows={rows}", "--set", f"Columns={columns}"], []


def hidden_units(table, fields, draw):
    first, second = draw.choice([(1, 0), (2, 2), (6, 3)])
    return ["--set", f"HiddenUnits1={first}", "--set", f"HiddenUnits2={second}"], []


def supplementary(table, fields, draw):
    """A field that is described and not clustered or predicted by, which SQL is given all the
    same; and a training run's --into copying some of the columns."""
    if len(fields) < 2:
        return None
    copied = ["id"] + draw.sample(fields, 1) + ["b"]
    return ["--set", f"SupplementaryFields={fields[-1]}",
            "--set", "OutputFields=" + ",".join(copied)], []


def demographic_units(table, fields, draw):
    """Value weights, width units and distance units of each field."""
    weighting = [draw.randint(0, 4) for _ in fields]
    widths = [draw.randint(0, 2) for _ in fields]
    distances = [draw.choice([-1, -1, 0.5, 2]) for _ in fields]
    return ["--set", "WeightingTypes=" + ",".join(map(str, weighting)),
            "--set", "WidthUnits=" + ",".join(map(str, widths)),
            "--set", "DistanceUnits=" + ",".join(f"{d:g}" for d in distances)], []


def rbf_regions(table, fields, draw):
    """Fewer or smaller regions, or a fit that stops once accurate."""
    choice = draw.choice([["MaxNumberOfCenters=3"], ["MinRegionSize=5"], ["Accuracy=20"],
                          ["MaxNumberOfCenters=2", "MinNumberOfPasses=3", "MaxNumberOfPasses=3"]])
    return [a for setting in choice for a in ("--set", setting)], []


def field_weights(table, fields, draw):
    weights = [draw.choice([0, 0, 1, 2.5]) for _ in fields]
    return ["--set", "FieldWeights=" + ",".join(f"{w:g}" for w in weights)], []


ROADS = [
    Road("tree", "plain", "k", "classification", tested=True),
    Road("tree", "sampled", "k", "classification", ["--options", "-S -sampleFraction 0.5"]),
    Road("tree", "growth", "k", "classification", tree_growth, tested=True),
    Road("tree", "ErrorWeights", "k", "classification", ["--set", "ErrorWeights=costs"]),
    # The unpruned tree is what zormine applies; SQL scores the pruned one, which an apply run
    # with TreeType=0 scores too.
    Road("tree", "TreeType=1", "k", "classification", ["--set", "TreeType=1"],
         apply_settings=["--set", "TreeType=0"], trained_settings=[]),
    # SQL scores no regression tree, and says so: only zormine's roads are compared.
    Road("tree", "regression", "y", None, sql_refusal="E8666"),
    Road("regression", "plain", "y", "regression", applied=False, trained_into=False),
    Road("rbf", "plain", "y", "rbf", tested=True, test_settings=["--set", "GainsChart=1"]),
    # SQL gives no quantile labels: an apply run that computes them is held to the training run's.
    Road("rbf", "ComputeQuantiles=1", "y", "rbf", ["--set", "ComputeQuantiles=1"],
         tested=True, apply_settings=["--set", "ComputeQuantiles=1"],
         test_settings=["--options", "-quantiles 50"]),
    Road("rbf", "CyclicFields", "y", "rbf", cyclic),
    Road("rbf", "SupplementaryFields", "y", "rbf", supplementary),
    Road("rbf", "regions", "y", "rbf", rbf_regions),
    Road("demographic", "plain", None, "clustering", trained_into=False),
    Road("demographic", "CyclicFields", None, "clustering", cyclic, trained_into=False),
    Road("demographic", "FieldWeights", None, "clustering", field_weights, trained_into=False),
    Road("demographic", "units", None, "clustering", demographic_units, trained_into=False),
    Road("demographic", "SupplementaryFields", None, "clustering", supplementary,
         trained_into=False),
    Road("demographic", "OutlierTreatment", None, "clustering", outliers, trained_into=False),
    Road("kohonen", "plain", None, "clustering"),
    Road("kohonen", "OutlierTreatment", None, "clustering", outliers),
    Road("kohonen", "map shape", None, "clustering", map_shape),
    Road("kohonen", "SupplementaryFields", None, "clustering", supplementary),
    Road("kohonen", "NormalizeData=0", None, "clustering", ["--set", "NormalizeData=0"],
         numeric_only=True),
    Road("neural", "plain", "k", "classification", applied=False),
    Road("neural", "hidden units", "k", "classification", hidden_units, applied=False),
    Road("neural", "NormalizeData=0", "k", "classification",
         ["--set", "NormalizeData=0"], applied=False, numeric_only=True),
]


def said_in_words(stderr):
    last = stderr.strip().splitlines()[-1] if stderr.strip() else ""
    return len(re.findall(r"[A-Za-z]{2,}", last)) >= 3 and "Sanitizer" not in stderr


def last_line(text):
    lines = text.strip().splitlines()
    return lines[-1][:160] if lines else ""


class Work:
    """The runs of every road on one table, in a folder of its own."""

    def __init__(self, tools, table, folder):
        self.tools, self.table = tools, table
        self.folder = folder
        self.scratch = os.path.join(folder, "tmp")
        os.mkdir(self.scratch)
        self.db = os.path.join(folder, "data.db")
        table.write(self.db)
        self.findings = []
        self.outcomes = []
        self.source = self.read_table("u")

    def finding(self, road, what, row=None):
        where = f", row {row}" if row is not None else ""
        if row in self.table.far:
            where = f", far row {row} ({self.table.far[row]})"
        chosen = f" ({' '.join(self.settings[1::2])})" if callable(road.settings) else ""
        self.findings.append(f"{road.label()}{chosen}: {self.table.describe()}{where}: {what}")

    def zormine(self, road, mode, *arguments):
        # Training and testing read t; an apply run scores u, as SQL does.
        table = "u" if mode == "apply" else self.table.trained
        command = [self.tools.zormine, road.kind, mode, "--db", self.db, "--table", table,
                   "--fields", ",".join(self.fields)] + list(arguments)
        if self.discrete:
            command += ["--discrete", ",".join(self.discrete)]
        before = set(os.listdir(self.folder))
        done = self.run(command)
        if TRACER_FAILED in done.stderr:
            # The leak checker's own failure at the end says nothing of the run: run it again.
            for name in set(os.listdir(self.folder)) - before:
                os.remove(os.path.join(self.folder, name))
            if "--into" in arguments:
                self.drop(arguments[arguments.index("--into") + 1])
            done = self.run(command)
        stderr = done.stderr.decode("utf-8", "replace")
        left = sorted(set(os.listdir(self.folder)) - before)
        return done.returncode, stderr, left

    def run(self, command):
        """A run of zormine; one that does not end in time is stopped and ends with a signal."""
        try:
            return subprocess.run(command, capture_output=True, cwd=self.folder,
                                  env=dict(os.environ, TMPDIR=self.scratch), timeout=RUN_TIME)
        except subprocess.TimeoutExpired as stopped:
            message = f"zormine: ran for more than {RUN_TIME} s and was stopped".encode()
            return subprocess.CompletedProcess(command, -9, stopped.stdout, message)

    def refused_soundly(self, road, what, code, stderr, left, result=None):
        """Whether a run ended well; a finding if it did not refuse in words."""
        if os.listdir(self.scratch):
            self.finding(road, f"{what} left {sorted(os.listdir(self.scratch))} in TMPDIR")
            for name in os.listdir(self.scratch):
                os.remove(os.path.join(self.scratch, name))
        self.outcomes.append((road.label(), what, code, last_line(stderr)))
        if code == 0:
            return False
        if code < 0 or code > 125:
            self.finding(road, f"{what} ended with status {code}: {last_line(stderr)}")
        elif not said_in_words(stderr):
            self.finding(road, f"{what} failed without words: {stderr.strip()[-200:]!r}")
        stray = [n for n in left if n != os.path.basename(result or "")]
        if result and os.path.exists(result):
            self.finding(road, f"{what} exited {code} and left its result file")
        if stray:
            self.finding(road, f"{what} exited {code} and left {stray}")
        return True

    # -- reading tables, as SQLite holds them

    def read_table(self, name):
        """Each row of a table by id: for each column its type and value."""
        db = sqlite3.connect(self.db)
        db.text_factory = bytes
        columns = [r[1].decode() for r in db.execute(f'PRAGMA table_info("{name}")')]
        select = ", ".join(f'typeof("{c}"), "{c}"' for c in columns)
        rows = {}
        for values in db.execute(f'SELECT {select} FROM "{name}"'):
            row = {c: (values[2 * j].decode(), values[2 * j + 1]) for j, c in enumerate(columns)}
            rows[row["id"][1]] = row
        db.close()
        return rows

    def sql_scores(self, scoring, result, columns):
        """Each row's scores in SQL by id, as column: (type, value); or why the shell failed."""
        importer, apply, accessors = SCORING[scoring]
        record = " || ".join(f"DM_applData('{c}', t.\"{c}\")" for c in self.fields)
        picked = ", ".join(f"{accessors[c]}(s.r) AS \"{c}\"" for c in columns)
        script = (f".load {self.tools.extension}\n"
                  f"CREATE TEMP TABLE m AS SELECT {importer}('{result}') AS image;\n"
                  "DROP TABLE IF EXISTS scored;\n"
                  f"CREATE TABLE scored AS SELECT id, {picked} FROM "
                  f"(SELECT t.id, {apply}(m.image, {record}) AS r FROM u AS t, m) s;\n")
        env = dict(os.environ, LD_PRELOAD=os.environ.get("ZOR_SHELL_PRELOAD", ""))
        for _ in range(2):
            done = subprocess.run([self.tools.shell, "-bail", "-batch", self.db],
                                  input=script.encode(), capture_output=True, env=env, timeout=300)
            if TRACER_FAILED not in done.stderr:
                break
        if done.returncode != 0:
            return None, done.stderr.decode("utf-8", "replace").strip()[-1500:]
        scores = self.read_table("scored")
        with sqlite3.connect(self.db) as db:
            db.execute("DROP TABLE scored")
        db.close()
        return scores, ""

    # -- the checks

    def run_road(self, road):
        prepared = road.prepare(self.table)
        if prepared is None:
            return
        self.fields, self.discrete, self.settings = prepared
        result = os.path.join(self.folder, re.sub(r"\W", "-", road.label()) + ".res")
        into = [] if not road.trained_into else ["--into", "trained"]
        target = ["--target", road.target] if road.target else []
        code, stderr, left = self.zormine(road, "train", *target, "--out", result, *into,
                                          *self.settings)
        if self.refused_soundly(road, "train", code, stderr, left, result):
            return
        self.no_odd_figures(road, "train", result)
        if self.table.number % 4 == 0:
            self.same_again(road, result, target)
        scored = None
        if road.sql_refusal:
            self.refused_in_sql(road, result)
        if road.scoring:
            columns = list(SCORING[road.scoring][2])
            scored, complaint = self.sql_scores(road.scoring, result, columns)
            if scored is None:
                self.finding(road, f"the import or SQL's scoring fails: {complaint}")
            else:
                self.finite(road, scored)
        trained = self.read_table("trained") if road.trained_into else None
        if trained is not None:
            self.kept(road, "train --into", trained)
        same_road = road.apply_settings == road.trained_settings
        if trained is not None and scored is not None and same_road:
            self.agree(road, "train --into", trained, scored)
        applied_model = None
        if road.applied:
            applied = applied_model = self.apply(road, result, road.apply_settings, "applied")
            if applied is not None and scored is not None:
                self.agree(road, "apply", applied, scored)
            if not same_road:
                applied = self.apply(road, result, road.trained_settings, "applied_as_trained")
            if applied is not None and trained is not None:
                # What both gave SQL has been held to it already.
                held = set(SCORING[road.scoring][2]) if scored is not None and same_road else set()
                self.compare(road, "apply", applied, "train --into", trained, False, held)
        if road.tested:
            self.test(road, result, scored, applied_model)
        self.drop("trained", "applied", "applied_as_trained", "tested")

    def same_again(self, road, result, target):
        """The same table gives the same model: a second run writes the same file."""
        again = os.path.join(self.folder, "again.res")
        code, stderr, _ = self.zormine(road, "train", *target, "--out", again, *self.settings)
        if code != 0:
            self.finding(road, f"a second run on the same table fails: {last_line(stderr)}")
        else:
            with open(result, "rb") as first, open(again, "rb") as second:
                if first.read() != second.read():
                    self.finding(road, "a second run on the same table writes another file")
        if os.path.exists(again):
            os.remove(again)

    def drop(self, *tables):
        with sqlite3.connect(self.db) as db:
            for t in tables:
                db.execute(f'DROP TABLE IF EXISTS "{t}"')
        db.close()

    def apply(self, road, result, settings, into):
        code, stderr, left = self.zormine(road, "apply", "--model", result, "--into", into,
                                          *settings)
        if self.refused_soundly(road, "apply", code, stderr, left):
            self.finding(road, f"zormine cannot apply its own result: {last_line(stderr)}")
            return None
        applied = self.read_table(into)
        self.kept(road, "apply --into", applied)
        missing = sorted(set(self.source) - set(applied))
        if missing:
            self.finding(road, f"apply --into leaves out {len(missing)} rows", missing[0])
        return applied

    def test(self, road, result, scored, applied_model):
        tested = os.path.join(self.folder, "tested.res")
        into = ["--into", "tested"] if road.kind == "tree" else []
        code, stderr, left = self.zormine(road, "test", "--target", road.target, "--model", result,
                                          "--out", tested, *into, *self.settings,
                                          *road.test_settings)
        if self.refused_soundly(road, "test", code, stderr, left, tested):
            return
        self.no_odd_figures(road, "test", tested)
        if road.kind == "tree":
            rows = self.read_table("tested")
            self.kept(road, "test --into", rows)
            if scored is not None:
                self.agree(road, "test --into", rows, scored)
        else:
            # A test result is a model that apply takes: it scores as SQL scores it.
            columns = list(SCORING[road.scoring][2])
            again, complaint = self.sql_scores(road.scoring, tested, columns)
            if again is None:
                self.finding(road, f"the test result does not import: {complaint}")
            applied = self.apply(road, tested, road.apply_settings, "applied_tested")
            if applied is not None and again is not None:
                self.agree(road, "apply of the test result", applied, again)
            # A test keeps the model that it tests: its result scores as the model does.
            if applied is not None and applied_model is not None:
                self.compare(road, "apply of the test result", applied, "apply of the model",
                             applied_model, False)
            self.drop("applied_tested")
        os.remove(tested)

    def no_odd_figures(self, road, what, result):
        """No figure of a result is nan or inf. A category may be the text "inf" or "nan": it is an
        attribute's value that names one, a line of its own in a tree's list of categories, or an
        entry of a regression's list of categories and its terms' names; so a word that a field of
        the run holds as a text is no figure."""
        with open(result, encoding="utf-8", errors="replace") as text:
            lines = [line for line in text if line.strip().lower() not in ODD_WORDS]
        figures = re.sub(r'\b(value|actual|name|field|predicted)="[^"]*"', "", "".join(lines))
        odd = re.findall(r"(?<![A-Za-z])[-+]?(?:nan|inf|infinity)(?![A-Za-z])", figures, re.I)
        categorical = [c for c in self.fields
                       if c in self.discrete or self.table.columns[c][0] not in ("INTEGER", "REAL")]
        categories = {value.decode("utf-8", "replace").lower()
                      for row in self.source.values() for column, (kind, value) in row.items()
                      if column in categorical and kind == "text"}
        odd = [word for word in odd if word.lower() not in categories]
        if odd:
            self.finding(road, f"{what} wrote {sorted(set(odd))} into its result")

    def refused_in_sql(self, road, result):
        """A model that SQL cannot score: its import or first row says so with the message given."""
        scored, complaint = self.sql_scores("classification", result, ["predicted"])
        if scored is not None:
            self.finding(road, "SQL scores a model that it cannot score")
        elif road.sql_refusal not in complaint:
            self.finding(road, f"SQL refuses it otherwise than with {road.sql_refusal}: "
                         f"{last_line(complaint)}")

    def finite(self, road, scored):
        """SQL scores no record of finite values as nan or inf, and not every record as empty."""
        first = next(iter(SCORING[road.scoring][2]))
        # A network whose winning unit never reaches its threshold decides no class: a weak model,
        # not a lost one.
        weak = road.kind == "neural"
        if len(scored) > 1 and not weak and all(row[first][0] == "null" for row in scored.values()):
            self.finding(road, f"SQL scores every row empty ({len(scored)} rows)")
        for i, row in sorted(scored.items()):
            odd = [c for c, (kind, v) in row.items() if kind == "real" and not math.isfinite(v)]
            if odd:
                self.finding(road, f"SQL scores {odd[0]} {row[odd[0]][1]}", i)
                return

    def kept(self, road, what, rows):
        """Every copied column of every row keeps the source's value and type; with OutputFields,
        which the training runs are given, the columns copied are those named."""
        named = [a.split("=", 1)[1].split(",") for a in self.settings
                 if a.startswith("OutputFields=")]
        if named and rows and what == "train --into":
            copied = [c for c in next(iter(rows.values())) if c in self.table.columns]
            if sorted(copied) != sorted(named[0]):
                self.finding(road, f"{what} copies {copied} where OutputFields names {named[0]}")
        differing = {}
        for i, row in rows.items():
            source = self.source.get(i)
            if source is None:
                self.finding(road, f"{what} holds a row that the table has not", i)
                return
            for column, (kind, value) in source.items():
                if column not in row:
                    continue
                got = row[column]
                if got == (kind, value):
                    continue
                # A training run of rbf plays its records back as doubles and texts.
                if (road.kind == "rbf" and what == "train --into" and kind == "integer"
                        and got[0] in ("real", "integer") and float(value) == float(got[1])):
                    continue
                differing.setdefault(column, (i, kind, value, got, 0))
                first = differing[column]
                differing[column] = first[:4] + (first[4] + 1,)
        for column, (i, kind, value, got, count) in differing.items():
            declared = self.table.columns[column][0] or "untyped"
            self.finding(road, f"{what} copies {column} ({declared}) {kind} {shown(value)} as "
                         f"{got[0]} {shown(got[1])} ({count} rows)", i)

    def agree(self, road, what, rows, scored):
        """The scores of zormine's table against SQL's, row by row."""
        self.compare(road, what, rows, "SQL", scored, road.kind == "demographic")

    def compare(self, road, what, rows, other, other_rows, empty_mark, held=()):
        copied = next(iter(self.source.values()), {})
        columns = [c for c in next(iter(other_rows.values()), {})
                   if c not in copied and c not in held]
        differing = {}
        for i, row in rows.items():
            theirs = other_rows.get(i)
            if theirs is None:
                continue
            for column in columns:
                if column not in row:
                    continue
                mine, sql = row[column], theirs[column]
                if not same_score(mine, sql, empty_mark):
                    differing.setdefault(column, [i, mine, sql, 0])
                    differing[column][3] += 1
        # A class or cluster that differs explains its confidence and score: report the choice.
        chosen = [c for c in differing if c in ("predicted", "cluster", "region")]
        for column in chosen or differing:
            i, mine, sql, count = differing[column]
            self.finding(road, f"{what} gives {column} {shown(mine[1])} where {other} gives "
                         f"{shown(sql[1])} ({count} of {len(rows)} rows)", i)


def same_score(mine, theirs, empty_mark):
    """Whether zormine's value of a score and SQL's (type, value) are one answer."""
    if empty_mark and theirs[0] == "null" and mine[1] in (b" ", -1.0, -1):
        return True
    if mine[0] == "null" or theirs[0] == "null":
        return mine[0] == theirs[0]
    if mine[0] in ("real", "integer") and theirs[0] in ("real", "integer"):
        a, b = float(mine[1]), float(theirs[1])
        return a == b or abs(a - b) <= RELATIVE_TOLERANCE * max(abs(a), abs(b)) + 1e-12
    # SQL gives classes and clusters as texts, which zormine writes into TEXT columns.
    return as_text(mine[1]) == as_text(theirs[1])


def as_text(value):
    if isinstance(value, bytes):
        return value
    if isinstance(value, float) and value.is_integer():
        value = int(value)
    return str(value).encode()


def shown(value):
    if isinstance(value, bytes):
        text = value.decode("utf-8", "backslashreplace")
        return repr(text if len(text) <= 40 else text[:37] + "...")
    return repr(value)


class Tools:
    def __init__(self, shell, extension, zormine, folder):
        self.shell, self.extension, self.zormine = shell, extension, zormine
        self.folder = folder


def check_table(tools, number):
    table = Table(number)
    work = Work(tools, table, tempfile.mkdtemp(prefix=f"table{number}-", dir=tools.folder))
    for road in ROADS:
        work.run_road(road)
    return work.findings, work.outcomes


def main():
    with tempfile.TemporaryDirectory() as folder:
        return sweep(Tools(*sys.argv[1:4], folder))


def sweep(tools):
    count = int(os.environ.get("ZOR_DIFFERENTIAL_TABLES", TABLES))
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        done = list(pool.map(lambda n: check_table(tools, n), range(count)))
    findings = [f for found, _ in done for f in found]
    outcomes = collections.Counter((road, what, code == 0) for _, runs in done
                                   for road, what, code, _ in runs)
    if os.environ.get("ZOR_DIFFERENTIAL_REFUSALS"):
        for _, runs in done:
            for road, what, code, said in runs:
                if code:
                    print(f"refused: {road} {what}: {said}")
    matches = [[] for _ in KNOWN]
    new = 0
    for line in findings:
        known = [j for j, (pattern, _) in enumerate(KNOWN) if re.search(pattern, line)]
        if known:
            matches[known[0]].append(line)
        else:
            new += 1
            print(f"FOUND: {line}")
    gone = 0
    for (pattern, what), lines in zip(KNOWN, matches):
        if lines:
            print(f"known, {len(lines)} times: {what}\n    such as {lines[0]}")
        else:
            partial = count < TABLES
            gone += not partial
            print(f"{'not seen in this shorter sweep' if partial else 'NO LONGER SHOWS'}: "
                  f"{what} ({pattern})")
    for road in ROADS:
        counts = {what: (outcomes[(road.label(), what, True)],
                         outcomes[(road.label(), what, False)])
                  for what in ("train", "apply", "test")}
        print(f"{road.label()}: " + ", ".join(f"{what} {ran} ran, {refused} refused"
                                               for what, (ran, refused) in counts.items()
                                               if ran + refused))
    print(f"{count} tables, {len(ROADS)} roads each: {len(findings)} findings, {new} not known, "
          f"{gone} known ones gone")
    return 1 if new or gone else 0


if __name__ == "__main__":
    sys.exit(main())

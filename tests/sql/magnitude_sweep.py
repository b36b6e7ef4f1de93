#!/usr/bin/python3
"""Trains a model of every kind with zormine on the same data at many magnitudes.

  magnitude_sweep.py SHELL EXTENSION ZORMINE

At any magnitude a run either gives the model that the data gives at scale 1, scaled, or exits with
a status other than 0 and says in words what it cannot carry. Nothing else passes: a signal, a
result that holds nan or inf for a fit that is not exact, a result that the import refuses, a row
that the scaled model scores otherwise than the model at scale 1 scores it unscaled (another class or
cluster, or a value that is not the scale-1 value times the target's scale), scratch files left
behind, or a refusal of magnitudes that every kind carries (from 1e-38 to 1e100, a tree within
single precision). With a single huge value among ordinary ones a run that trains need only score
every other row. A Kohonen map without normalisation measures the raw values, whose scale its start
weights do not share, so its clusters need not be those of scale 1; zormine's apply and SQL must
still give each row one cluster.

ZOR_SHELL_PRELOAD names libraries for the shell to load first, such as a sanitizer's runtime.
"""
import concurrent.futures
import os
import re
import sqlite3
import subprocess
import sys
import tempfile

ROWS = 200
SCALES = [1e-310, 1e-200, 1e-38, 1e20, 1e100, 1e160, 1e200, 1e300]
# A single row of this magnitude among ordinary ones, in an input and in a target.
LONE_VALUES = [1e300, -1e300]
# Of the scale-1 value, for the values that a value prediction gives.
RELATIVE_TOLERANCE = 1e-6

# kind: (target column or None, what SQL imports and scores it with)
KINDS = {
    "tree": ("k", "impClassifFile", "getPredClass(applyClassifMdl"),
    "neural": ("k", "impClassifFile", "getPredClass(applyClassifMdl"),
    "regression": ("y", "impRegressFile", "getPredValue(applyRegressMdl"),
    "rbf": ("y", "impRegressFile", "getPredValue(applyRegressMdl"),
    "demographic": (None, "impClusterFile", "getClusterId(applyClusterMdl"),
    "kohonen": (None, "impClusterFile", "getClusterId(applyClusterMdl"),
    "raw kohonen": (None, "impClusterFile", "getClusterId(applyClusterMdl"),
}
SETTINGS = {
    "rbf": ["--set", "MaxNumberOfPasses=4", "--set", "InSample=2", "--set", "OutOfSample=1"],
    "kohonen": ["--set", "Rows=2", "--set", "Columns=2"],
    "raw kohonen": ["--set", "Rows=2", "--set", "Columns=2", "--set", "NormalizeData=0"],
}
# The kinds that are a run of another kind with other settings.
RUN_KIND = {"raw kohonen": "kohonen"}
# The kinds whose result files zormine applies.
APPLIED_KINDS = {"tree", "rbf", "demographic", "kohonen", "raw kohonen"}
# The kinds whose clusters at a scale are checked against zormine's apply rather than scale 1.
UNSCALED_KINDS = {"raw kohonen"}
# Single precision holds 1.2e-38 to 3.4e38 in full: a tree beyond that must refuse or warn.
FLOAT_RANGE = (1.2e-38, 3.4e38)
# Every kind carries numbers of these magnitudes, whose squares and products a double holds with
# room to spare: a run of them must train, not refuse. A tree only as far as a float holds them.
SURELY_CARRIED = (1e-38, 1e100)


def lcg(seed):
    """A deterministic stream of numbers in [0, 1)."""
    state = seed
    while True:
        state = (state * 6364136223846793005 + 1442695040888963407) % 2**64
        yield (state >> 11) / 2**53


def ordinary_rows():
    """Three groups of points; y is a plane over them and k which side of a line a point lies on."""
    draw = lcg(20261229)
    centres = [(2.0, 2.0), (8.0, 3.0), (5.0, 8.0)]
    rows = []
    for i in range(ROWS):
        cx, cy = centres[i % 3]
        x1 = cx + (next(draw) - 0.5) * 2
        x2 = cy + (next(draw) - 0.5) * 2
        y = 3 * x1 - 2 * x2 + 5 + (next(draw) - 0.5) * 0.2
        k = "hi" if x1 + x2 > 10 else "lo"
        rows.append([i + 1, x1, x2, y, k])
    return rows


def scaled_rows(scaled, scale):
    """The ordinary rows with the inputs or the target scaled, or with one lone value."""
    rows = [list(r) for r in ordinary_rows()]
    for r in rows:
        if scaled == "inputs":
            r[1] *= scale
            r[2] *= scale
        elif scaled == "target":
            r[3] *= scale
    if scaled == "lone input":
        rows[7][1] = scale
    elif scaled == "lone target":
        rows[7][3] = scale
    return rows


def make_table(path, rows):
    with sqlite3.connect(path) as db:
        db.execute("CREATE TABLE rows (id INTEGER, x1 REAL, x2 REAL, y REAL, k TEXT)")
        db.executemany("INSERT INTO rows VALUES (?, ?, ?, ?, ?)", rows)
    db.close()


class Run:
    """One training run of a kind on one table, in a folder of its own."""

    def __init__(self, tools, kind, scaled, scale):
        self.tools, self.kind, self.scaled, self.scale = tools, kind, scaled, scale
        self.folder = tempfile.mkdtemp(prefix=f"{kind.replace(' ', '-')}-", dir=tools.folder)
        self.command_kind = RUN_KIND.get(kind, kind)
        self.scratch = os.path.join(self.folder, "tmp")
        os.mkdir(self.scratch)
        self.db = os.path.join(self.folder, "data.db")
        self.result = os.path.join(self.folder, f"{self.command_kind}.res")

    def train(self, rows):
        make_table(self.db, rows)
        target = KINDS[self.kind][0]
        command = [self.tools.zormine, self.command_kind, "train", "--db", self.db, "--table", "rows",
                   "--fields", "x1,x2", "--out", self.result] + SETTINGS.get(self.kind, [])
        if target:
            command += ["--target", target]
        done = subprocess.run(command, capture_output=True, text=True, cwd=self.folder,
                              env=dict(os.environ, TMPDIR=self.scratch), timeout=120)
        return done.returncode, done.stderr

    def apply(self):
        """Whether zormine reads the result back, for the kinds that it applies; why not if not."""
        if self.kind not in APPLIED_KINDS:
            return ""
        command = [self.tools.zormine, self.command_kind, "apply", "--db", self.db, "--table", "rows",
                   "--fields", "x1,x2", "--model", self.result, "--into", "applied"]
        done = subprocess.run(command, capture_output=True, text=True, cwd=self.folder,
                              env=dict(os.environ, TMPDIR=self.scratch), timeout=120)
        return "" if done.returncode == 0 else f"status {done.returncode}: {done.stderr.strip()}"

    def applied(self):
        """The cluster that zormine's apply gave each row, by id."""
        with sqlite3.connect(self.db) as db:
            rows = db.execute("SELECT id, cluster FROM applied").fetchall()
        db.close()
        return {str(i): "" if c is None else str(c) for i, c in rows}

    def scores(self):
        """Each row's score in SQL, by id, or the shell's complaint."""
        _, importer, scorer = KINDS[self.kind]
        script = (f".load {self.tools.extension}\n"
                  f"CREATE TEMP TABLE m AS SELECT {importer}('{self.result}') AS image;\n"
                  f"SELECT id, {scorer}(m.image, DM_applData('x1', x1) || DM_applData('x2', x2)))"
                  " FROM rows, m ORDER BY id;\n")
        env = dict(os.environ, LD_PRELOAD=os.environ.get("ZOR_SHELL_PRELOAD", ""))
        done = subprocess.run([self.tools.shell, "-bail", "-batch", self.db], input=script,
                              capture_output=True, text=True, env=env, timeout=120)
        if done.returncode != 0:
            return None, done.stderr.strip()
        return dict(line.split("|", 1) for line in done.stdout.splitlines()), ""


class Tools:
    def __init__(self, shell, extension, zormine, folder):
        self.shell, self.extension, self.zormine = shell, extension, zormine
        self.folder = folder


def said_in_words(stderr):
    last = stderr.strip().splitlines()[-1] if stderr.strip() else ""
    return len(re.findall(r"[A-Za-z]{2,}", last)) >= 3 and "Sanitizer" not in stderr


def beyond_float_range(scaled, scale):
    """Whether some input lies beyond single precision: the ordinary ones lie within 0.5 and 10."""
    if scaled == "lone input":
        return abs(scale) > FLOAT_RANGE[1]
    return scaled == "inputs" and not (FLOAT_RANGE[0] <= 0.5 * scale and 10 * scale <= FLOAT_RANGE[1])


def surely_carried(kind, scaled, scale):
    """Whether every value of the run lies within what its kind must carry."""
    if scaled not in ("inputs", "target"):
        return False
    highest = FLOAT_RANGE[1] / 10 if kind == "tree" else SURELY_CARRIED[1]
    return SURELY_CARRIED[0] <= scale <= highest


def check(tools, reference, kind, scaled, scale):
    """The faults of one run, as texts; none when it keeps the rule."""
    run = Run(tools, kind, scaled, scale)
    code, stderr = run.train(scaled_rows(scaled, scale))
    faults = []
    if os.listdir(run.scratch):
        faults.append(f"left {sorted(os.listdir(run.scratch))} in TMPDIR")
    made = set(os.listdir(run.folder)) - {"tmp", "data.db", os.path.basename(run.result)}
    if made:
        faults.append(f"left {sorted(made)} beside the result")
    if code < 0 or code > 125:
        return faults + [f"ended with status {code}: {stderr.strip()[-200:]}"]
    if code != 0 and surely_carried(kind, scaled, scale):
        return faults + [f"refused numbers that it must carry: {stderr.strip()[-200:]}"]
    if code != 0:
        return faults if said_in_words(stderr) else faults + [f"failed without words: {stderr!r}"]
    with open(run.result, encoding="utf-8", errors="replace") as text:
        odd = re.findall(r"(?<![A-Za-z])[-+]?(?:nan|inf|infinity)(?![A-Za-z])", text.read(), re.I)
    if odd:
        faults.append(f"result holds {sorted(set(odd))}")
    if complaint := run.apply():
        faults.append(f"zormine cannot apply it: {complaint[-200:]}")
    scores, complaint = run.scores()
    if scores is None:
        return faults + [f"SQL cannot score it: {complaint}"]
    # A tree that warns that its single precision cannot hold the inputs need not score them.
    if kind == "tree" and beyond_float_range(scaled, scale) and "warning" in stderr:
        return faults
    if kind in UNSCALED_KINDS:
        applied = run.applied()
        wrong = [i for i in scores if scores[i] != applied.get(i)]
        return faults + ([f"{len(wrong)} rows score otherwise in SQL than in zormine, such as row "
                          f"{wrong[0]}: {scores[wrong[0]]} for {applied.get(wrong[0])}"]
                         if wrong else [])
    if scaled.startswith("lone"):
        empty = [i for i, s in scores.items() if s == ""]
        return faults + ([f"{len(empty)} rows score NULL"] if len(empty) > 1 else [])
    factor = scale if scaled == "target" else 1.0
    wrong = []
    for i, expected in reference[kind].items():
        got = scores.get(i, "")
        if KINDS[kind][0] == "y":
            tolerance = RELATIVE_TOLERANCE * abs(float(expected) * factor) + 1e-300
            if got == "" or not abs(float(got) - float(expected) * factor) <= tolerance:
                wrong.append(i)
        elif got != expected:
            wrong.append(i)
    if wrong:
        faults.append(f"{len(wrong)} of {len(reference[kind])} rows score otherwise, such as "
                      f"row {wrong[0]}: {scores.get(wrong[0])} for {reference[kind][wrong[0]]}")
    return faults


def main():
    with tempfile.TemporaryDirectory() as folder:
        return sweep(Tools(*sys.argv[1:4], folder))


def sweep(tools):
    reference = {}
    for kind in KINDS:
        run = Run(tools, kind, "inputs", 1.0)
        code, stderr = run.train(ordinary_rows())
        scores, complaint = run.scores() if code == 0 else (None, stderr)
        if scores is None:
            print(f"FAILED: {kind} at scale 1: {complaint.strip()}")
            return 1
        reference[kind] = scores
    cases = [(kind, "inputs", s) for kind in KINDS for s in SCALES]
    cases += [(kind, "target", s) for kind in KINDS if KINDS[kind][0] == "y" for s in SCALES]
    cases += [(kind, "lone input", v) for kind in KINDS for v in LONE_VALUES]
    cases += [(kind, "lone target", v) for kind in KINDS if KINDS[kind][0] == "y"
              for v in LONE_VALUES]
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        futures = {case: pool.submit(check, tools, reference, *case)
                   for case in cases}
        for case in cases:
            kind, scaled, scale = case
            faults = futures[case].result()
            failed += bool(faults)
            print(f"{'FAILED' if faults else 'ok'}: {kind}, {scaled} at {scale:g}"
                  + "".join(f"\n    {fault}" for fault in faults))
    print(f"{len(cases) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

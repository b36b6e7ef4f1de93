#!/usr/bin/python3
"""Sets each number of a small document of every kind, in turn, to a value that it should not hold.

  document_sweep.py EXTENSION ZORMINE

Each kind's document is trained by zormine on one small table (the neural prediction one, which no
run trains, is converted from the old result file beside this script), imported, and taken back out
of its image. Then every number that the document holds (an attribute, an entry of an array or of
other element text, a number of the network stream of X-ZORCheckSection) is set, one at a time, to
each of VALUES. Every such document must either be refused by the import with an SQLSTATE, or import
as an image that opens and scores every record of a fixed set (an ordinary one, one with every field
missing, and one with each numeric input at +1e308 and at -1e308) with finite figures or with the
empty result and a warning. Anything else is a finding: a crash, a mutant that takes too long, a
result with nan or inf, an empty result without a warning, an image that imports and then cannot be
applied. A mutant may score otherwise than the document it came from: that is no finding.

KNOWN lists the findings that are known, none today. They are reported, not failed; a finding that is
not on the list fails the sweep, and so does an entry of the list that no mutant shows any more.

The mutants of one kind run in a worker process of their own, over one connection; a worker that
ends without finishing is restarted after the mutant that it was scoring.
ZOR_SHELL_PRELOAD names libraries to load first, such as a sanitizer's runtime, and
ZOR_SWEEP_FINDINGS a file for every finding, one JSON list a line.
"""
import collections
import concurrent.futures
import json
import math
import os
import queue
import re
import sqlite3
import subprocess
import sys
import tempfile
import threading

VALUES = ["nan", "inf", "-inf", "1e308", "-1", "0", "abc"]
ROWS = 60
# Seconds that one mutant may take; the sanitizers slow everything down several times.
MUTANT_SECONDS = 60

# How zormine trains each kind: the command after `zormine`, without the table and result file.
# The fixture is an old result file beside this script, for a kind that no run trains.
Kind = collections.namedtuple("Kind", "family fields train fixture", defaults=[None])
KINDS = {
    "tree": Kind("classification", "x1,x2,c", ["tree", "train", "--target", "k"]),
    "linear regression": Kind("regression", "x1,x2,c", ["regression", "train", "--target", "y"]),
    "polynomial regression": Kind("regression", "x1,x2", ["regression", "train", "--target", "y",
                                                          "--set", "PolynomDegree=2"]),
    "rbf": Kind("regression", "x1,x2,c", ["rbf", "train", "--target", "y", "--set",
                                          "MaxNumberOfPasses=4", "--set", "InSample=2",
                                          "--set", "OutOfSample=1", "--set", "ComputeQuantiles=1"]),
    "demographic": Kind("clustering", "x1,x2,c", ["demographic", "train",
                                                  "--set", "MaxNumberOfClusters=3",
                                                  "--set", "FieldWeights=2,1,0.5",
                                                  "--set", "WeightingTypes=0,0,1",
                                                  "--set", "ValueMappings=c:similar"]),
    "kohonen": Kind("clustering", "x1,x2,c", ["kohonen", "train", "--set", "Rows=2",
                                              "--set", "Columns=2"]),
    "raw kohonen": Kind("clustering", "x1,x2", ["kohonen", "train", "--set", "Rows=2",
                                                "--set", "Columns=2", "--set", "NormalizeData=0"]),
    "neural classification": Kind("classification", "x1,x2,c", ["neural", "train", "--target", "k",
                                                                "--set", "HiddenUnits1=2",
                                                                "--set", "HiddenUnits2=2"]),
    "raw neural classification": Kind("classification", "x1,x2", ["neural", "train", "--target",
                                                                  "k", "--set",
                                                                  "NormalizeData=0"]),
    "neural prediction": Kind("regression", "X", None, "neural_prediction.res"),
}
FAMILIES = {
    "classification": ("impClassifFile", "impClassifModel", "applyClassifMdl"),
    "regression": ("impRegressFile", "impRegressModel", "applyRegressMdl"),
    "clustering": ("impClusterFile", "impClusterModel", "applyClusterMdl"),
}
# The figures of the result texts, which must be finite numbers where they are given.
FIGURES = {"ClusID1", "Score1", "ClusID2", "Score2", "Conf", "Confidence", "predVal", "loQLabel",
           "hiQLabel", "RegionID"}

# The findings that are known: the kind, the place and the record (patterns of
# the whole name), the values (None for any) and what happens. Each says what it is.
Known = collections.namedtuple("Known", "kind place values what record note",
                               defaults=[".*", ""])
KNOWN = []


# ---- The documents -------------------------------------------------------------------------

def training_rows():
    """Two numeric inputs, a category, a value target that is a plane, and a class that both use."""
    rows = []
    for i in range(ROWS):
        x1 = (i * 7) % 11 + (i * 13) % 10 / 10
        x2 = (i * 3) % 5 + (i * 17) % 10 / 10
        c = "abc"[(i // 2) % 3]
        y = 3 * x1 - 2 * x2 + 5 + (i * 29) % 10 / 50
        k = "hi" if (x1 > 5 and c != "c") or x2 > 4 else "lo"
        rows.append((i, x1, x2, c, y, k))
    return rows


def image_text(image):
    """The document text that a model image holds (see src/framework/model_image.h)."""
    body = int.from_bytes(image[12:14], "big")
    text_bytes = int.from_bytes(image[body + 8:body + 12], "big")
    return image[body + 22:body + 22 + text_bytes].decode("utf-16-be")


def connect(extension):
    db = sqlite3.connect(":memory:", isolation_level=None)
    db.enable_load_extension(True)
    db.load_extension(extension)
    return db


def make_document(extension, zormine, folder, name, kind):
    """The PMML text of a kind's model, from a run or from its fixture."""
    if kind.fixture:
        result = os.path.join(os.path.dirname(os.path.abspath(__file__)), kind.fixture)
    else:
        result = os.path.join(folder, re.sub(r"\W", "_", name) + ".res")
        command = [zormine] + kind.train + ["--fields", kind.fields, "--out", result, "--db",
                                            os.path.join(folder, "data.db"), "--table", "rows"]
        done = subprocess.run(command, capture_output=True, text=True, cwd=folder, timeout=300)
        if done.returncode != 0:
            raise RuntimeError(f"zormine cannot train the {name}: {done.stderr.strip()}")
    db = connect(extension)
    image = db.execute(f"SELECT {FAMILIES[kind.family][0]}(?)", (result,)).fetchone()[0]
    db.close()
    return image_text(image)


# ---- The places of a document --------------------------------------------------------------

NUMBER = re.compile(r"[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?")


def places(text):
    """Each number of a document: (name of its place, start, end) in the text. An entry of element
    text is named for its element and that element's parent."""
    found = []
    seen = collections.Counter()

    def add(name, start, end):
        found.append((f"{name}[{seen[name]}]", start, end))
        seen[name] += 1

    open_elements = []
    markup = r"<!\[CDATA\[(.*?)\]\]>|<(/?)([A-Za-z][\w.:-]*)([^>]*)>|<[^>]*>|([^<]+)"
    for part in re.finditer(markup, text, re.S):
        if part.group(1) is not None:
            stream_places(part.group(1), part.start(1), add)
        elif part.group(3):
            if part.group(2):
                open_elements = open_elements[:-1]
                continue
            element = part.group(3)
            for attribute in re.finditer(r'([\w.:-]+)\s*=\s*"([^"]*)"', part.group(4)):
                if NUMBER.fullmatch(attribute.group(2)):
                    add(f"{element}@{attribute.group(1)}", part.start(4) + attribute.start(2),
                        part.start(4) + attribute.end(2))
            if not part.group(4).endswith("/"):
                open_elements.append(element)
        elif part.group(5) is not None and open_elements:
            name = "/".join(open_elements[-2:]) + " text"
            for entry in re.finditer(r"\S+", part.group(5)):
                if NUMBER.fullmatch(entry.group()):
                    add(name, part.start(5) + entry.start(), part.start(5) + entry.end())
    return found


def stream_places(stream, offset, add):
    """The numbers of a network stream, named for their line's first word and the word before."""
    for line in re.finditer(r"[^\n]+", stream):
        words = list(re.finditer(r"\S+", line.group()))
        label = ""
        for position, word in enumerate(words):
            if not NUMBER.fullmatch(word.group()):
                label = word.group()
                continue
            head = words[0].group()
            name = f"stream {head}" if position == 0 or label == head else f"stream {head} {label}"
            add(name, offset + line.start() + word.start(), offset + line.start() + word.end())


def mutants(text):
    """The document itself, then each place with each value that it does not already hold."""
    yield "as trained", "", text
    for place, start, end in places(text):
        for value in VALUES:
            if text[start:end] != value:
                yield place, value, text[:start] + value + text[end:]


# ---- A worker: the mutants of one kind -----------------------------------------------------

def records(db, fields):
    """The fixed records: (name, record text) for the kind's input fields."""
    ordinary = {"x1": 5.0, "x2": 2.5, "X": 4.0, "c": "a"}

    def record(values):
        text = None
        for field in fields:
            value = values.get(field)
            text = (db.execute("SELECT DM_applData(?, ?)", (field, value)) if text is None else
                    db.execute("SELECT DM_applData(?, ?, ?)", (text, field, value))).fetchone()[0]
        return text

    made = [("ordinary", record(ordinary)), ("all missing", record({}))]
    for field in fields:
        if isinstance(ordinary.get(field), float):
            for far in (1e308, -1e308):
                made.append((f"{field}={far:g}", record(dict(ordinary, **{field: far}))))
    return made


def log_size(path):
    try:
        return os.path.getsize(path)
    except OSError:
        return 0


def score(db, apply, image, scored, log):
    """The findings of a set of records scored in one statement."""
    db.execute("DELETE FROM records")
    db.executemany("INSERT INTO records VALUES (?, ?)",
                   [(number, record) for number, (_, record) in enumerate(scored)])
    before = log_size(log)
    try:
        results = [row[0] for row in db.execute(
            f"SELECT {apply}(?, record) FROM records ORDER BY id", (image,))]
    except sqlite3.Error as error:
        message = str(error)
        said = "" if re.search(r"[A-Za-z]{3,}.*[A-Za-z]{3,}", message) else " without a message"
        return [("imports but cannot be applied" + said, "", message)]
    warned = log_size(log) > before
    findings = []
    for (name, _), result in zip(scored, results):
        figures = re.findall(r"<(\w+)>([^<]*)</\1>", result or "")
        if not figures and not warned:
            findings.append(("empty result without a warning", name, repr(result)))
        for element, content in figures:
            if element not in FIGURES:
                continue
            try:
                finite = math.isfinite(float(content))
            except ValueError:
                finite = False
            if not finite:
                findings.append(("scores no finite figure", name, f"{element} {content}"))
    return findings


def worker(extension, job, start):
    with open(job, encoding="utf-8") as f:
        job = json.load(f)
    db = connect(extension)
    db.execute("CREATE TEMP TABLE records (id INTEGER, record TEXT)")
    _, importer, apply = FAMILIES[job["family"]]
    fixed = records(db, job["fields"].split(","))
    missing = [r for r in fixed if r[0] == "all missing"]
    present = [r for r in fixed if r[0] != "all missing"]
    log = os.path.join(os.environ["TMPDIR"], "zorTQError.log")
    print(json.dumps({"ready": True}), flush=True)
    for number, (place, value, text) in enumerate(mutants(job["document"])):
        if number < start:
            continue
        try:
            image = db.execute(f"SELECT {importer}(?)", (text,)).fetchone()[0]
        except sqlite3.Error as error:
            image = None
            findings = [] if re.match(r"SQLSTATE \w{5}: ", str(error)) else [
                ("refused without an SQLSTATE", "", str(error))]
            # A refusal is sound for a mutant only: the document as trained must import, or an
            # import that refused everything would pass.
            if number == 0:
                findings.append(("the document as trained is refused", "", str(error)))
        else:
            findings = [("imports as NULL", "", "")] if image is None else []
        if image is not None:
            findings = score(db, apply, image, present, log)
            if not any(f[0].startswith("imports but cannot be applied") for f in findings):
                findings += score(db, apply, image, missing, log)
        print(json.dumps({"number": number, "place": place, "value": value,
                          "imported": image is not None, "findings": findings}), flush=True)
    print(json.dumps({"done": True}), flush=True)


# ---- Driving the workers -------------------------------------------------------------------

def with_preload():
    """The environment of a process that loads the extension: its preloads first, and no leak
    report for the interpreter's own allocations, which live until it ends."""
    env = dict(os.environ)
    preload = os.environ.get("ZOR_SHELL_PRELOAD", "").strip()
    if preload:
        env["LD_PRELOAD"] = preload
        env["ASAN_OPTIONS"] = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"),
                                                     "detect_leaks=0"]))
    return env


def sweep_kind(extension, folder, name, kind, document):
    """Every mutant's outcome for one kind: (mutants, imported, findings)."""
    job = os.path.join(folder, re.sub(r"\W", "_", name) + ".json")
    with open(job, "w", encoding="utf-8") as f:
        json.dump({"family": kind.family, "fields": kind.fields, "document": document}, f)
    scratch = tempfile.mkdtemp(prefix="tmp-", dir=folder)
    count = sum(1 for _ in mutants(document))
    labels = [(place, value) for place, value, _ in mutants(document)]
    findings, imported, start = [], 0, 0
    while start < count:
        process = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--worker",
                                    extension, job, str(start)],
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                   env=dict(os.environ, TMPDIR=scratch))
        lines = queue.Queue()
        threading.Thread(target=lambda: [lines.put(line) for line in process.stdout] +
                         [lines.put(None)], daemon=True).start()
        done = ready = False
        while True:
            try:
                line = lines.get(timeout=MUTANT_SECONDS)
            except queue.Empty:
                process.kill()
                findings.append((name, *labels[start], "takes longer than "
                                 f"{MUTANT_SECONDS} s", "", ""))
                break
            if line is None:
                break
            outcome = json.loads(line)
            if outcome.get("ready"):
                ready = True
                continue
            if outcome.get("done"):
                done = True
                break
            imported += outcome["imported"]
            findings += [(name, outcome["place"], outcome["value"], *f)
                         for f in outcome["findings"]]
            start = outcome["number"] + 1
        stderr = process.communicate()[1]
        if done:
            break
        if not ready:
            raise RuntimeError(f"the worker of the {name} cannot start: {stderr.strip()}")
        if process.returncode is not None and process.returncode != -9:
            tail = " ".join(stderr.strip().splitlines()[-3:])[-300:]
            findings.append((name, *labels[start], f"ends the process ({process.returncode})",
                             "", tail))
        start += 1
    return count, imported, findings


def known_entry(finding):
    kind, place, value, what, record, _ = finding
    for entry in KNOWN:
        if (re.fullmatch(entry.kind, kind) and re.fullmatch(entry.place, place)
                and (entry.values is None or value in entry.values)
                and re.fullmatch(entry.what, what) and re.fullmatch(entry.record, record)):
            return entry
    return None


def report_new(findings):
    """Prints findings grouped by kind, what happens and the place without its number."""
    groups = collections.defaultdict(list)
    for finding in findings:
        kind, place, _, what, _, _ = finding
        groups[(kind, what, re.sub(r"\[\d+\]", "", place))].append(finding)
    for (kind, what, place), members in sorted(groups.items()):
        values = sorted({m[2] for m in members})
        records_hit = sorted({m[4] for m in members if m[4]})
        first = members[0]
        print(f"FINDING: {kind}: {place} = {', '.join(values) or 'unchanged'}: {what}"
              + (f" ({', '.join(records_hit)})" if records_hit else "")
              + f"; {len(members)} cases, such as {first[1]} = {first[2] or 'unchanged'}"
              + (f": {first[5]}" if first[5] else ""))


def report_known(findings):
    for entry in KNOWN:
        members = [f for f in findings if known_entry(f) is entry]
        if members:
            kinds = sorted({m[0] for m in members})
            first = members[0]
            print(f"known: {entry.note}: {len(members)} cases of {', '.join(kinds)}, such as "
                  f"{first[0]}: {first[1]} = {first[2] or 'unchanged'}: {first[3]}"
                  + (f" ({first[4]})" if first[4] else "") + (f": {first[5]}" if first[5] else ""))
        else:
            print(f"GONE: {entry.kind}: {entry.place} = {entry.values}: {entry.what}: "
                  f"{entry.note}; no mutant shows it any more: take it off the list")


def main():
    if sys.argv[1:2] == ["--worker"]:
        worker(sys.argv[2], sys.argv[3], int(sys.argv[4]))
        return 0
    env = with_preload()
    if env.get("LD_PRELOAD", "") != os.environ.get("LD_PRELOAD", ""):
        os.execve(sys.executable, [sys.executable] + sys.argv, env)
    extension, zormine = (os.path.abspath(a) for a in sys.argv[1:3])
    with tempfile.TemporaryDirectory() as folder:
        # The runs and the conversions leave their scratch files and error log in the folder.
        os.environ["TMPDIR"] = tempfile.mkdtemp(prefix="tmp-", dir=folder)
        db = sqlite3.connect(os.path.join(folder, "data.db"))
        db.execute("CREATE TABLE rows (id INTEGER, x1 REAL, x2 REAL, c TEXT, y REAL, k TEXT)")
        db.executemany("INSERT INTO rows VALUES (?, ?, ?, ?, ?, ?)", training_rows())
        # How alike the categories are, for the demographic run's value mapping.
        db.execute("CREATE TABLE similar (a TEXT, b TEXT, similarity REAL)")
        db.executemany("INSERT INTO similar VALUES (?, ?, ?)", [("a", "b", 0.5), ("b", "c", 0.25)])
        db.commit()
        db.close()
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            documents = {name: pool.submit(make_document, extension, zormine, folder, name, kind)
                         for name, kind in KINDS.items()}
            swept = {name: pool.submit(sweep_kind, extension, folder, name, KINDS[name],
                                       documents[name].result()) for name in KINDS}
            outcomes = {name: swept[name].result() for name in KINDS}
    findings = []
    for name, (count, imported, found) in outcomes.items():
        print(f"{name}: {count} documents, {imported} imported, {len(found)} findings")
        findings += found
    if os.environ.get("ZOR_SWEEP_FINDINGS"):
        with open(os.environ["ZOR_SWEEP_FINDINGS"], "w", encoding="utf-8") as f:
            f.writelines(json.dumps(finding) + "\n" for finding in findings)
    known = [f for f in findings if known_entry(f)]
    new = [f for f in findings if not known_entry(f)]
    report_known(known)
    report_new(new)
    gone = [e for e in KNOWN if not any(known_entry(f) is e for f in known)]
    print(f"{len(new)} new findings, {len(known)} known, "
          f"{len(gone)} entries of the known list gone")
    return 1 if new or gone else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Checks that every message the code can raise has a text in the catalogue given as the argument.

It reads each call of a function that raises a message, writes a status or a trace with a message
number, and looks at the argument that carries the number:
  - a number written out must have a text in the catalogue (so must any other four- or five-digit
    number among the arguments);
  - a name must be one of the enumerators of a messages.h file, whose texts check-catalogue.sh
    checks one to one;
  - anything else is a number handed on from elsewhere, and must be listed in FORWARDED below with
    where it comes from, once someone has looked that every value it takes is such an enumerator.
Texts (trace lines given as strings) carry no number and are passed over.
"""
import pathlib
import re
import sys

# The functions that take a message number, and the position of that argument (several for status).
NUMBER_POSITIONS = {
    "iexception": [2], "exception": [2], "itrace": [2], "trace": [2],
    "miningError": [0], "miningWarning": [0], "miningInformation": [0], "fileError": [0],
    "statisticsError": [0], "fatal": [1], "ZORHRTrace": [2],
    "writeStatus": [0, 3, 5], "updateStatusPhase": [0], "updateStatusQuality": [0],
    "updateStatusMessage": [0], "setStatusMessage": [0],
    "reportMessage": [2], "ZORGenerateMessage": [1], "failFirst": [0],
    # The framework's form takes the host call first, the neural runtime's the number.
    "reportError": [0, 1],
}

# Numbers handed on, by file: each is set only from enumerators (where, in the comment).
FORWARDED = {
    "platform/anacore/messages/message_service.h": {"number"},  # the short forms' own argument
    "platform/anacore/messages/message_service.cpp": {"number"},
    "src/framework/host_call.cpp": {"number"},
    "src/framework/apply_driver.cpp": {"number"},  # failFirst's own argument
    "src/framework/messaging.cpp": {"number"},
    "src/framework/locator_helpers.cpp": {"own"},  # the locator helper's own failure number
    "src/framework/dispatch.cpp": {"libraryTable().wrongKindMessage"},  # src/libraries/*_table.cpp
    "src/framework/import_driver.cpp": {"libraryTable().wrongKindMessage"},
    "src/framework/pmml_checks.cpp": {"algorithm.refusal"},  # the algorithm table there
    "src/framework/model_info.cpp": {"found.refusal"},  # the questions there
    "src/engines/tree/foreign_predicate.cpp": {"item.message"},  # the predicate's own checks
    "src/engines/neural/agent.cpp": {"code"},  # the neural runtime's pyx:: enumerators
    "src/engines/neural/training/classify_final_pass.cpp": {"number"},
    # The demographic model's status words, set from its enumerators and by reportPhase.
    "src/engines/demographic/segmentation_model.cpp": {"phase", "ivStatusPhase",
                                                       "ivStatusQualityName"},
    "src/engines/rbf/radial_function.h": {"msgNo"},
    "src/engines/rbf/rbf_model.cpp": {"phaseMessage_", "qualityMessage_", "statusMessage_"},
    "src/engines/rbf/training/region_refinement.cpp": {"message"},
    "src/engines/regression/training/trace.h": {"number"},
}

CALL = re.compile(r"\b(" + "|".join(NUMBER_POSITIONS) + r")\s*\(")
ENUMERATOR = re.compile(r"^ *(k[A-Za-z0-9]+) = ([0-9]{4,5}),", re.M)
NAME = re.compile(r"(?:[A-Za-z_]\w*::)*(k[A-Z]\w*)")
DECLARATION = re.compile(r"^(const\s+)?[A-Za-z_][\w:<>]*\s*[&*]*(\.\.\.)?\s+[A-Za-z_]\w*$")


def call_arguments(text, start):
    """The top-level arguments of the call whose opening parenthesis ends at start."""
    depth, current, found, i = 0, "", [], start
    while i < len(text):
        c = text[i]
        if c == '"':
            end = i + 1
            while text[end] != '"':
                end += 2 if text[end] == "\\" else 1
            current += text[i:end + 1]
            i = end + 1
            continue
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                found.append(current.strip())
                return found
            depth -= 1
        if c == "," and depth == 0:
            found.append(current.strip())
            current = ""
        else:
            current += c
        i += 1
    return found


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    texts = {int(m) for m in re.findall(r"^([0-9]+) ", pathlib.Path(sys.argv[1]).read_text(), re.M)}
    sources = [p for d in ("src", "platform", "tools") for p in sorted((root / d).rglob("*"))
               if p.suffix in (".cpp", ".h")]
    enumerators = {name for p in sources if p.name == "messages.h"
                   for name, _ in ENUMERATOR.findall(p.read_text())}

    faults, calls = [], 0
    for path in sources:
        relative = str(path.relative_to(root))
        text = path.read_text()
        for call in CALL.finditer(text):
            if text[:call.start()].endswith("ZORDTrace::"):
                continue  # a free line of trace, without a number
            arguments = call_arguments(text, call.end())
            if any(DECLARATION.match(a) for a in arguments):
                continue  # the function's own declaration or definition
            calls += 1
            where = f"{relative}:{text.count(chr(10), 0, call.start()) + 1}"
            for argument in arguments:
                if re.fullmatch(r"[0-9]{4,5}", argument) and int(argument) not in texts:
                    faults.append(f"{where}: {argument} has no text")
            positions = NUMBER_POSITIONS[call.group(1)]
            if call.group(1) == "reportError":
                positions = [0] if NAME.fullmatch(arguments[0]) else [1]
            for position in positions:
                if position >= len(arguments):
                    continue
                argument = " ".join(arguments[position].split())
                if re.fullmatch(r"[0-9]+", argument) or '"' in argument:
                    continue  # a number checked above, or a text
                # A choice between numbers is checked branch by branch.
                branches = argument.split("?", 1)[1].split(" : ") if "?" in argument else [argument]
                if all(NAME.fullmatch(b.strip()) for b in branches):
                    faults += [f"{where}: {n} is named in no messages.h"
                               for b in branches for n in NAME.findall(b) if n not in enumerators]
                elif argument not in FORWARDED.get(relative, set()):
                    faults.append(f"{where}: where does the number {argument} come from?")

    if faults:
        print("\n".join(faults))
        sys.exit(1)
    print(f"{calls} calls that raise a message, each with a number that has a text.")


main()

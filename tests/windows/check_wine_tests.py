#!/usr/bin/env python3
"""Checks the test list of a Windows build: every test that starts wine
requires the wine_prefix fixture (so it never runs while the prefix is being
made), and host programs (Python, shell) run natively, never under wine.

    check_wine_tests.py BUILD_DIR CTEST
"""
import json
import os
import subprocess
import sys

WINE_RUN = "wine-run.sh"
REGISTRY_OPTIONS = {"--registry": 2, "--registry-file": 2, "--no-registry": 1}


def properties(test):
    return {p["name"]: p["value"] for p in test.get("properties", [])}


def fixture_names(value):
    return value if isinstance(value, list) else [value]


def program_under_wine(command):
    """The program a wine-run.sh command line runs, or None for its own modes."""
    rest = command[3:]
    if rest and rest[0] in REGISTRY_OPTIONS:
        rest = rest[REGISTRY_OPTIONS[rest[0]]:]
    if not rest or rest[0].startswith("--"):
        return None
    return rest[0]


def script_starts_wine(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as script:
            return WINE_RUN in script.read()
    except OSError:
        return False


def faults(test):
    command, props = test["command"], properties(test)
    found = []
    direct = os.path.basename(command[0]) == WINE_RUN
    if direct:
        program = program_under_wine(command)
        if program is None:
            return found  # the prefix's own set-up and clean-up
        if not program.lower().endswith(".exe"):
            found.append(f"runs the host program {program} under wine")
    if direct or script_starts_wine(command[0]):
        required = fixture_names(props.get("FIXTURES_REQUIRED", []))
        if "wine_prefix" not in required:
            found.append("starts wine without requiring the wine_prefix fixture")
    return found


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: check_wine_tests.py BUILD_DIR CTEST")
    listing = subprocess.run([sys.argv[2], "--show-only=json-v1"], cwd=sys.argv[1], check=True,
                             capture_output=True, text=True).stdout
    tests = json.loads(listing)["tests"]
    problems = [f"{t['name']}: {fault}" for t in tests for fault in faults(t)]
    for problem in problems:
        print(problem)
    wine_tests = sum(1 for t in tests if "wine_prefix" in fixture_names(properties(t).get("FIXTURES_REQUIRED", [])))
    print(f"{len(tests)} tests, {wine_tests} under wine with the prefix fixture, {len(problems)} problems")
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Validates the Arabic question bank in server/data/questions/.

Checks the shape of every question, that ids are unique across all files and that no
question text repeats (compared without diacritics, tatweel or extra spaces), then prints
counts per file, per level and per position of the right option. Exits 1 on any problem.

Usage: scripts/check-questions.py [questions-dir]
"""

import json
import re
import sys
from collections import Counter
from pathlib import Path

LEVELS = ("E", "M", "H")
OPTION_COUNT = 4
# The phone wraps question text at 25 characters a line; past this it no longer fits
# the question body, and options past their limit overflow the button.
MAX_QUESTION_CHARS = 90
MAX_OPTION_CHARS = 30
# Each right-option position should hold about a quarter of the bank.
POSITION_TOLERANCE = 0.03

ARABIC_DIACRITICS = re.compile("[\u0610-\u061a\u064b-\u065f\u0670\u06d6-\u06ed\u0640]")
EASTERN_DIGITS = re.compile("[\u0660-\u0669\u06f0-\u06f9]")
ARABIC_LETTER = re.compile("[\u0621-\u064a]")


def valid_index(value: object) -> bool:
    return isinstance(value, int) and not isinstance(value, bool) \
        and 0 <= value < OPTION_COUNT


def normalise(text: str) -> str:
    text = ARABIC_DIACRITICS.sub("", text)
    text = re.sub(r"\s+", " ", text).strip()
    return text.rstrip("؟?!. ")


class Checker:
    def __init__(self) -> None:
        self.problems: list[str] = []
        self.ids: dict[int, str] = {}
        self.texts: dict[str, str] = {}
        self.levels: Counter = Counter()
        self.positions: Counter = Counter()
        self.total = 0

    def problem(self, where: str, message: str) -> None:
        self.problems.append(f"{where}: {message}")

    def check_file(self, path: Path) -> tuple[int, Counter, Counter] | None:
        try:
            data = json.loads(path.read_text(encoding="utf-8"))
        except (OSError, UnicodeDecodeError, json.JSONDecodeError) as error:
            self.problem(path.name, f"cannot read: {error}")
            return None
        if not isinstance(data, list) or not data:
            self.problem(path.name, "must be a non-empty JSON array")
            return None
        levels: Counter = Counter()
        positions: Counter = Counter()
        for index, item in enumerate(data):
            where = f"{path.name}[{index}]"
            if isinstance(item, dict) and isinstance(item.get("id"), int):
                where += f" id {item['id']}"
            self.check_question(where, item)
            # Counted even when another field is wrong, so the summary matches the file.
            if isinstance(item, dict):
                if item.get("level") in LEVELS:
                    levels[item["level"]] += 1
                if valid_index(item.get("correct")):
                    positions[item["correct"]] += 1
        return len(data), levels, positions

    def check_question(self, where: str, item: object) -> bool:
        if not isinstance(item, dict):
            self.problem(where, "not an object")
            return False
        expected = {"id", "question", "options", "correct", "level", "category"}
        if set(item) != expected:
            missing = sorted(expected - set(item))
            extra = sorted(set(item) - expected)
            self.problem(where, f"fields wrong (missing {missing}, unexpected {extra})")
            return False
        ok = True

        qid = item["id"]
        if not isinstance(qid, int) or isinstance(qid, bool) or qid <= 0:
            self.problem(where, "id must be a positive integer")
            ok = False
        elif qid in self.ids:
            self.problem(where, f"id also used in {self.ids[qid]}")
            ok = False
        else:
            self.ids[qid] = where

        text = item["question"]
        if not isinstance(text, str) or not text.strip():
            self.problem(where, "question text empty")
            ok = False
        else:
            ok &= self.check_text(where, "question", text, MAX_QUESTION_CHARS)
            if not text.endswith("؟"):
                self.problem(where, "question must end with ؟")
                ok = False
            key = normalise(text)
            if key in self.texts:
                self.problem(where, f"same question text as {self.texts[key]}")
                ok = False
            else:
                self.texts[key] = where

        options = item["options"]
        if not isinstance(options, list) or len(options) != OPTION_COUNT:
            self.problem(where, f"needs exactly {OPTION_COUNT} options")
            ok = False
        elif not all(isinstance(o, str) and o.strip() for o in options):
            self.problem(where, "options must be non-empty strings")
            ok = False
        else:
            if len({normalise(o) for o in options}) != OPTION_COUNT:
                self.problem(where, "options must be distinct")
                ok = False
            for option in options:
                ok &= self.check_text(where, "option", option, MAX_OPTION_CHARS)

        if not valid_index(item["correct"]):
            self.problem(where, f"correct must be an index 0-{OPTION_COUNT - 1}")
            ok = False

        if item["level"] not in LEVELS:
            self.problem(where, f"level must be one of {', '.join(LEVELS)}")
            ok = False

        category = item["category"]
        if not isinstance(category, str) or not ARABIC_LETTER.search(category):
            self.problem(where, "category must be an Arabic name")
            ok = False
        return ok

    def check_text(self, where: str, what: str, text: str, limit: int) -> bool:
        ok = True
        if text != text.strip() or "  " in text:
            self.problem(where, f"{what} has stray spaces: {text!r}")
            ok = False
        if EASTERN_DIGITS.search(text):
            self.problem(where, f"{what} uses Eastern digits; write 0-9: {text}")
            ok = False
        if len(text) > limit:
            self.problem(where, f"{what} longer than {limit} characters: {text}")
            ok = False
        return ok


def percent(part: int, whole: int) -> str:
    return f"{100 * part / whole:.1f}%" if whole else "-"


def main() -> int:
    root = Path(__file__).resolve().parent.parent
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else root / "server/data/questions"
    files = sorted(folder.glob("*.json"))
    if not files:
        print(f"no question files in {folder}", file=sys.stderr)
        return 1

    checker = Checker()
    print(f"{'file':<24}{'count':>6}   {'E':>4}{'M':>4}{'H':>4}   "
          f"{'0':>4}{'1':>4}{'2':>4}{'3':>4}")
    for path in files:
        result = checker.check_file(path)
        if result is None:
            continue
        count, levels, positions = result
        checker.total += count
        checker.levels.update(levels)
        checker.positions.update(positions)
        print(f"{path.name:<24}{count:>6}   "
              + "".join(f"{levels[lv]:>4}" for lv in LEVELS) + "   "
              + "".join(f"{positions[p]:>4}" for p in range(OPTION_COUNT)))

    total = checker.total
    counted = sum(checker.positions.values())
    print(f"\ntotal questions: {total}")
    print("levels:    " + "  ".join(
        f"{lv} {checker.levels[lv]} ({percent(checker.levels[lv], total)})"
        for lv in LEVELS))
    print("positions: " + "  ".join(
        f"{p}: {checker.positions[p]} ({percent(checker.positions[p], counted)})"
        for p in range(OPTION_COUNT)))

    # A bank too small to spread evenly (a fixture, a new file on its own) is not judged.
    if counted >= 40:
        for p in range(OPTION_COUNT):
            share = checker.positions[p] / counted
            if abs(share - 1 / OPTION_COUNT) > POSITION_TOLERANCE:
                checker.problem("bank", f"right option at index {p} in "
                                f"{100 * share:.1f}% of questions (want 25% ± 3%)")

    for problem in checker.problems:
        print(f"PROBLEM {problem}", file=sys.stderr)
    if checker.problems:
        print(f"\n{len(checker.problems)} problem(s)", file=sys.stderr)
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())

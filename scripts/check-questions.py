#!/usr/bin/env python3
"""Checks the Arabic question bank in server/data/questions/ (or the folder given).

The check itself lives in the server (`qilaa-server check-bank`), so that the bank a
server refuses and the bank this script refuses are always the same; this runs it from
the build folder, building the server first when it is missing.

Usage: scripts/check-questions.py [questions-dir] [--data DIR]
"""

import os
import subprocess
import sys
from pathlib import Path


def main() -> int:
    root = Path(__file__).resolve().parent.parent
    args = sys.argv[1:]
    folder = root / "server/data/questions"
    if args and not args[0].startswith("--"):
        folder = Path(args.pop(0))
    server = Path(os.environ.get("QILAA_SERVER", root / "build/bin/qilaa-server"))
    if not server.exists():
        built = subprocess.run(["cmake", "--build", "--preset", "default", "--target", "qilaa-server"], cwd=root)
        if built.returncode != 0 or not server.exists():
            print(f"cannot build {server}; run `make build` first", file=sys.stderr)
            return 1
    return subprocess.run([str(server), "check-bank", "--question-bank", str(folder), *args]).returncode


if __name__ == "__main__":
    sys.exit(main())

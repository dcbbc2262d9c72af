#!/usr/bin/env python3
"""Resident memory of a running process by mapping: mem_by_mapping.py PID [--line]

Groups /proc/PID/smaps into the GL stack's file-backed code and data (LLVM, Mesa and the GL dispatch libraries),
OpenAL's library, other files, and anonymous memory (heaps of the game, Mesa, LLVM and OpenAL, thread stacks).
"controlled" is the resident memory less the file-backed GL libraries: what a program can change by what it loads
and draws. With --line it prints one line of name=MiB pairs for the benchmark scripts."""
import re
import sys

GROUPS = [
    ("llvm", re.compile(r"libLLVM")),
    ("mesa", re.compile(r"(_dri\.so|libgallium|libglapi|libGLX|libGL\.|libGLdispatch|libOpenGL|libEGL|libGLU)")),
    ("openal", re.compile(r"libopenal")),
]


def by_mapping(pid):
    sizes = {"llvm": 0, "mesa": 0, "openal": 0, "files": 0, "anon": 0}
    group = "anon"
    with open(f"/proc/{pid}/smaps") as smaps:
        for line in smaps:
            head = line.split()
            if re.match(r"^[0-9a-f]+-[0-9a-f]+ ", line):
                path = head[5] if len(head) > 5 else ""
                group = "anon"
                if path.startswith("/"):
                    group = next((name for name, pattern in GROUPS if pattern.search(path)), "files")
            elif head[0] == "Rss:":
                sizes[group] += int(head[1])
    mib = {k: v / 1024 for k, v in sizes.items()}
    mib["rss"] = sum(mib[k] for k in ("llvm", "mesa", "openal", "files", "anon"))
    mib["controlled"] = mib["rss"] - mib["llvm"] - mib["mesa"]
    return mib


def main():
    mib = by_mapping(sys.argv[1])
    if "--line" in sys.argv:
        print(" ".join(f"{k}={v:.1f}" for k, v in mib.items()))
    else:
        for k, v in mib.items():
            print(f"{k:>10} {v:8.1f} MiB")


if __name__ == "__main__":
    main()

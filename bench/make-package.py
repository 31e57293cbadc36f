#!/usr/bin/env python3
"""Makes a benchmark package, deterministic from a seed.

The tree: a binary of mixed compressibility (a third random, two thirds repetitive text), the
test product as quon.exe, and small text files, 20 to a directory, in nested directories. At the
default 63 MiB that is a 40 MiB binary and 3,000 files in 150 directories, about 17 MiB as .tgz;
other sizes scale every part.

Writes into OUT: tree/, quon-6.36.2.tgz (GNU tar, ustar format, gzip -6), its sha256sum reference
quon-6.36.2.tgz.sha256, and manifest.txt (one line per directory "d PATH" or file "f SIZE PATH",
in archive order) for the file-creation floor.
"""
import argparse
import hashlib
import os
import random
import shutil
import subprocess

WORDS = ("update package network quon node route peer stream buffer header archive block "
         "member install verify launch console progress session channel frame window").split()


def text(rng, size):
    lines = []
    total = 0
    while total < size:
        line = " ".join(rng.choice(WORDS) for _ in range(rng.randint(4, 12))) + "\n"
        lines.append(line)
        total += len(line)
    return "".join(lines).encode()[:size]


def write_binary(rng, path, size):
    chunk = 64 * 1024
    phrase = text(rng, 4096)
    with open(path, "wb") as out:
        written = 0
        index = 0
        while written < size:
            n = min(chunk, size - written)
            if index % 3 == 0:
                out.write(rng.randbytes(n))
            else:
                out.write((phrase * (n // len(phrase) + 1))[:n])
            written += n
            index += 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--size-mib", type=int, default=63)
    parser.add_argument("--seed", type=int, default=6362)
    parser.add_argument("--product", required=True, help="the test product to ship as quon.exe")
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    scale = args.size_mib / 63.0
    rng = random.Random(args.seed)
    tree = os.path.join(args.out, "tree")
    shutil.rmtree(args.out, ignore_errors=True)
    os.makedirs(tree)

    shutil.copyfile(args.product, os.path.join(tree, "quon.exe"))
    os.chmod(os.path.join(tree, "quon.exe"), 0o755)
    os.makedirs(os.path.join(tree, "data"))
    write_binary(rng, os.path.join(tree, "data", "payload.bin"), int(40 * 1024 * 1024 * scale))

    directories = max(1, round(150 * scale))
    files = max(1, round(3000 * scale))
    # Chains of nested directories, ten deep.
    paths = []
    for d in range(directories):
        parent = paths[d - 1] if d % 10 else os.path.join("docs", "part%02d" % (d // 10))
        paths.append(os.path.join(parent, "level%02d" % (d % 10)))
    for d, path in enumerate(paths):
        os.makedirs(os.path.join(tree, path), exist_ok=True)
    for f in range(files):
        path = os.path.join(tree, paths[f % directories], "note%04d.txt" % f)
        with open(path, "wb") as out:
            out.write(text(rng, rng.randint(1024, 14 * 1024)))

    package = os.path.join(args.out, "quon-6.36.2.tgz")
    tar = subprocess.run(["tar", "--format=ustar", "--sort=name", "--mtime=@0", "--owner=0",
                          "--group=0", "--numeric-owner", "-cf", "-", "-C", tree, "."],
                         check=True, stdout=subprocess.PIPE).stdout
    with open(package, "wb") as out:
        out.write(subprocess.run(["gzip", "-6", "-n"], input=tar, check=True,
                                 stdout=subprocess.PIPE).stdout)
    digest = hashlib.sha256(open(package, "rb").read()).hexdigest()
    with open(package + ".sha256", "w") as out:
        out.write("%s  quon-6.36.2.tgz\n" % digest)

    listing = subprocess.run(["tar", "-tvzf", package], check=True, stdout=subprocess.PIPE,
                             text=True).stdout
    with open(os.path.join(args.out, "manifest.txt"), "w") as out:
        for line in listing.splitlines():
            fields = line.split(None, 5)
            kind, size, name = fields[0][0], fields[2], fields[5]
            if kind == "d":
                out.write("d %s\n" % name.rstrip("/"))
            elif kind == "-":
                out.write("f %s %s\n" % (size, name))

    unpacked = sum(os.path.getsize(os.path.join(r, n)) for r, _, ns in os.walk(tree) for n in ns)
    print("%s: %.1f MiB unpacked, %.1f MiB packed, %d files" %
          (package, unpacked / 2**20, os.path.getsize(package) / 2**20, files + 2))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""The updater's benchmark: the real programs, side by side, against nginx on loopback.

Everything runs inside a private user, network and mount namespace: only loopback, a hosts file
bind-mounted over /etc/hosts that sends the update host to 127.0.0.1, and nginx on 127.0.0.1:80.
Each comparison runs every program once to warm up, then RUNS times more, alternating the order
from one round to the next; a ratio is the median of the per-round ratios. Peak RSS comes from
/usr/bin/time -v. Every run is checked: the console, and the tree it left against the package's.

  (a) the native updater (download, verify, extract) against curl + sha256sum -c + tar -xzf;
  (b) the Windows build under Wine against a file-creation floor under Wine;
  (c) extraction alone: quon-untar against tar -xzf and bsdtar -xzf;
  (d) the native updater and quon-untar at 16, 63 and 256 MiB unpacked.

Usage: run-bench.py --native TREE --windows TREE --cache DIR [--runs N] [--parts abcd]

The packages are made once by make-package.py and kept in DIR with a stamp of what made them.
Exit status: 0 when every run passed its checks (targets met or not), 1 otherwise.
"""
import argparse
import filecmp
import hashlib
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "tests", "support"))
import private_namespace  # noqa: E402
from private_namespace import Failure, check, windows_path  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
WINE_RUN = os.path.join(ROOT, "cmake", "wine-run")
URL_PATH = "/mirendos/6.36.2/quon-6.36.2.tgz"
PACKAGE = "quon-6.36.2.tgz"
REFERENCE = PACKAGE + ".sha256"
DOWNLOADED = "quon.tgz"
SEED = 6362
MAIN_SIZE = 63  # MiB unpacked: the package of (a) to (c), and the middle size of (d)
SIZES = (16, MAIN_SIZE, 256)
MIB = 1024 * 1024
TIMEOUT = 600  # any one run, or any one wait

TARGETS = {
    "a": 0.6,   # updater / pipeline
    "b": 1.3,   # updater under Wine / floor under Wine
    "c": 0.9,   # quon-untar / bsdtar
    "rss": 16,  # MiB above the package's size
    "d": 4.5,   # 256 MiB time / 63 MiB time
}


def read_text(path):
    with open(path, "rb") as f:
        return f.read().decode("utf-8", errors="replace")


def sha256_file(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for piece in iter(lambda: f.read(1 << 20), b""):
            digest.update(piece)
    return digest.hexdigest()


# ---- builds and packages -----------------------------------------------------------------------

class Build:
    def __init__(self, tree, windows):
        self.tree = os.path.realpath(tree)
        self.windows = windows
        suffix = ".exe" if windows else ""
        self.updater = os.path.join(self.tree, "app", "updater" + suffix)
        self.untar = os.path.join(self.tree, "tools", "quon-untar" + suffix)
        self.floor = os.path.join(self.tree, "bench", "quon-bench-floor" + suffix)
        self.product = os.path.join(self.tree, "tests", "e2e", "product", "quon.exe")
        self.name = "windows" if windows else "native"
        for path in (self.updater, self.untar, self.floor, self.product):
            check(os.path.isfile(path), f"{path} is missing: build the {self.name} tree first")
        self.host = None
        with open(os.path.join(self.tree, "CMakeCache.txt")) as cache:
            for line in cache:
                if line.startswith("QUON_UPDATE_HOST:"):
                    self.host = line.split("=", 1)[1].strip()
        check(self.host, f"no QUON_UPDATE_HOST in {self.tree}/CMakeCache.txt")


class Package:
    """One generated package: tree/, the .tgz, its reference and the manifest, in dir."""

    def __init__(self, directory):
        self.dir = directory
        self.tree = os.path.join(directory, "tree")
        self.tgz = os.path.join(directory, PACKAGE)
        self.reference = os.path.join(directory, REFERENCE)
        self.manifest_path = os.path.join(directory, "manifest.txt")
        self.size = os.path.getsize(self.tgz)
        self.entries = []  # (kind, size, relative path), archive order
        with open(self.manifest_path) as f:
            for line in f:
                fields = line.rstrip("\n").split(" ", 2)
                if fields[0] == "d":
                    path = " ".join(fields[1:])
                    if path != ".":
                        self.entries.append(("d", 0, os.path.normpath(path)))
                else:
                    self.entries.append(("f", int(fields[1]), os.path.normpath(fields[2])))
        self.unpacked = sum(size for _, size, _ in self.entries)
        self.files = sum(1 for kind, _, _ in self.entries if kind == "f")
        self.digest = read_text(self.reference).split()[0]


def ensure_package(cache, build, size):
    """Made once per build (its product is inside) and size; remade when anything that made it
    changed."""
    directory = os.path.join(cache, "packages", f"{build.name}-{size}")
    generator = os.path.join(HERE, "make-package.py")
    stamp = "\n".join([f"generator {sha256_file(generator)}", f"size {size}", f"seed {SEED}",
                       f"product {sha256_file(build.product)}"]) + "\n"
    stamp_path = os.path.join(directory, "stamp.txt")
    if os.path.exists(stamp_path) and read_text(stamp_path) == stamp:
        return Package(directory)
    print(f"making the {size} MiB package with the {build.name} product in {directory}",
          flush=True)
    subprocess.run([sys.executable, generator, "--size-mib", str(size), "--seed", str(SEED),
                    "--product", build.product, "--out", directory], check=True)
    with open(stamp_path, "w") as f:
        f.write(stamp)
    return Package(directory)


def check_tree(root, package, contents=True, extra=()):
    """root holds exactly the package's tree (plus the names in extra), file sizes as listed;
    with contents, byte for byte as the generator's tree."""
    expected = {path: (kind, size) for kind, size, path in package.entries}
    found = {}
    for directory, dirs, files in os.walk(root):
        for name in dirs:
            path = os.path.relpath(os.path.join(directory, name), root)
            found[path] = ("d", 0)
        for name in files:
            full = os.path.join(directory, name)
            found[os.path.relpath(full, root)] = ("f", os.path.getsize(full))
    for name in extra:
        found.pop(name, None)
    missing = sorted(set(expected) - set(found))
    surplus = sorted(set(found) - set(expected))
    check(not missing, f"{root}: missing {missing[:5]} ({len(missing)} in all)")
    check(not surplus, f"{root}: not in the package: {surplus[:5]} ({len(surplus)} in all)")
    wrong = [p for p in expected if expected[p] != found[p]]
    check(not wrong, f"{root}: wrong size: {wrong[:5]} ({len(wrong)} in all)")
    if contents:
        differ = [p for kind, _, p in package.entries if kind == "f" and not filecmp.cmp(
            os.path.join(root, p), os.path.join(package.tree, p), shallow=False)]
        check(not differ, f"{root}: contents differ: {differ[:5]} ({len(differ)} in all)")


# ---- processes ---------------------------------------------------------------------------------

def process_table():
    """pid -> (parent pid, command line) of every process that can be read."""
    table = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                command = f.read().replace(b"\0", b" ").decode(errors="replace").strip()
        except OSError:
            continue
        fields = stat[stat.rindex(")") + 2:].split()
        table[int(entry)] = (int(fields[1]), fields[0], command)
    return table


def descendants(table, root):
    below = {}
    for pid, (parent, _, _) in table.items():
        below.setdefault(parent, []).append(pid)
    found, todo = [], list(below.get(root, []))
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo.extend(below.get(pid, []))
    return found


def reap():
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


# ---- the sandbox -------------------------------------------------------------------------------

class Sandbox:
    """The namespace's set-up: loopback, hosts file, nginx, Wine's private server directory;
    close() stops everything it started, whatever happened before."""

    def __init__(self, work, host):
        self.work = work
        self.nginx = None
        self.wine_prefix = None
        private_namespace.become_subreaper()
        private_namespace.isolate_host(work, host)
        private_namespace.private_wine_server(work)
        self.web_root = os.path.join(work, "www")
        os.makedirs(os.path.dirname(self.web_root + URL_PATH))

    def start_nginx(self):
        self.nginx = private_namespace.start_nginx(
            os.path.join(HERE, "nginx.conf"), os.path.join(self.work, "nginx"), self.web_root,
            os.path.join(self.work, "nginx.out"), 60)

    def publish(self, package):
        """The package nginx serves from now on."""
        link = self.web_root + URL_PATH
        fresh = link + ".new"
        if os.path.lexists(fresh):
            os.remove(fresh)
        os.symlink(package.tgz, fresh)
        os.replace(fresh, link)

    def start_wine(self, prefix):
        """A persistent wineserver for the prefix, so that every run finds it warm, as the
        Windows services it starts. The prefix is made on first use, before that server."""
        self.wine_prefix = prefix
        env = self.wine_env()
        first = subprocess.run([WINE_RUN, prefix, "cmd", "/c", "exit"], env=env,
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, timeout=TIMEOUT)
        check(first.returncode == 0, f"Wine does not start in {prefix}")
        subprocess.run(["wineserver", "-w"], env=env, timeout=TIMEOUT)
        subprocess.run(["wineserver", "-p"], env=env, check=True, timeout=TIMEOUT)

    def wine_env(self):
        return dict(os.environ, WINEPREFIX=self.wine_prefix, WINEDEBUG="-all")

    def resident(self, table, pid):
        """nginx and its workers, the wineserver and the Windows services it keeps."""
        parent, _, command = table[pid]
        if self.nginx is not None and (pid == self.nginx.pid or parent == self.nginx.pid):
            return True
        return "wineserver" in command or command.lower().startswith("c:\\windows\\")

    def wait_for_leftovers(self, what):
        """Waits for what a run left behind: the product it started, and the product's own
        console under Wine."""
        deadline = time.monotonic() + TIMEOUT
        while True:
            reap()
            table = process_table()
            left = [pid for pid in descendants(table, os.getpid())
                    if pid in table and table[pid][1] != "Z" and not self.resident(table, pid)]
            if not left:
                return
            check(time.monotonic() < deadline, f"after {what}, still running: " +
                  "; ".join(f"{pid} {table[pid][2]}" for pid in left))
            time.sleep(0.01)

    def close(self):
        if self.wine_prefix is not None:
            subprocess.run(["wineserver", "-k"], env=self.wine_env(), stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
        if self.nginx is not None and self.nginx.poll() is None:
            self.nginx.terminate()
            try:
                self.nginx.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.nginx.kill()
                self.nginx.wait()
        for _ in range(100):
            table = process_table()
            left = [pid for pid in descendants(table, os.getpid()) if pid in table]
            if not left:
                break
            for pid in left:
                if table[pid][1] == "Z":
                    try:
                        os.waitpid(pid, 0)
                    except ChildProcessError:
                        pass
                else:
                    try:
                        os.kill(pid, signal.SIGKILL)
                    except ProcessLookupError:
                        pass
            time.sleep(0.05)


# ---- one program, run many times ---------------------------------------------------------------

class Subject:
    """A program as one comparison runs it: prepare() makes a fresh place for one run and returns
    the command and its working directory; verify() checks what the run did."""

    def __init__(self, label, package):
        self.label = label
        self.package = package
        self.seconds = []
        self.rss_kib = []

    def prepare(self, place):
        raise NotImplementedError

    def verify(self, place, code, output, sandbox):
        raise NotImplementedError


def fresh(directory):
    shutil.rmtree(directory, ignore_errors=True)
    os.makedirs(directory)
    return directory


class NativeUpdater(Subject):
    def __init__(self, build, package, label="updater"):
        super().__init__(label, package)
        self.build = build

    def prepare(self, place):
        install = fresh(os.path.join(place, "install"))
        shutil.copy2(self.build.updater, os.path.join(install, "updater"))
        shutil.copy(self.package.reference, os.path.join(install, REFERENCE))
        return [os.path.join(install, "updater")], install

    def verify(self, place, code, output, sandbox):
        install = os.path.join(place, "install")
        check(code == 0, f"the updater exited with {code}:\n{output}")
        lines = output.split("\n")
        check(lines[:3] == [f"resolving {self.build.host}", f"connecting to {self.build.host}",
                            "sending request"], f"the updater's first lines: {lines[:3]}")
        check(lines[3].endswith("downloading 100% complete") and lines[4] == "uncompressing" and
              "press any key to exit" not in output, f"the updater's console:\n{output}")
        sandbox.wait_for_leftovers(self.label)
        started = os.path.join(install, "started.txt")
        check(os.path.exists(started), "the updater did not start the product")
        check_tree(install, self.package,
                   extra=("updater", "updater.exe", REFERENCE, DOWNLOADED, "started.txt"))


class WineUpdater(NativeUpdater):
    def prepare(self, place):
        install = fresh(os.path.join(place, "install"))
        shutil.copy2(self.build.updater, os.path.join(install, "updater.exe"))
        shutil.copy(self.package.reference, os.path.join(install, REFERENCE))
        return [WINE_RUN, wine_prefix, os.path.join(install, "updater.exe")], install


class Pipeline(Subject):
    """curl -o quon.tgz URL && sha256sum -c … && tar -xzf quon.tgz -C dest."""

    def __init__(self, build, package):
        super().__init__("curl + sha256sum -c + tar -xzf", package)
        self.url = f"http://{build.host}{URL_PATH}"

    def prepare(self, place):
        work = fresh(os.path.join(place, "pipeline"))
        os.mkdir(os.path.join(work, "dest"))
        with open(os.path.join(work, "quon.tgz.sha256"), "w") as f:
            f.write(f"{self.package.digest}  {DOWNLOADED}\n")
        script = (f"curl -s -f -o {DOWNLOADED} {self.url} && "
                  f"sha256sum -c --quiet quon.tgz.sha256 && tar -xzf {DOWNLOADED} -C dest")
        return ["sh", "-c", script], work

    def verify(self, place, code, output, sandbox):
        check(code == 0, f"the pipeline exited with {code}:\n{output}")
        check_tree(os.path.join(place, "pipeline", "dest"), self.package)


class Extractor(Subject):
    """A program that extracts the saved package into an empty directory."""

    def __init__(self, label, package, command, windows=False):
        super().__init__(label, package)
        self.command = command  # a function of (package path, destination)
        self.windows = windows

    def prepare(self, place):
        dest = fresh(os.path.join(place, "dest"))
        tgz = self.package.tgz
        if self.windows:
            tgz, dest = windows_path(tgz), windows_path(dest)
        return self.command(tgz, dest), place

    def verify(self, place, code, output, sandbox):
        check(code == 0, f"{self.label} exited with {code}:\n{output}")
        sandbox.wait_for_leftovers(self.label)
        check_tree(os.path.join(place, "dest"), self.package)


class Floor(Subject):
    def __init__(self, label, package, build):
        super().__init__(label, package)
        self.build = build

    def prepare(self, place):
        dest = fresh(os.path.join(place, "dest"))
        if self.build.windows:
            return [WINE_RUN, wine_prefix, self.build.floor,
                    windows_path(self.package.manifest_path), windows_path(dest)], place
        return [self.build.floor, self.package.manifest_path, dest], place

    def verify(self, place, code, output, sandbox):
        check(code == 0, f"{self.label} exited with {code}:\n{output}")
        sandbox.wait_for_leftovers(self.label)
        check_tree(os.path.join(place, "dest"), self.package, contents=False)


# The Wine prefix of the runs under Wine, set once inside the namespace.
wine_prefix = None


def run_once(subject, place, sandbox, record):
    command, cwd = subject.prepare(place)
    os.sync()  # the last run's dirty pages go out now, not during this one
    rss_path = os.path.join(place, "time.txt")
    out_path = os.path.join(place, "stdout.txt")
    with open(out_path, "wb") as out:
        started = time.perf_counter()
        process = subprocess.Popen(["/usr/bin/time", "-v", "-o", rss_path] + command, cwd=cwd,
                                   stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT)
        # A blocking wait: wait(timeout=...) polls, in steps of up to 50 ms.
        watchdog = threading.Timer(TIMEOUT, process.kill)
        watchdog.start()
        code = process.wait()
        seconds = time.perf_counter() - started
        watchdog.cancel()
    check(seconds < TIMEOUT, f"{subject.label} still ran after {TIMEOUT} s")
    output = read_text(out_path)
    rss = re.search(r"Maximum resident set size \(kbytes\): (\d+)", read_text(rss_path))
    check(rss is not None, f"no peak RSS from /usr/bin/time for {subject.label}")
    subject.verify(place, code, output, sandbox)
    if record:
        subject.seconds.append(seconds)
        subject.rss_kib.append(int(rss.group(1)))


def compare(subjects, runs, work, sandbox, name):
    """One warm-up run of each, then runs rounds, the order reversed every other round."""
    places = {}
    for i, subject in enumerate(subjects):
        places[subject] = os.path.join(work, name, str(i))
        os.makedirs(places[subject], exist_ok=True)
    rounds = [(subjects, False)] + [
        (subjects if i % 2 == 0 else list(reversed(subjects)), True) for i in range(runs)]
    for order, record in rounds:
        for subject in order:
            if isinstance(subject, (NativeUpdater, Pipeline)):
                sandbox.publish(subject.package)  # what this one downloads
            run_once(subject, places[subject], sandbox, record)
    for subject in subjects:
        shutil.rmtree(places[subject], ignore_errors=True)


def ratio(a, b):
    return statistics.median(x / y for x, y in zip(a.seconds, b.seconds))


def mib(kib):
    return kib / 1024


def show(subject):
    print(f"    {subject.label:<44} median {statistics.median(subject.seconds):7.3f} s"
          f"   peak RSS {mib(max(subject.rss_kib)):6.1f} MiB"
          f"   (runs {' '.join(f'{s:.3f}' for s in subject.seconds)})")


def show_ratio(text, value):
    print(f"    {text:<44} {value:7.2f}  (median of per-round ratios)")


# ---- the parts ---------------------------------------------------------------------------------

class Results:
    def __init__(self):
        self.lines = []

    def target(self, text, met, figure):
        self.lines.append(f"target {text}: {'met' if met else 'MISSED'} ({figure})")


def rss_target(results, part, subject):
    peak = mib(max(subject.rss_kib))
    limit = subject.package.size / MIB + TARGETS["rss"]
    results.target(f"({part}) {subject.label} peak RSS <= package + {TARGETS['rss']} MiB",
                   peak <= limit, f"{peak:.1f} MiB, limit {limit:.1f} MiB")


def describe(package):
    return (f"{package.unpacked / MIB:.1f} MiB unpacked in {package.files} files, "
            f"{package.size / MIB:.1f} MiB .tgz")


def part_a(native, packages, runs, work, sandbox, results):
    package = packages[("native", MAIN_SIZE)]
    print(f"(a) end to end, native: {describe(package)}", flush=True)
    updater = NativeUpdater(native, package)
    pipeline = Pipeline(native, package)
    compare([updater, pipeline], runs, work, sandbox, "a")
    show(updater)
    show(pipeline)
    value = ratio(updater, pipeline)
    show_ratio("updater / pipeline", value)
    results.target(f"(a) updater <= {TARGETS['a']} x pipeline", value <= TARGETS["a"],
                   f"{value:.2f}")
    rss_target(results, "a", updater)


def part_b(windows, packages, runs, work, sandbox, results):
    package = packages[("windows", MAIN_SIZE)]
    print(f"(b) end to end, Windows build under Wine: {describe(package)}", flush=True)
    updater = WineUpdater(windows, package, "updater.exe under Wine")
    untar = Extractor("quon-untar.exe under Wine (extraction alone)", package,
                      lambda tgz, dest: [WINE_RUN, wine_prefix, windows.untar, tgz, dest],
                      windows=True)
    floor = Floor("floor under Wine (creates the files only)", package, windows)
    compare([updater, untar, floor], runs, work, sandbox, "b")
    for subject in (updater, untar, floor):
        show(subject)
    value = ratio(updater, floor)
    show_ratio("updater.exe / floor", value)
    show_ratio("quon-untar.exe / floor", ratio(untar, floor))
    results.target(f"(b) updater under Wine <= {TARGETS['b']} x floor", value <= TARGETS["b"],
                   f"{value:.2f}")
    rss_target(results, "b", updater)


def part_c(native, packages, runs, work, sandbox, results):
    package = packages[("native", MAIN_SIZE)]
    print(f"(c) extraction alone, native: {describe(package)}", flush=True)
    untar = Extractor("quon-untar", package, lambda tgz, dest: [native.untar, tgz, dest])
    tar = Extractor("tar -xzf", package, lambda tgz, dest: ["tar", "-xzf", tgz, "-C", dest])
    bsdtar = Extractor("bsdtar -xzf", package,
                       lambda tgz, dest: ["bsdtar", "-xzf", tgz, "-C", dest])
    floor = Floor("floor (creates the files only)", package, native)
    compare([untar, tar, bsdtar, floor], runs, work, sandbox, "c")
    for subject in (untar, tar, bsdtar, floor):
        show(subject)
    show_ratio("quon-untar / tar -xzf", ratio(untar, tar))
    value = ratio(untar, bsdtar)
    show_ratio("quon-untar / bsdtar -xzf", value)
    results.target(f"(c) quon-untar <= {TARGETS['c']} x bsdtar", value <= TARGETS["c"],
                   f"{value:.2f}")
    rss_target(results, "c", untar)


def part_d(native, packages, runs, work, sandbox, results):
    print("(d) sizes, native: " + "; ".join(
        f"{size} MiB: {describe(packages[('native', size)])}" for size in SIZES), flush=True)
    updaters = {size: NativeUpdater(native, packages[("native", size)], f"updater, {size} MiB")
                for size in SIZES}
    untars = {size: Extractor(f"quon-untar, {size} MiB", packages[("native", size)],
                              lambda tgz, dest: [native.untar, tgz, dest]) for size in SIZES}
    subjects = [updaters[s] for s in SIZES] + [untars[s] for s in SIZES]
    compare(subjects, runs, work, sandbox, "d")
    for subject in subjects:
        show(subject)
    for kind, group in (("updater", updaters), ("quon-untar", untars)):
        for size in SIZES:
            if size != MAIN_SIZE:
                size_ratio = packages[("native", size)].unpacked / packages[
                    ("native", MAIN_SIZE)].unpacked
                show_ratio(f"{kind}: {size} MiB / {MAIN_SIZE} MiB (size x {size_ratio:.2f})",
                           ratio(group[size], group[MAIN_SIZE]))
    big = ratio(updaters[256], updaters[MAIN_SIZE])
    results.target(f"(d) updater at 256 MiB <= {TARGETS['d']} x at {MAIN_SIZE} MiB",
                   big <= TARGETS["d"], f"{big:.2f}")
    for size in SIZES:
        rss_target(results, "d", updaters[size])


# ---- main --------------------------------------------------------------------------------------

def needed(parts):
    wanted = set()
    if "a" in parts or "c" in parts:
        wanted.add(("native", MAIN_SIZE))
    if "b" in parts:
        wanted.add(("windows", MAIN_SIZE))
    if "d" in parts:
        wanted.update(("native", size) for size in SIZES)
    return sorted(wanted)


def inside(options):
    global wine_prefix
    native = Build(options.native, False)
    windows = Build(options.windows, True) if "b" in options.parts else None
    packages = {key: Package(os.path.join(options.cache, "packages", f"{key[0]}-{key[1]}"))
                for key in needed(options.parts)}
    work = fresh(os.path.join(options.cache, "work"))
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    sandbox = None
    results = Results()
    try:
        sandbox = Sandbox(work, native.host)
        sandbox.start_nginx()
        if windows is not None:
            check(windows.host == native.host, "the two builds have different update hosts")
            wine_prefix = os.path.join(options.cache, "wineprefix")
            print(f"starting Wine in {wine_prefix} (made on first use)", flush=True)
            sandbox.start_wine(wine_prefix)
        print(f"{options.runs} runs after a warm-up, order alternating; times are wall clock",
              flush=True)
        steps = {"a": (part_a, native), "b": (part_b, windows), "c": (part_c, native),
                 "d": (part_d, native)}
        for part in "abcd":
            if part in options.parts:
                function, build = steps[part]
                function(build, packages, options.runs, work, sandbox, results)
    except Failure as failure:
        print(f"FAILED: {failure}")
        return 1
    finally:
        if sandbox is not None:
            sandbox.close()
    shutil.rmtree(work, ignore_errors=True)
    print()
    for line in results.lines:
        print(line)
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--native", required=True, help="the native-release build tree")
    parser.add_argument("--windows", required=True, help="the windows build tree")
    parser.add_argument("--cache", required=True, help="packages, Wine prefix, scratch space")
    parser.add_argument("--runs", type=int, default=5, help="timed runs after the warm-up")
    parser.add_argument("--parts", default="abcd", help="any of a, b, c, d")
    parser.add_argument("--inside", action="store_true", help=argparse.SUPPRESS)
    options = parser.parse_args()
    if options.runs < 1 or not options.parts or set(options.parts) - set("abcd"):
        parser.error("--runs takes a positive number, --parts letters of abcd")
    options.cache = os.path.realpath(options.cache)
    if options.inside:
        return inside(options)

    try:
        builds = {"native": Build(options.native, False)}
        if "b" in options.parts:
            builds["windows"] = Build(options.windows, True)
        for name, size in needed(options.parts):
            ensure_package(options.cache, builds[name], size)
    except Failure as failure:
        print(f"FAILED: {failure}")
        return 1
    reason = private_namespace.missing()
    if reason is not None:
        print("FAILED: no private user, network and mount namespace here (unshare --user "
              f"--map-root-user --net --mount: {reason})")
        return 1
    return private_namespace.enter(__file__)


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""End-to-end runs of the real updater against a real HTTP server.

Each run plays one scenario inside a private user, network and mount namespace: only loopback, a
hosts file bind-mounted over /etc/hosts that sends the update host to 127.0.0.1, and nginx (or,
for a response that breaks the rules, raw_server.py) on 127.0.0.1:80. The updater is the native build's
ELF or, with --wine-run, the PE32 under Wine. The faults are made in the namespace as well: a
read-only bind mount or a small tmpfs as the install directory, a hosts file without the update
host, no server at all, an old quon.exe that cannot be deleted for a while.

Every run compares the scenario's directory before and after, apart from the install directory,
and the test product records each start outside the install directory too: so a failure shows
both that nothing was written elsewhere and that nothing was started.

Usage: run-e2e.py SCENARIO --updater FILE --product FILE --host NAME --work DIR
                  [--wine-run FILE --wine-prefix DIR --holder FILE]

--holder is the Windows program that keeps a file open for a while (holder/).

Exit status: 0 passed, 1 failed, 77 skipped (no user namespaces here). The scenario's files stay
in DIR/SCENARIO for a look after a failure; the next run starts it afresh.
"""
import argparse
import errno
import gzip
import hashlib
import io
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tarfile
import time
import traceback
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import private_namespace  # noqa: E402
from private_namespace import Failure, check, tool, windows_path  # noqa: E402

SKIP = 77
HERE = os.path.dirname(os.path.abspath(__file__))
URL_PATH = "/mirendos/6.36.2/quon-6.36.2.tgz"
REFERENCE = "quon-6.36.2.tgz.sha256"
PACKAGE = "quon.tgz"
# Any one wait: a program's exit, a server's start, the end of what a run left behind.
TIMEOUT = 60
# The first Wine run in a build tree creates its prefix first.
FIRST_RUN_TIMEOUT = 180
# Where the test product records every start besides started.txt (product/).
LAUNCHES = "launches.txt"
# What the servers, Wine and this runner write in a scenario's directory while the updater runs:
# left out when the directory is compared before and after a run, nothing else is.
RUNNER_OWN = {"nginx", "tmp", "run-user", "server.out", "request.bin", LAUNCHES}
RUNNER_OWN_SUFFIXES = (".stdout", ".stderr")


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data, mode=0o644):
    with open(path, "wb") as f:
        f.write(data)
    os.chmod(path, mode)


def posix_path(recorded):
    """The product's working directory as recorded: Z:\\... under Wine, a POSIX path natively."""
    if re.match(r"^[A-Za-z]:\\", recorded):
        check(recorded[0] in "zZ", f"recorded directory {recorded!r} is not on drive Z:")
        recorded = recorded[2:].replace("\\", "/")
    return recorded.rstrip("/") or "/"


# ---- processes ---------------------------------------------------------------------------------

def children():
    """Own child processes, with their state; orphans of the runs land here (subreaper)."""
    me = os.getpid()
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        fields = stat[stat.rindex(")") + 2:].split()
        if int(fields[1]) == me:
            found.append((int(entry), fields[0]))
    return found


def command_line(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            return f.read().replace(b"\0", b" ").decode(errors="replace").strip()
    except OSError:
        return "?"


def wait_for(condition, what, timeout=TIMEOUT):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout} s waiting for {what}")
        time.sleep(0.05)


# ---- the sandbox -------------------------------------------------------------------------------

class Sandbox:
    """One scenario's namespace set-up, server and programs; close() leaves no process behind."""

    def __init__(self, options, directory):
        self.options = options
        self.dir = directory
        self.wine = options.wine_run is not None
        self.server = None
        self.server_log = None
        self.helpers = []  # processes of the scenario's own that outlive a run, like the server
        self.runs = 0
        private_namespace.become_subreaper()
        self.hosts = private_namespace.isolate_host(directory, options.host)
        self.launches = os.path.join(directory, LAUNCHES)
        os.environ["QUON_TEST_LAUNCHES"] = (windows_path(self.launches) if self.wine
                                            else self.launches)
        if self.wine:
            # A wineserver of the same prefix elsewhere (a unit test running beside this one, or
            # another scenario) would make Wine's sockets in another network.
            private_namespace.private_wine_server(directory)

    def mount(self, *arguments):
        private_namespace.mount(*arguments)

    def read_only(self, directory):
        """Makes a directory read-only for everyone, root of the namespace included (which file
        permissions would not stop): a read-only bind mount of it over itself."""
        self.mount("--bind", directory, directory)
        self.mount("-o", "remount,bind,ro", directory)
        probe = os.path.join(directory, "probe")
        try:
            os.close(os.open(probe, os.O_WRONLY | os.O_CREAT, 0o644))
        except OSError as e:
            check(e.errno == errno.EROFS, f"creating {probe}: {e}")
        else:
            raise Failure(f"{directory} still takes new files")

    def forget_update_host(self):
        """The update host leaves the hosts file, and the name lookup gets a name server that is
        not there (nothing listens on 127.0.0.1:53 in the namespace, and nothing else is
        reachable), whatever the machine's own resolver settings."""
        write(self.hosts, b"127.0.0.1 localhost\n")
        resolver = os.path.join(self.dir, "resolv.conf")
        write(resolver, b"nameserver 127.0.0.1\n")
        self.mount("--bind", resolver, "/etc/resolv.conf")

    # -- servers --

    def start_nginx(self, web_root):
        state = os.path.join(self.dir, "nginx")
        self.server_log = os.path.join(state, "error.log")
        self.server_name = "nginx"
        self.server = private_namespace.start_nginx(os.path.join(HERE, "nginx.conf"), state,
                                                    web_root, self.server_output(), TIMEOUT)

    def start_raw_server(self, response, ending="close"):
        """Serves one request with exactly the bytes response, then closes or resets."""
        if self.server is not None:  # the one of an earlier case ends after its response
            self.server.wait(timeout=TIMEOUT)
        response_file = os.path.join(self.dir, "response.bin")
        write(response_file, response)
        self.request_log = os.path.join(self.dir, "request.bin")
        ready = os.path.join(self.dir, "server.ready")
        if os.path.exists(ready):
            os.remove(ready)
        self._start([sys.executable, os.path.join(HERE, "raw_server.py"), response_file, ending,
                     self.request_log, ready], "raw server")
        self.server_log = os.path.join(self.dir, "server.out")
        wait_for(lambda: os.path.exists(ready) or self.server.poll() is not None,
                 "the raw server to listen")
        check(self.server.poll() is None, "the raw server ended at start")

    def _start(self, command, name):
        self.server = private_namespace.start_server(command, self.server_output())
        self.server_name = name

    def server_output(self):
        return os.path.join(self.dir, "server.out")

    # -- programs --

    def start(self, command, cwd, name):
        """Starts a program (under Wine for the Windows build); its output goes to files."""
        if self.wine:
            command = [self.options.wine_run, self.options.wine_prefix] + command
        # Files, not pipes: a wineserver started by the run would hold a pipe open.
        with open(os.path.join(self.dir, name + ".stdout"), "wb") as out, \
                open(os.path.join(self.dir, name + ".stderr"), "wb") as err:
            return subprocess.Popen(command, cwd=cwd, stdin=subprocess.DEVNULL, stdout=out,
                                    stderr=err)

    def run(self, program, cwd, name, during=None):
        """Runs a program to its end; returns its exit code and its captured output. during, if
        given, is called with the process right after it started."""
        stdout_path = os.path.join(self.dir, name + ".stdout")
        stderr_path = os.path.join(self.dir, name + ".stderr")
        process = self.start([program], cwd, name)
        timeout = FIRST_RUN_TIMEOUT if self.runs == 0 and self.wine else TIMEOUT
        self.runs += 1
        try:
            if during is not None:
                during(process)
            code = process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"{name} still runs after {timeout} s")
        self.wait_for_leftovers()
        stderr = read(stderr_path)
        # The native programs print nothing on standard error; a sanitizer report lands there.
        if not self.wine:
            check(stderr == b"", f"{name} wrote to standard error:\n" +
                  stderr.decode(errors="replace"))
        return code, read(stdout_path).decode("utf-8", errors="replace")

    def wait_for_leftovers(self):
        """Waits for every process a run left behind (relaunched updater, product, wineserver)."""
        deadline = time.monotonic() + TIMEOUT
        while True:
            own = {p.pid for p in self.helpers + [self.server] if p is not None}
            left = [(pid, state) for pid, state in children() if pid not in own]
            for pid, state in left:
                if state == "Z":
                    os.waitpid(pid, 0)
            running = [pid for pid, state in left if state != "Z"]
            if not running:
                return
            if time.monotonic() > deadline:
                raise Failure(f"still running after {TIMEOUT} s: " +
                              "; ".join(f"{pid} {command_line(pid)}" for pid in running))
            time.sleep(0.05)

    def close(self):
        """Stops Wine, the server and anything left; whatever happened before."""
        if self.wine:
            env = dict(os.environ, WINEPREFIX=self.options.wine_prefix)
            subprocess.run(["wineserver", "-k"], env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
        for process in self.helpers + [self.server]:
            if process is not None and process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        for _ in range(100):
            left = children()
            if not left:
                break
            for pid, state in left:
                if state == "Z":
                    os.waitpid(pid, 0)
                else:
                    os.kill(pid, signal.SIGKILL)
            time.sleep(0.05)


# ---- packages and install directories ----------------------------------------------------------

def package_bytes(members, directory):
    """A gzip'd tar (ustar) of (name, content, mode) members; content None makes a directory."""
    path = os.path.join(directory, "package.tgz")
    with tarfile.open(path, "w:gz", format=tarfile.USTAR_FORMAT) as tar:
        for name, content, mode in members:
            info = tarfile.TarInfo(name)
            info.mode = mode
            info.mtime = 1700000000
            if content is None:
                info.type = tarfile.DIRTYPE
                tar.addfile(info)
            else:
                info.size = len(content)
                tar.addfile(info, _Bytes(content))
    return read(path)


class _Bytes:
    def __init__(self, data):
        self.data, self.at = data, 0

    def read(self, n=-1):
        n = len(self.data) - self.at if n < 0 else n
        piece = self.data[self.at:self.at + n]
        self.at += len(piece)
        return piece


def tar_bytes(members, form=tarfile.USTAR_FORMAT):
    """An uncompressed tar of (name, content) members; content None makes a directory."""
    buffer = io.BytesIO()
    with tarfile.open(fileobj=buffer, mode="w", format=form) as tar:
        for name, content in members:
            info = tarfile.TarInfo(name)
            info.mtime = 1700000000
            if content is None:
                info.type = tarfile.DIRTYPE
                tar.addfile(info)
            else:
                info.size = len(content)
                tar.addfile(info, _Bytes(content))
    return buffer.getvalue()


def gzip_bytes(data):
    return gzip.compress(data, mtime=0)


def with_checksum(header, error=0):
    """A 512-byte tar header with its chksum field set for its bytes, off by error."""
    header = bytearray(header)
    header[148:156] = b" " * 8
    header[148:156] = b"%06o\0 " % (sum(header) + error)
    return bytes(header)


def deflate_unended(data):
    """A gzip header and raw deflate data of data that stops at a byte boundary without its
    final block: complete up to there, but not ended."""
    compressor = zlib.compressobj(9, zlib.DEFLATED, -15)
    return gzip_bytes(b"")[:10] + compressor.compress(data) + compressor.flush(zlib.Z_SYNC_FLUSH)


def regular_members(product):
    """The package of the successful runs: the product, a directory entry, a file below it, and a
    large incompressible file in directories that the archive never names (so that they are
    created as parents, and so that the download takes many receives)."""
    return [
        ("quon.exe", product, 0o755),
        ("readme.txt", b"quon 6.36.2\r\nThe network product, freshly updated.\r\n", 0o644),
        ("docs/", None, 0o755),
        ("docs/guide.txt", b"Start quon.exe to connect.\n", 0o644),
        ("data/levels/one.dat", random.Random(636).randbytes(300 * 1024), 0o644),
    ]


def reference_for(data):
    return f"{sha256(data)}  quon-6.36.2.tgz\n".encode()


class Scenario:
    def __init__(self, sandbox, options):
        self.sandbox = sandbox
        self.options = options
        self.dir = sandbox.dir
        self.host = options.host
        self.updater = read(options.updater)
        self.product = read(options.product)
        self.install = os.path.join(self.dir, "install")
        self.web_root = os.path.join(self.dir, "www")
        os.mkdir(self.install)
        os.makedirs(self.web_root + os.path.dirname(URL_PATH))
        self.before = None

    def publish(self, package):
        write(self.web_root + URL_PATH, package)

    def place(self, name, data, mode=0o755):
        write(os.path.join(self.install, name), data, mode)

    def work_tree(self):
        """Everything in the scenario's directory but the install directory and what the runner,
        the servers and Wine keep there (RUNNER_OWN): path -> kind, and for a file its size,
        digest and modification time, so that a file rewritten with the same bytes shows too."""
        found = {}
        for root, dirs, files in os.walk(self.dir):
            relative = os.path.relpath(root, self.dir)
            if relative == ".":
                dirs[:] = [d for d in dirs
                           if d not in RUNNER_OWN and os.path.join(self.dir, d) != self.install]
                files = [f for f in files
                         if f not in RUNNER_OWN and not f.endswith(RUNNER_OWN_SUFFIXES)]
            for name in dirs:
                path = os.path.join(root, name)
                found[os.path.relpath(path, self.dir)] = (
                    ("link", os.readlink(path)) if os.path.islink(path) else ("dir",))
            for name in files:
                path = os.path.join(root, name)
                info = os.lstat(path)
                found[os.path.relpath(path, self.dir)] = (
                    ("link", os.readlink(path)) if os.path.islink(path) else
                    ("file", info.st_size, sha256(read(path)), info.st_mtime_ns))
        return found

    def run(self, program, cwd, name, during=None):
        """A run of the updater or another program of the test; the work tree is kept first."""
        self.before = self.work_tree()
        return self.sandbox.run(program, cwd, name, during)

    def expect_nothing_written_outside(self):
        check(self.before is not None, "no run to compare with")
        after = self.work_tree()
        added = sorted(set(after) - set(self.before))
        removed = sorted(set(self.before) - set(after))
        changed = sorted(p for p in set(after) & set(self.before) if after[p] != self.before[p])
        check(not (added or removed or changed),
              f"outside the install directory the run added {added}, removed {removed}, "
              f"changed {changed}")
        print(f"ok  nothing written outside the install directory "
              f"({len(after)} paths of the work tree compared)")

    def install_listing(self):
        found = []
        for root, dirs, files in os.walk(self.install):
            for name in dirs + files:
                found.append(os.path.relpath(os.path.join(root, name), self.install))
        return sorted(found)

    def expect_listing(self, expected):
        listing = self.install_listing()
        check(listing == sorted(expected),
              f"install directory holds {listing}, expected {sorted(expected)}")
        print(f"ok  install directory holds exactly {', '.join(sorted(expected))}")

    def expect_members(self, members):
        for name, content, _ in members:
            path = os.path.join(self.install, name)
            if content is None:
                check(os.path.isdir(path), f"{name} was not created as a directory")
            else:
                check(os.path.isfile(path), f"{name} was not extracted")
                check(read(path) == content, f"{name} differs from the packaged file")
        print(f"ok  extracted as packaged: {', '.join(m[0] for m in members)}")

    def expect_started_once(self):
        started = os.path.join(self.install, "started.txt")
        check(os.path.exists(started), "the product was not started (no started.txt)")
        lines = read(started).decode().splitlines()
        check(len(lines) == 1, f"the product was started {len(lines)} times: {lines}")
        fields = lines[0].split("\t")
        check(fields[1:] == ["--do-update"],
              f"the product got the arguments {fields[1:]}, expected exactly ['--do-update']")
        check(posix_path(fields[0]) == self.install,
              f"the product ran in {fields[0]!r}, expected the install directory {self.install}")
        check(os.path.exists(self.sandbox.launches) and
              read(self.sandbox.launches).decode().splitlines() == lines,
              f"{LAUNCHES} does not record the one start of started.txt")
        print(f"ok  the product started once, with exactly --do-update, in {fields[0]}")
        return fields[0]

    def expect_not_started(self):
        # launches.txt lies outside the install directory: it shows a start that could not
        # write started.txt (a read-only or full install directory).
        check(not os.path.exists(os.path.join(self.install, "started.txt")),
              "the product was started (started.txt)")
        if os.path.exists(self.sandbox.launches):
            raise Failure(f"the product was started ({LAUNCHES}: "
                          f"{read(self.sandbox.launches).decode(errors='replace')!r})")
        print("ok  nothing started")

    def expect_failed_cleanly(self, listing):
        """Both halves of a failure: the install directory holds exactly listing, nothing else
        in the work tree changed, and the product never ran."""
        self.expect_listing(listing)
        self.expect_nothing_written_outside()
        self.expect_not_started()

    def expect_access_log(self, status, size):
        log = read(os.path.join(self.dir, "nginx", "access.log")).decode().splitlines()
        expected = (f'{status} {size} "GET {URL_PATH} HTTP/1.1" host="{self.host}" '
                    f'agent="Quon" range="-"')
        check(log == [expected], f"nginx served {log}, expected [{expected!r}]")
        print(f"ok  one request: {expected}")

    def run_updater_role(self, during=None):
        """The updater as the relaunch leaves it: updater.exe, run in its own directory. A
        scenario that makes the directory unwritable places it first."""
        if not os.path.exists(os.path.join(self.install, "updater.exe")):
            self.place("updater.exe", self.updater)
        code, output = self.run(os.path.join(self.install, "updater.exe"), self.install,
                                "updater", during)
        check(code == 0, f"the updater exited with {code}")
        return output


# ---- the console output ------------------------------------------------------------------------

PROGRESS = re.compile(r"(?:\rdownloading (\d+)% complete)+")


def progress_values(line):
    check(PROGRESS.fullmatch(line) is not None, f"not a progress line: {line!r}")
    values = [int(v) for v in re.findall(r"\rdownloading (\d+)% complete", line)]
    check(values == sorted(values), f"the percentages go back: {values}")
    return values


def expect_download_lines(lines, host, last_percentage):
    """The lines every run that reaches the body shows first; returns the rest."""
    check(lines[:3] == [f"resolving {host}", f"connecting to {host}", "sending request"],
          f"the first lines are {lines[:3]}")
    check(len(lines) > 3, "no progress line")
    values = progress_values(lines[3])
    check(values[-1] == last_percentage,
          f"the progress ends at {values[-1]}%, expected {last_percentage}%")
    print(f"ok  resolving, connecting, sending; progress {values[0]}% .. {values[-1]}% "
          f"in {len(values)} updates")
    return lines[4:]


# What the two builds show for a system error: natively the errno value and the C library's text
# for it; under Wine the Win32 or Windows Sockets code and Wine's text, which ends in CR LF: the
# updater passes it on untrimmed, so the line end follows it.
def error_text(s, native, windows):
    return windows if s.sandbox.wine else native


def expect_failure_output(output, lines):
    """The whole console output of a failure: lines, each ended by a line feed, then the pause."""
    check(output == "".join(line + "\n" for line in lines) + "\npress any key to exit\n",
          f"the console shows:\n{show(output)}")
    print(f"ok  console: {lines[-1]!r}, then the pause")


def show(output):
    return "\n".join("    | " + repr(line) for line in output.split("\n"))


# ---- scenarios ---------------------------------------------------------------------------------

def relaunch_install(s):
    """Installed as quon.exe and started from elsewhere: relaunch, delete, download, verify,
    extract, start the product."""
    members = regular_members(s.product)
    package = package_bytes(members, s.dir)
    s.publish(package)
    s.place("quon.exe", s.updater)
    s.place(REFERENCE, reference_for(package), 0o644)
    elsewhere = os.path.join(s.dir, "elsewhere")
    os.mkdir(elsewhere)
    s.sandbox.start_nginx(s.web_root)

    code, output = s.run(os.path.join(s.install, "quon.exe"), elsewhere, "relaunch")
    check(code == 0, f"the relaunch role exited with {code}")
    # Natively the relaunched updater and the product share the console with the relaunch;
    # under Wine each started program gets a console of its own, and the relaunch says nothing.
    if s.sandbox.wine:
        check(output == "", f"the relaunch role wrote:\n{show(output)}")
        print("ok  the relaunch role wrote nothing")
    else:
        lines = output.split("\n")
        rest = expect_download_lines(lines, s.host, 100)
        check(rest == ["uncompressing",
                       f"quon demo product started with --do-update in {s.install}", ""],
              f"after the download:\n{show(output)}")
        print("ok  console: uncompressing, then the product's own line")

    check(read(os.path.join(s.install, "updater.exe")) == s.updater,
          "updater.exe is not a copy of the updater")
    print("ok  updater.exe is a copy of the updater")
    check(read(os.path.join(s.install, "quon.exe")) == s.product,
          "quon.exe was not replaced by the packaged product")
    print("ok  the old quon.exe was deleted and replaced by the packaged product")
    s.expect_members(members)
    s.expect_started_once()
    check(read(os.path.join(s.install, PACKAGE)) == package,
          "quon.tgz in the install directory is not the package")
    check(os.listdir(elsewhere) == [], f"the starting directory got {os.listdir(elsewhere)}")
    print("ok  quon.tgz left in the install directory (the updater's working directory), "
          "nothing in the starting directory")
    s.expect_access_log(200, len(package))
    s.expect_listing([m[0].rstrip("/") for m in members] +
                     ["updater.exe", REFERENCE, PACKAGE, "started.txt", "data", "data/levels"])
    s.expect_nothing_written_outside()


def bad_reference(s):
    """A reference that does not match the package: nothing extracted, nothing started."""
    members = regular_members(s.product)
    package = package_bytes(members, s.dir)
    s.publish(package)
    wrong = sha256(b"some other package")
    s.place(REFERENCE, f"{wrong}  quon-6.36.2.tgz\n".encode(), 0o644)
    s.sandbox.start_nginx(s.web_root)

    output = s.run_updater_role()
    rest = expect_download_lines(output.split("\n"), s.host, 100)
    check(rest == ["uncompressing",
                   f"package failed verification: expected SHA-256 {wrong}, got {sha256(package)}",
                   "", "press any key to exit", ""],
          f"after the download:\n{show(output)}")
    print("ok  console: uncompressing, the verification line with both digests, the pause")
    check(read(os.path.join(s.install, PACKAGE)) == package, "quon.tgz is not the package")
    s.expect_failed_cleanly(["updater.exe", REFERENCE, PACKAGE])


def not_found(s):
    """The package missing on the server: nginx's 404 page has a length and a body, which is
    saved and then fails verification."""
    members = regular_members(s.product)
    package = package_bytes(members, s.dir)  # only for the reference; never published
    s.place(REFERENCE, reference_for(package), 0o644)
    s.sandbox.start_nginx(s.web_root)

    output = s.run_updater_role()
    saved = read(os.path.join(s.install, PACKAGE))
    check(b"404 Not Found" in saved, f"quon.tgz is not the 404 page: {saved[:200]!r}")
    print(f"ok  the 404 page ({len(saved)} bytes) was saved as quon.tgz")
    rest = expect_download_lines(output.split("\n"), s.host, 100)
    check(rest == ["uncompressing",
                   f"package failed verification: expected SHA-256 {sha256(package)}, "
                   f"got {sha256(saved)}",
                   "", "press any key to exit", ""],
          f"after the download:\n{show(output)}")
    print("ok  console: uncompressing, the verification line for the 404 page, the pause")
    s.expect_access_log(404, len(saved))
    s.expect_failed_cleanly(["updater.exe", REFERENCE, PACKAGE])


def truncated_body(s):
    """The server closes the connection halfway through the body: the receive failure, then the
    pause; no file written."""
    members = regular_members(s.product)
    package = package_bytes(members, s.dir)
    s.place(REFERENCE, reference_for(package), 0o644)
    sent = len(package) // 2
    s.sandbox.start_raw_server(f"HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                               f"Content-Length: {len(package)}\r\n\r\n".encode() +
                               package[:sent])

    output = s.run_updater_role()
    request = read(s.sandbox.request_log)
    expected = (f"GET {URL_PATH} HTTP/1.1\r\nHost: {s.host}\r\nUser-Agent: Quon\r\n\r\n").encode()
    check(request == expected, f"the request was {request!r}, expected {expected!r}")
    print(f"ok  the request, byte for byte: {expected!r}")
    rest = expect_download_lines(output.split("\n"), s.host, sent * 100 // len(package))
    # The peer's orderly close is a receive of 0 bytes, which leaves no socket error behind.
    failure = "recv failed: " + error_text(s, "0:Success", "0:Success.\r\n")
    check("\n".join(rest) == failure + "\n\npress any key to exit\n",
          f"after the progress line:\n{show(output)}")
    print(f"ok  console: {failure!r}, then the pause")
    s.expect_failed_cleanly(["updater.exe", REFERENCE])
    print("ok  no quon.tgz written")


def file_as_parent(s):
    """A member below a path that the archive made a file: the extraction stops there; what came
    before stays, nothing is started."""
    before = [("readme.txt", b"first member\n", 0o644), ("data", b"a file, not a directory\n",
                                                           0o644)]
    members = before + [("data/inner.txt", b"cannot be written\n", 0o644),
                        ("quon.exe", s.product, 0o755)]
    package = package_bytes(members, s.dir)
    s.publish(package)
    s.place(REFERENCE, reference_for(package), 0o644)
    s.sandbox.start_nginx(s.web_root)

    output = s.run_updater_role()
    install = windows_path(s.install)
    rest = expect_download_lines(output.split("\n"), s.host, 100)
    check(rest == ["uncompressing",
                   f"filetool: createDirectoryParents({install}\\data\\): not a directory: "
                   f"{install}\\data",
                   f"Untar quon.tgz: ostream failed: {install}\\data\\inner.txt",
                   "", "press any key to exit", ""],
          f"after the download:\n{show(output)}")
    print("ok  console: the not-a-directory line, the failed member, the pause")
    s.expect_members(before)
    s.expect_failed_cleanly(["updater.exe", REFERENCE, PACKAGE, "readme.txt", "data"])


def updater_console(s):
    """The updater role started directly, beside an old quon.exe: its whole console output."""
    members = regular_members(s.product)
    package = package_bytes(members, s.dir)
    s.publish(package)
    s.place("quon.exe", b"MZ the old product\n")
    s.place(REFERENCE, reference_for(package), 0o644)
    s.sandbox.start_nginx(s.web_root)

    output = s.run_updater_role()
    lines = output.split("\n")
    rest = expect_download_lines(lines, s.host, 100)
    # The product writes to the updater's console natively; under Wine to one of its own.
    product_lines = [] if s.sandbox.wine else [
        f"quon demo product started with --do-update in {s.install}"]
    check(rest == ["uncompressing"] + product_lines + [""],
          f"after the download:\n{show(output)}")
    check("delete file" not in output, "a deletion failed")
    print("ok  console: no deletion failure, uncompressing, no pause" +
          ("" if s.sandbox.wine else ", the product's own line"))
    check(read(os.path.join(s.install, "quon.exe")) == s.product,
          "the old quon.exe was not replaced")
    print("ok  the old quon.exe was deleted and replaced")
    s.expect_members(members)
    s.expect_started_once()
    s.expect_access_log(200, len(package))
    s.expect_nothing_written_outside()


def read_only_install(s):
    """The install directory is read-only: the whole package arrives, but quon.tgz cannot be
    created in it (the updater's working directory)."""
    members = regular_members(s.product)
    package = package_bytes(members, s.dir)
    s.publish(package)
    s.place(REFERENCE, reference_for(package), 0o644)
    s.place("updater.exe", s.updater)
    s.sandbox.read_only(s.install)
    print("ok  the install directory is mounted read-only")
    s.sandbox.start_nginx(s.web_root)

    output = s.run_updater_role()
    rest = expect_download_lines(output.split("\n"), s.host, 100)
    check(rest == ["uncompressing", "could not open", "", "press any key to exit", ""],
          f"after the download:\n{show(output)}")
    print("ok  console: uncompressing, could not open, the pause")
    s.expect_access_log(200, len(package))
    s.expect_failed_cleanly(["updater.exe", REFERENCE])


def read_only_relaunch(s):
    """Installed as quon.exe in a read-only directory: the copy to updater.exe fails, the launch
    is tried all the same and fails as well, there being no earlier copy; no pause."""
    s.place("quon.exe", s.updater)
    s.place(REFERENCE, reference_for(b"any package"), 0o644)
    s.sandbox.read_only(s.install)
    print("ok  the install directory is mounted read-only")

    code, output = s.run(os.path.join(s.install, "quon.exe"), s.install, "relaunch")
    check(code == 0, f"the relaunch role exited with {code}")
    source = windows_path(os.path.join(s.install, "quon.exe"))
    target = windows_path(os.path.join(s.install, "updater.exe"))
    copy_error = error_text(s, "30:Read-only file system", "5:Access denied.\r\n")
    launch_error = error_text(s, "2:No such file or directory", "2:File not found.\r\n")
    check(output == f"copy file: {source}->{target}: {copy_error}\n"
                    f"ShellExecute: {launch_error}\n",
          f"the relaunch role wrote:\n{show(output)}")
    print("ok  console: the copy failure, the launch failure, no pause")
    s.expect_failed_cleanly(["quon.exe", REFERENCE])


def small_install_directory(s, package, room):
    """Mounts a tmpfs as the install directory that holds the updater, the reference for package
    and room bytes more, and places those two; gives the bytes left free."""
    reference = reference_for(package)
    page = os.sysconf("SC_PAGE_SIZE")
    size = sum(-(-len(data) // page) * page for data in (s.updater, reference)) + room
    s.sandbox.mount("-t", "tmpfs", "-o", f"size={size},mode=0755", "quon-full", s.install)
    s.place("updater.exe", s.updater)
    s.place(REFERENCE, reference, 0o644)
    stat = os.statvfs(s.install)
    return stat.f_bavail * stat.f_frsize


def full_disk(s):
    """The install directory is a small file system with room for part of the package only: the
    write of quon.tgz stops where the room ends."""
    members = regular_members(s.product)
    package = package_bytes(members, s.dir)
    s.publish(package)
    free = small_install_directory(s, package, 64 * 1024)
    check(0 < free < len(package), f"{free} bytes free for a package of {len(package)}")
    print(f"ok  the install directory is a tmpfs with {free} bytes free, "
          f"for a package of {len(package)}")
    s.sandbox.start_nginx(s.web_root)

    output = s.run_updater_role()
    rest = expect_download_lines(output.split("\n"), s.host, 100)
    check(rest == ["uncompressing", "could not write", "", "press any key to exit", ""],
          f"after the download:\n{show(output)}")
    print("ok  console: uncompressing, could not write, the pause")
    saved = read(os.path.join(s.install, PACKAGE))
    check(len(saved) == free and package.startswith(saved),
          f"quon.tgz holds {len(saved)} bytes, expected the first {free} of the package")
    print(f"ok  quon.tgz holds the first {len(saved)} bytes of the package, all that fit")
    s.expect_access_log(200, len(package))
    s.expect_failed_cleanly(["updater.exe", REFERENCE, PACKAGE])


def full_disk_extracting(s):
    """quon.tgz fits, but what it unpacks to does not: a member of zeros, small when compressed,
    fills the disk while it is written."""
    zeros = bytes(4 * 1024 * 1024)
    package = gzip_bytes(tar_bytes([("readme.txt", b"quon 6.36.2\r\n"), ("data.bin", zeros),
                                    ("quon.exe", s.product)]))
    s.publish(package)
    free = small_install_directory(s, package, len(package) + 128 * 1024)
    check(len(package) < free < len(zeros),
          f"{free} bytes free for a package of {len(package)} and a member of {len(zeros)}")
    print(f"ok  the install directory is a tmpfs with {free} bytes free, for a package of "
          f"{len(package)} and a member of {len(zeros)}")
    s.sandbox.start_nginx(s.web_root)

    output = s.run_updater_role()
    rest = expect_download_lines(output.split("\n"), s.host, 100)
    path = windows_path(os.path.join(s.install, "data.bin"))
    check(rest == ["uncompressing", f"Untar quon.tgz: ostream data failed: {path}", "",
                   "press any key to exit", ""],
          f"after the download:\n{show(output)}")
    print("ok  console: uncompressing, the member that did not fit, the pause")
    check(read(os.path.join(s.install, PACKAGE)) == package, "quon.tgz is not the package")
    written = read(os.path.join(s.install, "data.bin"))
    check(0 < len(written) < len(zeros) and written == bytes(len(written)),
          f"data.bin holds {len(written)} bytes, expected part of the member")
    print(f"ok  data.bin holds the first {len(written)} bytes of the member")
    s.expect_failed_cleanly(["updater.exe", REFERENCE, PACKAGE, "readme.txt", "data.bin"])


# How long the old quon.exe stays undeletable: enough for Wine to start the updater meanwhile.
HOLD_SECONDS = 2.0


def old_product_held(s):
    """The old quon.exe cannot be deleted for a while: one "delete file" line per attempt, an
    attempt every 10 ms or more, then the update goes on and succeeds. Under Wine a Windows
    process holds the file open without FILE_SHARE_DELETE, as the relaunching process does until
    it ends. Natively an open file can always be unlinked, so a file mounted over quon.exe makes
    unlink fail (EBUSY) until the runner unmounts it."""
    members = regular_members(s.product)
    package = package_bytes(members, s.dir)
    s.publish(package)
    old = os.path.join(s.install, "quon.exe")
    s.place("quon.exe", b"MZ the old product, still running\n")
    s.place(REFERENCE, reference_for(package), 0o644)
    s.sandbox.start_nginx(s.web_root)

    started = time.monotonic()
    released = []
    if s.sandbox.wine:
        ready = os.path.join(s.dir, "holder.ready")
        holder = s.sandbox.start([s.options.holder, windows_path(old),
                                  str(int(HOLD_SECONDS * 1000)), windows_path(ready)],
                                 s.dir, "holder")
        s.sandbox.helpers.append(holder)
        wait_for(lambda: os.path.exists(ready) or holder.poll() is not None,
                 "the holder to open quon.exe", FIRST_RUN_TIMEOUT)
        check(holder.poll() is None, "the holder ended at start: " +
              read(os.path.join(s.dir, "holder.stderr")).decode(errors="replace"))
        # The hold began before the updater: it overlaps the run by less than its length.
        released.append(time.monotonic() + HOLD_SECONDS)
        started = time.monotonic()
        during = None
    else:
        cover = os.path.join(s.dir, "cover")
        write(cover, b"")
        s.sandbox.mount("--bind", cover, old)

        def during(process):
            time.sleep(HOLD_SECONDS)
            subprocess.run([tool("umount"), old], check=True)
            released.append(time.monotonic())

    output = s.run_updater_role(during)
    if s.sandbox.wine:
        code = holder.wait(timeout=TIMEOUT)
        check(code == 0, f"the holder exited with {code}: " +
              read(os.path.join(s.dir, "holder.stderr")).decode(errors="replace"))
    attempt = (f"delete file {windows_path(old)}: " +
               error_text(s, "16:Device or resource busy", "32:Sharing violation.\r\n") + "\n")
    attempts = 0
    while output.startswith(attempt, attempts * len(attempt)):
        attempts += 1
    held_for = released[0] - started
    # At least two: the loop went on trying; at most one per 10 ms pause while the file was held.
    check(2 <= attempts <= held_for / 0.010 + 1,
          f"{attempts} deletion attempts failed while the file was held for at most "
          f"{held_for:.2f} s of the run:\n{show(output)}")
    print(f"ok  {attempts} times {attempt!r} while the file was held for at most "
          f"{held_for:.2f} s of the run")
    rest = expect_download_lines(output[attempts * len(attempt):].split("\n"), s.host, 100)
    product_lines = [] if s.sandbox.wine else [
        f"quon demo product started with --do-update in {s.install}"]
    check(rest == ["uncompressing"] + product_lines + [""],
          f"after the download:\n{show(output)}")
    print("ok  then the download, uncompressing, no pause")
    check(read(old) == s.product, "the old quon.exe was not replaced")
    print("ok  the old quon.exe was deleted once let go, and replaced")
    s.expect_members(members)
    s.expect_started_once()
    s.expect_access_log(200, len(package))
    s.expect_nothing_written_outside()


def unresolvable_host(s):
    """The update host is in no hosts file, and there is no name server to ask."""
    s.place(REFERENCE, reference_for(b"any package"), 0o644)
    s.sandbox.forget_update_host()

    output = s.run_updater_role()
    expect_failure_output(output, [
        f"resolving {s.host}",
        "could not resolve upgrade host " +
        error_text(s, "11002:Host name lookup failure",
                   "11002:Nonauthoritative host not found.\r\n")])
    s.expect_failed_cleanly(["updater.exe", REFERENCE])


def refused_connection(s):
    """The update host resolves, but nothing listens on its port 80."""
    s.place(REFERENCE, reference_for(b"any package"), 0o644)

    output = s.run_updater_role()
    expect_failure_output(output, [
        f"resolving {s.host}", f"connecting to {s.host}",
        "could not connect: " + error_text(s, "111:Connection refused",
                                           "10061:Connection refused.\r\n")])
    s.expect_failed_cleanly(["updater.exe", REFERENCE])


def reset_install(s, reference):
    """Back to the updater alone, with the given reference (None: none), for the next case."""
    for name in os.listdir(s.install):
        if name != "updater.exe":
            path = os.path.join(s.install, name)
            shutil.rmtree(path) if os.path.isdir(path) else os.remove(path)
    if reference is not None:
        s.place(REFERENCE, reference, 0o644)


def bad_packages(s):
    """Packages that arrive whole but must not be installed: damaged gzip or tar data, a name
    that climbs out of the install directory, a missing or unreadable reference, no program in
    the package. Each case runs the updater afresh; what came before the damage stays."""
    install = windows_path(s.install)
    untar = "Untar quon.tgz: "  # the package by the relative path it was saved under
    readme = ("readme.txt", b"quon 6.36.2\r\n")
    product = ("quon.exe", s.product)
    whole = tar_bytes([readme, product])
    sized = bytearray(tar_bytes([("sized.bin", b"twelve bytes")]))
    sized[124:136] = b"x0000000012\0"
    sized[:512] = with_checksum(sized[:512])
    cut_member = tar_bytes([readme])[:1024] + tar_bytes([("big.bin", bytes(1500))])[:1024]
    missing = error_text(s, "2:No such file or directory", "2:File not found.\r\n")
    cases = [
        # name, package, reference (None: none; "": the package's own), lines, extracted
        ("nine bytes: no gzip header", gzip_bytes(whole)[:9], "",
         [untar + "cannot read gzip header", untar + "cannot read full tar_header: -1"], []),
        ("a header checksum one too high",
         gzip_bytes(with_checksum(whole[:512], 1) + whole[512:]), "",
         [untar + "bad header csum"], []),
        ("an entry that climbs out of the install directory",
         gzip_bytes(tar_bytes([readme, ("../escaped.txt", b"outside\n"), product])), "",
         [untar + "refused entry outside the destination: ../escaped.txt"], ["readme.txt"]),
        ("a size field that is no number", gzip_bytes(bytes(sized)), "",
         [untar + 'bad size field "x0000000012" in the header of sized.bin'], []),
        ("tar data that ends inside a header", gzip_bytes(tar_bytes([readme])[:1024 + 100]), "",
         [untar + "cannot read full tar_header: 100"], ["readme.txt"]),
        ("tar data that ends inside a member", gzip_bytes(cut_member), "",
         [untar + f"read failed: {install}\\big.bin"], ["readme.txt", "big.bin"]),
        ("a directory entry whose parent is missing",
         gzip_bytes(tar_bytes([readme, ("missing/sub/", None), product])), "",
         [untar + f"create dir failed: {install}\\missing/sub"], ["readme.txt"]),
        ("a GNU long name",
         gzip_bytes(tar_bytes([readme, ("long/" + "n" * 120, b"long\n"), product],
                              tarfile.GNU_FORMAT)), "",
         [untar + "bad header csum"], ["readme.txt"]),
        ("compressed data that ends early", deflate_unended(tar_bytes([readme])[:1024]), "",
         [untar + "compressed data ends early"], ["readme.txt"]),
        ("corrupt compressed data",
         deflate_unended(tar_bytes([readme])[:1024]) + b"\xff\xff\xff\xff", "",
         [untar + "compressed data is corrupt"], ["readme.txt"]),
        ("no quon.exe in the package", gzip_bytes(tar_bytes([readme])), "",
         [f"ShellExecute: {missing}"], ["readme.txt"]),
        ("no package reference", gzip_bytes(whole), None,
         [f"package not verified: cannot read the package reference {install}\\{REFERENCE}"],
         []),
        ("a package reference that is no digest", gzip_bytes(whole), b"sha256 of quon.tgz\n",
         [f"package not verified: the package reference {install}\\{REFERENCE} is not a "
          f"SHA-256 digest"], []),
    ]
    s.sandbox.start_nginx(s.web_root)
    s.place("updater.exe", s.updater)
    for name, package, reference, lines, extracted in cases:
        print(f"-- {name}")
        reset_install(s, reference_for(package) if reference == "" else reference)
        s.publish(package)
        output = s.run_updater_role()
        rest = expect_download_lines(output.split("\n"), s.host, 100)
        check("\n".join(rest) == "uncompressing\n" + "".join(line + "\n" for line in lines) +
              "\npress any key to exit\n",
              f"after the download:\n{show(output)}")
        print(f"ok  console: uncompressing, {lines[-1]!r}, the pause")
        check(read(os.path.join(s.install, PACKAGE)) == package, "quon.tgz is not the package")
        s.expect_failed_cleanly(["updater.exe", PACKAGE] + extracted +
                                ([] if reference is None else [REFERENCE]))


def bad_responses(s):
    """Responses that break the rules: none at all, no length, a length of 0 or none to read, a
    header block that never ends, a reset instead of an answer. Each case runs the updater afresh against a
    server that sends exactly those bytes."""
    s.place(REFERENCE, reference_for(b"any package"), 0o644)
    no_error = error_text(s, "0:Success", "0:Success.\r\n")
    reset = error_text(s, "104:Connection reset by peer", "10054:Connection reset by peer.\r\n")
    cases = [
        # name, response, ending, what follows "sending request"
        ("no response at all", b"", "close", f"\nrecv failed: {no_error}\n"),
        ("no content length",
         b"HTTP/1.1 200 OK\r\nServer: Raw\r\nContent-Type: TEXT/Plain\r\n\r\nbody", "close",
         "\n\nbad http response:\n\nhttp/1.1 200 ok\r\nserver: raw\r\ncontent-type: text/plain\n"),
        ("a content length of 0", b"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", "close",
         f"\nrecv failed: {no_error}\n"),
        ("a content length that is no number",
         b"HTTP/1.1 200 OK\r\nContent-Length: many\r\n\r\nbody", "close",
         f"\nrecv failed: {no_error}\n"),
        ("a header block that never ends", b"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n", "close",
         f"\nrecv failed: {no_error}\n"),
        ("a reset instead of a response", b"", "reset", f"\nrecv failed: {reset}\n"),
    ]
    opening = f"resolving {s.host}\nconnecting to {s.host}\nsending request\n"
    for name, response, ending, shown in cases:
        print(f"-- {name}")
        s.sandbox.start_raw_server(response, ending)
        output = s.run_updater_role()
        check(output == opening + shown + "\npress any key to exit\n",
              f"the console shows:\n{show(output)}")
        print(f"ok  console: {shown.strip()!r}, then the pause")
        s.expect_failed_cleanly(["updater.exe", REFERENCE])
        print("ok  no quon.tgz written")


SCENARIOS = {f.__name__: f for f in (relaunch_install, bad_reference, not_found, truncated_body,
                                     file_as_parent, updater_console, read_only_install,
                                     read_only_relaunch, full_disk, full_disk_extracting,
                                     old_product_held,
                                     unresolvable_host, refused_connection, bad_packages,
                                     bad_responses)}


# ---- main --------------------------------------------------------------------------------------

def inside(options):
    directory = os.path.join(os.path.realpath(options.work), options.scenario)
    shutil.rmtree(directory, ignore_errors=True)
    os.makedirs(directory)
    build = "windows (Wine)" if options.wine_run else "native"
    print(f"== {options.scenario}, {build} build, in {directory}")
    started = time.monotonic()
    # A stopped run still stops its servers (the finally below).
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    sandbox = None
    try:
        sandbox = Sandbox(options, directory)
        SCENARIOS[options.scenario](Scenario(sandbox, options))
    except Exception as failure:
        if isinstance(failure, Failure):
            print(f"FAILED: {failure}")
        else:  # a file the run should have made is missing, say
            print("FAILED: " + "".join(traceback.format_exception(failure)))
        if sandbox is not None and sandbox.server_log and os.path.exists(sandbox.server_log):
            print("server log:\n" + read(sandbox.server_log).decode(errors="replace"))
        print(f"the scenario's files are in {directory}")
        return 1
    finally:
        if sandbox is not None:
            sandbox.close()
    print(f"== passed in {time.monotonic() - started:.1f} s")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    parser.add_argument("--updater", required=True)
    parser.add_argument("--product", required=True)
    parser.add_argument("--host", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--wine-run")
    parser.add_argument("--wine-prefix")
    parser.add_argument("--holder")
    parser.add_argument("--inside", action="store_true", help=argparse.SUPPRESS)
    options = parser.parse_args()
    if len({options.wine_run is None, options.wine_prefix is None, options.holder is None}) > 1:
        parser.error("--wine-run, --wine-prefix and --holder go together")
    if options.inside:
        return inside(options)
    reason = private_namespace.missing()
    if reason is not None:
        print(f"SKIPPED: no private user, network and mount namespace here "
              f"(unshare --user --map-root-user --net --mount: {reason})")
        return SKIP
    return private_namespace.enter(__file__)


if __name__ == "__main__":
    sys.exit(main())

"""The private namespace in which the end-to-end runs and the benchmark play the update host.

A script calls enter() from its normal start: it re-runs itself as root of a new user, network and
mount namespace, with "--inside" added to its arguments. Inside, isolate_host() leaves only
loopback and sends the update host to 127.0.0.1, private_wine_server() gives Wine a server of the
namespace's own, and start_nginx() serves a web root on 127.0.0.1:80. Nothing outside the
namespace changes.
"""
import ctypes
import os
import shutil
import socket
import subprocess
import sys
import time

PR_SET_CHILD_SUBREAPER = 36
UNSHARE = ["unshare", "--user", "--map-root-user", "--net", "--mount"]


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def windows_path(posix):
    """How the programs show a path: both builds see the file system as drive Z:."""
    return "Z:" + posix.replace("/", "\\")


def tool(name):
    found = shutil.which(name) or shutil.which(name, path="/usr/sbin:/sbin:/usr/bin:/bin")
    if found is None:
        raise Failure(f"{name} is not installed (scripts/install-deps installs it)")
    return found


def missing():
    """Why the namespace cannot be made here, or None."""
    try:
        probe = subprocess.run(UNSHARE + ["true"], stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE)
    except OSError as e:
        return f"unshare: {e}"
    if probe.returncode != 0:
        return probe.stderr.decode(errors="replace").strip() or f"exit code {probe.returncode}"
    return None


def enter(script):
    """Runs script again inside the namespace, with this process's arguments and "--inside";
    returns its exit code."""
    sys.stdout.flush()
    return subprocess.call(UNSHARE + [sys.executable, os.path.abspath(script), "--inside"] +
                           sys.argv[1:])


def become_subreaper():
    """Programs that outlive their parents (a relaunched updater, the product it starts) are
    reparented to this process, which can then wait for them."""
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise Failure("prctl(PR_SET_CHILD_SUBREAPER): " + os.strerror(ctypes.get_errno()))


def mount(*arguments):
    subprocess.run([tool("mount")] + list(arguments), check=True)


def isolate_host(directory, host):
    """Brings loopback up and bind-mounts a hosts file (written in directory, returned) that
    sends host to 127.0.0.1."""
    subprocess.run([tool("ip"), "link", "set", "lo", "up"], check=True)
    hosts = os.path.join(directory, "hosts")
    with open(hosts, "w") as f:
        f.write(f"127.0.0.1 localhost\n127.0.0.1 {host}\n")
    mount("--bind", hosts, "/etc/hosts")
    return hosts


def private_wine_server(directory):
    """Wine creates its sockets in wineserver, so the namespace needs a wineserver of its own: one
    of the same prefix elsewhere would connect from another network. Debian's Wine finds the
    server under /run/user/UID/wine when that exists, otherwise under $TMPDIR; both are made
    private here (in directory)."""
    private = os.path.join(directory, "tmp")
    os.mkdir(private, 0o700)
    os.environ["TMPDIR"] = private
    run_user = f"/run/user/{os.getuid()}"
    if os.path.isdir(run_user):
        own = os.path.join(directory, "run-user")
        os.mkdir(own, 0o700)
        mount("--bind", own, run_user)


def start_server(command, output):
    """Starts a server with its output in the file output."""
    with open(output, "wb") as log:
        return subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=log,
                                stderr=subprocess.STDOUT)


def wait_listening(server, name, output, timeout):
    """Waits until something listens on 127.0.0.1:80; fails when server ends first."""
    deadline = time.monotonic() + timeout
    while True:
        if server.poll() is not None:
            with open(output, "rb") as f:
                raise Failure(f"{name} ended at start: " + f.read().decode(errors="replace"))
        with socket.socket() as s:
            if s.connect_ex(("127.0.0.1", 80)) == 0:
                return
        check(time.monotonic() < deadline, f"{name} does not listen on 127.0.0.1:80")
        time.sleep(0.05)


def start_nginx(template, state, web_root, output, timeout):
    """nginx in the foreground from the config template (@DIR@: its own files, made in state;
    @WEB_ROOT@: what it serves), listening on 127.0.0.1:80 when this returns."""
    os.mkdir(state)
    with open(template) as f:
        conf = f.read().replace("@DIR@", state).replace("@WEB_ROOT@", web_root)
    conf_path = os.path.join(state, "nginx.conf")
    with open(conf_path, "w") as f:
        f.write(conf)
    server = start_server([tool("nginx"), "-p", state, "-c", conf_path, "-e",
                           os.path.join(state, "error.log")], output)
    wait_listening(server, "nginx", output, timeout)
    return server

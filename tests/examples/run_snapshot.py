#!/usr/bin/env python3
"""Runs examples/snapshot against a development server on loopback, as the README shows, and checks
that the snapshot it saved is a JPEG that decodes.

    run_snapshot.py SOURCE_DIR BUILD_DIR
"""
import pathlib
import secrets
import socket
import subprocess
import sys
import time


def free_ports(count):
    """Loopback ports that nothing listens on now (the server takes them a moment later)."""
    sockets = [socket.socket() for _ in range(count)]
    try:
        for s in sockets:
            s.bind(("127.0.0.1", 0))
        return [s.getsockname()[1] for s in sockets]
    finally:
        for s in sockets:
            s.close()


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


def main():
    source, build = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    wine = source / "scripts/wine"
    out = build / "examples"
    shot = out / "snapshot.jpg"
    shot.unlink(missing_ok=True)

    register = subprocess.run([wine, "regsvr32", "/s", windows_path(build / "install/Ombrix_8300.ocx")])
    if register.returncode != 0:
        print("regsvr32 could not register the control", file=sys.stderr)
        return 1

    command, data, audio = free_ports(3)
    password = secrets.token_urlsafe(9)
    log_path = out / "devserver.log"
    with open(log_path, "w") as log:
        server = subprocess.Popen([wine, build / "tools/ombrix-devserver.exe", "--listen", "127.0.0.1",
                                   "--command-port", str(command), "--data-port", str(data),
                                   "--audio-port", str(audio), "--user", "example", "--password", password],
                                  stdin=subprocess.PIPE, stdout=log, stderr=subprocess.STDOUT)
    try:
        for _ in range(300):
            if "ready" in log_path.read_text(errors="replace").split():
                break
            if server.poll() is not None:
                break
            time.sleep(0.1)
        else:
            print("the development server did not start", file=sys.stderr)
            return 1
        with open(out / "snapshot.log", "w") as run_log:
            run = subprocess.run([wine, out / "snapshot.exe", "127.0.0.1", str(command), str(data), str(audio),
                                  "example", password, windows_path(shot)],
                                 stdout=run_log, stderr=subprocess.STDOUT, timeout=150)
        print((out / "snapshot.log").read_text(errors="replace"), end="")
        if run.returncode != 0:
            print(f"the example failed ({run.returncode})", file=sys.stderr)
            return 1
    finally:
        server.terminate()
        try:
            server.wait(timeout=10)
        except subprocess.TimeoutExpired:
            server.kill()

    decoded = subprocess.run(["djpeg", "-pnm", shot], capture_output=True)
    header = decoded.stdout.split(maxsplit=3)
    if decoded.returncode != 0 or len(header) < 3 or header[0] != b"P6":
        print(f"{shot} is no JPEG that decodes: {decoded.stderr.decode(errors='replace')}", file=sys.stderr)
        return 1
    width, height = int(header[1]), int(header[2])
    if width < 16 or height < 16:
        print(f"{shot} is {width} x {height}: no picture", file=sys.stderr)
        return 1
    print(f"the snapshot decodes: {width} x {height}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

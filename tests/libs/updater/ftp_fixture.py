#!/usr/bin/python3
"""An update server on loopback for the update library's tests.

  ftp_fixture.py serve ROOT   makes a key pair (ROOT/key.pem, its public half's text in
                              ROOT/public.txt), starts an FTP server for ROOT/ftp in the
                              background (user and password "kirbel") and writes its port to
                              ROOT/port. It ends once ROOT/stop exists, or after three minutes,
                              and removes ROOT with the key.
  ftp_fixture.py tree ROOT MODE
                              lays out ROOT/ftp: a manifest of version 9 with two files, signed
                              with ROOT/key.pem. MODE: signed; tampered (the manifest changed after
                              signing); badfile (a file differs from its hash); unsafe (a signed
                              manifest naming a file outside the install folder).
"""
import hashlib
import os
import shutil
import subprocess
import sys
import time

FILES = {"probe.txt": b"new probe contents\r\n", "sub/data.bin": bytes(range(256)) * 40}


def make_key(root):
    key = os.path.join(root, "key.pem")
    subprocess.run(["openssl", "genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out", key],
                   check=True, capture_output=True)
    der = subprocess.run(["openssl", "pkey", "-in", key, "-pubout", "-outform", "DER"], check=True,
                         capture_output=True).stdout
    import base64
    with open(os.path.join(root, "public.txt"), "w") as f:
        f.write(base64.b64encode(der).decode())


def tree(root, mode):
    ftp = os.path.join(root, "ftp")
    os.makedirs(os.path.join(ftp, "sub"), exist_ok=True)
    lines = ["# test update", "product Ombrix", "version 9"]
    for name, data in FILES.items():
        with open(os.path.join(ftp, name), "wb") as f:
            f.write(data + (b"x" if mode == "badfile" and name == "probe.txt" else b""))
        lines.append("file %s %d %s" % (name, len(data), hashlib.sha256(data).hexdigest()))
    if mode == "unsafe":
        lines.append("file ../outside.txt 4 %s" % hashlib.sha256(b"evil").hexdigest())
    manifest = os.path.join(ftp, "update.txt")
    with open(manifest, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    subprocess.run(["openssl", "dgst", "-sha256", "-sign", os.path.join(root, "key.pem"), "-out",
                    os.path.join(ftp, "update.sig"), manifest], check=True, capture_output=True)
    if mode == "tampered":
        with open(manifest, "a", newline="\n") as f:
            f.write("file extra.txt 4 %s\n" % hashlib.sha256(b"evil").hexdigest())


def serve(root):
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler
    from pyftpdlib.servers import FTPServer
    os.makedirs(os.path.join(root, "ftp"), exist_ok=True)
    make_key(root)
    authorizer = DummyAuthorizer()
    authorizer.add_user("kirbel", "kirbel", os.path.join(root, "ftp"), perm="elr")
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.passive_ports = range(40000, 41000)
    server = FTPServer(("127.0.0.1", 0), handler)
    port = server.socket.getsockname()[1]
    if os.fork():
        with open(os.path.join(root, "port.part"), "w") as f:
            f.write(str(port))
        os.rename(os.path.join(root, "port.part"), os.path.join(root, "port"))
        os._exit(0)
    os.setsid()
    # Detached from the caller, which waits for its output to end; the log goes nowhere.
    null = os.open(os.devnull, os.O_RDWR)
    for fd in (0, 1, 2):
        os.dup2(null, fd)
    end = time.time() + 180
    stop = os.path.join(root, "stop")
    while time.time() < end and not os.path.exists(stop):
        server.serve_forever(timeout=0.2, blocking=False)
    server.close_all()
    shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    if sys.argv[1] == "serve":
        serve(sys.argv[2])
    else:
        tree(sys.argv[2], sys.argv[3])

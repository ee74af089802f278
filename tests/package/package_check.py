#!/usr/bin/env python3
"""Packs the install folder as scripts/package does, into a folder of its own, and checks that the
zip holds exactly the install folder's files, under one folder named as the package.

    package_check.py BUILD_DIR VERSION
"""
import pathlib
import subprocess
import sys
import tempfile
import zipfile

# Built into the install folder without being part of it: the development programs that show a
# library beside it, and what the control and its tests write there at run time.
NOT_SHIPPED = ("ombrix-*.exe", "OCXDebug.INI", "Exception/*", "Exception")


def shipped(path):
    return not any(path.match(pattern) or path.parts[0] == pattern for pattern in NOT_SHIPPED)


def main():
    build = pathlib.Path(sys.argv[1])
    name = f"Ombrix-{sys.argv[2]}-win32"
    install = build / "install"
    folder = {p.relative_to(install).as_posix() for p in install.rglob("*") if p.is_file()}
    folder = {p for p in folder if shipped(pathlib.PurePosixPath(p))}
    with tempfile.TemporaryDirectory(dir=build) as out:
        subprocess.run(["cpack", "--config", str(build / "CPackConfig.cmake"), "-B", out], check=True,
                       stdout=subprocess.DEVNULL)
        archive = pathlib.Path(out) / f"{name}.zip"
        if not archive.is_file():
            print(f"cpack made no {archive.name}", file=sys.stderr)
            return 1
        with zipfile.ZipFile(archive) as z:
            bad = z.testzip()
            if bad:
                print(f"{archive.name}: {bad} is damaged", file=sys.stderr)
                return 1
            entries = [i.filename for i in z.infolist() if not i.is_dir()]
    outside = [e for e in entries if not e.startswith(name + "/")]
    packed = {e[len(name) + 1:] for e in entries if e.startswith(name + "/")}
    failures = 0
    for what, files in (("outside the package's folder", outside), ("missing from the package", folder - packed),
                        ("packed but not in the install folder", packed - folder)):
        for f in sorted(files):
            print(f"{what}: {f}", file=sys.stderr)
            failures += 1
    if failures:
        print("the install() rules (cmake/package.cmake) and the install folder differ", file=sys.stderr)
        return 1
    print(f"{name}.zip holds the {len(packed)} files of the install folder")
    return 0


if __name__ == "__main__":
    sys.exit(main())

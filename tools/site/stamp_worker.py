#!/usr/bin/env python3
"""Writes the site's build into its service worker: each file's digest (as the browser checks it)
and the build's name made from them, so that the worker keeps exactly this build's files.

usage: stamp_worker.py SITE_DIR   (rewrites SITE_DIR/sw.js in place; run again after any change)
"""
import base64
import hashlib
import json
import os
import re
import sys

WORKER = "sw.js"
BUILD_LINE = re.compile(r"^const BUILD = .*;$", re.MULTILINE)


def digests(site):
    files = {}
    for name in sorted(os.listdir(site)):
        path = os.path.join(site, name)
        if name == WORKER or name.endswith((".gz", ".br")) or not os.path.isfile(path):
            continue
        with open(path, "rb") as f:
            files[name] = "sha256-" + base64.b64encode(hashlib.sha256(f.read()).digest()).decode()
    return files


def main():
    site = sys.argv[1]
    files = digests(site)
    build = hashlib.sha256("".join("%s %s\n" % item for item in files.items()).encode())
    line = "const BUILD = %s;" % json.dumps({"id": build.hexdigest()[:16], "files": files})
    path = os.path.join(site, WORKER)
    with open(path) as f:
        worker = f.read()
    stamped, count = BUILD_LINE.subn(lambda _: line, worker)
    if count != 1:
        sys.exit("stamp_worker: %s has no line 'const BUILD = ...;'" % path)
    # Replaced whole, so that a server never sends half a worker.
    partial = path + ".partial"
    with open(partial, "w") as f:
        f.write(stamped)
    os.chmod(partial, os.stat(path).st_mode & 0o7777)
    os.replace(partial, path)


if __name__ == "__main__":
    main()

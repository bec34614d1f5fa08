#!/usr/bin/env python3
"""scripts/install-deps as a user who is not root, against a stand-in dpkg-query, sudo and
apt-get: what it installs through sudo, apt's own error when apt-get fails through sudo, and the
one line it asks root to run when sudo refuses or is missing (with sudo rights for root to give
only to a user who is not in group sudo yet)."""
import os
import pwd
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
NOBODY = 65534  # as root, the script runs as this user

DPKG_QUERY = """#!/bin/bash
package="${@: -1}"
[[ " $FAKE_MISSING " == *" $package "* ]] && exit 1
printf 'install ok installed'
"""
# sudo: -l apt-get as sudo's own check of the rights (refused: status 1); with rights, apt-get, which
# fails with apt's own error when asked to.
SUDO = """#!/bin/bash
echo "$*" >>"$FAKE_LOG"
if [ "$1" = -l ]; then
  [ "$FAKE_SUDO" = works ] && exit 0
  echo "Sorry, user $(id -un) may not run sudo on here." >&2
  exit 1
fi
if [ "$FAKE_APT_FAILS" = "$2" ]; then
  echo "E: Unable to locate package libclang-rt-14-dev" >&2
  exit 100
fi
exit 0
"""
# id: the user's groups as the test says, the rest from the real id.
ID = """#!/bin/bash
if [ "$1" = -Gn ] && [ -n "$FAKE_GROUPS" ]; then echo "$FAKE_GROUPS"; exit 0; fi
exec "$REAL_ID" "$@"
"""
ROOT_LINE = "apt-get update && apt-get install -y -qq --no-install-recommends "


class InstallDepsAsAUser(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        os.chmod(self.folder, 0o777)  # the user the script runs as writes the sudo log here
        self.script = os.path.join(self.folder, "install-deps")
        shutil.copy(os.path.join(SOURCE, "scripts", "install-deps"), self.script)
        self.log = os.path.join(self.folder, "sudo.log")

    def tearDown(self):
        shutil.rmtree(self.folder)

    def bin_folder(self, with_sudo):
        """Only the commands the script may use, so that the system's own sudo is not found."""
        folder = tempfile.mkdtemp(dir=self.folder)
        os.chmod(folder, 0o755)
        for name in ("bash", "env", "grep", "cat", "sed", "mktemp", "rm"):
            os.symlink(shutil.which(name), os.path.join(folder, name))
        fakes = {"dpkg-query": DPKG_QUERY, "id": ID, **({"sudo": SUDO} if with_sudo else {})}
        for name, text in fakes.items():
            path = os.path.join(folder, name)
            with open(path, "w") as f:
                f.write(text)
            os.chmod(path, stat.S_IRWXU | stat.S_IRGRP | stat.S_IXGRP | stat.S_IROTH | stat.S_IXOTH)
        return folder

    def run_script(self, groups, missing, sudo, groups_of_user="", apt_fails=""):
        """sudo: "works", "refuses" or None (not installed); groups_of_user: what id -Gn says
        (empty: the real groups); apt_fails: "update" or "install", the apt-get that fails."""
        env = {"PATH": self.bin_folder(sudo is not None), "FAKE_MISSING": " ".join(missing),
               "FAKE_LOG": self.log, "FAKE_SUDO": sudo or "", "FAKE_GROUPS": groups_of_user,
               "FAKE_APT_FAILS": apt_fails, "REAL_ID": shutil.which("id"),
               "TMPDIR": self.folder}
        as_user = {"user": NOBODY, "group": NOBODY, "extra_groups": []} if os.geteuid() == 0 else {}
        result = subprocess.run([self.script, *groups], env=env, capture_output=True, text=True,
                                timeout=60, cwd=self.folder, **as_user)
        sudo_calls = []
        if os.path.exists(self.log):
            with open(self.log) as f:
                sudo_calls = f.read().splitlines()
            os.remove(self.log)
        return result, sudo_calls

    def root_lines(self, advice):
        return [line.strip() for line in advice.splitlines() if ROOT_LINE in line]

    def test_the_line_for_root_covers_every_missing_package_of_every_group_asked_for(self):
        user = pwd.getpwuid(NOBODY if os.geteuid() == 0 else os.geteuid()).pw_name
        cases = [
            # groups, missing packages, sudo, packages in the line for root
            ([], ["cmake", "chromium", "clang"], "refuses", ["cmake"]),
            (["base", "web", "fuzz"], ["cmake", "chromium", "clang"], "refuses",
             ["cmake", "chromium", "clang"]),
            (["web"], ["cmake", "chromium"], None, ["chromium"]),
            (["base", "web", "fuzz"], ["xvfb", "python3-selenium", "llvm"], None,
             ["xvfb", "python3-selenium", "llvm"]),
        ]
        for groups, missing, sudo, wanted in cases:
            with self.subTest(groups=groups, sudo=sudo):
                result, sudo_calls = self.run_script(groups, missing, sudo, "nogroup")
                self.assertEqual(result.returncode, 1, result.stderr)
                lines = self.root_lines(result.stderr)
                self.assertEqual(len(lines), 1, result.stderr)
                self.assertEqual(lines[0], ROOT_LINE + " ".join(wanted))
                if sudo is None:  # root installs sudo before it can give its rights
                    self.assertIn("apt-get install -y sudo && usermod -aG sudo " + user,
                                  result.stderr)
                    self.assertEqual(sudo_calls, [])
                else:
                    self.assertIn("    usermod -aG sudo " + user + "\n", result.stderr)
                    self.assertNotIn("install -y sudo", result.stderr)
                    self.assertEqual(sudo_calls, ["-l apt-get"])

    def test_a_user_in_group_sudo_is_not_told_to_join_it(self):
        result, sudo_calls = self.run_script(["base", "fuzz"], ["cmake", "clang"], "refuses",
                                             "users sudo")
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(self.root_lines(result.stderr), [ROOT_LINE + "cmake clang"])
        self.assertNotIn("usermod", result.stderr)
        self.assertIn("you are in group sudo", result.stderr)
        self.assertEqual(sudo_calls, ["-l apt-get"])

    def test_when_apt_get_fails_through_sudo_its_own_error_is_shown_and_nothing_about_rights(self):
        for failing in ("update", "install"):
            with self.subTest(failing=failing):
                result, sudo_calls = self.run_script(["base", "fuzz"], ["cmake", "clang"], "works",
                                                     "users sudo", failing)
                self.assertEqual(result.returncode, 100, result.stderr)
                self.assertIn("apt-get failed (status 100)", result.stderr)
                self.assertIn("    E: Unable to locate package libclang-rt-14-dev",
                              result.stderr)
                self.assertEqual(self.root_lines(result.stderr), [])
                self.assertNotIn("usermod", result.stderr)
                self.assertEqual(sudo_calls[0], "-l apt-get")

    def test_with_sudo_rights_everything_missing_is_installed_in_one_go(self):
        result, sudo_calls = self.run_script(["base", "web", "fuzz"], ["make", "chromium", "llvm"],
                                             "works")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(sudo_calls, [
            "-l apt-get",
            "apt-get update -qq",
            "apt-get install -y -qq --no-install-recommends make chromium llvm"])

    def test_nothing_missing_asks_for_nothing(self):
        result, sudo_calls = self.run_script(["base", "web", "fuzz"], [], "works")
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, "", ""))
        self.assertEqual(sudo_calls, [])

    def test_an_unknown_group_is_refused(self):
        result, sudo_calls = self.run_script(["base", "everything"], ["cmake"], "works")
        self.assertEqual(result.returncode, 2)
        self.assertIn("usage: scripts/install-deps", result.stderr)
        self.assertEqual(sudo_calls, [])


if __name__ == "__main__":
    sys.exit(not unittest.main(verbosity=2, exit=False).result.wasSuccessful())

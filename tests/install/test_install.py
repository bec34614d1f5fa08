"""Installing Vorella: the files of an install, the launcher, the manual pages, the desktop
entries and the Debian package."""
import filecmp
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402
from harness import settings_line  # noqa: E402

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
BUILD = os.environ.get("VORELLA_BUILD_DIR", os.path.join(SOURCE, "build"))

INSTALLED = [
    "bin/vorella", "bin/vorella-render", "bin/vorella-launch",
    "share/vorella/VORELLA.INI", "share/vorella/READVRL.TXT",
    "share/applications/vorella.desktop", "share/applications/screensavers/vorella.desktop",
    "share/icons/hicolor/128x128/apps/vorella.png",
    "share/man/man6/vorella.6", "share/man/man6/vorella-render.6",
    "share/doc/vorella/LICENSE", "share/doc/vorella/LICENSE-font.txt",
]


class InstallTest(unittest.TestCase):
    def setUp(self):
        self.prefix = tempfile.mkdtemp(prefix="vorella-prefix-")
        subprocess.run(["cmake", "--install", BUILD, "--prefix", self.prefix], check=True,
                       stdout=subprocess.DEVNULL, timeout=120)

    def tearDown(self):
        shutil.rmtree(self.prefix, ignore_errors=True)

    def test_every_file_is_there_and_runs(self):
        for path in INSTALLED:
            self.assertTrue(os.path.isfile(os.path.join(self.prefix, path)), path)
        for program in ("vorella", "vorella-render", "vorella-launch"):
            self.assertTrue(os.access(os.path.join(self.prefix, "bin", program), os.X_OK), program)
        result = subprocess.run([os.path.join(self.prefix, "bin", "vorella-render"), "--help"],
                                capture_output=True, timeout=30)
        self.assertEqual(result.returncode, 0)
        self.assertIn(b"usage: vorella-render", result.stdout)

    def test_manual_pages_render_without_warnings(self):
        for page in ("vorella.6", "vorella-render.6"):
            path = os.path.join(self.prefix, "share", "man", "man6", page)
            groff = subprocess.run(["groff", "-ww", "-man", "-Tutf8", path], capture_output=True,
                                   timeout=30)
            self.assertEqual((groff.returncode, groff.stderr), (0, b""), page)
            man = subprocess.run(["man", "--warnings", "-l", path], capture_output=True,
                                 timeout=30, env=dict(os.environ, MANPAGER="cat", MANWIDTH="80"))
            self.assertEqual((man.returncode, man.stderr), (0, b""), page)
            self.assertIn(b"EXIT STATUS", man.stdout)

    def test_desktop_entries_validate(self):
        for entry in ("share/applications/vorella.desktop",
                      "share/applications/screensavers/vorella.desktop"):
            result = subprocess.run(["desktop-file-validate", os.path.join(self.prefix, entry)],
                                    capture_output=True, timeout=30)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        result = subprocess.run(["desktop-file-validate", os.path.join(
            self.prefix, "share/applications/vorella.desktop")], capture_output=True, timeout=30)
        self.assertEqual(result.stdout + result.stderr, b"")


class LauncherScenario(harness.Scenario):
    def setUp(self):
        super().setUp()
        self.prefix = tempfile.mkdtemp(prefix="vorella-prefix-")
        subprocess.run(["cmake", "--install", BUILD, "--prefix", self.prefix], check=True,
                       stdout=subprocess.DEVNULL, timeout=120)
        self.data = os.path.join(self.dir, "data-home")

    def tearDown(self):
        super().tearDown()
        shutil.rmtree(self.prefix, ignore_errors=True)

    def launch(self):
        env = self.env(XDG_DATA_HOME=self.data)
        self.program = subprocess.Popen([os.path.join(self.prefix, "bin", "vorella-launch")],
                                        cwd="/", env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(self.program)

    def test_launcher_makes_the_data_folder_and_keeps_the_users_files(self):
        self.launch()
        self.wait_for_picture(lambda p: p.at(4, 4) == (0, 0, 97), 10, "the title")
        folder = os.path.join(self.data, "vorella")
        for name in ("VORELLA.INI", "READVRL.TXT"):
            self.assertTrue(filecmp.cmp(os.path.join(folder, name),
                                        os.path.join(SOURCE, "data", name), shallow=False), name)
        self.program.terminate()
        self.assertEqual(self.program.wait(timeout=10), -15)
        with open(os.path.join(folder, "VORELLA.INI"), "wb") as f:
            f.write(settings_line(50, 0, 0))
        self.launch()
        self.wait_for_picture(lambda p: p.at(4, 4) == harness.rgb((50, 0, 0)), 10,
                              "the show on the user's own background")
        self.program.terminate()
        self.program.wait(timeout=10)
        with open(os.path.join(folder, "VORELLA.INI"), "rb") as f:
            self.assertEqual(f.read(), settings_line(50, 0, 0))


@unittest.skipUnless(os.geteuid() == 0 and shutil.which("apt-get"), "installs as root")
class PackageTest(unittest.TestCase):
    def test_package_builds_lists_installs_and_removes(self):
        for old in glob.glob(os.path.join(BUILD, "vorella_*_amd64.deb")):
            os.remove(old)
        subprocess.run(["cpack", "-G", "DEB"], cwd=BUILD, check=True, stdout=subprocess.DEVNULL,
                       timeout=300)
        packages = glob.glob(os.path.join(BUILD, "vorella_*_amd64.deb"))
        self.assertEqual(len(packages), 1, packages)
        listing = subprocess.run(["dpkg-deb", "-c", packages[0]], capture_output=True, check=True,
                                 timeout=60).stdout.decode()
        for path in INSTALLED:
            self.assertIn("./usr/" + path, listing)
        depends = subprocess.run(["dpkg-deb", "-f", packages[0], "Depends"], capture_output=True,
                                 check=True, timeout=60).stdout.decode()
        self.assertIn("libsdl2-2.0-0", depends)
        self.assertIn("libpng16-16", depends)
        env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
        try:
            subprocess.run(["apt-get", "install", "-y", "-qq", packages[0]], check=True, env=env,
                           stdout=subprocess.DEVNULL, timeout=600)
            result = subprocess.run(["/usr/bin/vorella-render", "--help"], capture_output=True,
                                    timeout=30)
            self.assertEqual(result.returncode, 0)
        finally:
            subprocess.run(["apt-get", "remove", "-y", "-qq", "vorella"], env=env,
                           stdout=subprocess.DEVNULL, timeout=600)
        self.assertFalse(os.path.exists("/usr/bin/vorella-render"))


if __name__ == "__main__":
    harness.run(__name__)

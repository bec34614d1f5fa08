"""Installing Vorella: the files of an install, the launcher and the user's own folder, the
manual pages, the desktop entries, the xscreensaver description and the Debian package."""
import filecmp
import glob
import gzip
import os
import pwd
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402
from harness import settings_line  # noqa: E402

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
BUILD = os.environ.get("VORELLA_BUILD_DIR", os.path.join(SOURCE, "build"))
DEFAULTS = settings_line(0, 0, 20)
PAGES = ["vorella.6", "vorella-launch.6", "vorella-render.6"]

INSTALLED = [
    "bin/vorella", "bin/vorella-render", "bin/vorella-launch",
    "libexec/xscreensaver/vorella",
    "share/vorella/VORELLA.INI", "share/vorella/READVRL.TXT",
    "share/xscreensaver/config/vorella.xml",
    "share/applications/vorella.desktop", "share/applications/screensavers/vorella.desktop",
    "share/metainfo/example.vorella.vorella.metainfo.xml",
    "share/icons/hicolor/128x128/apps/vorella.png",
    "share/doc/vorella/copyright", "share/doc/vorella/changelog.gz",
] + ["share/man/man6/%s.gz" % page for page in PAGES]


def install(prefix):
    subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], check=True,
                   stdout=subprocess.DEVNULL, timeout=120)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def check_software_centre_metadata(test, tree):
    """AppStream's own check of an installed tree: no error and no warning. It also looks for
    the desktop entry that the metadata's launchable names."""
    result = subprocess.run(["appstreamcli", "validate-tree", "--no-net", tree],
                            capture_output=True, timeout=120)
    output = (result.stdout + result.stderr).decode()
    test.assertEqual(result.returncode, 0, output)
    test.assertNotRegex(output, r"(?m)^\s*[EW]: ", output)
    test.assertIn("example.vorella.vorella.metainfo.xml", output)  # the file was looked at


def desktop_entry(path):
    entry = {}
    for line in read(path).decode().splitlines():
        if "=" in line:
            key, value = line.split("=", 1)
            entry[key] = value
    return entry


class InstallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.prefix = tempfile.mkdtemp(prefix="vorella-prefix-")
        install(cls.prefix)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.prefix, ignore_errors=True)

    def path(self, relative):
        return os.path.join(self.prefix, relative)

    def test_every_file_is_there_and_runs(self):
        for path in INSTALLED:
            self.assertTrue(os.path.isfile(self.path(path)), path)
        for program in ("bin/vorella", "bin/vorella-render", "bin/vorella-launch",
                        "libexec/xscreensaver/vorella"):
            self.assertTrue(os.access(self.path(program), os.X_OK), program)
        result = subprocess.run([self.path("bin/vorella-render"), "--help"], capture_output=True,
                                timeout=30)
        self.assertEqual(result.returncode, 0)
        self.assertIn(b"usage: vorella-render", result.stdout)

    def test_manual_pages_render_without_warnings(self):
        for page in PAGES:
            path = self.path("share/man/man6/%s.gz" % page)
            groff = subprocess.run(["groff", "-ww", "-man", "-Tutf8"], input=gzip.decompress(
                read(path)), capture_output=True, timeout=30)
            self.assertEqual((groff.returncode, groff.stderr), (0, b""), page)
            man = subprocess.run(["man", "--warnings", "-l", path], capture_output=True,
                                 timeout=30, env=dict(os.environ, MANPAGER="cat", MANWIDTH="80"))
            self.assertEqual((man.returncode, man.stderr), (0, b""), page)
            self.assertIn(b"EXIT STATUS", man.stdout)

    def test_desktop_entries_validate(self):
        for entry in ("share/applications/vorella.desktop",
                      "share/applications/screensavers/vorella.desktop"):
            result = subprocess.run(["desktop-file-validate", self.path(entry)],
                                    capture_output=True, timeout=30)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        result = subprocess.run(["desktop-file-validate", self.path(
            "share/applications/vorella.desktop")], capture_output=True, timeout=30)
        self.assertEqual(result.stdout + result.stderr, b"")

    def test_the_software_centre_metadata(self):
        check_software_centre_metadata(self, self.prefix)
        root = ElementTree.parse(self.path(
            "share/metainfo/example.vorella.vorella.metainfo.xml")).getroot()
        self.assertEqual(root.find("launchable").text, "vorella.desktop")
        self.assertEqual(root.find("name").text,
                         desktop_entry(self.path("share/applications/vorella.desktop"))["Name"])
        # The release is the one the program and the changelog name.
        release = root.find("releases/release")
        version = subprocess.run([self.path("bin/vorella"), "--version"], capture_output=True,
                                 check=True, timeout=30).stdout.decode().split()[1]
        self.assertEqual(release.get("version"), version)
        changelog = read(os.path.join(SOURCE, "packaging/changelog")).decode()
        self.assertTrue(changelog.startswith("vorella (%s)" % version), changelog[:40])
        day, month, year = re.search(r"^ -- .*?, (\d+) (\w+) (\d+) ", changelog, re.M).groups()
        self.assertEqual(release.get("date"), time.strftime(
            "%Y-%m-%d", time.strptime("%s %s %s" % (day, month, year), "%d %b %Y")))
        self.assertEqual(root.find("content_rating").get("type"), "oars-1.1")

    def test_the_mate_screensaver_entry_runs_the_installed_mode(self):
        entry = desktop_entry(self.path("share/applications/screensavers/vorella.desktop"))
        program = self.path("libexec/xscreensaver/vorella")
        self.assertEqual(entry["Categories"], "Screensaver;")
        self.assertEqual(entry["OnlyShowIn"], "MATE;")
        self.assertEqual(entry["Exec"], program + " --root")
        self.assertEqual(entry["TryExec"], program)

    def test_the_xscreensaver_description(self):
        root = ElementTree.parse(self.path("share/xscreensaver/config/vorella.xml")).getroot()
        self.assertEqual((root.tag, root.get("name"), root.get("_label")),
                         ("screensaver", "vorella", "Vorella"))
        self.assertEqual([c.get("arg") for c in root.findall("command")], ["--root"])
        description = root.find("_description").text
        self.assertIn("stars", description)
        self.assertIn("Written by", description)
        # The name is the program that xscreensaver finds on its PATH.
        self.assertTrue(os.path.isfile(self.path("libexec/xscreensaver/" + root.get("name"))))

    def test_the_screensaver_program_passes_options_on(self):
        home = tempfile.mkdtemp(prefix="vorella-home-")
        try:
            run = lambda *arguments: subprocess.run(  # noqa: E731
                [self.path("libexec/xscreensaver/vorella"), *arguments], capture_output=True,
                timeout=30, cwd="/", env={"HOME": home, "PATH": "/usr/bin:/bin"})
            result = run("--help")
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertTrue(result.stdout.startswith(b"usage: vorella [--root]"))
            self.assertEqual(run("-version").stdout, b"vorella 1.0.0\n")
            result = run("--delay", "5")
            self.assertEqual(result.returncode, 2)
            self.assertIn(b"usage: vorella", result.stderr)
        finally:
            shutil.rmtree(home)


class DocumentationTest(unittest.TestCase):
    def test_the_readme_lists_what_install_deps_installs(self):
        script = read(os.path.join(SOURCE, "scripts/install-deps")).decode()
        installed = set()
        for block in re.findall(r"^group_\w+=\((.*?)\n\)", script, re.S | re.M):
            for line in block.splitlines():
                installed.update(line.split("#")[0].split())
        readme = read(os.path.join(SOURCE, "README.md")).decode()
        table = readme.split("## Dependencies")[1].split("\n## ")[0]
        listed = set()
        for row in table.splitlines():
            if row.startswith("| `"):
                listed.update(re.findall(r"`([^`]+)`", row.split("|")[1]))
        self.assertGreater(len(installed), 10)
        self.assertEqual(listed, installed)


# An option the show refuses: the launcher readies the folder, then the show stops at once.
REFUSED = b"--not-an-option"

# Stands in for the show where many run at once: it says where it started and what it read.
FAKE_SHOW = b"""#!/bin/sh
printf '%s\\n' "$PWD"
cat VORELLA.INI
"""


def file_size_limit(size):
    """A child's file-size limit, met as a full disk is: the write that passes it fails."""
    def limit():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))
    return limit


def unprivileged_user():
    """Root writes into read-only folders, so a root test runs the launcher as nobody."""
    return pwd.getpwnam("nobody") if os.geteuid() == 0 else None


def as_unprivileged_user():
    user = unprivileged_user()
    if user:
        os.setgroups([])
        os.setgid(user.pw_gid)
        os.setuid(user.pw_uid)


class PlacesTest(unittest.TestCase):
    """The launcher's work on the user's folder, seen through runs that the show refuses."""

    @classmethod
    def setUpClass(cls):
        cls.prefix = tempfile.mkdtemp(prefix="vorella-prefix-")
        install(cls.prefix)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.prefix, ignore_errors=True)

    def setUp(self):
        self.top = tempfile.mkdtemp(prefix="vorella-places-")
        self.home = os.path.join(self.top, "home")
        os.mkdir(self.home)

    def tearDown(self):
        # A folder a test made read-only is made writable first: the test need not be root.
        for folder, _, _ in os.walk(self.top):
            if not os.path.islink(folder):
                os.chmod(folder, 0o755)
        shutil.rmtree(self.top, ignore_errors=True)

    def environment(self, **env):
        environment = {"HOME": self.home, "PATH": "/usr/bin:/bin"}
        for name, value in env.items():
            if value is None:
                environment.pop(name, None)
            else:
                environment[name] = value
        return environment

    def launch(self, *arguments, prefix=None, preexec_fn=None, **env):
        return subprocess.run([os.path.join(prefix or self.prefix, "bin/vorella-launch"),
                               *(arguments or [REFUSED])], capture_output=True, timeout=30,
                              cwd=self.top, env=self.environment(**env), preexec_fn=preexec_fn)

    def launched(self, preexec_fn=None, **env):
        """What the launcher said, on a run that reached the show."""
        result = self.launch(preexec_fn=preexec_fn, **env)
        refusal = b"vorella: unrecognised argument '" + REFUSED + b"'\n"
        self.assertEqual((result.returncode, result.stdout), (2, b""), result.stderr)
        self.assertIn(refusal, result.stderr)
        return result.stderr[:result.stderr.index(refusal)]

    def folder(self, *names):
        return os.path.join(self.home, ".config", "vorella", *names)

    def clear_folder(self):
        if os.path.isdir(self.folder()):
            os.chmod(self.folder(), 0o755)
            shutil.rmtree(self.folder())

    def test_a_first_start_makes_the_folder_from_the_installed_defaults(self):
        self.assertEqual(self.launched(), b"")
        self.assertEqual(read(self.folder("VORELLA.INI")), DEFAULTS)
        self.assertEqual(os.readlink(self.folder("READVRL.TXT")),
                         os.path.join(self.prefix, "share/vorella/READVRL.TXT"))
        self.assertTrue(filecmp.cmp(self.folder("READVRL.TXT"),
                                    os.path.join(SOURCE, "data/READVRL.TXT"), shallow=False))
        self.assertEqual(sorted(os.listdir(self.home)), [".config"])  # nothing else made

    def test_xdg_config_home(self):
        config = os.path.join(self.top, "config")
        self.launched(XDG_CONFIG_HOME=config)
        self.assertEqual(read(os.path.join(config, "vorella/VORELLA.INI")), DEFAULTS)
        # A relative value is to be ignored.
        self.launched(XDG_CONFIG_HOME="relative/config")
        self.assertEqual(read(self.folder("VORELLA.INI")), DEFAULTS)
        self.assertFalse(os.path.exists(os.path.join(self.top, "relative")))

    def test_settings_of_earlier_versions_move_once(self):
        for data_home in (None, os.path.join(self.top, "data")):
            with self.subTest(XDG_DATA_HOME=data_home):
                old = os.path.join(data_home or os.path.join(self.home, ".local/share"), "vorella")
                write(os.path.join(old, "VORELLA.INI"), settings_line(7, 8, 9))
                write(os.path.join(old, "READVRL.TXT"), b"their old copy\r\n")
                message = self.launched(XDG_DATA_HOME=data_home)
                self.assertIn(b"moved the settings in " + old.encode(), message)
                self.assertEqual(read(self.folder("VORELLA.INI")), settings_line(7, 8, 9))
                self.assertFalse(os.path.exists(os.path.join(old, "VORELLA.INI")))
                self.assertEqual(read(os.path.join(old, "READVRL.TXT")), b"their old copy\r\n")
                self.assertEqual(self.launched(XDG_DATA_HOME=data_home), b"")  # once only
                self.assertEqual(read(self.folder("VORELLA.INI")), settings_line(7, 8, 9))
                shutil.rmtree(self.folder())

    def test_an_install_in_the_old_folder_keeps_its_defaults(self):
        # Installed into ~/.local, the old data folder is the install's own: its file is only
        # the installed defaults, copied as on any first start, never moved, and not announced.
        prefix = os.path.join(self.home, ".local")
        install(prefix)
        installed = os.path.join(prefix, "share/vorella/VORELLA.INI")
        self.assertEqual(self.launched(prefix=prefix), b"")
        self.assertEqual(read(self.folder("VORELLA.INI")), DEFAULTS)
        self.assertEqual(read(installed), DEFAULTS)

    def test_help_and_version_leave_the_users_folders_alone(self):
        usage = b"usage: vorella "
        for arguments, answer in ((["--help"], usage), (["-h"], usage), (["--version"], None),
                                  (["-version"], None), (["--root", "--help"], usage),
                                  (["--window-id", "12", "--version"], None)):
            for env in ({}, {"HOME": None}, {"XDG_CONFIG_HOME": os.path.join(self.top, "c")}):
                with self.subTest(arguments=arguments, env=env):
                    result = self.launch(*arguments, **env)
                    self.assertEqual((result.returncode, result.stderr), (0, b""))
                    if answer is None:
                        self.assertEqual(result.stdout, b"vorella 1.0.0\n")
                    else:
                        self.assertTrue(result.stdout.startswith(answer), result.stdout)
                    self.assertEqual(os.listdir(self.home), [])
                    self.assertEqual(sorted(os.listdir(self.top)), ["home"])

    def test_the_users_own_files_stay_as_they_are(self):
        old = os.path.join(self.home, ".local/share/vorella/VORELLA.INI")
        write(old, settings_line(7, 8, 9))
        write(self.folder("VORELLA.INI"), settings_line(3, 3, 3))
        write(self.folder("READVRL.TXT"), b"my own read-me\r\n")
        self.assertEqual(self.launched(), b"")
        self.assertEqual(read(self.folder("VORELLA.INI")), settings_line(3, 3, 3))
        self.assertEqual(read(self.folder("READVRL.TXT")), b"my own read-me\r\n")
        self.assertEqual(read(old), settings_line(7, 8, 9))
        # Links of the user's own, even broken ones, are theirs too.
        mine = os.path.join(self.top, "mine.txt")
        for name, target in (("VORELLA.INI", os.path.join(self.top, "elsewhere.ini")),
                             ("READVRL.TXT", mine)):
            os.remove(self.folder(name))
            os.symlink(target, self.folder(name))
        self.launched()
        self.assertEqual(os.readlink(self.folder("READVRL.TXT")), mine)
        self.assertEqual(os.readlink(self.folder("VORELLA.INI")),
                         os.path.join(self.top, "elsewhere.ini"))

    def test_the_read_me_link_follows_the_install(self):
        # Links made for installs that are gone, or for another install elsewhere; one into the
        # old folder that leads nowhere was made for an install in ~/.local, since removed.
        other = os.path.join(self.top, "other/share/vorella/READVRL.TXT")
        write(other, b"another install's read-me\r\n")
        for target in ("/gone/away/share/vorella/READVRL.TXT", other,
                       os.path.join(self.home, ".local/share/vorella/READVRL.TXT")):
            with self.subTest(target=target):
                self.clear_folder()
                os.makedirs(self.folder())
                os.symlink(target, self.folder("READVRL.TXT"))
                self.assertEqual(self.launched(), b"")
                self.assertEqual(os.readlink(self.folder("READVRL.TXT")),
                                 os.path.join(self.prefix, "share/vorella/READVRL.TXT"))

    def test_a_link_to_the_users_own_read_me_in_the_old_folder_stays(self):
        old = os.path.join(self.home, ".local/share/vorella")
        write(os.path.join(old, "READVRL.TXT"), b"my own read-me\r\n")
        for target in (os.path.join(old, "READVRL.TXT"),
                       "../../.local/share/vorella/READVRL.TXT"):  # as GNU stow makes them
            with self.subTest(target=target):
                self.clear_folder()
                os.makedirs(self.folder())
                os.symlink(target, self.folder("READVRL.TXT"))
                self.assertEqual(self.launched(), b"")
                self.assertEqual(os.readlink(self.folder("READVRL.TXT")), target)
                self.assertEqual(read(self.folder("READVRL.TXT")), b"my own read-me\r\n")

    def test_old_settings_behind_a_relative_link_move_as_content(self):
        # As GNU stow makes it: the old name is a relative link into a package of dotfiles.
        kept = os.path.join(self.home, "dotfiles/vorella/.local/share/vorella/VORELLA.INI")
        write(kept, settings_line(7, 8, 9))
        old = os.path.join(self.home, ".local/share/vorella/VORELLA.INI")
        os.makedirs(os.path.dirname(old))
        os.symlink("../../../dotfiles/vorella/.local/share/vorella/VORELLA.INI", old)
        self.assertIn(b"moved the settings in ", self.launched())
        self.assertFalse(os.path.islink(self.folder("VORELLA.INI")))
        self.assertEqual(read(self.folder("VORELLA.INI")), settings_line(7, 8, 9))
        self.assertFalse(os.path.lexists(old))
        self.assertEqual(read(kept), settings_line(7, 8, 9))  # the package's file stays

    def test_a_full_disk_leaves_no_part_of_a_file(self):
        # A size limit stops the copy part-way, as a full disk does: after nothing (0 bytes)
        # or after part of the line. The next start with room finishes the work.
        old = os.path.join(self.home, ".local/share/vorella/VORELLA.INI")
        for size in (0, 10):
            for settings in (None, settings_line(7, 8, 9)):
                with self.subTest(size=size, old_settings=settings):
                    self.clear_folder()
                    if settings:
                        write(old, settings)
                    result = self.launch(preexec_fn=file_size_limit(size))
                    self.assertEqual((result.returncode, result.stdout), (1, b""))
                    self.assertIn(b"vorella-launch: ", result.stderr)
                    self.assertEqual(os.listdir(self.folder()), [])
                    if settings:
                        self.assertEqual(read(old), settings)
                    self.launched()
                    self.assertEqual(read(self.folder("VORELLA.INI")), settings or DEFAULTS)
                    self.assertFalse(os.path.exists(old))

    def test_launchers_at_once_all_start_the_show(self):
        # The screensaver daemon and the settings preview, or a double click: each launcher
        # starts its show, on whole settings, and the folder ends as one launcher leaves it.
        fake = os.path.join(self.top, "fake")
        shutil.copytree(os.path.join(self.prefix, "share/vorella"),
                        os.path.join(fake, "share/vorella"))
        os.mkdir(os.path.join(fake, "bin"))
        shutil.copy(os.path.join(self.prefix, "bin/vorella-launch"), os.path.join(fake, "bin"))
        write(os.path.join(fake, "bin/vorella"), FAKE_SHOW)
        os.chmod(os.path.join(fake, "bin/vorella"), 0o755)
        read_me = os.path.join(fake, "share/vorella/READVRL.TXT")
        old = os.path.join(self.home, ".local/share/vorella/VORELLA.INI")
        for start in ("first", "old settings", "stale read-me link"):
            with self.subTest(start=start):
                for _ in range(30):
                    self.clear_folder()
                    if start == "old settings":
                        write(old, settings_line(7, 8, 9))
                    elif start == "stale read-me link":
                        write(self.folder("VORELLA.INI"), settings_line(3, 3, 3))
                        os.symlink("/gone/share/vorella/READVRL.TXT", self.folder("READVRL.TXT"))
                    launchers = [subprocess.Popen(
                        [os.path.join(fake, "bin/vorella-launch")], cwd=self.top,
                        env=self.environment(), stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                        for _ in range(4)]
                    results = [(p.wait(timeout=30), *p.communicate()) for p in launchers]
                    settings = {"first": DEFAULTS, "old settings": settings_line(7, 8, 9),
                                "stale read-me link": settings_line(3, 3, 3)}[start]
                    shown = self.folder().encode() + b"\n" + settings
                    self.assertEqual([r[:2] for r in results], [(0, shown)] * 4, results)
                    said = b"".join(r[2] for r in results)
                    moved = b"vorella-launch: moved the settings in %s to %s\n" % (
                        os.path.dirname(old).encode(), self.folder().encode())
                    self.assertEqual(said, moved if start == "old settings" else b"")
                    self.assertEqual(sorted(os.listdir(self.folder())),
                                     ["READVRL.TXT", "VORELLA.INI"])
                    self.assertEqual(read(self.folder("VORELLA.INI")), settings)
                    self.assertEqual(os.readlink(self.folder("READVRL.TXT")), read_me)
                    self.assertFalse(os.path.lexists(old))

    def test_a_read_only_folder_with_settings_starts_the_show(self):
        # The show copes without its read-me; only settings that cannot be made stop the start.
        for top in (self.top, self.home, self.prefix):
            harness.open_to(top, unprivileged_user())
        for read_me in (None, "/gone/share/vorella/READVRL.TXT"):
            with self.subTest(read_me=read_me):
                # Writable again for the test itself, which need not be root.
                if os.path.isdir(self.folder()):
                    os.chmod(self.folder(), 0o755)
                self.clear_folder()
                write(self.folder("VORELLA.INI"), settings_line(3, 3, 3))
                if read_me:
                    os.symlink(read_me, self.folder("READVRL.TXT"))
                os.chmod(self.folder(), 0o555)
                self.assertEqual(self.launched(preexec_fn=as_unprivileged_user), b"")
                self.assertEqual(sorted(os.listdir(self.folder())),
                                 (["READVRL.TXT"] if read_me else []) + ["VORELLA.INI"])
                self.assertEqual(read(self.folder("VORELLA.INI")), settings_line(3, 3, 3))
                os.chmod(self.folder(), 0o755)
                os.remove(self.folder("VORELLA.INI"))
                os.chmod(self.folder(), 0o555)
                result = self.launch(preexec_fn=as_unprivileged_user)
                self.assertEqual((result.returncode, result.stdout), (1, b""))
                self.assertIn(b"vorella-launch: ", result.stderr)

    def test_names_are_taken_literally(self):
        self.home = os.path.join(self.top, "a b", "$(touch INJECTED)", "`touch INJECTED`", "*",
                                 "-n")
        os.makedirs(self.home)
        self.launched()
        self.assertEqual(read(self.folder("VORELLA.INI")), DEFAULTS)
        found = [os.path.join(d, f) for d, _, files in os.walk(self.top) for f in files
                 if f == "INJECTED"]
        self.assertEqual(found, [])

    def test_without_home(self):
        # A relative HOME names no place of the user's, as relative XDG variables do not.
        relative = os.path.join(self.top, "relhome")
        write(os.path.join(relative, ".local/share/vorella/VORELLA.INI"), settings_line(7, 8, 9))
        config = os.path.join(self.top, "config")
        for home, reason in ((None, b"HOME is not set"), ("", b"HOME is not set"),
                             ("relhome", b"HOME is not an absolute path")):
            with self.subTest(HOME=home):
                result = self.launch(HOME=home)
                self.assertEqual((result.returncode, result.stdout), (1, b""))
                self.assertEqual(result.stderr, b"vorella-launch: " + reason + b"\n")
                self.assertEqual(self.launched(HOME=home, XDG_CONFIG_HOME=config), b"")
                self.assertEqual(read(os.path.join(config, "vorella/VORELLA.INI")), DEFAULTS)
                self.assertEqual(os.listdir(relative), [".local"])
                self.assertEqual(read(os.path.join(relative, ".local/share/vorella/VORELLA.INI")),
                                 settings_line(7, 8, 9))
                shutil.rmtree(config)


class LauncherScenario(harness.Scenario):
    def setUp(self):
        super().setUp()
        self.home = os.path.join(self.dir, "home")
        self.prefix = os.path.join(self.home, ".local")  # the README's example
        install(self.prefix)

    def launch(self, stdin=subprocess.DEVNULL):
        env = self.env(HOME=self.home)
        for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME"):
            env.pop(name, None)
        self.program = subprocess.Popen([os.path.join(self.prefix, "bin/vorella-launch")],
                                        cwd="/", env=env, stdin=stdin,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(self.program)
        return self.program

    def settings(self):
        return read(os.path.join(self.home, ".config/vorella/VORELLA.INI"))

    def test_the_show_starts_in_the_users_folder(self):
        self.launch()
        self.wait_for_picture(lambda p: p.at(4, 4) == (0, 0, 97), 10, "the title")
        self.assertEqual(self.settings(), DEFAULTS)
        self.program.terminate()
        self.assertEqual(self.program.wait(timeout=10), -15)
        write(os.path.join(self.home, ".config/vorella/VORELLA.INI"), settings_line(50, 0, 0))
        self.launch()
        self.wait_for_picture(lambda p: p.at(4, 4) == harness.rgb((50, 0, 0)), 10,
                              "the show on the user's own background")
        self.program.terminate()
        self.program.wait(timeout=10)
        self.assertEqual(self.settings(), settings_line(50, 0, 0))

    def test_reinstalling_keeps_the_saved_levels(self):
        self.launch(stdin=subprocess.PIPE)
        self.program.stdin.write(b"kr\r\033")  # the panel: red up by one, saved, then Esc
        self.program.stdin.close()
        self.assertEqual(self.program.wait(timeout=30), 0)
        self.assertEqual(self.settings(), settings_line(1, 0, 20))
        install(self.prefix)
        self.assertEqual(self.settings(), settings_line(1, 0, 20))
        self.assertEqual(read(os.path.join(self.prefix, "share/vorella/VORELLA.INI")), DEFAULTS)
        self.launch()
        self.wait_for_picture(lambda p: p.at(4, 4) == harness.rgb((1, 0, 20)), 10,
                              "the show on the saved background after a reinstall")
        self.program.terminate()
        self.assertEqual(self.program.wait(timeout=10), -15)
        install(self.prefix)
        self.assertEqual(self.settings(), settings_line(1, 0, 20))


class UninstallTest(unittest.TestCase):
    """make install then make uninstall, through the scripts they run: nothing of the install is
    left, and what was there before (a folder of the system, the user's settings) stays."""

    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="vorella-home-")
        self.prefix = os.path.join(self.home, ".local")  # as for PREFIX=~/.local
        self.build_folder = tempfile.mkdtemp(prefix="vorella-record-")
        self.record = os.path.join(self.build_folder, "installed.txt")
        self.settings = os.path.join(self.home, ".config", "vorella", "VORELLA.INI")
        write(self.settings, settings_line(9, 8, 7))
        os.makedirs(os.path.join(self.prefix, "bin"))  # there before, empty: stays
        write(os.path.join(self.prefix, "share", "fonts", "mine.ttf"), b"the user's")

    def tearDown(self):
        shutil.rmtree(self.home, ignore_errors=True)
        shutil.rmtree(self.build_folder, ignore_errors=True)

    def script(self, *arguments):
        return subprocess.run([os.path.join(SOURCE, "scripts", arguments[0]), *arguments[1:]],
                              capture_output=True, text=True, timeout=120,
                              env=dict(os.environ, HOME=self.home))

    def tree(self):
        return sorted(os.path.relpath(os.path.join(folder, name), self.home)
                      for folder, folders, files in os.walk(self.home)
                      for name in folders + files)

    def test_uninstall_removes_the_install_and_only_it(self):
        before = self.tree()
        for _ in range(2):  # installing again over the install: still all of it recorded
            result = self.script("install", BUILD, self.prefix, self.record)
            self.assertEqual(result.returncode, 0, result.stderr)
        for path in INSTALLED:
            self.assertTrue(os.path.isfile(os.path.join(self.prefix, path)), path)
        files = [path for path in set(self.tree()) - set(before)
                 if not os.path.isdir(os.path.join(self.home, path))]
        result = self.script("uninstall", self.record)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("removed %d files" % len(files), result.stdout)
        self.assertEqual(self.tree(), before)
        self.assertEqual(read(self.settings), settings_line(9, 8, 7))

    def test_a_folder_the_install_made_stays_while_it_holds_a_users_file(self):
        result = self.script("install", BUILD, self.prefix, self.record)
        self.assertEqual(result.returncode, 0, result.stderr)
        own = os.path.join(self.prefix, "share", "vorella", "notes.txt")
        write(own, b"mine")
        result = self.script("uninstall", self.record)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("kept " + os.path.dirname(own), result.stdout)
        self.assertEqual(sorted(os.listdir(os.path.dirname(own))), ["notes.txt"])
        self.assertFalse(os.path.exists(os.path.join(self.prefix, "bin", "vorella")))

    def test_without_a_record_nothing_is_removed(self):
        result = self.script("uninstall", self.record)
        self.assertEqual(result.returncode, 1)
        self.assertIn("make install writes it", result.stderr)


def built_package():
    """Builds the package as make package does, in a build of its own under the test build."""
    out = subprocess.run([os.path.join(SOURCE, "scripts/build-package"),
                          os.path.join(BUILD, "package")], capture_output=True, check=True,
                         timeout=1200).stdout.decode().split()
    return out[-1]


@unittest.skipUnless(shutil.which("dpkg-buildflags") and shutil.which("dpkg-shlibdeps"),
                     "dpkg-dev is not installed (scripts/install-deps installs it)")
class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.package = built_package()

    def test_the_package_holds_the_install(self):
        listing = subprocess.run(["dpkg-deb", "-c", self.package], capture_output=True,
                                 check=True, timeout=60).stdout.decode()
        for path in INSTALLED:
            self.assertIn("./usr/" + path, listing)
        fields = {}
        for name in ("Depends", "Section", "Maintainer", "Description"):
            fields[name] = subprocess.run(["dpkg-deb", "-f", self.package, name],
                                          capture_output=True, check=True,
                                          timeout=60).stdout.decode()
        self.assertIn("libsdl2-2.0-0", fields["Depends"])
        self.assertIn("libpng16-16", fields["Depends"])
        self.assertEqual(fields["Section"].strip(), "x11")
        self.assertGreater(len(fields["Description"].splitlines()), 3)

    @unittest.skipUnless(shutil.which("lintian"), "lintian is not installed "
                         "(scripts/install-deps installs it)")
    def test_lintian_finds_no_error_and_no_warning(self):
        scratch = tempfile.mkdtemp(prefix="vorella-lintian-")  # lintian leaves a cache file
        try:
            result = subprocess.run(["lintian", "--display-info", self.package],
                                    capture_output=True, timeout=600,
                                    env=dict(os.environ, TMPDIR=scratch))
        finally:
            shutil.rmtree(scratch)
        output = result.stdout.decode()
        print("lintian %s:\n%s" % (os.path.basename(self.package), output or "(nothing)"))
        self.assertEqual([line for line in output.splitlines() if line[:2] in ("E:", "W:")], [])
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_the_software_centre_metadata_validates(self):
        folder = tempfile.mkdtemp(prefix="vorella-deb-")
        try:
            subprocess.run(["dpkg-deb", "-x", self.package, folder], check=True, timeout=60)
            check_software_centre_metadata(self, os.path.join(folder, "usr"))
        finally:
            shutil.rmtree(folder)

    def test_the_binaries_are_stripped_and_hardened(self):
        folder = tempfile.mkdtemp(prefix="vorella-deb-")
        try:
            subprocess.run(["dpkg-deb", "-x", self.package, folder], check=True, timeout=60)
            for program in ("vorella", "vorella-render"):
                path = os.path.join(folder, "usr/bin", program)
                sections = subprocess.run(["readelf", "-S", "-W", path], capture_output=True,
                                          check=True, timeout=30).stdout
                self.assertNotIn(b".debug_info", sections, program)
                self.assertNotIn(b".symtab", sections, program)
                dynamic = subprocess.run(["readelf", "-d", "-l", "-W", "--dyn-syms", path],
                                         capture_output=True, check=True, timeout=30).stdout
                self.assertIn(b"GNU_RELRO", dynamic, program)
                self.assertIn(b"BIND_NOW", dynamic, program)
                self.assertIn(b"__stack_chk_fail", dynamic, program)
                self.assertRegex(dynamic, rb"__\w+_chk@", program)  # fortified calls
        finally:
            shutil.rmtree(folder)


@unittest.skipUnless(os.geteuid() == 0 and shutil.which("apt-get"), "installs as root")
class PackageInstallTest(unittest.TestCase):
    def test_package_installs_runs_and_removes(self):
        package = built_package()
        env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
        home = tempfile.mkdtemp(prefix="vorella-home-")
        try:
            subprocess.run(["apt-get", "install", "-y", "-qq", package], check=True, env=env,
                           stdout=subprocess.DEVNULL, timeout=600)
            result = subprocess.run(["/usr/bin/vorella-render", "--help"], capture_output=True,
                                    timeout=30)
            self.assertEqual(result.returncode, 0)
            result = subprocess.run(["/usr/libexec/xscreensaver/vorella", "--version"],
                                    capture_output=True, timeout=30, env={"HOME": home})
            self.assertEqual(result.stdout, b"vorella 1.0.0\n", result.stderr)
            man = subprocess.run(["man", "-w", "vorella-launch"], capture_output=True, timeout=30)
            self.assertEqual(man.stdout, b"/usr/share/man/man6/vorella-launch.6.gz\n")
        finally:
            subprocess.run(["apt-get", "remove", "-y", "-qq", "vorella"], env=env,
                           stdout=subprocess.DEVNULL, timeout=600)
            shutil.rmtree(home)
        self.assertFalse(os.path.exists("/usr/bin/vorella-render"))
        self.assertFalse(os.path.exists("/usr/libexec/xscreensaver/vorella"))


if __name__ == "__main__":
    harness.run(__name__)

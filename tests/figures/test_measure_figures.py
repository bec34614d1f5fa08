"""scripts/measure-figures: the README's block is in the written form, a stale figure fails the
check, and a rewrite takes the measured figures and keeps the rest of the file."""
import os
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
SCRIPT = os.path.join(ROOT, "scripts", "measure-figures")
README = os.path.join(ROOT, "README.md")
FRESH_12 = """# check-fresh-debian --suite bookworm 0123abcd: NAME VALUE UNIT
fresh_root_time 43 s
debian_release 12.13 bookworm
run_setup_download 301 MB
run_setup_disk 1234.4 MB
run_setup_packages 412 packages
test_setup_download 705 MB
test_setup_disk 2.6 GB
make_run_time 95 s
make_test_time 1,250 s
"""
FRESH_13 = """# check-fresh-debian --suite trixie 0123abcd: NAME VALUE UNIT
fresh_root_time 51 s
debian_release 13.8 trixie
run_setup_download 324.4 MB
run_setup_disk 1,277 MB
test_setup_download 522 MB
test_setup_disk 2,799 MB
make_run_time 101 s
make_test_time 1,380 s
"""


def read(path):
    with open(path) as f:
        return f.read()


def run(*args):
    return subprocess.run([SCRIPT, *args], capture_output=True, text=True)


class MeasureFiguresTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.readme = os.path.join(self.folder, "README.md")
        shutil.copy(README, self.readme)
        self.site = os.path.join(self.folder, "site")
        os.mkdir(self.site)
        self.fresh = os.path.join(self.folder, "figures-12")
        self.fresh_13 = os.path.join(self.folder, "figures-13")
        for path, text in ((self.fresh, FRESH_12), (self.fresh_13, FRESH_13)):
            with open(path, "w") as f:
                f.write(text)

    def tearDown(self):
        shutil.rmtree(self.folder)

    def write_site(self, size_bytes):
        # Random bytes do not compress: the site's compressed size is about their count.
        with open(os.path.join(self.site, "vorella.wasm"), "wb") as f:
            f.write(os.urandom(size_bytes))

    def text(self):
        return read(self.readme)

    def test_the_readme_block_is_in_the_written_form(self):
        result = run("--check", "--readme", README, "--site", self.site)
        self.assertNotIn("no figure block", result.stderr)
        self.assertIn("site_kb: the README says", result.stdout)

    def test_a_block_out_of_form_fails(self):
        original = self.text()
        for broken in (original.replace("<!-- /figures -->", ""),
                       original.replace(" MB and takes", " MB, and takes", 1),
                       original.replace("<!-- figures:", "<!-- figures", 1),
                       original + original[original.index("<!-- figures:"):]):
            with open(self.readme, "w") as f:
                f.write(broken)
            result = run("--check", "--readme", self.readme)
            self.assertEqual(result.returncode, 1)
            self.assertIn("no figure block in the form", result.stderr)

    def test_check_compares_the_site_and_the_fresh_root_figures(self):
        self.write_site(500_000)
        result = run("--check", "--readme", self.readme, "--site", self.site)
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertIn("(stale)", result.stdout)
        self.assertEqual(self.text(), read(README), "--check rewrote the README")

        result = run("--readme", self.readme, "--site", self.site, "--fresh", self.fresh_13,
                     "--fresh", self.fresh)
        self.assertEqual(result.returncode, 0, result.stderr)
        text = self.text()
        block = " ".join(text[text.index("<!-- figures:"):text.index("<!-- /figures -->")].split())
        for written in ("Debian 13 of only the required and important packages, the set-up of "
                        "`make run` (sudo, git and make included) downloads 324 MB and takes "
                        "1,277 MB of disk; `make test` adds 522 MB to download and 2,799 MB",
                        "Debian 12 the same set-up downloads 301 MB and takes 1,234 MB, and "
                        "`make test` adds 705 MB and 2,600 MB",
                        "`make run` took 101 s on 13 (95 s on 12) and `make test` 1,380 s "
                        "(1,250 s)"):
            self.assertIn(written, block)
        original = read(README)
        self.assertEqual(text[:text.index("<!-- figures:")],
                         original[:original.index("<!-- figures:")])
        self.assertEqual(text[text.index("<!-- /figures -->"):],
                         original[original.index("<!-- /figures -->"):])

        self.assertEqual(run("--check", "--readme", self.readme, "--site", self.site,
                             "--fresh", self.fresh, "--fresh", self.fresh_13).returncode, 0)
        # The site's size may move a little before the check calls it stale.
        self.write_site(505_000)
        self.assertEqual(run("--check", "--readme", self.readme, "--site", self.site).returncode, 0)
        self.write_site(520_000)
        self.assertEqual(run("--check", "--readme", self.readme, "--site", self.site).returncode, 1)

    def test_one_release_alone_keeps_the_other_and_an_older_file_is_of_debian_12(self):
        before = self.text()
        older = FRESH_12.replace("debian_release 12.13 bookworm\n", "")
        with open(self.fresh, "w") as f:
            f.write(older)
        result = run("--readme", self.readme, "--fresh", self.fresh)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("run_download_12 301\n", result.stdout)
        self.assertRegex(result.stdout, r"run_download_13 [0-9,]+ \(kept\)")
        self.assertNotEqual(self.text(), before)

    def test_two_runs_of_one_release_or_another_release_are_refused(self):
        result = run("--readme", self.readme, "--fresh", self.fresh, "--fresh", self.fresh)
        self.assertEqual(result.returncode, 1)
        self.assertIn("are both of Debian 12", result.stderr)
        with open(self.fresh, "w") as f:
            f.write(FRESH_12.replace("12.13 bookworm", "11.11 bullseye"))
        result = run("--readme", self.readme, "--fresh", self.fresh)
        self.assertEqual(result.returncode, 1)
        self.assertIn("is of Debian 11, not of 13 or 12", result.stderr)
        self.assertEqual(self.text(), read(README))

    def test_a_rewrite_keeps_what_was_not_measured(self):
        before = run("--check", "--readme", self.readme).stdout
        self.assertEqual(run("--readme", self.readme).returncode, 0)
        self.assertEqual(self.text(), read(README))
        self.assertEqual(run("--check", "--readme", self.readme).stdout, before)


if __name__ == "__main__":
    unittest.main()

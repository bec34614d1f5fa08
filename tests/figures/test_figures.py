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
FRESH = """# check-fresh-debian 0123abcd: NAME VALUE UNIT
fresh_root_time 43 s
run_setup_download 301 MB
run_setup_disk 1234.4 MB
run_setup_packages 412 packages
test_setup_download 705 MB
test_setup_disk 2.6 GB
make_run_time 95 s
make_test_time 1,250 s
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
        self.fresh = os.path.join(self.folder, "figures")
        with open(self.fresh, "w") as f:
            f.write(FRESH)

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

        result = run("--readme", self.readme, "--site", self.site, "--fresh", self.fresh)
        self.assertEqual(result.returncode, 0, result.stderr)
        text = self.text()
        block = text[text.index("<!-- figures:"):text.index("<!-- /figures -->")]
        for written in ("downloads 301 MB", "takes 1,234 MB", "adds 705 MB", "2,600 MB",
                        "`make run` took 95 s", "`make test` 1,250 s"):
            self.assertIn(written, " ".join(block.split()))
        original = read(README)
        self.assertEqual(text[:text.index("<!-- figures:")],
                         original[:original.index("<!-- figures:")])
        self.assertEqual(text[text.index("<!-- /figures -->"):],
                         original[original.index("<!-- /figures -->"):])

        self.assertEqual(run("--check", "--readme", self.readme, "--site", self.site,
                             "--fresh", self.fresh).returncode, 0)
        # The site's size may move a little before the check calls it stale.
        self.write_site(505_000)
        self.assertEqual(run("--check", "--readme", self.readme, "--site", self.site).returncode, 0)
        self.write_site(520_000)
        self.assertEqual(run("--check", "--readme", self.readme, "--site", self.site).returncode, 1)

    def test_a_rewrite_keeps_what_was_not_measured(self):
        before = run("--check", "--readme", self.readme).stdout
        self.assertEqual(run("--readme", self.readme).returncode, 0)
        self.assertEqual(self.text(), read(README))
        self.assertEqual(run("--check", "--readme", self.readme).stdout, before)


if __name__ == "__main__":
    unittest.main()

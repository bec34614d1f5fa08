"""scripts/run-fuzzers with stand-in libFuzzer targets: one that crashes fails the run."""
import os
import subprocess
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
SCRIPT = os.path.join(ROOT, "scripts", "run-fuzzers")
STAND_IN = r"""
#include <cstddef>
#include <cstdint>
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
#ifdef CRASH
  if (size > 0 && data[0] == 'V') {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
  }
#endif
  return 0;
}
"""


class RunFuzzersTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        source = os.path.join(cls.folder.name, "stand_in.cpp")
        with open(source, "w") as f:
            f.write(STAND_IN)
        cls.calm = os.path.join(cls.folder.name, "calm_fuzz")
        cls.crashing = os.path.join(cls.folder.name, "crashing_fuzz")
        for binary, defines in ((cls.calm, []), (cls.crashing, ["-DCRASH"])):
            subprocess.run(["clang++", "-g", "-O1", "-fsanitize=fuzzer,address", *defines, source,
                            "-o", binary], check=True)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def run_script(self, *binaries):
        work = tempfile.mkdtemp(dir=self.folder.name)
        # The crashing input already in its corpus: the crash does not wait on the search
        # finding it within the seconds given, which a loaded machine may not.
        os.makedirs(os.path.join(work, "corpus-crashing"))
        with open(os.path.join(work, "corpus-crashing", "crash"), "wb") as f:
            f.write(b"V")
        result = subprocess.run([SCRIPT, "3", *binaries], capture_output=True, text=True,
                                timeout=120, env=dict(os.environ, FUZZ_WORK=work))
        return result, work

    def test_crashing_target_fails_and_keeps_its_input(self):
        result, work = self.run_script(self.calm, self.crashing)
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertRegex(result.stdout, r"calm: [1-9][0-9]* runs, coverage [0-9]+ edges")
        self.assertIn("crashing FAILED", result.stdout)
        self.assertIn("AddressSanitizer", result.stdout)
        self.assertIn("fuzzing failed: crashing", result.stdout)
        kept = [line.split(": ", 1)[1] for line in result.stdout.splitlines()
                if line.strip().startswith("input kept:")]
        self.assertEqual(len(kept), 1, result.stdout)
        self.assertTrue(kept[0].startswith(os.path.join(work, "artifacts", "crashing-crash-")))
        with open(kept[0], "rb") as f:
            self.assertEqual(f.read(1), b"V")
        replay = next(line.split(": ", 1)[1] for line in result.stdout.splitlines()
                      if line.strip().startswith("replay with:"))
        self.assertEqual(replay, self.crashing + " " + kept[0])
        self.assertNotEqual(subprocess.run(replay.split(), capture_output=True).returncode, 0)

    def test_calm_target_passes_with_its_figures(self):
        result, _ = self.run_script(self.calm)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertRegex(result.stdout, r"calm: [1-9][0-9]* runs, coverage [0-9]+ edges, [0-9]+ features")


if __name__ == "__main__":
    unittest.main(verbosity=2)

"""Lists what unittest would run in a test file, read from its source without running it, for
tests/CMakeLists.txt: one line a test method, CLASS.METHOD, in the file's order.

A class counts when it derives, here or through classes of the same file, from a class
defined elsewhere (unittest.TestCase, a harness scenario); its methods are its own test*
methods and those of its bases in the file, mixins too.

usage: list_python_tests.py TEST_FILE
"""
import ast
import sys


def test_methods(path):
    with open(path, encoding="utf-8") as f:
        tree = ast.parse(f.read(), path)
    classes = {node.name: node for node in tree.body if isinstance(node, ast.ClassDef)}

    def local_bases(node):
        return [classes[base.id] for base in node.bases
                if isinstance(base, ast.Name) and base.id in classes]

    def is_test_case(node):
        outside = [base for base in node.bases
                   if not (isinstance(base, ast.Name) and base.id in set(classes) | {"object"})]
        return bool(outside) or any(is_test_case(base) for base in local_bases(node))

    def methods(node):
        found = [item.name for item in node.body
                 if isinstance(item, (ast.FunctionDef, ast.AsyncFunctionDef))
                 and item.name.startswith("test")]
        for base in local_bases(node):
            found += [name for name in methods(base) if name not in found]
        return found

    return ["%s.%s" % (node.name, name) for node in classes.values() if is_test_case(node)
            for name in methods(node)]


if __name__ == "__main__":
    print("\n".join(test_methods(sys.argv[1])))

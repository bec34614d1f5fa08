"""Lists what unittest would run in a test file, read from its source without running it, for
tests/CMakeLists.txt: one line a test, NAME|SELECTOR, in the file's order.

A class counts when it derives, here or through classes of the same file, from a class
defined elsewhere (unittest.TestCase, a harness scenario); its methods are its own test*
methods and those of its bases in the file, mixins too. For each method NAME is the method's
name without test_, and the class's (in snake case) before it where two classes of the file
share the method; SELECTOR is CLASS.METHOD. With --each class, one line a class: CLASS|CLASS.

A class made while the module runs (type(...) into globals()) cannot be seen here, and a test
that nobody sees never runs: such a file is refused, so that its classes are written out.

usage: list_python_tests.py [--each class] TEST_FILE
"""
import ast
import re
import sys


def generated_classes(tree):
    """Where the module makes classes as it runs: type() with three arguments, globals()[...]."""
    for node in ast.walk(tree):
        if isinstance(node, ast.Call) and isinstance(node.func, ast.Name):
            if node.func.id == "type" and len(node.args) == 3 or node.func.id == "globals":
                yield node.lineno


def test_methods(tree):
    """(class, method) for every test unittest would run, in the file's order."""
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

    return [(node.name, name) for node in classes.values() if is_test_case(node)
            for name in methods(node)]


def snake_case(name):
    return re.sub(r"(?<=[a-z0-9])(?=[A-Z])", "_", name).lower()


def lines(path, each):
    with open(path, encoding="utf-8") as f:
        tree = ast.parse(f.read(), path)
    generated = list(generated_classes(tree))
    if generated:
        sys.exit("%s:%d: test classes made as the module runs are not found; write them out"
                 % (path, generated[0]))
    tests = test_methods(tree)
    if each == "class":
        return ["%s|%s" % (cls, cls) for cls in dict.fromkeys(cls for cls, _ in tests)]
    shared = {name for name in {n for _, n in tests} if sum(n == name for _, n in tests) > 1}
    found = []
    for cls, name in tests:
        short = re.sub(r"^test_?", "", name)
        if name in shared:
            short = snake_case(cls) + "_" + short
        found.append("%s|%s.%s" % (short, cls, name))
    return found


if __name__ == "__main__":
    each = "method"
    if sys.argv[1:2] == ["--each"]:
        each, sys.argv[1:3] = sys.argv[2], []
    print("\n".join(lines(sys.argv[1], each)))

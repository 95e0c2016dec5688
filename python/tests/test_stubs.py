# The type stubs against the module: their literal types and constants say what it gives.
import ast
import os

import zvalue


def _stub():
    path = os.path.join(os.path.dirname(zvalue.__file__), "__init__.pyi")
    with open(path, encoding="utf-8") as stub:
        return ast.parse(stub.read())


def _literal(node):
    """The values of a Literal[...] annotation, in their order."""
    assert isinstance(node, ast.Subscript) and isinstance(node.value, ast.Name), ast.dump(node)
    assert node.value.id == "Literal"
    values = node.slice.elts if isinstance(node.slice, ast.Tuple) else [node.slice]
    return [value.value for value in values]


def _answer_properties(tree):
    answer = next(node for node in tree.body
                  if isinstance(node, ast.ClassDef) and node.name == "Answer")
    return {node.name: node.returns for node in answer.body if isinstance(node, ast.FunctionDef)}


def test_the_literal_names_of_the_stubs_are_those_the_module_gives():
    tree = _stub()
    properties = _answer_properties(tree)
    assert _literal(properties["kind"]) == list(zvalue.KINDS[:zvalue.INVALID])
    assert _literal(properties["branch"]) == list(zvalue.BRANCHES[zvalue.EQUAL:])
    step_name = next(node.value for node in tree.body
                     if isinstance(node, ast.Assign) and node.targets[0].id == "StepName")
    assert _literal(step_name) == list(zvalue.evaluate("30", "10").steps)
    # What an evaluation gives is among them.
    for betta, c in (("30", "10"), ("0", "1"), ("1e38", "1")):
        answer = zvalue.evaluate(betta, c)
        assert answer.kind in _literal(properties["kind"])
        assert answer.branch in _literal(properties["branch"])


def test_the_constants_of_the_stubs_are_the_module_s():
    constants = {node.target.id: node.value.value for node in _stub().body
                 if isinstance(node, ast.AnnAssign) and isinstance(node.value, ast.Constant)}
    assert set(constants) >= {"VALUE", "NO_VALUE", "OUT_OF_RANGE", "INVALID",
                              "EQUAL", "GREATER", "SMALLER"}
    for name, value in constants.items():
        assert getattr(zvalue, name) == value, name
    assert len(zvalue.KINDS) == 4 and len(zvalue.BRANCHES) == 4

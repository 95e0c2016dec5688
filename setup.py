# The compiled part of the Python package, zvalue._zvalue, built by CMake as make python builds
# it (python/python.cmake), and the package's version, that of CMakeLists.txt; pyproject.toml
# holds the rest of the package's description.
import os
import re
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = os.path.dirname(os.path.abspath(__file__))


def project_version():
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as cmake:
        found = re.search(r"^project\(zvalue VERSION ([0-9.]+)", cmake.read(), re.MULTILINE)
    if not found:
        raise RuntimeError("CMakeLists.txt names no version in project()")
    return found.group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        package = os.path.dirname(os.path.abspath(self.get_ext_fullpath(ext.name)))
        build = os.path.abspath(os.path.join(self.build_temp, "cmake"))
        subprocess.run(["cmake", "-S", ROOT, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                        "-DZVALUE_PYTHON=ON", f"-DPython_EXECUTABLE={sys.executable}",
                        f"-DZVALUE_PYTHON_PACKAGE_DIR={os.path.dirname(package)}"], check=True)
        subprocess.run(["cmake", "--build", build, "--target", "zvalue_python", "-j",
                        str(os.cpu_count() or 1)], check=True)


# The version is the project's (pyproject.toml names it dynamic); the build's own folders are
# apart from the project's build/.
setup(version=project_version(), ext_modules=[Extension("zvalue._zvalue", sources=[])],
      cmdclass={"build_ext": CMakeBuild}, options={"build": {"build_base": "build-pip"}})

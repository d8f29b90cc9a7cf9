"""Builds the wheel of orvex: the module _core by the game's own CMake rules, the package's Python files, and
the game's pictures inside the package. ORVEX_WHEEL_BUILD names the folder of the intermediate files (default:
build/ here); CMAKE_BUILD_PARALLEL_LEVEL the compiler jobs."""
import glob
import os
import re
import shutil
import subprocess

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.normpath(os.path.join(HERE, "..", ".."))
BUILD = os.path.abspath(os.environ.get("ORVEX_WHEEL_BUILD") or os.path.join(HERE, "build"))

ASSETS_PY = '''"""Where the game's pictures are: inside the package, in the wheel."""
import os

ASSETS_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "assets")
'''


def version():
    with open(os.path.join(TOP, "CMakeLists.txt")) as f:
        found = re.search(r"^project\(Orvex VERSION ([0-9.]+) ", f.read(), re.M)
    if not found:
        raise RuntimeError("no version in CMakeLists.txt's project()")
    return found.group(1)


class CMakeBuild(build_ext):
    """The module as the game's CMake build makes it (ORVEX_PYTHON), for Debian's /usr/bin/python3."""

    def build_extension(self, ext):
        tree = os.path.join(BUILD, "cmake")
        subprocess.run(["cmake", "-S", TOP, "-B", tree, "-DCMAKE_BUILD_TYPE=Release", "-DORVEX_PYTHON=ON",
                        "-DORVEX_TESTS=OFF", "-DORVEX_BENCH=OFF", "-DORVEX_TOOLS=OFF"], check=True)
        subprocess.run(["cmake", "--build", tree, "--target", "orvex_python_core"], check=True)
        built = glob.glob(os.path.join(tree, "python", "orvex", "_core.*.so"))
        if len(built) != 1:
            raise RuntimeError(f"the CMake build made {len(built)} modules _core, not one: {built}")
        target = self.get_ext_fullpath(ext.name)
        package = os.path.dirname(target)
        os.makedirs(package, exist_ok=True)
        shutil.copyfile(built[0], target)
        assets = os.path.join(package, "assets")
        os.makedirs(assets, exist_ok=True)
        files = [path for pattern in ("*.bmp", "*.wav") for path in glob.glob(os.path.join(TOP, "assets", pattern))]
        for path in sorted(files):
            shutil.copyfile(path, os.path.join(assets, os.path.basename(path)))
        with open(os.path.join(package, "_assets.py"), "w") as f:
            f.write(ASSETS_PY)


os.makedirs(BUILD, exist_ok=True)
setup(
    version=version(),
    packages=["orvex"],
    package_dir={"orvex": "orvex"},
    ext_modules=[Extension("orvex._core", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    options={"build": {"build_base": BUILD}, "egg_info": {"egg_base": BUILD}},
    zip_safe=False,
)

#!/usr/bin/env python3
# The layer check's own test: in a scratch copy of src/, CMakeLists.txt and
# scripts/check-layers.sh it plants one bad include (or table row) at a time and
# sees the check fail with the message of that fault, and sees it pass on the
# clean copy and on each planted case's sound twin.
#
# The planted cases live in modules of their own, added to the copy's module
# table, so that they do not hang on which real module uses which today.
#
# Usage: check_layers_test.py <checkout>
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CHECKOUT = None

RTL = '#include "Base/Rtl/Types.h"\n'

# Modules planted beside the real ones: two of Engine, one of Net, one of Base.
PLANTED_FILES = {
    "Engine/PlantA/PlantA.h": "// PlantA: planted module.\n#pragma once\n",
    "Engine/PlantB/PlantB.h": "// PlantB: planted module.\n#pragma once\n",
    "Engine/PlantB/PlantBInt.h": "// PlantBInt: planted module's private header.\n#pragma once\n",
    "Engine/PlantB/PlantB.cpp": '// PlantB: planted module.\n#include "Engine/PlantB/PlantBInt.h"\n' + RTL,
    "Net/PlantNet/PlantNet.h": "// PlantNet: planted module.\n#pragma once\n",
    "Net/PlantNet/PlantNet.cpp": "// PlantNet: planted module.\n" + RTL,
    "Base/PlantBase/PlantBase.h": "// PlantBase: planted module.\n#pragma once\n",
}

# name, PlantA.cpp's includes, PlantA's USES, comment lines above PlantA's row,
# PlantBase.cpp's includes, PlantBase's USES, the message expected (None: the check passes)
CASES = [
    ("sound use of another module",
     '#include "Engine/PlantB/PlantB.h"\n', "Rtl PlantB", "", "", "Rtl", None),
    ("use of a module not declared in USES",
     '#include "Engine/PlantB/PlantB.h"\n', "Rtl", "", "", "Rtl",
     "module PlantA includes Engine/PlantB/PlantB.h of module PlantB but does not declare USES PlantB"),
    ("relative include into a module not declared in USES",
     '#include "../PlantB/PlantB.h"\n', "Rtl", "", "", "Rtl",
     "module PlantA includes Engine/PlantB/PlantB.h of module PlantB but does not declare USES PlantB"),
    ("relative include inside the own module",
     '#include "PlantA.h"\n', "Rtl", "", "", "Rtl", None),
    ("Base including Engine",
     "", "Rtl", "", '#include "Engine/PlantA/PlantA.h"\n', "Rtl",
     "Base includes nothing of Engine, Net or Game (Engine/PlantA/PlantA.h of module PlantA)"),
    ("Base declaring a use of Engine",
     "", "Rtl", "", '#include "Engine/PlantA/PlantA.h"\n', "Rtl PlantA",
     "module PlantBase: Base uses nothing of Engine, Net or Game (uses PlantA)"),
    ("another module's private header, though the module is used",
     '#include "Engine/PlantB/PlantB.h"\n#include "Engine/PlantB/PlantBInt.h"\n', "Rtl PlantB", "", "", "Rtl",
     "Engine/PlantB/PlantBInt.h is module PlantB's private header; module PlantA may not include it"),
    ("system header not declared for the module",
     "#include <windows.h>\n", "Rtl", "", "", "Rtl",
     "<windows.h> is a system header module PlantA does not declare"),
    ("system header declared for the module",
     "#include <windows.h>\n#include <vector>\n#include <string.h>\n", "Rtl",
     "# PLATFORM windows.h: the planted module calls the system\n", "", "Rtl", None),
    ("system header declared for another file of the module only",
     "#include <windows.h>\n", "Rtl",
     "# PLATFORM windows.h in PlantOther.cpp: one file of the planted module calls the system\n", "", "Rtl",
     "<windows.h> is a system header module PlantA does not declare"),
    ("system header declared but included by no file",
     "", "Rtl", "# PLATFORM windows.h: the planted module calls the system\n", "", "Rtl",
     "module PlantA declares PLATFORM windows.h but no file of it includes it"),
    ("dead USES entry",
     "", "Rtl PlantB", "", "", "Rtl",
     "module PlantA declares USES PlantB but includes none of its headers (dead use)"),
    ("crossing with its reason",
     '#include "Net/PlantNet/PlantNet.h"\n', "Rtl PlantNet",
     "# CROSSINGS PlantNet: the planted module hands its records to the planted network module\n", "", "Rtl", None),
    ("crossing without its reason",
     '#include "Net/PlantNet/PlantNet.h"\n', "Rtl PlantNet", "", "", "Rtl",
     "module PlantA uses PlantNet across Engine/Net without its reason"),
    ("crossing whose line has no reason after the colon",
     '#include "Net/PlantNet/PlantNet.h"\n', "Rtl PlantNet", "# CROSSINGS PlantNet:\n", "", "Rtl",
     "CROSSINGS line without its reason after a colon"),
]


def run_check(tree):
    # As `make layers` runs it: the script from the tree's own scripts/ folder.
    result = subprocess.run(["sh", os.path.join(tree, "scripts", "check-layers.sh")],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return result.returncode, result.stdout


class LayerCheckTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="layers-", dir=os.getcwd())
        cls.tree = os.path.join(cls.scratch, "tree")
        shutil.copytree(os.path.join(CHECKOUT, "src"), os.path.join(cls.tree, "src"))
        os.makedirs(os.path.join(cls.tree, "scripts"))
        shutil.copy2(os.path.join(CHECKOUT, "scripts", "check-layers.sh"), os.path.join(cls.tree, "scripts"))
        with open(os.path.join(CHECKOUT, "CMakeLists.txt"), encoding="utf-8") as f:
            cls.table = f.read()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch)

    def write(self, path, text):
        full = os.path.join(self.tree, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)

    def plant(self, a_includes, a_uses, a_lines, base_includes, base_uses):
        for path, text in PLANTED_FILES.items():
            self.write("src/" + path, text)
        self.write("src/Engine/PlantA/PlantA.cpp", "// PlantA: planted module.\n" + RTL + a_includes)
        self.write("src/Base/PlantBase/PlantBase.cpp", "// PlantBase: planted module.\n" + RTL + base_includes)
        rows = "\n".join([
            a_lines + "vd_module(PlantA Engine/PlantA USES %s)" % a_uses,
            "vd_module(PlantB Engine/PlantB USES Rtl)",
            "vd_module(PlantNet Net/PlantNet USES Rtl)",
            "vd_module(PlantBase Base/PlantBase USES %s)" % base_uses,
        ])
        # After the table's last row: a row may run over several lines.
        last = self.table.rindex("\nvd_module(")
        end = self.table.index(")", last) + 1
        self.write("CMakeLists.txt", self.table[:end] + "\n" + rows + self.table[end:])

    def unplant(self):
        for folder in ("Engine/PlantA", "Engine/PlantB", "Net/PlantNet", "Base/PlantBase"):
            shutil.rmtree(os.path.join(self.tree, "src", folder), ignore_errors=True)
        self.write("CMakeLists.txt", self.table)

    def test_clean_copy_passes(self):
        self.unplant()
        code, out = run_check(self.tree)
        self.assertEqual((code, out.strip().splitlines()[-1]), (0, "check-layers: ok"), out)

    def test_each_planted_fault_fails_with_its_message(self):
        for name, a_inc, a_uses, a_lines, base_inc, base_uses, expected in CASES:
            with self.subTest(name):
                self.plant(a_inc, a_uses, a_lines, base_inc, base_uses)
                try:
                    code, out = run_check(self.tree)
                finally:
                    self.unplant()
                if expected is None:
                    self.assertEqual(code, 0, out)
                else:
                    self.assertEqual(code, 1, out)
                    self.assertIn(expected, out)

    def test_modules_using_each_other_fail(self):
        # PlantB's file includes PlantA back: the two would link as a cycle.
        self.plant('#include "Engine/PlantB/PlantB.h"\n', "Rtl PlantB", "", "", "Rtl")
        try:
            self.write("src/Engine/PlantB/PlantB.cpp",
                       PLANTED_FILES["Engine/PlantB/PlantB.cpp"] + '#include "Engine/PlantA/PlantA.h"\n')
            with open(os.path.join(self.tree, "CMakeLists.txt"), encoding="utf-8") as f:
                table = f.read()
            self.write("CMakeLists.txt", table.replace("vd_module(PlantB Engine/PlantB USES Rtl)",
                                                      "vd_module(PlantB Engine/PlantB USES Rtl PlantA)"))
            code, out = run_check(self.tree)
        finally:
            self.unplant()
        self.assertEqual(code, 1, out)
        self.assertIn("modules PlantA, PlantB use each other, a cycle of libraries", out)

    def test_sound_engine_and_a_device_module_using_each_other_fail(self):
        # A device given a row of its own again, including the engine's header,
        # and linked by the engine to reach its getter: the two would link as a
        # cycle, which the sound engine may no more than any module outside the
        # runtime layer.
        self.plant("", "Rtl", "", "", "Rtl")
        try:
            self.write("src/Engine/PlantDs/PlantDs.cpp",
                       '// Ds: planted device module.\n#include "Engine/Sound/Snd.h"\n' + RTL)
            with open(os.path.join(self.tree, "CMakeLists.txt"), encoding="utf-8") as f:
                table = f.read()
            row = table.index("\nvd_module(Sound ") + 1
            end = table.index(")", row)
            table = (table[:row] + "# LINKS Ds: the engine reaches the planted device through its getter\n"
                     + table[row:end] + " LINKS Ds" + table[end:])
            last = table.rindex("\nvd_module(")
            end = table.index(")", last) + 1
            self.write("CMakeLists.txt", table[:end] + "\nvd_module(Ds Engine/PlantDs USES Rtl Sound)" + table[end:])
            code, out = run_check(self.tree)
        finally:
            shutil.rmtree(os.path.join(self.tree, "src", "Engine", "PlantDs"), ignore_errors=True)
            self.unplant()
        self.assertEqual(code, 1, out)
        self.assertIn("modules Ds, Sound use each other, a cycle of libraries", out)


if __name__ == "__main__":
    CHECKOUT = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)

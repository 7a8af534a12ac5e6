"""winget's installer manifest against what the installer it describes writes, under Wine: run
with each of the manifest's installers' switches, silently as winget runs it, the installer
writes the Add/Remove Programs entry the manifest names (its ProductCode, in the hive of the
manifest's scope) with the DisplayName, DisplayVersion and Publisher the manifest gives, and
none in the other scope's hive; its silent uninstall then takes the entry away. This is how
winget tells that the package is installed, and which version.

Each scope in turn on one prefix of its own, each starting with no entry in either hive.

Environment: QUENLA_WIN32_BUILD (the cross build), QUENLA_SOURCE_DIR; tests/e2e on PYTHONPATH
(the end-to-end harness)."""

import os
import shlex
import shutil
import subprocess
import tempfile

import pytest
import yaml

from quenla_e2e import wine

BUILD = os.path.abspath(os.environ.get("QUENLA_WIN32_BUILD", "build-win32"))
SOURCE = os.path.abspath(os.environ.get("QUENLA_SOURCE_DIR", "."))
UNINSTALL = r"Software\Microsoft\Windows\CurrentVersion\Uninstall"
HIVES = {"machine": "HKLM", "user": "HKCU"}
INSTALLER_MANIFEST = "Quenla.Quenla.installer.yaml"


class Prefix:
    """A prefix of its own, the installer built into it, and winget's manifest of it."""

    def __init__(self, scratch):
        self.scratch = scratch
        self.setup = os.path.join(scratch, "quenla-setup.exe")
        done = subprocess.run(["bash", os.path.join(SOURCE, "scripts", "windows-installer.sh"),
                               BUILD, self.setup], capture_output=True, text=True, timeout=300,
                              env={k: v for k, v in os.environ.items() if k != "RELEASE_URL"})
        assert done.returncode == 0, done.stderr
        with open(os.path.join(scratch, "winget", INSTALLER_MANIFEST), encoding="utf-8") as f:
            self.manifest = yaml.safe_load(f)
        self.session = wine.WineSession(prefix=os.path.join(scratch, "prefix"))

    def run(self, *command):
        code, _, err = self.session.run(["wine", *command], cwd=self.scratch)
        self.session.wait_server()
        return code, err

    def entry(self, hive):
        """The values of the manifest's entry in HIVE by name, or None where there is none."""
        key = "%s\\%s\\%s" % (hive, UNINSTALL, self.manifest["ProductCode"])
        code, out, _ = self.session.run(["wine", "reg", "query", key])
        self.session.wait_server()
        if code != 0:
            return None
        values = {}
        for line in out.splitlines():
            fields = line.strip().split("    ")
            if len(fields) == 3:
                values[fields[0]] = fields[2]
        return values


@pytest.fixture(scope="module")
def prefix():
    if not shutil.which("makensis"):
        pytest.skip("makensis is not installed (nsis)")
    scratch = tempfile.mkdtemp(prefix="quenla-manifest-entry-")
    try:
        made = Prefix(scratch)
        try:
            yield made
        finally:
            made.session.close()
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def installer_for(prefix, scope):
    found = [i for i in prefix.manifest["Installers"] if i.get("Scope") == scope]
    assert len(found) == 1, "the manifest has %d installers for scope %s" % (len(found), scope)
    return found[0]


@pytest.mark.parametrize("scope", ["machine", "user"])
def test_the_installer_writes_the_entry_its_manifest_names(prefix, scope):
    switch = installer_for(prefix, scope)["InstallerSwitches"]["Custom"]
    assert [prefix.entry(hive) for hive in HIVES.values()] == [None, None], "not a clean prefix"
    code, err = prefix.run(prefix.setup, "/S", *shlex.split(switch))
    assert code == 0, "the silent install with %s failed with %d: %s" % (switch, code, err)
    entry = prefix.entry(HIVES[scope])
    assert entry is not None, "no %s in %s after %s" % (prefix.manifest["ProductCode"],
                                                       HIVES[scope], switch)
    expected, = prefix.manifest["AppsAndFeaturesEntries"]
    assert expected["ProductCode"] == prefix.manifest["ProductCode"]
    for name in ("DisplayName", "DisplayVersion", "Publisher"):
        assert entry.get(name) == expected[name], name
    others = [hive for other, hive in HIVES.items() if other != scope]
    assert [prefix.entry(hive) for hive in others] == [None], "an entry in the other scope"
    code, err = prefix.run(*shlex.split(entry["QuietUninstallString"]))
    assert code == 0, "the silent uninstall failed with %d: %s" % (code, err)
    assert prefix.entry(HIVES[scope]) is None, "the uninstall left the entry"

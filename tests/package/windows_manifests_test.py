"""The package managers' manifests of the Windows packages, and their signatures.

winget's four manifests of a built installer against the schemas of their version (committed in
winget-schema/) and the rules a schema cannot say: the files agree with each other and with the
build, the hash is the installer's, the address the file's under RELEASE_URL, the French locale
French. Scoop's manifest of a built zip against the rules of Scoop's manifests that matter here:
its hash and address, the folder it extracts and a shortcut (not a command) to the program in
it. Without RELEASE_URL the address is a placeholder the manifest says it is; a RELEASE_URL that
is not a plain https:// address is refused and the last manifests stay.

A build signed with a certificate made here: the installer, the program in it and its
uninstaller, and the zip's program each carry a signature osslsigncode verifies against that
certificate, over the very bytes of the unsigned build; an encrypted key signs with its password
file; signing asked for with half a pair, a wrong key or an encrypted key without its password
fails at once and writes no installer.

Environment: QUENLA_WIN32_BUILD (the cross build), QUENLA_SOURCE_DIR."""

import hashlib
import json
import os
import re
import shutil
import subprocess
import zipfile
import xml.etree.ElementTree as ElementTree

import jsonschema
import pytest
import yaml

BUILD = os.path.abspath(os.environ.get("QUENLA_WIN32_BUILD", "build-win32"))
SOURCE = os.path.abspath(os.environ.get("QUENLA_SOURCE_DIR", "."))
SCHEMAS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "winget-schema")
MANIFEST_VERSION = "1.12.0"
IDENTIFIER = "Quenla.Quenla"
RELEASE_URL = "https://downloads.example.org/quenla/releases"
PLACEHOLDER_HOST = "release-url-not-given.invalid"
METAINFO = os.path.join(SOURCE, "packaging", "org.quenla.Quenla.metainfo.xml.in")
XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"
MANIFESTS_SCRIPT = os.path.join(SOURCE, "scripts", "windows-manifests.py")
# Each winget manifest's file name and type, as winget looks for them in a folder.
WINGET_FILES = {IDENTIFIER + ".yaml": "version",
                IDENTIFIER + ".locale.en-US.yaml": "defaultLocale",
                IDENTIFIER + ".locale.fr-FR.yaml": "locale",
                IDENTIFIER + ".installer.yaml": "installer"}
# Scoop's manifest: the keys its schema allows (it allows no other), its version and hash forms.
SCOOP_KEYS = {"##", "_comment", "architecture", "autoupdate", "bin", "persist", "checkver",
              "cookie", "depends", "description", "env_add_path", "env_set", "extract_dir",
              "extract_to", "hash", "homepage", "innosetup", "installer", "license", "msi",
              "notes", "post_install", "pre_install", "psmodule", "shortcuts", "suggest",
              "uninstaller", "url", "version"}
SCOOP_VERSION = re.compile(r"[\w\-.+_]+")
SCOOP_HASH = re.compile(r"[a-fA-F0-9]{64}|sha256:[a-fA-F0-9]{64}")


def version():
    with open(os.path.join(BUILD, "CMakeCache.txt")) as f:
        for line in f:
            if line.startswith("CMAKE_PROJECT_VERSION:STATIC="):
                return line.split("=", 1)[1].strip()
    raise AssertionError("no version in the build's cache")


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def source_date_epoch():
    epoch = os.environ.get("SOURCE_DATE_EPOCH") or subprocess.run(
        ["git", "-C", SOURCE, "log", "-1", "--format=%ct"], capture_output=True, text=True,
        check=False).stdout.strip()
    return epoch or "0"


def build_package(script, target, release_url=None, **signing):
    """Runs scripts/windows-SCRIPT.sh to TARGET; its exit code and stderr."""
    env = dict(os.environ, SOURCE_DATE_EPOCH=source_date_epoch())
    for name in ("RELEASE_URL", "SIGN_CERT", "SIGN_KEY", "SIGN_TIMESTAMP_URL"):
        env.pop(name, None)
    if release_url is not None:
        env["RELEASE_URL"] = release_url
    env.update(signing)
    # A session of its own, with no terminal a key's password could be asked on.
    done = subprocess.run(["bash", os.path.join(SOURCE, "scripts", script), BUILD, target],
                          env=env, capture_output=True, text=True, timeout=300,
                          stdin=subprocess.DEVNULL, start_new_session=True)
    return done.returncode, done.stderr


def built(script, target, **options):
    code, err = build_package(script, target, **options)
    assert code == 0, "%s failed with %d: %s" % (script, code, err)
    return err


@pytest.fixture(scope="module")
def packages(tmp_path_factory):
    if not os.path.exists(os.path.join(BUILD, "quenla.exe")):
        pytest.skip("no Windows build at " + BUILD)
    if not shutil.which("makensis"):
        pytest.skip("makensis is not installed (nsis)")
    folder = tmp_path_factory.mktemp("packages")
    setup = str(folder / "quenla-setup.exe")
    archive = str(folder / "quenla.zip")
    built("windows-installer.sh", setup, release_url=RELEASE_URL)
    built("windows-dist.sh", archive, release_url=RELEASE_URL + "/")
    return {"setup": setup, "winget": str(folder / "winget"), "zip": archive,
            "scoop": str(folder / "scoop" / "quenla.json")}


def read_winget(folder):
    assert sorted(os.listdir(folder)) == sorted(WINGET_FILES), os.listdir(folder)
    manifests = {}
    for name, kind in WINGET_FILES.items():
        with open(os.path.join(folder, name), "rb") as f:
            data = f.read()
        assert not data.startswith(b"\xef\xbb\xbf"), name + " begins with a byte order mark"
        text = data.decode("utf-8")
        assert not re.search(r"\{\{|@[A-Z_]+@", text), name + " has a field left unfilled"
        # The first line names its schema, as winget's own tools write and read it.
        assert text.splitlines()[0] == (
            "# yaml-language-server: $schema=https://aka.ms/winget-manifest.%s.%s.schema.json"
            % (kind, MANIFEST_VERSION)), name
        manifests[kind] = yaml.safe_load(text)
    return manifests


def schema(kind):
    with open(os.path.join(SCHEMAS, "manifest.%s.%s.json" % (kind, MANIFEST_VERSION))) as f:
        return json.load(f)


def test_the_winget_manifests_follow_their_schema_and_agree(packages):
    manifests = read_winget(packages["winget"])
    for kind, manifest in manifests.items():
        validator = jsonschema.Draft7Validator(schema(kind),
                                               format_checker=jsonschema.FormatChecker())
        errors = ["%s: %s" % ("/".join(map(str, e.absolute_path)), e.message)
                  for e in validator.iter_errors(manifest)]
        assert errors == [], kind
        assert (manifest["PackageIdentifier"], manifest["PackageVersion"],
                manifest["ManifestType"], manifest["ManifestVersion"]) == (
                    IDENTIFIER, version(), kind, MANIFEST_VERSION), kind
    assert manifests["version"]["DefaultLocale"] == manifests["defaultLocale"]["PackageLocale"]
    assert manifests["defaultLocale"]["PackageLocale"] == "en-US"
    assert manifests["locale"]["PackageLocale"] == "fr-FR"


def metainfo_texts(language):
    root = ElementTree.parse(METAINFO).getroot()
    summary = next(e.text for e in root.findall("summary") if e.get(XML_LANG, "") == language)
    keywords = [e.text for e in root.findall("keywords/keyword")
                if e.get(XML_LANG, "") == language]
    return summary, keywords


@pytest.mark.parametrize("kind,language", [("defaultLocale", ""), ("locale", "fr")])
def test_each_locale_says_what_the_metainfo_says_in_its_language(packages, kind, language):
    manifest = read_winget(packages["winget"])[kind]
    summary, keywords = metainfo_texts(language)
    assert (manifest["ShortDescription"], manifest["Tags"]) == (summary, keywords)
    assert manifest["License"] == "MIT"


def test_the_installer_manifest_describes_the_installer_built(packages):
    manifests = read_winget(packages["winget"])
    installer = manifests["installer"]
    assert installer["InstallerType"] == "nullsoft"
    assert installer["UpgradeBehavior"] == "install"
    # One installer, for the user or for the machine by its own switch.
    scopes = {entry["Scope"]: entry for entry in installer["Installers"]}
    assert {scope: entry["InstallerSwitches"]["Custom"] for scope, entry in scopes.items()} == {
        "user": "/CurrentUser", "machine": "/AllUsers"}
    for entry in installer["Installers"]:
        assert entry["Architecture"] == "x86"
        assert entry["InstallerSha256"].lower() == sha256(packages["setup"])
        assert entry["InstallerUrl"] == RELEASE_URL + "/quenla-setup.exe"
    # The Add/Remove entry winget finds the install by: the one the build names and the
    # publisher the package says.
    entry, = installer["AppsAndFeaturesEntries"]
    assert installer["ProductCode"] == entry["ProductCode"] == "org.quenla.Quenla"
    assert entry["DisplayVersion"] == version()
    assert entry["Publisher"] == manifests["defaultLocale"]["Publisher"]
    assert entry["DisplayName"] == manifests["defaultLocale"]["PackageName"] == "Quenla"
    root = ElementTree.parse(METAINFO).getroot()
    assert installer["ReleaseDate"] == root.find("releases/release").get("date")
    # The outcomes winget is told of are the installer script's own codes.
    with open(os.path.join(BUILD, "quenla.nsi"), encoding="utf-8") as f:
        codes = {int(code): name for name, code in
                 re.findall(r"^!define (EXIT_[A-Z_]+) ([0-9]+)$", f.read(), re.MULTILINE)}
    told = {codes.get(e["InstallerReturnCode"]): e["ReturnResponse"]
            for e in installer["ExpectedReturnCodes"]}
    assert told == {"EXIT_CANCELLED": "cancelledByUser", "EXIT_RUNNING": "packageInUse"}
    assert [codes.get(c) for c in installer["InstallerSuccessCodes"]] == [
        "EXIT_DONE_BESIDE_UNREMOVABLE"]


def test_the_scoop_manifest_starts_the_zip_s_program_by_a_shortcut(packages):
    with open(packages["scoop"], encoding="utf-8") as f:
        manifest = json.load(f)
    assert set(manifest) <= SCOOP_KEYS, set(manifest) - SCOOP_KEYS
    assert SCOOP_VERSION.fullmatch(manifest["version"]) and manifest["version"] == version()
    assert SCOOP_HASH.fullmatch(manifest["hash"])
    assert manifest["hash"].split(":")[-1].lower() == sha256(packages["zip"])
    assert manifest["url"] == RELEASE_URL + "/quenla.zip"
    assert manifest["license"] == "MIT"
    with zipfile.ZipFile(packages["zip"]) as archive:
        names = archive.namelist()
    assert names[0] == manifest["extract_dir"] + "/"
    # A shim would start the program in the user's folder, without its pictures.
    assert "bin" not in manifest
    for shortcut in manifest["shortcuts"]:
        assert 2 <= len(shortcut) <= 4 and all(isinstance(s, str) for s in shortcut), shortcut
    assert [s[:2] for s in manifest["shortcuts"]] == [["quenla.exe", "Quenla"]]
    assert manifest["extract_dir"] + "/" + manifest["shortcuts"][0][0] in names


def run_manifests(kind, package, output, release_url=None, build=BUILD):
    command = ["/usr/bin/python3", MANIFESTS_SCRIPT, kind, build, package, output, METAINFO]
    if release_url is not None:
        command.append(release_url)
    return subprocess.run(command, capture_output=True, text=True, timeout=60)


def small_zip(path, folders):
    with zipfile.ZipFile(path, "w") as archive:
        for folder in folders:
            archive.writestr(folder + "/quenla.exe", b"MZ")
    return path


# RELEASE_URL as given; the address of the file "quenla.zip" it gives, None where it is refused.
RELEASE_URLS = [
    ("https://example.org/q", "https://example.org/q/quenla.zip"),
    ("https://example.org/q/", "https://example.org/q/quenla.zip"),
    ("https://example.org:8443/a/b-1.0", "https://example.org:8443/a/b-1.0/quenla.zip"),
    ("http://example.org/q", None),
    ("ftp://example.org/q", None),
    ("example.org/q", None),
    ("https://example.org/q w", None),
    ("https://example.org/q?tag=1", None),
    ("https://example.org/q#top", None),
    ('https://example.org/"q', None),
    ("https://example.org/q\nx", None),
    pytest.param("https://example.org/" + "q" * 2048, None, id="longer-than-winget-takes"),
]


@pytest.mark.parametrize("given,address", RELEASE_URLS)
def test_the_address_is_the_file_under_release_url_or_refused(tmp_path, given, address):
    package = small_zip(str(tmp_path / "quenla.zip"), ["quenla-1.0"])
    output = str(tmp_path / "scoop")
    # The manifest of an earlier build, which a refused address must leave as it was.
    first = run_manifests("scoop", package, output, "https://example.org/earlier")
    assert first.returncode == 0, first.stderr
    with open(os.path.join(output, "quenla.json"), "rb") as f:
        earlier = f.read()
    done = run_manifests("scoop", package, output, given)
    with open(os.path.join(output, "quenla.json"), "rb") as f:
        written = f.read()
    if address is None:
        assert done.returncode == 1 and "RELEASE_URL" in done.stderr, (given, done.stderr)
        assert written == earlier
    else:
        assert done.returncode == 0, done.stderr
        assert json.loads(written)["url"] == address
    assert [n for n in os.listdir(str(tmp_path)) if n.startswith(".")] == []


def test_without_release_url_the_address_is_a_placeholder_the_manifests_name(tmp_path):
    setup = str(tmp_path / "quenla-setup.exe")
    with open(setup, "wb") as f:
        f.write(b"an installer")
    done = run_manifests("winget", setup, str(tmp_path / "winget"))
    assert done.returncode == 0, done.stderr
    assert "RELEASE_URL was not given" in done.stderr
    manifests = read_winget(str(tmp_path / "winget"))
    for entry in manifests["installer"]["Installers"]:
        assert entry["InstallerUrl"] == "https://%s/quenla-setup.exe" % PLACEHOLDER_HOST
    with open(str(tmp_path / "winget" / (IDENTIFIER + ".installer.yaml"))) as f:
        assert "# RELEASE_URL was not given" in f.read()
    scoop = run_manifests("scoop", small_zip(str(tmp_path / "quenla.zip"), ["quenla-1.0"]),
                          str(tmp_path / "scoop"))
    assert scoop.returncode == 0, scoop.stderr
    with open(str(tmp_path / "scoop" / "quenla.json")) as f:
        manifest = json.load(f)
    assert PLACEHOLDER_HOST in manifest["url"]
    assert manifest["##"][0].startswith("RELEASE_URL was not given")


@pytest.mark.parametrize("folders", [[], ["quenla-1.0", "other"]])
def test_a_zip_without_one_folder_gets_no_scoop_manifest(tmp_path, folders):
    package = small_zip(str(tmp_path / "quenla.zip"), folders)
    done = run_manifests("scoop", package, str(tmp_path / "scoop"), RELEASE_URL)
    assert done.returncode == 1 and "one folder" in done.stderr, done.stderr
    assert not os.path.exists(str(tmp_path / "scoop"))


# Signing, with a certificate of our own.

SIGNER = "Quenla test signer"
PASSWORD = "a leaf in the wind"


@pytest.fixture(scope="module")
def certificate(tmp_path_factory):
    if not shutil.which("osslsigncode") or not shutil.which("openssl"):
        pytest.skip("osslsigncode or openssl is not installed")
    folder = tmp_path_factory.mktemp("certificate")
    password = str(folder / "password")
    with open(password, "w") as f:
        f.write(PASSWORD + "\n")
    pairs = {"password": password}
    # The signer's, another's, and the signer's again with its key encrypted.
    for name, subject, encrypted in (("signer", SIGNER, False), ("other", "Someone else", False),
                                     ("locked", SIGNER, True)):
        key, cert = str(folder / (name + ".key")), str(folder / (name + ".pem"))
        secrecy = ["-passout", "pass:" + PASSWORD] if encrypted else ["-noenc"]
        done = subprocess.run(
            ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-days", "2", "-subj",
             "/CN=" + subject, "-addext", "extendedKeyUsage=codeSigning", "-addext",
             "keyUsage=digitalSignature", "-keyout", key, "-out", cert] + secrecy,
            capture_output=True, text=True, timeout=60)
        assert done.returncode == 0, done.stderr
        pairs[name] = (cert, key)
    return pairs


def verify(path, ca_file=None):
    command = ["osslsigncode", "verify", "-in", path]
    if ca_file:
        command += ["-CAfile", ca_file]
    done = subprocess.run(command, capture_output=True, text=True, timeout=60)
    return done.returncode, done.stdout + done.stderr


def check_signed(path, cert, unsigned):
    """PATH carries one signature by CERT's signer over the bytes of UNSIGNED."""
    code, out = verify(path, cert)
    assert code == 0 and "Number of verified signatures: 1" in out, out
    assert "CN=" + SIGNER in out, out
    # Trusted by its certificate only: the system's authorities do not know it.
    assert verify(path)[0] != 0
    if unsigned is not None:
        stripped = path + ".unsigned"
        done = subprocess.run(["osslsigncode", "remove-signature", "-in", path, "-out",
                               stripped], capture_output=True, text=True, timeout=60)
        assert done.returncode == 0, done.stdout + done.stderr
        with open(stripped, "rb") as got, open(unsigned, "rb") as f:
            assert got.read() == f.read(), path + " is more than the build and a signature"


def test_a_signed_build_signs_the_installer_its_program_and_its_uninstaller(
        tmp_path, certificate):
    if not shutil.which("7zz"):
        pytest.skip("7zz is not installed (7zip)")
    cert, key = certificate["signer"]
    setup = str(tmp_path / "quenla-setup.exe")
    built("windows-installer.sh", setup, release_url=RELEASE_URL, SIGN_CERT=cert, SIGN_KEY=key)
    check_signed(setup, cert, None)
    unpacked = str(tmp_path / "unpacked")
    done = subprocess.run(["7zz", "x", "-o" + unpacked, setup], capture_output=True, text=True,
                          timeout=120)
    assert done.returncode == 0, done.stdout + done.stderr
    check_signed(os.path.join(unpacked, "quenla.exe"), cert, os.path.join(BUILD, "quenla.exe"))
    check_signed(os.path.join(unpacked, "uninstall.exe"), cert, None)
    # The manifest's hash is the signed installer's.
    installer = read_winget(str(tmp_path / "winget"))["installer"]
    assert {e["InstallerSha256"].lower() for e in installer["Installers"]} == {sha256(setup)}

    archive = str(tmp_path / "quenla.zip")
    built("windows-dist.sh", archive, SIGN_CERT=cert, SIGN_KEY=key)
    with zipfile.ZipFile(archive) as z:
        program = next(n for n in z.namelist() if n.endswith("/quenla.exe"))
        z.extract(program, unpacked + "-zip")
    check_signed(os.path.join(unpacked + "-zip", program), cert, os.path.join(BUILD, "quenla.exe"))


def test_an_encrypted_key_signs_with_its_password_file(tmp_path, certificate):
    cert, key = certificate["locked"]
    archive = str(tmp_path / "quenla.zip")
    built("windows-dist.sh", archive, SIGN_CERT=cert, SIGN_KEY=key,
          SIGN_PASSWORD_FILE=certificate["password"])
    with zipfile.ZipFile(archive) as z:
        program = next(n for n in z.namelist() if n.endswith("/quenla.exe"))
        z.extract(program, str(tmp_path))
    check_signed(os.path.join(str(tmp_path), program), cert, os.path.join(BUILD, "quenla.exe"))


def test_signing_asked_for_wrongly_writes_no_installer(tmp_path, certificate):
    cert, key = certificate["signer"]
    other_cert, _ = certificate["other"]
    cases = [({"SIGN_CERT": cert}, "SIGN_KEY"),
             ({"SIGN_KEY": key}, "SIGN_CERT"),
             ({"SIGN_CERT": str(tmp_path / "missing.pem"), "SIGN_KEY": key}, "missing.pem"),
             ({"SIGN_CERT": other_cert, "SIGN_KEY": key}, "could not sign"),
             # Without its password: refused at once, never waiting for one.
             (dict(zip(("SIGN_CERT", "SIGN_KEY"), certificate["locked"])), "could not sign")]
    for number, (signing, said) in enumerate(cases):
        folder = tmp_path / str(number)
        setup = str(folder / "quenla-setup.exe")
        code, err = build_package("windows-installer.sh", setup, **signing)
        assert code != 0 and said in err, (signing, code, err)
        assert not folder.exists() or os.listdir(str(folder)) == [], (signing, os.listdir(
            str(folder)))


# A template's fields that name nothing, in a build of its own: each fails, naming the field,
# and writes nothing.
UNKNOWN_FIELDS = [("{{exit:vanished}}", "EXIT_VANISHED"), ("{{checksum}}", "checksum"),
                  ("{{summary:de}}", "summary in de")]


@pytest.mark.parametrize("field,said", UNKNOWN_FIELDS)
def test_a_field_that_names_nothing_fails_the_manifests(tmp_path, field, said):
    build = tmp_path / "build"
    (build / "manifest-templates" / "winget").mkdir(parents=True)
    (build / "CMakeCache.txt").write_text("CMAKE_PROJECT_VERSION:STATIC=1.0\n")
    (build / "quenla.nsi").write_text("!define EXIT_DONE 0\n")
    (build / "manifest-templates" / "winget" / "Quenla.Quenla.yaml").write_text(
        "Value: %s\n" % field)
    package = tmp_path / "quenla-setup.exe"
    package.write_bytes(b"an installer")
    done = run_manifests("winget", str(package), str(tmp_path / "winget"), RELEASE_URL,
                         build=str(build))
    assert done.returncode == 1 and said in done.stderr, done.stderr
    assert not (tmp_path / "winget").exists()

"""The page kept for offline use and installable: its service worker (network first, the kept
copy once the server is gone, a new build's files in place of the old ones), its manifest and
icons, two copies of it on one site kept apart, and what the page weighs."""

import gzip
import os
import re

import pytest

from quenla_e2e import pictures, web
from quenla_e2e.waits import SHORT_TIMEOUT, wait_for

pytestmark = pytest.mark.web_only("the page's service worker, manifest and files")

WORKER = "service-worker.js"
# What the page itself weighs for a visitor, gzipped: the pictures and icons aside.
PAGE_FILES = ("index.html", "page.js", "page.css", WORKER, "quenla.js", "quenla.wasm")
PAGE_LIMIT_BYTES = 150 * 1024
# The icons an installable page's manifest must have, and the touch icon's size.
INSTALL_ICON_SIZES = (192, 512)
TOUCH_ICON_SIZE = 180
CACHE_VERSION = re.compile(r"var kCache = kCachePrefix \+ '([0-9a-f]+)';")
COPY_FOLDER = "copy"

# The service worker's state for this page's folder: whether it controls the page, the caches
# named after the folder, and what the one cache keeps (paths in the folder, with their sizes);
# null where the browser keeps no service worker for the page.
KEPT_SCRIPT = """
if (!("serviceWorker" in navigator) || !window.isSecureContext) return null;
return (async () => {
  const scope = new URL(".", location.href).href;
  const names = (await caches.keys()).filter(name => name.startsWith("quenla " + scope + " "));
  const kept = {};
  if (names.length === 1) {
    const cache = await caches.open(names[0]);
    for (const request of await cache.keys())
      kept[request.url.slice(scope.length)] = (await (await cache.match(request)).arrayBuffer())
          .byteLength;
  }
  return {controlled: navigator.serviceWorker.controller !== null, caches: names, kept: kept};
})();
"""
UPDATE_SCRIPT = "return navigator.serviceWorker.getRegistration().then(r => r.update())" \
                ".then(() => true)"
# The manifest as the page links it, its id, scope and start resolved, the size of each icon it
# names and of the touch icon, as the browser decodes them.
MANIFEST_SCRIPT = """
return (async () => {
  const size = src => new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve(image.naturalWidth + "x" + image.naturalHeight);
    image.onerror = () => reject(new Error("no image at " + src));
    image.src = src;
  });
  const link = document.querySelector("link[rel=manifest]");
  const manifest = await (await fetch(link.href)).json();
  const at = name => new URL(manifest[name], link.href).href;
  const icons = [];
  for (const icon of manifest.icons)
    icons.push({sizes: icon.sizes, type: icon.type, decoded: await size(new URL(icon.src, link.href))});
  const touch = document.querySelector("link[rel=apple-touch-icon]");
  return {manifest: manifest, id: at("id"), scope: at("scope"), start: at("start_url"),
          icons: icons, touch: touch ? {sizes: touch.sizes.value, decoded: await size(touch.href)}
                                     : null};
})();
"""


def kept_state(program):
    found = program.script(KEPT_SCRIPT)
    if found is None:
        pytest.skip("%s keeps no service worker for the page" % program.stage.engine)
    return found


def site_files():
    return sorted(name for name in os.listdir(web.site_folder())
                  if os.path.isfile(os.path.join(web.site_folder(), name)) and name != WORKER)


def wait_until_kept(program):
    """Waits until the service worker controls the page and keeps every file of the page."""
    wanted = set(site_files())

    def kept():
        found = kept_state(program)
        return found if found["controlled"] and wanted <= set(found["kept"]) else None

    return wait_for(kept, "the service worker to control the page and keep its files",
                    SHORT_TIMEOUT, lambda: "%s, wanted %s" % (kept_state(program), sorted(wanted)))


def test_with_the_server_stopped_a_reload_shows_the_page_and_plays_a_run(stage):
    program = stage.start()
    wait_until_kept(program)
    stage.server.close()
    offline = stage.start()  # the same address again, with nothing to answer it
    assert offline.script("return document.title") == program.script("return document.title")
    offline.play_counted_run(stage.expected_after_run(offline.size), 1)


def test_a_picture_replaced_on_the_server_is_the_one_the_page_uses_and_keeps(stage):
    program = stage.start()
    wait_until_kept(program)
    replaced = stage.aside(pictures.RISING_FILE)
    pictures.write_bmp(replaced, pictures.bmp24(9, 5, lambda x, y: (240, 25 * x, 40 * y)))
    size = os.path.getsize(replaced)
    assert size != os.path.getsize(stage.path(pictures.RISING_FILE))
    os.replace(replaced, stage.path(pictures.RISING_FILE))
    reloaded = stage.start()
    reloaded.wait_for_page_file(pictures.RISING_FILE, size)
    wait_for(lambda: kept_state(reloaded)["kept"].get(pictures.RISING_FILE) == size,
             "the kept copy to be the server's new picture", SHORT_TIMEOUT,
             lambda: "%s" % kept_state(reloaded))


def test_a_new_build_replaces_the_files_kept_by_the_old_one(stage):
    program = stage.start()
    first = wait_until_kept(program)["caches"]
    assert len(first) == 1, first
    # A new build's worker: the same page under another version of its content.
    with open(stage.path(WORKER), encoding="utf-8") as f:
        worker = f.read()
    old = CACHE_VERSION.search(worker).group(1)
    new = old[::-1] if old[::-1] != old else "0" + old[1:]
    with open(stage.aside(WORKER), "w", encoding="utf-8") as f:
        f.write(worker.replace("'%s'" % old, "'%s'" % new))
    os.replace(stage.aside(WORKER), stage.path(WORKER))
    program.script(UPDATE_SCRIPT)
    wanted = [first[0][:-len(old)] + new]
    wait_for(lambda: kept_state(program)["caches"] == wanted,
             "the new build's cache alone", SHORT_TIMEOUT, lambda: "%s" % kept_state(program))
    assert set(site_files()) <= set(wait_until_kept(program)["kept"])


def test_two_copies_on_one_site_keep_their_own_files(stage):
    os.mkdir(stage.path(COPY_FOLDER))
    for name in os.listdir(stage.folder):
        if os.path.isfile(stage.path(name)):
            os.link(stage.path(name), os.path.join(stage.path(COPY_FOLDER), name))
    program = stage.start()
    top = wait_until_kept(program)
    stage.browser.open(stage.server.url + COPY_FOLDER + "/" + web.PAGE)
    copy = wait_until_kept(program)
    assert top["caches"] != copy["caches"]
    both = program.script("return caches.keys()")
    assert sorted(both) == sorted(top["caches"] + copy["caches"]), both
    scopes = program.script("return navigator.serviceWorker.getRegistrations()"
                            ".then(found => found.map(r => r.scope))")
    assert sorted(scopes) == sorted([stage.server.url, stage.server.url + COPY_FOLDER + "/"])


def test_the_manifest_is_the_page_folder_s_own_in_french_with_its_icons(stage):
    program = stage.start()
    found = program.script(MANIFEST_SCRIPT)
    folder = stage.server.url
    assert (found["id"], found["scope"]) == (folder, folder)
    assert found["start"] == folder + web.PAGE
    assert found["manifest"]["lang"] == "fr"
    for icon in found["icons"]:
        assert icon["decoded"] == icon["sizes"] and icon["type"] == "image/png", icon
    declared = {icon["sizes"] for icon in found["icons"]}
    for size in INSTALL_ICON_SIZES:
        assert "%dx%d" % (size, size) in declared, declared
    assert found["touch"] == {"sizes": "%dx%d" % (TOUCH_ICON_SIZE, TOUCH_ICON_SIZE),
                              "decoded": "%dx%d" % (TOUCH_ICON_SIZE, TOUCH_ICON_SIZE)}


def test_chromium_finds_nothing_against_installing_the_page(stage):
    program = stage.start()
    wait_until_kept(program)
    found = stage.cdp("Page.getInstallabilityErrors")
    assert found["installabilityErrors"] == []


def test_the_page_weighs_at_most_150_kb_gzipped():
    sizes = {}
    for name in PAGE_FILES:
        with open(web.build_file(name), "rb") as f:
            sizes[name] = len(gzip.compress(f.read(), 9))
    assert sum(sizes.values()) <= PAGE_LIMIT_BYTES, sizes

"""Debian's chromium, headless, for the tests of the pages Kestrova writes: it loads a page from disk
with every request sent to a local proxy that answers none and records what reached it, so a test can
say that the page asked for nothing. Chromium asks its own update and account services even with
background networking off (tried: update.googleapis.com, accounts.google.com, clients2.google.com);
page_requests() leaves those out."""

import html.parser
import os
import shutil
import socket
import subprocess
import tempfile
import threading

# hosts chromium itself calls whatever page it shows
BROWSER_OWN_HOSTS = ("google.com", "googleapis.com", "gvt1.com", "gstatic.com")


def request_host(line):
    """The host of a proxy request line: "CONNECT h:443 HTTP/1.1" or "GET http://h/path HTTP/1.1"."""
    parts = line.split(" ")
    if len(parts) < 2:
        return ""
    target = parts[1]
    if "://" in target:
        target = target.split("://", 1)[1]
    return target.split("/", 1)[0].rsplit(":", 1)[0].lower()


def find_chromium():
    for name in ("chromium", "chromium-browser"):
        found = shutil.which(name)
        if found:
            return found
    raise RuntimeError("chromium is not on PATH: scripts/install-deps installs it")


class RecordingProxy:
    """A TCP listener on 127.0.0.1 that takes connections, keeps their first lines and closes them."""

    def __init__(self):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(16)
        self.port = self.sock.getsockname()[1]
        self.requests = []
        self._thread = threading.Thread(target=self._serve, daemon=True)
        self._thread.start()

    def _serve(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            with conn:
                conn.settimeout(2)
                try:
                    first = conn.recv(512)
                except OSError:
                    first = b""
                # chromium opens spare connections it may never use: one that says nothing asked nothing
                if first:
                    self.requests.append(first.split(b"\r\n", 1)[0].decode("latin-1"))

    def close(self):
        self.sock.close()


class Browser:
    """One chromium profile in a new temporary folder; every request goes to the recording proxy."""

    def __init__(self):
        self.exe = find_chromium()
        self.profile = tempfile.mkdtemp(prefix="kx_chromium_")
        self.proxy = RecordingProxy()

    def page_requests(self):
        """What reached the proxy, but for chromium's own service calls."""
        return [r for r in self.proxy.requests
                if not any(request_host(r) == h or request_host(r).endswith("." + h) for h in BROWSER_OWN_HOSTS)]

    def close(self):
        self.proxy.close()
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _command(self, extra):
        flags = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--user-data-dir=" + self.profile,
                 "--proxy-server=http://127.0.0.1:%d" % self.proxy.port, "--proxy-bypass-list=<-loopback>",
                 "--hide-scrollbars", "--mute-audio", "--no-pings", "--disable-domain-reliability",
                 "--disable-client-side-phishing-detection", "--disable-default-apps", "--disable-extensions",
                 "--disable-features=NetworkTimeServiceQuerying,OptimizationHints,MediaRouter,Translate,"
                 "AutofillServerCommunication,CertificateTransparencyComponentUpdater"]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")  # chromium refuses to start as root with its sandbox
        return [self.exe, *flags, *extra]

    def _run(self, extra, timeout=120):
        done = subprocess.run(self._command(extra), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=timeout)
        if done.returncode != 0:
            raise RuntimeError("chromium failed (%d): %s" % (done.returncode, done.stderr.decode("utf-8", "replace")[-2000:]))
        return done.stdout.decode("utf-8")

    def dom(self, path, budget_ms=10000, window=(1280, 2000)):
        """The page's DOM after `budget_ms` of virtual time, parsed."""
        text = self._run(["--window-size=%d,%d" % window, "--virtual-time-budget=%d" % budget_ms,
                          "--dump-dom", "file://" + os.path.abspath(path)])
        return Dom(text)

    def screenshot(self, path, png, window=(1280, 2400), budget_ms=10000, transparent=False):
        extra = ["--window-size=%d,%d" % window, "--virtual-time-budget=%d" % budget_ms,
                 "--screenshot=" + os.path.abspath(png)]
        if transparent:
            extra.append("--default-background-color=00000000")
        self._run(extra + ["file://" + os.path.abspath(path)])


class Element:
    def __init__(self, tag, attrs, parent):
        self.tag = tag
        self.attrs = dict(attrs)
        self.parent = parent
        self.children = []
        self.parts = []

    @property
    def text(self):
        return "".join(p if isinstance(p, str) else p.text for p in self.parts)

    def find_all(self, tag=None, **attrs):
        out = []
        for child in self.children:
            if (tag is None or child.tag == tag) and all(child.attrs.get(k.replace("_", "-")) == v
                                                         for k, v in attrs.items()):
                out.append(child)
            out.extend(child.find_all(tag, **attrs))
        return out


VOID = {"meta", "link", "br", "img", "input", "hr", "col", "source", "area", "base", "wbr", "embed", "track"}


class Dom(html.parser.HTMLParser):
    """The dumped DOM as a tree of Elements: find by tag and attributes, read text as the page shows it."""

    def __init__(self, text):
        super().__init__(convert_charrefs=True)
        self.source = text
        self.root = Element("#root", [], None)
        self._open = self.root
        self.feed(text)
        self.close()

    def handle_starttag(self, tag, attrs):
        node = Element(tag, attrs, self._open)
        self._open.children.append(node)
        self._open.parts.append(node)
        if tag not in VOID:
            self._open = node

    def handle_endtag(self, tag):
        node = self._open
        while node is not self.root and node.tag != tag:
            node = node.parent
        if node is not self.root:
            self._open = node.parent

    def handle_data(self, data):
        self._open.parts.append(data)

    def find_all(self, tag=None, **attrs):
        return self.root.find_all(tag, **attrs)

    def by_id(self, ident):
        found = self.root.find_all(id=ident)
        return found[0] if found else None

    def table(self, ident):
        """The rows of the table's body, each a list of cell texts."""
        table = self.by_id(ident)
        if table is None:
            return None
        return [[td.text for td in tr.find_all("td")] for tbody in table.find_all("tbody")
                for tr in tbody.find_all("tr")]

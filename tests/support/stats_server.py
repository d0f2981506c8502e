#!/usr/bin/env python3
"""Scripted HTTP(S) server standing in for the publishers' account services and the tank database host.

Command line:
  stats_server.py serve --script SCRIPT.json --port-file PORT_FILE [--requests REQUESTS.jsonl]
                        [--tls-dir DIR] [--output LOG] [--idle-exit SECONDS] [--quit-file PATH]
  stats_server.py make-certs DIR

serve listens on 127.0.0.1 on a port the OS chooses and writes that port (decimal, no newline) to
PORT_FILE once it accepts connections; the file appears atomically, so poll for it. With --tls-dir it
speaks HTTPS with DIR/server.pem and DIR/server.key, made first (as by make-certs) when missing.
--output sends the server's own stdout and stderr to LOG (so it never holds a test runner's pipes).
--idle-exit ends the server after that many seconds without a request; GET /__quit ends it at once, and
so does the appearance of the --quit-file, or the removal of its folder (for a client that cannot reach
/__quit, such as one that does not trust the certificate).

make-certs writes a throw-away CA (DIR/ca.pem, DIR/ca.der, DIR/ca.key) and a leaf signed by it (DIR/server.pem,
DIR/server.key) whose subject alternative names are IP 127.0.0.1 and DNS localhost. Point a client at
DIR/ca.pem to trust it (libcurl: CURL_CA_BUNDLE or SSL_CERT_FILE).

SCRIPT.json:
  {"paths": {"/wotb/account/info/": [STEP, ...], "/tanks_wargaming.json": [STEP]}}
Paths are matched exactly against the request path without the query ("//tanks_lesta.json" is a path
of its own). The steps of a path answer its requests in order; each answers "times" requests (default 1)
and the last one answers every request after that. Paths not in the script get 404.

STEP (every key optional):
  "times": N          requests this step answers before the next step takes over
  "status": 200       HTTP status code
  "delay": SECONDS    wait before answering (past the client's timeout: a timeout)
  "together": N       hold each request this step answers until N of them have come (at most 30 s),
                      then answer them at once: two clients whose answers must arrive together
  "headers": {...}    extra response headers
  "close": true       close the connection without any answer
  and one body:
  "body": VALUE       any JSON value, serialised
  "raw": "TEXT"       the text as it stands (UTF-8)
  "file": "PATH"      the file's bytes
  "size": N           N filler bytes, streamed (oversized bodies)
  "accounts": {...}   an account info answer built for the request's account ids:
                      {"status": "ok", "meta": {"count": n}, "data": {id: accounts[id], ...}} with every
                      requested id that is a key of the map (null stays null; other ids are left out);
                      "status_field" replaces "ok", "extra" adds top-level members
  "truncate": N       with a body: announce its full length, send only N bytes, then close

Every request is appended to REQUESTS as one JSON line:
  {"time": monotonic seconds, "path": "/wotb/account/info/", "target": path and query as sent,
   "application_id": "..." or null, "account_ids": ["1", "2"] or null, "tank_id": "..." or null,
   "user_agent": "..." or null, "headers": {...}, "step": index of the answering step or null,
   "peer": the client's port (one per connection: a request on a reused connection repeats it)}
  "tanks": {...}      a tank statistics answer for the request's account id and tank id: an object
                      under the account's key stands for that tank's "all" figures and is answered as
                      [{"tank_id": TANK, "all": {...}}]; any other value (null, a list) is sent as it is.
                      A request without a tank id (the whole garage) takes TANK from the object's own
                      "tank_id" member, which is not sent among the figures
"""

import argparse
import http.server
import json
import os
import shutil
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

CHUNK = 1 << 20


def make_certs(folder):
    """Leaves FOLDER alone when it holds a server certificate already. The files are made in a fresh
    folder beside it and renamed into place, so servers that share FOLDER and start together end up
    with one CA between them. A shared folder outlives a test run: certificates that end within a day,
    or that are not RSA (as earlier builds made them), are made anew."""
    openssl = shutil.which("openssl") or "/usr/bin/openssl"
    leaf = os.path.join(folder, "server.pem")
    if os.path.exists(leaf):
        current = subprocess.run([openssl, "x509", "-checkend", "86400", "-noout", "-text", "-in", leaf],
                                 capture_output=True, text=True)
        if current.returncode == 0 and "rsaEncryption" in current.stdout:
            return
        shutil.rmtree(folder, ignore_errors=True)
    parent = os.path.dirname(os.path.abspath(folder))
    os.makedirs(parent, exist_ok=True)
    work = tempfile.mkdtemp(dir=parent, prefix=".certs-")
    # RSA: Wine's certificate chain engine here refuses the ECDSA signature of a P-256 test CA
    # (CERT_TRUST_IS_NOT_SIGNATURE_VALID), so WinHTTP would never trust it; Windows takes either
    key = ["-newkey", "rsa:2048", "-nodes"]

    def run(*args):
        subprocess.run([openssl, *args], cwd=work, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

    run("req", "-x509", *key, "-keyout", "ca.key", "-out", "ca.pem", "-days", "365", "-subj", "/CN=Kestrova test CA",
        "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    run("req", *key, "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=localhost")
    with open(os.path.join(work, "server.ext"), "w") as ext:
        ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                  "keyUsage=critical,digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n")
    run("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
        "-out", "server.pem", "-days", "365", "-extfile", "server.ext")
    # what a certificate store takes (CertAddEncodedCertificateToStore)
    with open(os.path.join(work, "ca.pem"), encoding="ascii") as pem, open(os.path.join(work, "ca.der"), "wb") as der:
        der.write(ssl.PEM_cert_to_DER_cert(pem.read()))
    try:
        os.rename(work, folder)  # replaces an empty folder, fails on a filled one
    except OSError:
        shutil.rmtree(work, ignore_errors=True)
        if not os.path.exists(os.path.join(folder, "server.pem")):
            raise


def write_atomically(path, text):
    folder = os.path.dirname(os.path.abspath(path))
    fd, tmp = tempfile.mkstemp(dir=folder, prefix=".port-")
    with os.fdopen(fd, "w") as f:
        f.write(text)
    os.replace(tmp, path)


class Script:
    def __init__(self, document):
        self.paths = document.get("paths", {})
        self.served = {}  # path -> requests answered so far
        self.lock = threading.Lock()
        self.arrived = {}  # (path, step index) -> requests held there so far
        self.gathered = threading.Condition(self.lock)

    def gather(self, path, index, count, limit=30.0):
        """Returns once `count` requests have reached step `index` of `path`, or after `limit`."""
        with self.gathered:
            key = (path, index)
            self.arrived[key] = self.arrived.get(key, 0) + 1
            self.gathered.notify_all()
            self.gathered.wait_for(lambda: self.arrived[key] >= count, timeout=limit)

    def next_step(self, path):
        """Returns (index, step) for the next request to path, or (None, None)."""
        steps = self.paths.get(path)
        if not steps:
            return None, None
        with self.lock:
            n = self.served.get(path, 0)
            self.served[path] = n + 1
        for index, step in enumerate(steps):
            times = step.get("times", 1)
            if n < times or index == len(steps) - 1:
                return index, step
            n -= times
        return None, None


def tank_answer(step, account_ids, tank_id):
    tanks = step["tanks"]
    data = {}
    for i in account_ids or []:
        if i in tanks:
            value = tanks[i]
            if isinstance(value, dict):
                # a request for the whole garage names no tank: the figures name their own
                figures = dict(value)
                own = figures.pop("tank_id", 0)
                data[i] = [{"tank_id": int(tank_id) if tank_id is not None else own, "all": figures}]
            else:
                data[i] = value
    return json.dumps({"status": "ok", "meta": {"count": len(data)}, "data": data}).encode()


def account_answer(step, account_ids):
    accounts = step["accounts"]
    data = {i: accounts[i] for i in account_ids or [] if i in accounts}
    answer = {"status": step.get("status_field", "ok"), "meta": {"count": len(data)}, "data": data}
    answer.update(step.get("extra", {}))
    return json.dumps(answer).encode()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "stats-server/1"

    def log_message(self, format, *args):  # quiet: the requests file is the record
        pass

    def do_GET(self):
        server = self.server
        server.touch()
        # the request line as sent: http.server folds a leading "//" of self.path into "/", and urlsplit
        # would read a host out of it
        words = self.requestline.split()
        target = words[1] if len(words) >= 2 else self.path
        path, _, query_text = target.partition("?")
        if path == "/__quit":
            self.send_response(200)
            self.send_header("Content-Length", "0")
            self.end_headers()
            threading.Thread(target=server.shutdown, daemon=True).start()
            return
        query = urllib.parse.parse_qs(query_text, keep_blank_values=True)
        account_ids = query["account_id"][0].split(",") if "account_id" in query else None
        index, step = server.script.next_step(path)
        server.record({
            "time": time.monotonic(),
            "path": path,
            "target": target,
            "application_id": query.get("application_id", [None])[0],
            "account_ids": account_ids,
            "tank_id": query.get("tank_id", [None])[0],
            "user_agent": self.headers.get("User-Agent"),
            "headers": dict(self.headers.items()),
            "step": index,
            "peer": self.client_address[1],
        })
        if step is None:
            self.answer(404, b'{"status":"error"}', {})
            return
        if step.get("together"):
            server.script.gather(path, index, step["together"])
        if step.get("delay"):
            time.sleep(step["delay"])
        if step.get("close"):
            self.close_connection = True
            return
        try:
            self.answer_step(step, account_ids, query.get("tank_id", [None])[0])
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            self.close_connection = True

    def answer(self, status, body, headers, declared=None):
        self.send_response(status)
        self.send_header("Content-Type", headers.pop("Content-Type", "application/json; charset=utf-8"))
        self.send_header("Content-Length", str(len(body) if declared is None else declared))
        for name, value in headers.items():
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def answer_step(self, step, account_ids, tank_id):
        status = step.get("status", 200)
        headers = dict(step.get("headers", {}))
        if "size" in step:
            self.send_response(status)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(step["size"]))
            self.end_headers()
            left = step["size"]
            filler = b"x" * CHUNK
            while left > 0:
                n = min(left, CHUNK)
                self.wfile.write(filler[:n])
                left -= n
            return
        if "accounts" in step:
            body = account_answer(step, account_ids)
        elif "tanks" in step:
            body = tank_answer(step, account_ids, tank_id)
        elif "raw" in step:
            body = step["raw"].encode()
        elif "file" in step:
            with open(step["file"], "rb") as f:
                body = f.read()
        elif "body" in step:
            body = json.dumps(step["body"]).encode()
        else:
            body = b""
        if "truncate" in step:
            self.answer(status, body[: step["truncate"]], headers, declared=len(body))
            self.wfile.flush()
            self.close_connection = True
            return
        self.answer(status, body, headers)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, script, requests_path):
        super().__init__(("127.0.0.1", 0), Handler)
        self.script = script
        self.requests_path = requests_path
        self.record_lock = threading.Lock()
        self.last_activity = time.monotonic()

    def touch(self):
        self.last_activity = time.monotonic()

    def record(self, entry):
        if not self.requests_path:
            return
        with self.record_lock, open(self.requests_path, "a", encoding="utf-8") as f:
            f.write(json.dumps(entry) + "\n")

    def handle_error(self, request, client_address):
        pass  # a client that gives up (timeout tests) is not a server failure


def serve(args):
    if args.output:
        out = os.open(args.output, os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o644)
        null = os.open(os.devnull, os.O_RDONLY)
        os.dup2(null, 0)
        os.dup2(out, 1)
        os.dup2(out, 2)
    with open(args.script, encoding="utf-8") as f:
        script = Script(json.load(f))
    server = Server(script, args.requests)
    if args.tls_dir:
        make_certs(args.tls_dir)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(os.path.join(args.tls_dir, "server.pem"), os.path.join(args.tls_dir, "server.key"))
        server.socket = context.wrap_socket(server.socket, server_side=True)

    def told_to_quit():
        if args.idle_exit and time.monotonic() - server.last_activity >= args.idle_exit:
            return True
        if args.quit_file:
            folder = os.path.dirname(os.path.abspath(args.quit_file))
            return os.path.exists(args.quit_file) or not os.path.isdir(folder)
        return False

    if args.idle_exit or args.quit_file:
        def watchdog():
            while not told_to_quit():
                time.sleep(0.1)
            server.shutdown()
        threading.Thread(target=watchdog, daemon=True).start()
    write_atomically(args.port_file, str(server.server_address[1]))
    server.serve_forever(poll_interval=0.1)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n", 1)[0])
    commands = parser.add_subparsers(dest="command", required=True)
    s = commands.add_parser("serve")
    s.add_argument("--script", required=True)
    s.add_argument("--port-file", required=True)
    s.add_argument("--requests")
    s.add_argument("--tls-dir")
    s.add_argument("--output")
    s.add_argument("--idle-exit", type=float, default=0)
    s.add_argument("--quit-file")
    c = commands.add_parser("make-certs")
    c.add_argument("dir")
    args = parser.parse_args()
    if args.command == "make-certs":
        make_certs(args.dir)
    else:
        serve(args)


if __name__ == "__main__":
    sys.exit(main())

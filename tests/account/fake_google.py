#!/usr/bin/python3
"""Plays Google's authorization and token side and the maker's backend on 127.0.0.1.

Prints "PORT <n>" once it listens. POST /fake/config sets how each endpoint answers; GET
/fake/report returns every rule the player broke, every secret handed out or received, and how
often each endpoint was asked. Everything a sign-in must get right is checked here: a wrong
request is answered with an error and recorded, so the test that drove it fails.
"""
import base64
import hashlib
import json
import re
import secrets
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

import jwt
from cryptography.hazmat.primitives.asymmetric import rsa

CLIENT_ID = "tandemvue-test.apps.example"
KEY = rsa.generate_private_key(public_exponent=65537, key_size=2048)

lock = threading.Lock()
DEFAULTS = {"auth": "ok", "token": "ok", "login": "ok", "profile": "ok",
            "user": {"name": "Ada Example", "email": "ada@example.org", "id": 7}}
config = dict(DEFAULTS)
violations = []
secrets_seen = set()
counts = {"auth": 0, "token": 0, "login": 0, "profile": 0}
states_seen = set()
codes = {}            # code -> details of its sign-in
backend_tokens = set()
device_ids = []


def b64url_decode(text):
    return base64.urlsafe_b64decode(text + "=" * (-len(text) % 4))


def violation(text):
    with lock:
        violations.append(text)


def remember(*values):
    with lock:
        for v in values:
            if v:
                secrets_seen.add(v)


def id_token_for(nonce, audience=CLIENT_ID):
    now = int(time.time())
    claims = {"iss": "https://accounts.example", "aud": audience, "sub": "1001",
              "email": "ada@example.org", "name": "Ada Example", "nonce": nonce,
              "iat": now, "exp": now + 3600}
    return jwt.encode(claims, KEY, algorithm="RS256")


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, body, content_type="application/json", location=None):
        if isinstance(body, (dict, list)):
            body = json.dumps(body)
        if isinstance(body, str):
            body = body.encode()
        self.send_response(status)
        if location:
            self.send_header("Location", location)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    # ---- the test's controls -------------------------------------------------------------
    def do_POST(self):
        path = urllib.parse.urlsplit(self.path).path
        if path == "/fake/config":
            with lock:
                settings = json.loads(self.body() or b"{}")
                if settings.pop("clear_violations", False):
                    violations.clear()
                if settings.pop("reset", False):
                    for name in counts:
                        counts[name] = 0
                    device_ids.clear()
                    config.update(DEFAULTS)
                    config.pop("accept_tokens", None)
                config.update(settings)
            return self.reply(200, {"ok": True})
        if path == "/api/google_token":
            return self.token()
        if path == "/api/google_login":
            return self.login()
        self.reply(404, {"error": "not_found"})

    def do_GET(self):
        parts = urllib.parse.urlsplit(self.path)
        if parts.path == "/fake/report":
            with lock:
                return self.reply(200, {"violations": violations, "secrets": sorted(secrets_seen),
                                        "counts": counts, "device_ids": device_ids})
        if parts.path == "/o/oauth2/v2/auth":
            return self.authorize(parts.query)
        if parts.path == "/api/profile":
            return self.profile()
        self.reply(404, {"error": "not_found"})

    # ---- Google's authorization endpoint -------------------------------------------------
    def authorize(self, query):
        with lock:
            counts["auth"] += 1
            mode = config["auth"]
        q = urllib.parse.parse_qs(query, keep_blank_values=True)
        one = {k: v[0] for k, v in q.items()}
        bad = [k for k, v in q.items() if len(v) != 1]
        if bad:
            violation("repeated authorization parameters: %s" % bad)
        if one.get("client_id") != CLIENT_ID:
            violation("client_id is %r" % one.get("client_id"))
        if one.get("response_type") != "code":
            violation("response_type is %r" % one.get("response_type"))
        redirect = one.get("redirect_uri", "")
        m = re.fullmatch(r"http://127\.0\.0\.1:(\d+)(/[^?#]*)", redirect)
        if not m or int(m.group(1)) == 0:
            violation("redirect_uri is %r" % redirect)
            return self.reply(400, "bad redirect_uri", "text/plain")
        scopes = set(one.get("scope", "").split(" "))
        if not {"openid", "email", "profile"} <= scopes:
            violation("scopes are %r" % one.get("scope"))
        if one.get("code_challenge_method") != "S256":
            violation("challenge method is %r" % one.get("code_challenge_method"))
        challenge = one.get("code_challenge", "")
        if not re.fullmatch(r"[A-Za-z0-9_-]{43}", challenge):
            violation("challenge is not an S256 value")
        state = one.get("state", "")
        try:
            state_bits = len(b64url_decode(state)) * 8 if re.fullmatch(r"[A-Za-z0-9_-]+", state) else len(state) * 4
        except Exception:
            state_bits = 0
        if state_bits < 128:
            violation("state has %d bits" % state_bits)
        with lock:
            if state in states_seen:
                violations.append("state reused across sign-ins")
            states_seen.add(state)
        nonce = one.get("nonce", "")
        if len(nonce) < 22:
            violation("nonce missing or short")
        remember(state, nonce, challenge)
        if mode == "error":
            target = redirect + "?" + urllib.parse.urlencode(
                {"error": "access_denied", "error_description": "The user <b>denied</b> access",
                 "state": state})
            return self.reply(302, "", "text/plain", target)
        if mode == "error_nodesc":
            target = redirect + "?" + urllib.parse.urlencode({"error": "access_denied", "state": state})
            return self.reply(302, "", "text/plain", target)
        if mode == "error_wrong_state":
            target = redirect + "?" + urllib.parse.urlencode(
                {"error": "access_denied", "state": "x" + state[1:][::-1]})
            return self.reply(302, "", "text/plain", target)
        # Google's codes carry "/"; "+" and "%" must survive one decoding as well.
        code = "4/0A" + secrets.token_urlsafe(24) + "/x+y%z"
        with lock:
            codes[code] = {"challenge": challenge, "redirect": redirect, "nonce": nonce,
                           "used": False}
        remember(code)
        target = (redirect + "?state=" + urllib.parse.quote(state, safe="") + "&code=" +
                  urllib.parse.quote(code, safe="/") +
                  "&scope=email%20profile%20openid&authuser=0&prompt=consent")
        self.reply(302, "", "text/plain", target)

    # ---- the backend's token endpoint ----------------------------------------------------
    def token(self):
        with lock:
            counts["token"] += 1
            mode = config["token"]
        if self.headers.get("Content-Type", "").split(";")[0] != "application/x-www-form-urlencoded":
            violation("token request content type %r" % self.headers.get("Content-Type"))
        raw = self.body().decode()
        form = urllib.parse.parse_qs(raw, keep_blank_values=True, strict_parsing=True)
        one = {k: v[0] for k, v in form.items()}
        if any(len(v) != 1 for v in form.values()):
            violation("repeated token parameters")
        if one.get("grant_type") != "authorization_code":
            violation("grant_type is %r" % one.get("grant_type"))
        if one.get("client_id") != CLIENT_ID:
            violation("token client_id is %r" % one.get("client_id"))
        code = one.get("code", "")
        with lock:
            issued = codes.get(code)
            if issued is None:
                violations.append("the code arrived altered or was never issued")
            elif issued["used"]:
                violations.append("the code arrived twice")
            else:
                issued["used"] = True
        if issued is None:
            return self.reply(400, {"error": "invalid_grant", "error_description": "Unknown code"})
        verifier = one.get("code_verifier", "")
        remember(verifier)
        if not re.fullmatch(r"[A-Za-z0-9._~-]{43}", verifier):
            violation("verifier is not 43 unreserved characters")
        digest = base64.urlsafe_b64encode(hashlib.sha256(verifier.encode()).digest()).rstrip(b"=").decode()
        if digest != issued["challenge"]:
            violation("S256(verifier) differs from the challenge")
        if one.get("redirect_uri") != issued["redirect"]:
            violation("token redirect_uri differs from the authorization's")
        google_access = "ya29." + secrets.token_urlsafe(20)
        id_token = id_token_for(issued["nonce"])
        remember(google_access, id_token)
        answer = {"access_token": google_access, "token_type": "Bearer", "expires_in": 3599,
                  "scope": "openid email profile", "id_token": id_token}
        if mode == "oauth_error":
            return self.reply(400, {"error": "invalid_grant", "error_description": "Bad Request"})
        if mode == "oauth_error_long":
            return self.reply(400, {"error": "invalid_grant", "error_description": "x" * 100000})
        if mode == "oauth_error_nodesc":
            return self.reply(400, {"error": "invalid_grant"})
        if mode == "http400_text":
            return self.reply(400, "<html>Bad</html>", "text/html")
        if mode == "non_json":
            return self.reply(200, "this is not json", "text/plain")
        if mode == "no_id_token":
            del answer["id_token"]
        if mode == "wrong_nonce":
            answer["id_token"] = id_token_for("a-nonce-of-another-sign-in-000000")
            remember(answer["id_token"])
        if mode == "huge":
            answer["padding"] = "A" * (4 * 1024 * 1024)
        self.reply(200, answer)

    # ---- the backend's login -------------------------------------------------------------
    def login(self):
        with lock:
            counts["login"] += 1
            mode = config["login"]
        if self.headers.get("Content-Type") != "application/json":
            violation("login content type %r" % self.headers.get("Content-Type"))
        if self.headers.get("Accept") != "application/json":
            violation("login Accept %r" % self.headers.get("Accept"))
        try:
            request = json.loads(self.body())
            claims = jwt.decode(request["id_token"], KEY.public_key(), algorithms=["RS256"],
                                audience=CLIENT_ID)
            if not claims.get("nonce"):
                violation("ID token without nonce reached the backend")
            with lock:
                device_ids.append(request["device_id"])
        except Exception as error:
            violation("login request rejected: %s" % error)
            return self.reply(400, {"error": "bad login request"})
        if mode == "drop":
            self.close_connection = True
            self.wfile.flush()
            self.connection.shutdown(2)
            return
        if mode == "empty_token":
            return self.reply(200, {"access_token": ""})
        if mode == "non_json":
            return self.reply(200, "<html>oops</html>", "text/html")
        if mode == "401_both":
            return self.reply(401, {"error": "Account <i>blocked</i>", "message": "Message text"})
        if mode == "401_message":
            return self.reply(401, {"message": "Only the message"})
        if mode == "401_long":
            return self.reply(401, {"error": "e" * 100000})
        if mode == "401_neither":
            return self.reply(401, {"detail": "nothing useful"})
        token = "tvb-" + secrets.token_urlsafe(24)
        with lock:
            backend_tokens.add(token)
        remember(token)
        self.reply(200, {"access_token": token, "user": {"name": "ignored"}})

    # ---- the backend's profile -----------------------------------------------------------
    def profile(self):
        with lock:
            counts["profile"] += 1
            mode = config["profile"]
            user = config["user"]
            accepted = set(backend_tokens) | set(config.get("accept_tokens", []))
        auth = self.headers.get("Authorization", "")
        if not auth.startswith("Bearer ") or auth[7:] not in accepted:
            violation("profile asked with an unknown token")
            return self.reply(401, {"error": "unknown token"})
        if self.headers.get("Accept") != "application/json":
            violation("profile Accept %r" % self.headers.get("Accept"))
        if mode == "500":
            return self.reply(500, {"error": "down"})
        if mode == "401":
            return self.reply(401, {"error": "expired"})
        if mode == "success_string":
            return self.reply(200, {"success": "true", "user": user})
        if mode == "no_user":
            return self.reply(200, {"success": True, "user": {}})
        if mode == "non_json":
            return self.reply(200, "nope", "text/plain")
        if mode == "nested":
            text = '{"success":true,"user":' + '{"a":' * 5000 + "1" + "}" * 5000 + "}"
            return self.reply(200, text)
        if mode == "huge_user":
            return self.reply(200, {"success": True, "user": {"name": "N" * (3 * 1024 * 1024)}})
        self.reply(200, {"success": True, "user": user})


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()

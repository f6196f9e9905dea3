#!/usr/bin/env python3
"""Makes the fuzz seed corpora from the demo portal's real answers.

Usage: fuzz/make-seeds.py PATH/TO/zefamo-devportal
Starts the demo portal (the usual sample and the hostile one), walks the routes a student's client
reads, and writes each answer as a seed in the readers' input shape (fuzz/FuzzInput.h) under
fuzz/corpus/<target>/, named by the hash of its content.
"""
import hashlib
import json
import os
import re
import socket
import subprocess
import sys
import time
import urllib.error
import urllib.parse
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")
LONGEST = 16 * 1024
CONTENT_TYPES = {"application/json": 0, "text/html": 1, "": 2, "application/problem+json": 3, "text/plain": 4}


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def seed(target, data):
    # Long answers are cut: the readers' interesting paths are all in the first bytes, and the
    # corpus stays small enough to keep in the repository.
    data = data[:LONGEST]
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    name = hashlib.sha1(data).hexdigest()
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def answer_seed(status, content_type, body, retry_after=b""):
    kind = CONTENT_TYPES.get(content_type.split(";")[0].strip().lower(), 0)
    return bytes([status >> 8, status & 0xFF, kind, len(retry_after)]) + retry_after + body


def fetch(base, method, path, token=None, body=None):
    headers = {"Content-Type": "application/json"}
    if token:
        headers["Authorization"] = "Bearer " + token
    data = json.dumps(body).encode() if body is not None else None
    path = urllib.parse.quote(path, safe="/?=&%")
    request = urllib.request.Request(base + path, data=data, method=method, headers=headers)
    try:
        with urllib.request.urlopen(request, timeout=10) as r:
            return r.status, r.headers.get("Content-Type", ""), r.headers.get("Retry-After", ""), r.read()
    except urllib.error.HTTPError as e:
        return e.code, e.headers.get("Content-Type", ""), e.headers.get("Retry-After", ""), e.read()


def strings(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, dict):
        for v in value.values():
            yield from strings(v)
    elif isinstance(value, list):
        for v in value:
            yield from strings(v)


def nested_seeds():
    """Answers nested far deeper than any reader accepts: lists, objects, and a list inside a
    message, each a little over 100 KB, so that a reader that copies or compares a value
    recursively runs out of stack on them."""
    depth = 50_000
    bodies = [b"[" * depth + b"]" * depth,
              b'{"a":' * (depth // 3) + b"1" + b"}" * (depth // 3),
              b'{"message":' + b"[" * depth + b"]" * depth + b"}",
              b'{"items":' + b"[" * depth]
    for body in bodies:
        with open(os.path.join(CORPUS, "json_text", hashlib.sha1(body).hexdigest()), "wb") as f:
            f.write(body)
        for target in ("portal_answer", "learning_answer", "chat_answer", "recovery_answer", "update_answer"):
            for status in (200, 500):
                data = answer_seed(status, "application/json", body)
                with open(os.path.join(CORPUS, target, hashlib.sha1(data).hexdigest()), "wb") as f:
                    f.write(data)


def walk(devportal, sample):
    port = free_port()
    portal = subprocess.Popen([devportal, "--port", str(port), "--sample", sample, "--no-replies"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    base = "http://127.0.0.1:%d" % port
    try:
        for _ in range(100):
            try:
                socket.create_connection(("127.0.0.1", port), timeout=0.2).close()
                break
            except OSError:
                time.sleep(0.1)
        answers = {}

        def keep(client, result):
            status, ctype, retry, body = result
            seed(client + "_answer", answer_seed(status, ctype, body, retry.encode()))
            seed("json_text", body)
            try:
                for text in strings(json.loads(body)):
                    if re.search(r"\d{2}:\d{2}|\d{4}[-/]\d", text):
                        seed("dates", text.encode())
                    if text.startswith("/api/"):
                        seed("paths", text.encode())
            except ValueError:
                pass
            return result

        status, _, _, body = keep("portal", fetch(base, "POST", "/api/auth/login",
                                                  body={"userName": "sara", "password": "zefa1234"}))
        token = json.loads(body)["token"]
        keep("portal", fetch(base, "POST", "/api/auth/login", body={"userName": "sara", "password": "wrong"}))
        for path in ["/api/portal/dashboard", "/api/portal/classes?history=false", "/api/portal/classes?history=true",
                     "/api/portal/courses", "/api/attendance/me", "/api/notifications", "/api/chat/classes",
                     "/api/chat/recipients"]:
            answers[path] = keep("portal", fetch(base, "GET", path, token))
        keep("portal", fetch(base, "GET", "/api/portal/dashboard", "not-a-token"))
        classes = json.loads(answers["/api/portal/classes?history=false"][3]).get("items") or []
        for c in classes[:3]:
            cid = c.get("id") or c.get("classId")
            files = keep("portal", fetch(base, "GET", "/api/portal/classes/%s/files" % cid, token))
            for f in (json.loads(files[3]).get("items") or [])[:2]:
                status, ctype, _, body = fetch(base, "GET", f["file"], token)
                seed("file_answer", answer_seed(status, ctype, body[:2048]))
            sessions = keep("learning", fetch(base, "GET", "/api/learning/classes/%s/sessions" % cid, token))
            for s in (json.loads(sessions[3]).get("items") or json.loads(sessions[3]).get("sessions") or [])[:2]:
                key = s.get("dateKey") or s.get("sessionDate") or ""
                keep("learning", fetch(base, "GET", "/api/learning/classes/%s/sessions/%s" % (cid, key), token))
            messages = keep("chat", fetch(base, "GET", "/api/chat/classes/%s/messages" % cid, token))
            keep("chat", fetch(base, "POST", "/api/chat/classes/%s/messages" % cid, token, {"text": "سلام"}))
            keep("chat", fetch(base, "POST", "/api/chat/classes/%s/read" % cid, token))
        keep("learning", fetch(base, "GET", "/api/learning/classes/999999/sessions", token))
        keep("chat", fetch(base, "GET", "/api/chat/classes/999999/messages", token))
        status, ctype, _, body = fetch(base, "GET", "/api/portal/classes/1/files/999999/download", token)
        seed("file_answer", answer_seed(status, ctype, body))
        for build in (1, 2, 100):
            keep("update", fetch(base, "GET", "/api/app-updates/check?app=student&platform=windows&channel=website"
                                 "&buildNumber=%d" % build))
        sent = keep("recovery", fetch(base, "POST", "/api/auth/password-recovery/send-code",
                                      body={"accountType": "student", "userName": "sara", "mobile": "09121234567"}))
        keep("recovery", fetch(base, "POST", "/api/auth/password-recovery/send-code",
                               body={"accountType": "student", "userName": "sara", "mobile": "09121234567"}))
        challenge = json.loads(sent[3]).get("challengeId", "")
        keep("recovery", fetch(base, "POST", "/api/auth/password-recovery/verify-code",
                               body={"challengeId": challenge, "code": "000000"}))
        keep("recovery", fetch(base, "POST", "/api/auth/password-recovery/reset",
                               body={"challengeId": challenge, "code": "000000", "newPassword": "abcdef"}))
    finally:
        portal.terminate()
        portal.wait()


def main():
    devportal = sys.argv[1]
    for sample in ("normal", "hostile"):
        walk(devportal, sample)
    # Shapes the portal does not send but a broken proxy might, one of each.
    for target in ("portal_answer", "learning_answer", "chat_answer", "update_answer", "recovery_answer", "file_answer"):
        seed(target, answer_seed(502, "text/html", b"<html><body>Bad Gateway</body></html>"))
        seed(target, answer_seed(429, "application/json", b'{"message":"x","retryAfterSeconds":"60"}', b"120"))
        seed(target, answer_seed(200, "application/json", b"[1,2,3]"))
        seed(target, answer_seed(200, "application/json", b"\xff\xfe{}"))
    seed("paths", "/api/chat/attachments/1/download".encode())
    seed("paths", "../../etc/passwd".encode())
    seed("paths", "/api/chat/%2e%2e/portal/dashboard".encode())
    seed("paths", "/api/portal/classes/1/files/2/download\n".encode())
    for name in ("report.pdf", "نامه.docx", "C:\\x\\y.txt", "a<b>.txt", "photo\u202egpj.exe", "CON.txt",
                 "run.bat. . ", "x" * 300 + ".pdf", "\u2066a\u2069\x01\n.sh",
                 "nul" + " " * 200 + "x.pdf"):
        seed("paths", name.encode())
    nested_seeds()
    for text in ("1402/05/07", "۱۴۰۲/۰۵/۰۷", "2024-01-05T20:30:00Z", "20240105T203000+0330", "ساعت 14:20"):
        seed("dates", text.encode())


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Reliability run against the player's cast server (default ws://127.0.0.1:8887).

While one well-formed client stays connected and counts the "progress" reports it receives,
the run puts the server through, one after another:
  churn      CLIENTS clients connect at once, wait for the greeting and leave (half of them
             with a close handshake, half by dropping the TCP connection), ROUNDS times;
  malformed  MESSAGES malformed or random messages spread over SENDERS connections: text that
             is not JSON, JSON that is not an object, objects without a usable "action",
             unknown actions, binary frames; every reply is counted against the reply the wire
             format asks for;
  oversize   one text message above 1 MiB, which must close that connection with code 1009;
  settle     a few quiet seconds before the last memory reading.
Every second it prints the reports received in that second and, with --pid, the target's
resident memory (VmRSS from /proc/PID/status). The summary says whether the well-formed client
received reports in every second, whether each phase got the answers it should, and how much
resident memory grew (with --warmup, from a reading taken after one unchecked pass of every
phase, so that the first allocations for many simultaneous sockets are not counted as growth).
The server takes at most 32 clients at once: CLIENTS, the monitor and the senders must fit.
Exit status 0 when every check held, 1 when one failed, 2 when the server
could not be reached.

Reports flow only while the player plays (its report latch is set): start a clip and let it
play before running this. Needs Debian's python3-websockets (10.x, asyncio API).
"""

import argparse
import asyncio
import json
import random
import string
import sys
import time

import websockets

GREETING = {"action": "connected", "name": "Tandemvue"}
INVALID_JSON = "invalid_json"
MISSING_ACTION = "missing_action"


def read_rss_kib(pid):
    try:
        with open("/proc/%d/status" % pid, encoding="ascii") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except (OSError, ValueError, IndexError):
        pass
    return None


# --- Messages with the reply the server owes them --------------------------------------------

def garbage_text(rng):
    # The first character makes sure no JSON parser accepts it, whatever follows.
    head = rng.choice(["~", "<", "a", "{'", "}", "[,", "\\"])
    tail = "".join(rng.choice(string.printable) for _ in range(rng.randint(0, 200)))
    return head + tail, INVALID_JSON


def unicode_text(rng):
    chars = []
    for _ in range(rng.randint(1, 100)):
        code = rng.randint(0x20, 0x10FFFF)
        if 0xD800 <= code <= 0xDFFF:
            code = 0xFFFD
        chars.append(chr(code))
    return "~" + "".join(chars), INVALID_JSON


def truncated_command(rng):
    text = json.dumps({"action": "seek", "position": rng.randint(0, 10**9)},
                      separators=(",", ":"))
    return text[: rng.randint(0, len(text) - 1)], INVALID_JSON


def blank_text(rng):
    return rng.choice(["", " ", "\t\r\n ", "\n"]), INVALID_JSON


def non_object(rng):
    depth = rng.choice([1, 2, 50, 3000])
    choices = [
        str(rng.randint(-10**12, 10**12)),
        json.dumps("".join(rng.choice(string.ascii_letters) for _ in range(20))),
        "true", "false", "null", "[]", "[1,2,3]",
        '[{"action":"play"}]',
        "[" * depth + "]" * depth,
        "3.25e7",
    ]
    return rng.choice(choices), INVALID_JSON


def object_without_action(rng):
    members = {"".join(rng.choice(string.ascii_lowercase) for _ in range(6)): rng.randint(0, 99)
               for _ in range(rng.randint(0, 5))}
    members.pop("action", None)
    if rng.random() < 0.3:
        members["Action"] = "play"  # the name is case-sensitive too
    return json.dumps(members), MISSING_ACTION


def action_of_wrong_type(rng):
    value = rng.choice([5, 0, -1.5, True, False, None, [], ["play"], {}, {"name": "play"}])
    return json.dumps({"action": value, "position": 1000}), MISSING_ACTION


def blank_action(rng):
    return json.dumps({"action": rng.choice(["", " ", "\t", " \n\r "])}), MISSING_ACTION


def unknown_action(rng):
    word = rng.choice([
        "PLAY", "Play", "Pause", "pause!", "get-status", "getStatus", "volume up", "seek ms",
        "".join(rng.choice(string.ascii_letters) for _ in range(rng.randint(1, 30))),
        "x" * 10000,
    ])
    return json.dumps({"action": word, "position": 1}), None


def binary_frame(rng):
    return bytes(rng.randrange(256) for _ in range(rng.randint(0, 300))), None


GENERATORS = [garbage_text, unicode_text, truncated_command, blank_text, non_object,
              object_without_action, action_of_wrong_type, blank_action, unknown_action,
              binary_frame]


# --- The run ---------------------------------------------------------------------------------

class Run:
    def __init__(self, args):
        self.args = args
        self.url = "ws://%s:%d" % ("[%s]" % args.host if ":" in args.host else args.host,
                                   args.port)
        self.phase = "start"
        self.started = time.monotonic()
        self.per_second = []  # (phase, reports) for each whole second of the run
        self.reports_this_second = 0
        self.monitor_reports = 0
        self.monitor_problems = []
        self.checks = []  # (text, passed)
        self.rss_start = None
        self.rss_after_first_round = None
        self.recording = True
        self.first_report = None
        self.last_report = None
        self.rss_peak = None

    def check(self, text, passed):
        if not self.recording:
            return
        self.checks.append((text, passed))
        print("  %s %s" % ("ok  " if passed else "FAIL", text), flush=True)

    async def connect(self, **options):
        return await websockets.connect(self.url, open_timeout=self.args.timeout,
                                        close_timeout=self.args.timeout, compression=None,
                                        ping_interval=None, **options)

    async def greeted(self, socket):
        text = await asyncio.wait_for(socket.recv(), self.args.timeout)
        return isinstance(text, str) and json.loads(text) == GREETING

    async def monitor(self, socket):
        try:
            async for text in socket:
                try:
                    message = json.loads(text)
                except (TypeError, ValueError):
                    message = None
                if isinstance(message, dict) and message.get("action") == "progress":
                    if self.first_report is None:
                        self.first_report = message
                    self.last_report = message
                    self.monitor_reports += 1
                    self.reports_this_second += 1
                else:
                    # Error replies go to the sender only: nothing else may reach this client.
                    self.monitor_problems.append(str(text)[:200])
        except websockets.ConnectionClosed:
            pass

    async def ticker(self):
        while True:
            await asyncio.sleep(1.0 - ((time.monotonic() - self.started) % 1.0))
            second = len(self.per_second) + 1
            self.per_second.append((self.phase, self.reports_this_second))
            rss = read_rss_kib(self.args.pid) if self.args.pid else None
            if rss is not None:
                self.rss_peak = max(self.rss_peak or rss, rss)
            print("[%4d s] %-9s reports %d%s" % (
                second, self.phase, self.reports_this_second,
                "" if rss is None else "   rss %.1f MB" % (rss / 1024)), flush=True)
            self.reports_this_second = 0

    async def churn(self):
        failures = 0
        slowest = 0.0
        for round_index in range(self.args.rounds):
            began = time.monotonic()
            results = await asyncio.gather(
                *(self.come_and_go(i) for i in range(self.args.clients)),
                return_exceptions=True)
            slowest = max(slowest, time.monotonic() - began)
            failures += sum(1 for r in results if r is not True)
            if round_index == 0 and self.args.pid and self.recording:
                self.rss_after_first_round = read_rss_kib(self.args.pid)
        total = self.args.rounds * self.args.clients
        self.check("churn: %d of %d clients greeted and gone (slowest round %.2f s)"
                   % (total - failures, total, slowest), failures == 0)

    async def come_and_go(self, index):
        socket = await self.connect()
        try:
            ok = await self.greeted(socket)
        finally:
            if index % 2:
                socket.transport.abort()  # vanish without a close handshake
            else:
                await socket.close()
        return ok

    async def malformed(self):
        rng = random.Random(self.args.seed)
        senders = max(1, self.args.senders)
        shares = [self.args.messages // senders + (1 if i < self.args.messages % senders else 0)
                  for i in range(senders)]
        messages = [[rng.choice(GENERATORS)(rng) for _ in range(share)] for share in shares]
        results = await asyncio.gather(*(self.send_malformed(batch) for batch in messages),
                                       return_exceptions=True)
        expected = {INVALID_JSON: 0, MISSING_ACTION: 0}
        received = {INVALID_JSON: 0, MISSING_ACTION: 0, "other": 0}
        broken = 0
        reports = 0
        for batch, result in zip(messages, results):
            for _, reply in batch:
                if reply:
                    expected[reply] += 1
            if isinstance(result, BaseException):
                broken += 1
                print("  sender failed: %r" % (result,), flush=True)
                continue
            for key, count in result[0].items():
                received[key] += count
            reports += result[1]
        self.check("malformed: %d messages; replies invalid_json %d of %d, missing_action %d "
                   "of %d, unexpected %d; %d of %d senders still connected; %d reports at the "
                   "senders" % (self.args.messages, received[INVALID_JSON],
                                expected[INVALID_JSON], received[MISSING_ACTION],
                                expected[MISSING_ACTION], received["other"],
                                senders - broken, senders, reports),
                   broken == 0 and received["other"] == 0 and
                   all(received[k] == expected[k] for k in expected))

    async def send_malformed(self, batch):
        socket = await self.connect(max_size=None)
        replies = {INVALID_JSON: 0, MISSING_ACTION: 0, "other": 0}
        reports = 0
        try:
            if not await self.greeted(socket):
                raise RuntimeError("no greeting")
            for data, _ in batch:
                await socket.send(data)
            # A last "[]" marks the end: replies come in order, so its reply is the last one.
            await socket.send("[]")
            wanted = sum(1 for _, reply in batch if reply) + 1
            got = 0
            while got < wanted:
                text = await asyncio.wait_for(socket.recv(), self.args.timeout * 4)
                message = json.loads(text)
                if message.get("action") == "progress":
                    reports += 1
                    continue
                got += 1
                error = message.get("error") if message.get("action") == "error" else None
                replies[error if error in replies else "other"] += 1
            replies[INVALID_JSON] -= 1  # the marker's
        finally:
            await socket.close()
        return replies, reports

    async def oversize(self):
        socket = await self.connect()
        code = None
        try:
            await self.greeted(socket)
            pad = self.args.oversize_bytes - len('{"action":"get_status","pad":""}')
            await socket.send('{"action":"get_status","pad":"%s"}' % ("x" * max(0, pad)))
            await asyncio.wait_for(socket.wait_closed(), self.args.timeout * 4)
            code = socket.close_code
        except (asyncio.TimeoutError, websockets.ConnectionClosed):
            code = socket.close_code
        finally:
            socket.transport.abort()
        self.check("oversize: a %d-byte message closed its connection with code %s (1009 "
                   "wanted)" % (self.args.oversize_bytes, code), code == 1009)

    async def phases(self):
        for phase, work in (("churn", self.churn), ("malformed", self.malformed),
                            ("oversize", self.oversize)):
            if self.recording:
                self.phase = phase
            try:
                await work()
            except (OSError, asyncio.TimeoutError, websockets.WebSocketException,
                    RuntimeError, ValueError) as error:
                self.check("%s: stopped by %r" % (phase, error), False)

    async def run(self):
        try:
            monitor_socket = await self.connect()
            if not await self.greeted(monitor_socket):
                print("no greeting from %s" % self.url, flush=True)
                return 2
        except (OSError, asyncio.TimeoutError, websockets.WebSocketException) as error:
            print("cannot connect to %s: %s" % (self.url, error), flush=True)
            return 2
        monitor = asyncio.ensure_future(self.monitor(monitor_socket))
        ticker = asyncio.ensure_future(self.ticker())
        if self.args.warmup:
            # The whole sequence once before the first reading: the allocator's high-water
            # mark from many simultaneous clients is then already paid, and the growth shows
            # what a further pass leaves behind.
            self.phase = "warmup"
            self.recording = False
            await self.phases()
            self.recording = True
            self.phase = "start"
        if self.args.pid:
            self.rss_start = read_rss_kib(self.args.pid)
            if self.rss_start is None:
                print("cannot read VmRSS of pid %d" % self.args.pid, flush=True)
        print("target %s%s" % (self.url, " pid %d, rss %.1f MB" % (
            self.args.pid, self.rss_start / 1024) if self.rss_start else ""), flush=True)

        await self.phases()
        self.phase = "settle"
        await asyncio.sleep(self.args.settle)
        ticker.cancel()
        rss_end = read_rss_kib(self.args.pid) if self.args.pid else None
        monitor_stayed = not monitor.done()
        await monitor_socket.close()
        await monitor
        self.summary(rss_end, monitor_stayed)
        return 0 if all(passed for _, passed in self.checks) else 1

    def summary(self, rss_end, monitor_stayed):
        print("summary", flush=True)
        counts = [reports for _, reports in self.per_second]
        for phase in ("warmup", "churn", "malformed", "oversize", "settle"):
            seconds = [reports for p, reports in self.per_second if p == phase]
            if seconds:
                print("  %-9s %3d s, reports per second min %d mean %.2f max %d"
                      % (phase, len(seconds), min(seconds), sum(seconds) / len(seconds),
                         max(seconds)), flush=True)
        self.check("well-formed client: %d reports, at least one in each of the %d seconds "
                   "(fewest %d)" % (self.monitor_reports, len(counts), min(counts, default=0)),
                   bool(counts) and min(counts) > 0)
        self.check("well-formed client stayed connected and received only reports (%d other "
                   "messages)" % len(self.monitor_problems),
                   monitor_stayed and not self.monitor_problems)
        first, last = self.first_report or {}, self.last_report or {}
        self.check("the player kept playing: last report %r at %s ms, the first at %s ms"
                   % (last.get("state"), last.get("position"), first.get("position")),
                   last.get("state") == "playing" and
                   isinstance(last.get("position"), int) and
                   isinstance(first.get("position"), int) and
                   last["position"] > first["position"])
        if self.rss_start and rss_end:
            growth = (rss_end - self.rss_start) / 1024
            self.check("resident memory %.1f MB -> %.1f MB (peak %.1f MB): growth %.2f MB, "
                       "below %.1f MB" % (self.rss_start / 1024, rss_end / 1024,
                                          (self.rss_peak or rss_end) / 1024, growth,
                                          self.args.max_growth_mb),
                       growth < self.args.max_growth_mb)
            if self.rss_after_first_round:
                # The first round of simultaneous clients sets the allocator's high-water mark;
                # what grows after it is what the later rounds and phases leave behind.
                print("  resident memory after the first churn round %.1f MB: growth since "
                      "then %.2f MB" % (self.rss_after_first_round / 1024,
                                        (rss_end - self.rss_after_first_round) / 1024),
                      flush=True)


def main():
    parser = argparse.ArgumentParser(
        description=__doc__.split("\n\n", 1)[0],
        epilog=__doc__.split("\n\n", 1)[1], formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=8887)
    parser.add_argument("--pid", type=int, help="the target process, for its resident memory")
    parser.add_argument("--clients", type=int, default=30)
    parser.add_argument("--rounds", type=int, default=20)
    parser.add_argument("--messages", type=int, default=10000)
    parser.add_argument("--senders", type=int, default=10)
    parser.add_argument("--oversize-bytes", type=int, default=1024 * 1024 + 1)
    parser.add_argument("--settle", type=float, default=3.0,
                        help="quiet seconds before the last memory reading")
    parser.add_argument("--max-growth-mb", type=float, default=5.0)
    parser.add_argument("--timeout", type=float, default=5.0,
                        help="seconds for a connection or a greeting")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--warmup", action="store_true",
                        help="run every phase once, unchecked, before the first memory reading")
    args = parser.parse_args()
    return asyncio.run(Run(args).run())


if __name__ == "__main__":
    sys.exit(main())

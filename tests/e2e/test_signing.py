"""A signed release as ./dev package --sign makes it: with a throwaway certificate authority and
code-signing certificate made here with openssl, and a time-stamp authority on this machine's
loopback (openssl ts behind a small HTTP server), the exe, the package and both copies of the exe
inside the package (the installed file and the Binary-table copy that runs before InstallValidate)
verify against that authority with osslsigncode, with the product's name and address and an RFC 3161
time stamp; without its signature the exe is this build's, byte for byte; and the signed exe runs as
the widget under Wine. A wrong password, a file that is not a readable PKCS#12 file, a certificate
without the code-signing use, and a time-stamp server that fails after the exe was signed each stop
the command with a clear message and leave nothing behind. The real command runs against this build
(the exe is built already; signing rebuilds nothing), into folders of its own under this suite's
scratch folder."""

import hashlib
import http.server
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
from looks import FACE  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
PASSWORD = "correct horse"
NAME, URL = "Tavrolen Marquell", "https://tavrolen.example/marquell"

TSA_CONFIG = """
[ tsa ]
default_tsa = test_tsa
[ test_tsa ]
serial = {folder}/tsa.serial
crypto_device = builtin
signer_cert = {folder}/tsa.pem
certs = {folder}/ca.pem
signer_key = {folder}/tsa.key
signer_digest = sha256
default_policy = 1.3.6.1.4.1.99999.1
digests = sha256, sha384, sha512
accuracy = secs:1
ordering = yes
tsa_name = yes
ess_cert_id_chain = no
ess_cert_id_alg = sha256
"""


def openssl(*args, **kwargs):
    done = subprocess.run(["openssl", *args], capture_output=True, text=True, **kwargs)
    if done.returncode:
        raise AssertionError(f"openssl {' '.join(args)} failed: {done.stderr}")
    return done


class Authority:
    """A certificate authority of the test's own, a code-signing certificate and a time-stamping
    certificate it issued, and PKCS#12 files of signing identities."""

    def __init__(self, folder):
        self.folder = folder
        os.makedirs(folder, exist_ok=True)
        self.ca = self.path("ca.pem")
        openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", self.path("ca.key"), "-out", self.ca,
                "-days", "3", "-subj", "/CN=Marquell Test Root", "-addext", "basicConstraints=critical,CA:TRUE",
                "-addext", "keyUsage=critical,keyCertSign,cRLSign")
        self.issue("signer", "/CN=Marquell Test Signer/O=Marquell Tests",
                   "keyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n")
        self.issue("server", "/CN=Marquell Test Server/O=Marquell Tests",
                   "keyUsage=critical,digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n")
        self.issue("tsa", "/CN=Marquell Test Time Stamps/O=Marquell Tests",
                   "keyUsage=critical,digitalSignature\nextendedKeyUsage=critical,timeStamping\n")
        with open(self.path("tsa.cnf"), "w") as file:
            file.write(TSA_CONFIG.format(folder=folder))
        with open(self.path("tsa.serial"), "w") as file:
            file.write("01\n")

    def path(self, name):
        return os.path.join(self.folder, name)

    def issue(self, name, subject, extensions):
        openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", self.path(name + ".key"),
                "-out", self.path(name + ".csr"), "-subj", subject)
        with open(self.path(name + ".ext"), "w") as file:
            file.write("basicConstraints=CA:FALSE\n" + extensions)
        openssl("x509", "-req", "-in", self.path(name + ".csr"), "-CA", self.ca, "-CAkey", self.path("ca.key"),
                "-CAcreateserial", "-days", "2", "-extfile", self.path(name + ".ext"), "-out", self.path(name + ".pem"))

    def pkcs12(self, name, password):
        """A PKCS#12 file of the identity `name`, with its chain, under `password`; its path."""
        output = self.path(f"{name}-{hashlib.sha256(password.encode()).hexdigest()[:8]}.p12")
        openssl("pkcs12", "-export", "-inkey", self.path(name + ".key"), "-in", self.path(name + ".pem"),
                "-certfile", self.ca, "-name", name, "-out", output, "-passout", "env:P12_PASSWORD",
                env=dict(os.environ, P12_PASSWORD=password))
        return output


class TimeStampServer(http.server.ThreadingHTTPServer):
    """An RFC 3161 time-stamp authority on loopback: each request answered by openssl ts. After
    `answers` answers (None: no limit) every request fails, as a server that goes away does."""

    def __init__(self, authority):
        self.authority, self.answers, self.requests = authority, None, 0
        self.lock = threading.Lock()
        super().__init__(("127.0.0.1", 0), TimeStampHandler)
        self.thread = threading.Thread(target=self.serve_forever, daemon=True)
        self.thread.start()

    @property
    def url(self):
        return "http://127.0.0.1:%d/" % self.server_address[1]

    def stop(self):
        self.shutdown()
        self.server_close()


class TimeStampHandler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        query = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        with self.server.lock:
            self.server.requests += 1
            failing = self.server.answers is not None and self.server.requests > self.server.answers
            reply = None if failing else self.stamp(query)
        if reply is None:
            self.send_error(503)
            return
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    def stamp(self, query):
        authority = self.server.authority
        with tempfile.TemporaryDirectory(dir=authority.folder) as folder:
            request, response = os.path.join(folder, "request.tsq"), os.path.join(folder, "response.tsr")
            with open(request, "wb") as file:
                file.write(query)
            done = subprocess.run(["openssl", "ts", "-reply", "-config", authority.path("tsa.cnf"), "-queryfile",
                                   request, "-out", response], capture_output=True)
            if done.returncode:
                return None
            with open(response, "rb") as file:
                return file.read()

    def log_message(self, *args):
        pass


def dev_package(*args, password=PASSWORD):
    """./dev package with `args`, the password in MARQUELL_SIGN_PASSWORD (None: unset)."""
    env = dict(os.environ)
    env.pop("MARQUELL_SIGN_PASSWORD", None)
    if password is not None:
        env["MARQUELL_SIGN_PASSWORD"] = password
    return subprocess.run([os.path.join(ROOT, "dev"), "package", *args], env=env, capture_output=True, text=True,
                          timeout=600)


def verify(path, ca, tsa_ca=None):
    """osslsigncode verify against `ca` (and `tsa_ca` for the time stamp): (passed, what it said)."""
    command = ["osslsigncode", "verify", "-CAfile", ca]
    if tsa_ca:
        command += ["-TSA-CAfile", tsa_ca]
    done = subprocess.run(command + ["-in", path], capture_output=True, text=True)
    return done.returncode == 0, done.stdout + done.stderr


def digest(path):
    with open(path, "rb") as file:
        return hashlib.sha256(file.read()).hexdigest()


def read(path):
    with open(path, "rb") as file:
        return file.read()


class Signing(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not (harness.EXE and harness.PREFIX):
            raise unittest.SkipTest("run through ./dev test")
        cls.scratch = os.path.join(os.path.dirname(harness.EXE), "signing-test")
        shutil.rmtree(cls.scratch, ignore_errors=True)
        os.makedirs(cls.scratch)
        cls.authority = Authority(os.path.join(cls.scratch, "authority"))
        cls.server = TimeStampServer(cls.authority)
        cls.built = digest(harness.EXE)
        cls.release = os.path.join(cls.scratch, "release")
        cls.signed = dev_package("--sign", cls.authority.pkcs12("signer", PASSWORD), "--timestamp", cls.server.url,
                                 "--out", cls.release)

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def setUp(self):
        self.assertEqual(self.signed.returncode, 0, self.signed.stdout + self.signed.stderr)

    def tearDown(self):
        # No run, failed or not, ever signs the built exe in place.
        self.assertEqual(digest(harness.EXE), self.built, "the built exe was changed")

    def folder(self, name):
        path = os.path.join(self.scratch, name)
        os.makedirs(path, exist_ok=True)
        return path

    def assert_verifies(self, path):
        passed, said = verify(path, self.authority.ca, self.authority.ca)
        self.assertTrue(passed, said)
        self.assertIn("Subject: /CN=Marquell Test Signer/O=Marquell Tests", said)
        self.assertRegex(said, r"Message digest algorithm\s*: SHA256")
        self.assertIn("Text description: " + NAME, said)
        self.assertIn("URL description: " + URL, said)
        self.assertIn("Subject: /CN=Marquell Test Time Stamps/O=Marquell Tests", said)  # the time stamp's signer
        self.assertIn("Timestamp Server Signature verification: ok", said)
        return said

    def assert_left_nothing(self, out):
        self.assertEqual(os.listdir(out), [], "a failed signing left this behind")

    # The release

    def test_the_signed_exe_verifies_against_its_authority_with_a_time_stamp(self):
        self.assert_verifies(os.path.join(self.release, "marquell.exe"))
        self.assertIn(os.path.join(self.release, "marquell.exe"), self.signed.stdout)
        # Against another authority the same signature does not verify.
        other = Authority(self.folder("other-authority"))
        passed, said = verify(os.path.join(self.release, "marquell.exe"), other.ca, other.ca)
        self.assertFalse(passed, said)

    def test_the_signed_package_verifies(self):
        self.assert_verifies(os.path.join(self.release, "marquell.msi"))

    def test_both_copies_of_the_exe_in_the_package_are_the_signed_exe(self):
        extracted = self.folder("extracted")
        subprocess.run(["msiextract", "-C", extracted, os.path.join(self.release, "marquell.msi")], check=True,
                       capture_output=True)
        installed = [os.path.join(folder, "marquell.exe") for folder, _, files in os.walk(extracted)
                     if "marquell.exe" in files]
        self.assertEqual([os.path.relpath(path, extracted) for path in installed],
                         [os.path.join("Tavrolen", "Marquell", "marquell.exe")])
        copy = os.path.join(self.folder("binary-table"), "MarquellExeCopy.exe")
        with open(copy, "wb") as file:
            subprocess.run(["msiinfo", "extract", os.path.join(self.release, "marquell.msi"),
                            "Binary.MarquellExeCopy"], check=True, stdout=file)
        signed = read(os.path.join(self.release, "marquell.exe"))
        for path in (installed[0], copy):
            self.assertEqual(read(path), signed, path)
            self.assert_verifies(path)

    def test_the_packages_settings_dll_is_signed(self):
        # Windows Installer runs it, and application control checks a DLL as it checks an exe.
        dll = os.path.join(self.folder("settings-dll"), "marquell_settings_steps.dll")
        with open(dll, "wb") as file:
            subprocess.run(["msiinfo", "extract", os.path.join(self.release, "marquell.msi"),
                            "Binary.MarquellSettingsSteps"], check=True, stdout=file)
        self.assert_verifies(dll)

    def test_without_its_signature_the_exe_is_the_built_one(self):
        # What docs/deploying.md tells anyone to do with a release and a rebuild of its commit.
        stripped = os.path.join(self.folder("stripped"), "marquell.exe")
        subprocess.run(["osslsigncode", "remove-signature", "-in", os.path.join(self.release, "marquell.exe"),
                        "-out", stripped], check=True, capture_output=True)
        self.assertEqual(read(stripped), read(harness.EXE))

    def test_the_signed_exe_runs_as_the_widget(self):
        exe = os.path.join(self.release, "marquell.exe")
        with harness.Session(start_widget=False) as session:
            session.widget = session.run_in_profile("start", f'"{harness.windows_path(exe)}"')
            session.wait_for_widget()
            self.assertTrue(session.find_on_widget(FACE, name="signed"), "the signed exe shows no plaque")

    def test_without_sign_the_build_signs_nothing(self):
        # ./dev package and the build make the same unsigned exe and package as ever.
        package = os.path.join(os.path.dirname(harness.EXE), "marquell.msi")
        for path in (harness.EXE, package):
            passed, said = verify(path, self.authority.ca)
            self.assertFalse(passed, said)
            self.assertIn("Unable to extract existing signature", said, path)

    def test_an_unset_password_is_empty_and_the_time_stamp_is_optional(self):
        out = self.folder("empty-password")
        done = dev_package("--sign", self.authority.pkcs12("signer", ""), "--out", out, password=None)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        passed, said = verify(os.path.join(out, "marquell.msi"), self.authority.ca)
        self.assertTrue(passed, said)
        self.assertNotIn("Timestamp Server Signature", said)
        self.assertEqual(sorted(os.listdir(out)), ["marquell.exe", "marquell.msi"])

    # What stops it

    def assert_stops(self, args, password, message):
        """./dev package --sign with `args` fails with `message` and leaves nothing, also of an
        earlier release in the same folder."""
        out = self.folder("failed-" + hashlib.sha256(repr((args, password)).encode()).hexdigest()[:8])
        for name in ("marquell.exe", "marquell.msi"):
            shutil.copyfile(os.path.join(self.release, name), os.path.join(out, name))
        done = dev_package("--sign", *args, "--out", out, password=password)
        self.assertNotEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertIn("Signing failed: ", done.stderr)
        self.assertRegex(done.stderr, message)
        self.assert_left_nothing(out)
        return done

    def test_a_wrong_password_stops(self):
        signer = self.authority.pkcs12("signer", PASSWORD)
        self.assert_stops([signer], "wrong", r"the password does not open .*signer.*MARQUELL_SIGN_PASSWORD")
        self.assert_stops([signer], None, r"the password does not open")

    def test_a_file_that_cannot_be_read_stops(self):
        self.assert_stops([os.path.join(self.scratch, "no-such.p12")], PASSWORD, r"cannot read the signing file")
        not_pkcs12 = os.path.join(self.scratch, "not-a.p12")
        shutil.copyfile(self.authority.ca, not_pkcs12)
        self.assert_stops([not_pkcs12], PASSWORD, r"is not a PKCS#12 file")

    def test_a_certificate_without_the_code_signing_use_stops(self):
        server = self.authority.pkcs12("server", PASSWORD)
        self.assert_stops([server], PASSWORD, r"CN = Marquell Test Server.*is not for code signing")

    def test_a_failure_after_the_exe_was_signed_leaves_no_half_signed_release(self):
        # The time-stamp server answers for the exe and the package's DLL, then fails: the package's
        # signature cannot be made.
        self.server.answers, self.server.requests = 2, 0
        try:
            done = self.assert_stops([self.authority.pkcs12("signer", PASSWORD), "--timestamp", self.server.url],
                                     PASSWORD, r"could not sign .*unsigned\.msi")
        finally:
            self.server.answers = None
        self.assertEqual(self.server.requests, 3, done.stderr)

    def test_what_it_cannot_do_is_a_usage_error(self):
        for args in (["--sign"], ["--timestamp", self.server.url], ["--out", self.scratch], ["--sign", ""], ["--bogus"]):
            done = dev_package(*args)
            self.assertEqual(done.returncode, 2, (args, done.stdout, done.stderr))
            self.assertIn("usage: ./dev package", done.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)

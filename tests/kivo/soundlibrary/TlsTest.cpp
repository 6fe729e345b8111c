/*
 * Runs a local HTTPS server in a Python child process and checks how the engine's downloads treat
 * its certificate and its redirects. The suite setup writes the served file, makes a self-signed
 * certificate, starts the server and reads the port it chose from its first output line; the url
 * built from that port is what the tests fetch. An empty url means setup did not finish, and each
 * test's SetUp turns that into a skip or a failure. The server, its folder and the expected body
 * are static and shared, so the tests must leave them unchanged.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "kivo/soundlibrary/SoundLibrary.h"
#include "tests/support/LibraryFixture.h"
#include "tests/support/LocalHttpServer.h"

namespace VaskTest {
namespace {

// Asks the shell rather than searching PATH itself. The name is pasted into the command unquoted,
// so pass plain program names only.
bool HasProgram(const char* name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// A child process whose first line of output is read back; ended with the object.
class CChildProcess {
public:
    // Blocks until the child has printed a line or closed its output, so a caller that sees a
    // non-empty FirstLine knows the child got that far. If the pipe or the fork fails, or the
    // program cannot be run, FirstLine stays empty.
    explicit CChildProcess(const std::vector<std::string>& argv)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        m_pid = ::fork();
        // The child leaves this branch only by becoming the new program or through _exit, so it
        // never returns into the test runner or flushes the stdio buffers it inherited.
        if (m_pid == 0) {
            ::dup2(fds[1], 1);
            ::close(fds[0]);
            ::close(fds[1]);
            std::vector<char*> args;
            for (const std::string& a : argv)
                args.push_back(const_cast<char*>(a.c_str()));
            // execvp finds the end of the arguments by this null pointer.
            args.push_back(nullptr);
            ::execvp(args[0], args.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        if (FILE* out = ::fdopen(fds[0], "r")) {
            char line[64] = {};
            if (std::fgets(line, sizeof(line), out))
                m_firstLine = line;
            // Closes the pipe's read end too, so the child must not rely on printing more after
            // its first line.
            std::fclose(out);
        }
    }
    ~CChildProcess()
    {
        // The check matters: kill with -1, the value left by a failed pipe or fork, would signal
        // every process the user may signal. The waitpid then reaps the child, so no zombie
        // remains.
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    const std::string& FirstLine() const { return m_firstLine; }

private:
    pid_t m_pid = -1;
    std::string m_firstLine;
};

// Binding to port 0 lets the system pick a free port, so parallel runs do not collide. The port is
// printed with a flush because output to a pipe is buffered, and the parent would otherwise wait
// for it forever.
const char* kTlsServer = R"(import http.server, os, ssl, sys, urllib.parse
root, cert, key = sys.argv[1:4]
os.chdir(root)
class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass
    def do_GET(self):
        # "/redirect?ADDRESS" answers 302 to ADDRESS.
        path, _, query = self.path.partition('?')
        if path != '/redirect':
            return super().do_GET()
        self.send_response(302)
        self.send_header('Location', urllib.parse.unquote(query))
        self.send_header('Content-Length', '0')
        self.end_headers()
httpd = http.server.HTTPServer(('127.0.0.1', 0), Quiet)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
httpd.socket = context.wrap_socket(httpd.socket, server_side=True)
print(httpd.server_address[1], flush=True)
httpd.serve_forever()
)";

// One TLS server with a certificate made for this run, shared by the suite.
class SoundLibraryTls : public CLibraryTest {
protected:
    static void SetUpTestSuite()
    {
        if (!HasProgram("python3") || !HasProgram("openssl"))
            return;
        s_dir = std::make_unique<CScratchDir>();
        const CScratchDir& dir = *s_dir;
        std::filesystem::create_directories(dir / "www");
        s_body = std::string(150000, 'v');
        // The i / 251 term breaks the 256-byte period of i * 7: byte 0 is 0, while byte 256 is
        // 1792 + 1, which is 1 after truncation. A block lost or repeated in transfer therefore
        // shows up in the comparison.
        for (size_t i = 0; i < s_body.size(); ++i)
            s_body[i] = char(i * 7 + i / 251);
        WriteText(dir / "www" / "Grand.vpno", s_body);
        WriteText(dir / "server.py", kTlsServer);
        const std::string cert = (dir / "cert.pem").string();
        const std::string key = (dir / "key.pem").string();
        const std::string make = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
                                 " -subj /CN=vask-test -addext subjectAltName=IP:127.0.0.1,DNS:localhost -keyout '" + key +
                                 "' -out '" + cert + "' >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0)
            return;
        s_server = std::make_unique<CChildProcess>(std::vector<std::string>{
            "python3", (dir / "server.py").string(), (dir / "www").string(), cert, key});
        if (!s_server->FirstLine().empty()) {
            // Going through a number drops the line break: "40123\n" becomes "40123".
            s_port = std::to_string(std::stoi(s_server->FirstLine()));
            s_url = "https://127.0.0.1:" + s_port + "/Grand.vpno";
        }
    }
    static void TearDownTestSuite()
    {
        // The server goes first, since it is still serving out of the folder that the second reset
        // gives up.
        s_server.reset();
        s_dir.reset();
    }
    void SetUp() override
    {
        // The suite setup returns silently when a program is lacking, so the test is repeated
        // here, where it can mark each test as skipped.
        if (!HasProgram("python3") || !HasProgram("openssl"))
            GTEST_SKIP() << "python3 and openssl are needed for the local TLS server";
        ASSERT_FALSE(s_url.empty()) << "the TLS server did not start";
    }
    // The certificate is self-signed, so the same file serves as the authority that vouches for
    // it.
    static std::string CaFile() { return (*s_dir / "cert.pem").string(); }

    static inline std::unique_ptr<CScratchDir> s_dir;
    static inline std::unique_ptr<CChildProcess> s_server;
    static inline std::string s_body;
    static inline std::string s_url;
    static inline std::string s_port;
};

TEST_F(SoundLibraryTls, UnknownCertificateIsRefused)
{
    // No authority file is passed here, unlike in the other tests, so nothing vouches for the
    // server's certificate.
    auto engine = MakeEngine();
    const auto target = m_dir / "Grand.vpno";
    EXPECT_NE(0, engine->Download(wxString::FromUTF8(target.string()), wxString::FromUTF8(s_url)));
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_FALSE(TempLeftBeside(target));
}

TEST_F(SoundLibraryTls, TrustedAuthorityIsAccepted)
{
    auto engine = MakeEngine(kClosedEndpoint, CaFile());
    const auto target = m_dir / "Grand.vpno";
    EXPECT_EQ(0, engine->Download(wxString::FromUTF8(target.string()), wxString::FromUTF8(s_url)));
    EXPECT_EQ(s_body, ReadText(target));
    EXPECT_FALSE(TempLeftBeside(target));
}

TEST_F(SoundLibraryTls, RedirectsStayOnTheHttpsAddressNamed)
{
    CLocalHttpServer plain;
    plain.SetRoute("/Grand.vpno", Answer(200, s_body));
    const std::string redirect = "https://127.0.0.1:" + s_port + "/redirect?";
    const struct {
        std::string url;
        bool arrives;
    } cases[] = {
        // The host, scheme and port named: followed.
        {redirect + "https://127.0.0.1:" + s_port + "/Grand.vpno", true},
        // Another host name of the same server, even over https: refused.
        {redirect + "https://localhost:" + s_port + "/Grand.vpno", false},
        // Down to http, on the same host and on another: refused before it is asked.
        {redirect + plain.Url("/Grand.vpno"), false},
        {redirect + "http://localhost:" + std::to_string(plain.Port()) + "/Grand.vpno", false},
    };
    auto engine = MakeEngine(kClosedEndpoint, CaFile());
    for (const auto& c : cases) {
        const auto target = m_dir / "Grand.vpno";
        // Rewritten for each case, because the first one replaces the file. A refused redirect
        // must leave this text in place.
        WriteText(target, "previous");
        const int32_t result = engine->Download(wxString::FromUTF8(target.string()), wxString::FromUTF8(c.url));
        EXPECT_EQ(c.arrives, result == 0) << c.url << " " << result;
        EXPECT_EQ(c.arrives ? s_body : "previous", ReadText(target)) << c.url;
        EXPECT_FALSE(TempLeftBeside(target)) << c.url;
    }
    // Checked after the loop, this shows that the http redirects were turned down before any
    // request was sent, not after the answer came back.
    EXPECT_TRUE(plain.Requests().empty());
}

}  // namespace
}  // namespace VaskTest

/*
 * Serves canned routes over HTTP or HTTPS on a loopback port, from one background thread that
 * handles one connection at a time. Certificates have to be made before a TLS server is built from
 * them, and the thread starts only once the socket listens. Routes are shared between the test's
 * thread and the server's under m_mutex. The destructor sets m_stop, which the polling loops check
 * between short waits.
 */
#include "test_web_server.h"

#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Bounds how long a poll can go on before its loop looks at m_stop again.
constexpr int kPollMs = 50;
constexpr std::size_t kMaxRequestBytes = 8192;

const char* Reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 404: return "Not Found";
    default: return "Status";
    }
}

// The path of a "GET /path HTTP/1.1" request line; empty when it is none.
std::string RequestedPath(const std::string& request)
{
    if (request.rfind("GET ", 0) != 0)
        return {};
    // The search starts after the four characters of "GET ". In "GET /a HTTP/1.1" the next space
    // is at 6, so two characters from 4 give "/a".
    const std::size_t end = request.find(' ', 4);
    return end == std::string::npos ? std::string() : request.substr(4, end - 4);
}

bool Run(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

} // namespace

TestCertificates::TestCertificates()
{
    char pattern[] = "/tmp/gy_certificates_XXXXXX";
    // mkdtemp writes the final name into the array, so it cannot be a string literal. On failure
    // m_folder stays empty and the destructor removes nothing.
    if (!mkdtemp(pattern))
        return;
    m_folder = pattern;
    const std::string in = "cd '" + m_folder + "' && ";
    const std::string ecKey = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // openssl reads it.
    std::ofstream(m_folder + "/server.ext")
        << "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n";
    // Each step needs the files of the one before: the CA, then the server's key and request, then
    // the signed certificate. The first failure skips the rest and leaves m_made false.
    m_made = Run(in + "openssl req -x509" + ecKey + " -keyout ca.key -out ca.pem -days 2" +
                 " -subj '/CN=Download Test CA'" +
                 " -addext basicConstraints=critical,CA:TRUE" +
                 " -addext keyUsage=critical,keyCertSign,cRLSign") &&
             Run(in + "openssl req" + ecKey +
                 " -keyout server.key -out server.csr -subj /CN=127.0.0.1") &&
             Run(in + "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key" +
                 " -CAcreateserial -out server.pem -days 2 -extfile server.ext");
}

TestCertificates::~TestCertificates()
{
    if (!m_folder.empty())
        std::filesystem::remove_all(m_folder);
}

struct TestWebServer::TlsContext {
    SSL_CTX* context = nullptr;
    // SSL_CTX_free accepts null, so a context that was never created needs no check.
    ~TlsContext() { SSL_CTX_free(context); }
};

// One accepted connection, plain or wrapped in TLS.
class TestWebServer::Connection {
public:
    Connection(int socket, SSL_CTX* tls) : m_socket(socket)
    {
        // A silent client would otherwise hold the only server thread for good. The limit also
        // covers reads during the TLS handshake, which use the same socket.
        timeval timeout{5, 0};
        setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        if (!tls)
            return;
        m_ssl = SSL_new(tls);
        SSL_set_fd(m_ssl, m_socket);
        // The handshake runs inside the constructor; when it fails, AcceptLoop drops the
        // connection without answering.
        m_usable = SSL_accept(m_ssl) == 1;
    }

    ~Connection()
    {
        if (m_ssl) {
            // Only a session whose handshake succeeded can be shut down. SSL_free leaves a socket
            // given by SSL_set_fd open, hence the close below in both modes.
            if (m_usable)
                SSL_shutdown(m_ssl);
            SSL_free(m_ssl);
        }
        close(m_socket);
    }

    bool Usable() const { return m_usable; }

    std::string ReadRequest()
    {
        std::string request;
        char buffer[1024];
        // Stops at the blank line that ends the headers; a request body is not waited for.
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < kMaxRequestBytes) {
            const int got = m_ssl ? SSL_read(m_ssl, buffer, sizeof buffer)
                                  : static_cast<int>(recv(m_socket, buffer, sizeof buffer, 0));
            // On a closed connection, an error or a timeout, the caller gets whatever has arrived
            // so far.
            if (got <= 0)
                break;
            request.append(buffer, got);
        }
        return request;
    }

    void Write(const std::string& bytes)
    {
        // OpenSSL does not support SSL_write with a length of zero.
        if (bytes.empty())
            return;
        if (m_ssl)
            SSL_write(m_ssl, bytes.data(), static_cast<int>(bytes.size()));
        else
            send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }

    // Waits until the client sends something or goes away, or `stop` is set.
    void WaitForClient(const std::atomic<bool>& stop)
    {
        pollfd watch{m_socket, POLLIN, 0};
        // Zero means the wait timed out with nothing to report; data, a hang-up or an error ends
        // the loop.
        while (!stop && poll(&watch, 1, kPollMs) == 0) {
        }
    }

private:
    int m_socket;
    SSL* m_ssl = nullptr;
    bool m_usable = true;
};

TestWebServer::TestWebServer()
{
    Listen();
}

TestWebServer::TestWebServer(const TestCertificates& certificates)
    : m_tls(std::make_unique<TlsContext>())
{
    m_tls->context = SSL_CTX_new(TLS_server_method());
    const std::string certificate = certificates.CertificateFile();
    // Without both a certificate and its key the server never listens and no thread starts.
    if (SSL_CTX_use_certificate_chain_file(m_tls->context, certificate.c_str()) == 1 &&
        SSL_CTX_use_PrivateKey_file(m_tls->context, certificates.KeyFile().c_str(),
                                    SSL_FILETYPE_PEM) == 1)
        Listen();
}

TestWebServer::~TestWebServer()
{
    // The order matters: the thread polls m_listener until it is joined, so the socket is closed
    // last. After a failed start there is no thread to join.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listener >= 0)
        close(m_listener);
}

void TestWebServer::Listen()
{
    // A client that goes away while the server writes must not end the test.
    std::signal(SIGPIPE, SIG_IGN);
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is still zero here, so the system picks a free one and getsockname reads it back
    // into address.
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 8) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(listener);
        return;
    }
    // Both members are set before the thread starts, because AcceptLoop reads m_listener without a
    // lock.
    m_listener = listener;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread(&TestWebServer::AcceptLoop, this);
}

std::string TestWebServer::Url(const std::string& path) const
{
    return std::string(m_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port) + path;
}

void TestWebServer::Serve(const std::string& path, WebRoute route)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_routes[path] = std::move(route);
}

WebRoute TestWebServer::RouteOf(const std::string& path)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_routes.find(path);
    // Returns a copy made under the lock, so a slow answer does not block Serve, and replacing the
    // route does not change an answer under way.
    if (found != m_routes.end())
        return found->second;
    WebRoute missing;
    missing.status = 404;
    missing.body = "<html><body>Not Found</body></html>";
    return missing;
}

void TestWebServer::AcceptLoop()
{
    pollfd watch{m_listener, POLLIN, 0};
    while (!m_stop) {
        // A timeout and an error both lead back to the m_stop check.
        if (poll(&watch, 1, kPollMs) <= 0)
            continue;
        const int client = accept(m_listener, nullptr, nullptr);
        if (client < 0)
            continue;
        Connection connection(client, m_tls ? m_tls->context : nullptr);
        if (connection.Usable())
            Answer(connection);
    }
}

void TestWebServer::Answer(Connection& connection)
{
    const std::string path = RequestedPath(connection.ReadRequest());
    if (path.empty())
        return;
    // Counts every readable GET, including those that end in a 404.
    ++m_requests;
    const WebRoute route = RouteOf(path);
    std::string head = "HTTP/1.1 " + std::to_string(route.status) + " " + Reason(route.status) + "\r\n";
    // The full length is announced even when only half will follow, so the client can tell that
    // the body was cut short. Without the header, the body ends only when the connection closes.
    if (route.behaviour != WebRoute::Behaviour::StallUnannounced)
        head += "Content-Length: " + std::to_string(route.body.size()) + "\r\n";
    head += "Connection: close\r\n";
    if (!route.location.empty())
        head += "Location: " + route.location + "\r\n";
    connection.Write(head + "\r\n");
    if (route.behaviour == WebRoute::Behaviour::Answer) {
        connection.Write(route.body);
        return;
    }
    // Half rounds down: of 11 bytes, 5 are sent. DropHalfway then returns, and the connection
    // closes as AcceptLoop leaves its scope; the stalling behaviours keep it open until the client
    // acts or the server stops.
    connection.Write(route.body.substr(0, route.body.size() / 2));
    if (route.behaviour != WebRoute::Behaviour::DropHalfway)
        connection.WaitForClient(m_stop);
}

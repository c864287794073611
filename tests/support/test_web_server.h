// A small web server on 127.0.0.1 for the download tests: it answers GET
// requests for the paths it was given, over plain http or over https with a
// certificate made at test time, and can misbehave on purpose.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct WebRoute {
    enum class Behaviour {
        Answer,        // status line, headers and the whole body
        DropHalfway,   // announces the whole body, sends half of it and closes
        StallHalfway,  // announces the whole body, sends half of it and waits
        StallUnannounced,  // sends half of the body without announcing its size and waits
    };
    int status = 200;
    std::string body;
    Behaviour behaviour = Behaviour::Answer;
    std::string location;  // sent as Location when not empty (redirects)
};

// A route that answers `body` with `status`, behaving as told.
inline WebRoute BodyRoute(std::string body, WebRoute::Behaviour behaviour = WebRoute::Behaviour::Answer,
                          int status = 200)
{
    WebRoute route;
    route.status = status;
    route.body = std::move(body);
    route.behaviour = behaviour;
    return route;
}

// A certificate authority and a server certificate for 127.0.0.1, made with
// the openssl program in a fresh folder that is removed again.
class TestCertificates {
public:
    TestCertificates();
    ~TestCertificates();
    TestCertificates(const TestCertificates&) = delete;
    TestCertificates& operator=(const TestCertificates&) = delete;

    bool Made() const { return m_made; }
    std::string CaFile() const { return m_folder + "/ca.pem"; }
    std::string CertificateFile() const { return m_folder + "/server.pem"; }
    std::string KeyFile() const { return m_folder + "/server.key"; }

private:
    std::string m_folder;
    bool m_made = false;
};

class TestWebServer {
public:
    // Plain http.
    TestWebServer();
    // https with the server certificate of `certificates`.
    explicit TestWebServer(const TestCertificates& certificates);
    ~TestWebServer();
    TestWebServer(const TestWebServer&) = delete;
    TestWebServer& operator=(const TestWebServer&) = delete;

    bool Listening() const { return m_listener >= 0; }
    int Port() const { return m_port; }
    // The URL of `path` (starting with '/') on this server.
    std::string Url(const std::string& path) const;
    // Answers GET `path` with `route` from now on; other paths get a 404.
    void Serve(const std::string& path, WebRoute route);
    int Requests() const { return m_requests; }

private:
    class Connection;
    void Listen();
    void AcceptLoop();
    void Answer(Connection& connection);
    WebRoute RouteOf(const std::string& path);

    struct TlsContext;
    std::unique_ptr<TlsContext> m_tls;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_requests{0};
    std::mutex m_mutex;
    std::map<std::string, WebRoute> m_routes;
    std::thread m_thread;
};

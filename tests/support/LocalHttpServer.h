#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the transfer tests: one request per connection
// (or, when kept alive, as many as the client sends), answered from a table of routes. Routes can drip (half the body, then wait for Release),
// stall (half the body, then nothing until the server stops), trickle (one byte at a time, a pause
// between them), close early or redirect. Everything it is asked is recorded.

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace VaskTest {

struct SRoute {
    enum EKind { kBody, kDrip, kStall, kEarlyClose, kTrickle };
    int status = 200;
    std::string body;
    std::vector<std::string> headers;  // "Name: value"
    EKind kind = kBody;
    // Content-Length sent; -1: the body's length; kNoLength: none, the end of the body
    // is the end of the connection.
    int64_t announcedLength = -1;
    static constexpr int64_t kNoLength = -2;
    // Whole answers only: when above the body's size, the body is followed by filler up to
    // this many bytes, made as it is sent.
    int64_t generatedSize = 0;
    // kTrickle: the pause after each byte.
    int trickleMillis = 100;
};

inline SRoute Answer(int status, std::string body, std::vector<std::string> headers = {})
{
    SRoute route;
    route.status = status;
    route.body = std::move(body);
    route.headers = std::move(headers);
    return route;
}

class CLocalHttpServer {
public:
    CLocalHttpServer();
    ~CLocalHttpServer();
    CLocalHttpServer(const CLocalHttpServer&) = delete;
    CLocalHttpServer& operator=(const CLocalHttpServer&) = delete;

    uint16_t Port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by path.
    std::string Url(const std::string& path) const;
    void SetRoute(const std::string& path, const SRoute& route);
    // Request targets as sent (escapes kept), in order of arrival.
    std::vector<std::string> Requests() const;
    // Blocks until this many dripping or stalling answers have sent their first half.
    void WaitForDrip(int count = 1);
    // Lets dripping routes send the rest.
    void Release();
    // Whole answers keep their connection open for the next request.
    void SetKeepAlive(bool keepAlive);
    // Connections accepted so far.
    int Connections() const;

private:
    void AcceptLoop();
    void Serve(int fd);
    // true: the connection stays open for another request.
    bool Answer(int fd, const std::string& target);
    void WaitUntil(bool released);

    int m_listen = -1;
    uint16_t m_port = 0;
    std::thread m_acceptor;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::string, SRoute> m_routes;
    std::vector<std::string> m_requests;
    std::vector<std::thread> m_connections;
    std::vector<int> m_openFds;
    bool m_stopping = false;
    bool m_released = false;
    int m_drips = 0;
    bool m_keepAlive = false;
    int m_accepted = 0;
};

}  // namespace VaskTest

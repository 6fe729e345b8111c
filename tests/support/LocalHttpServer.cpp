/*
 * Answers HTTP requests on a loopback port from threads of its own: one accepts connections, and
 * each connection gets another that reads requests and looks up the route. The test thread changes
 * routes and reads the records meanwhile, so the state they share is guarded by m_mutex. m_changed
 * wakes whoever waits for a half-sent answer, for Release or for the stop. Stopping depends on
 * order: flag and sockets first, then the acceptor, then the connections.
 */
#include "tests/support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace VaskTest {

namespace {

bool SendAll(int fd, const std::string& data)
{
    size_t sent = 0;
    while (sent < data.size()) {
        // MSG_NOSIGNAL turns a write to a client that has gone into an error return; without it
        // SIGPIPE would end the whole test process.
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    return true;
}

const char* Reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 404: return "Not Found";
    default: return "Status";
    }
}

}  // namespace

CLocalHttpServer::CLocalHttpServer()
{
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, so tests running side by side do not collide;
    // getsockname then tells which one it was.
    address.sin_port = 0;
    ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::listen(m_listen, 16);
    socklen_t length = sizeof(address);
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { AcceptLoop(); });
}

CLocalHttpServer::~CLocalHttpServer()
{
    {
        // AcceptLoop registers a socket under this same lock, so a connection is either in
        // m_openFds by now and shut down here, or meets the flag and is closed there.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        // Shutting down ends a blocked recv or send, while closing the descriptor stays with
        // Serve.
        for (int fd : m_openFds)
            ::shutdown(fd, SHUT_RDWR);
    }
    m_changed.notify_all();
    ::shutdown(m_listen, SHUT_RDWR);
    ::close(m_listen);
    // Only the acceptor adds to m_connections, so the list is final once it has been joined. The
    // mutex is not held here because Serve needs it to finish.
    m_acceptor.join();
    for (std::thread& connection : m_connections)
        connection.join();
}

std::string CLocalHttpServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void CLocalHttpServer::SetRoute(const std::string& path, const SRoute& route)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_routes[path] = route;
}

std::vector<std::string> CLocalHttpServer::Requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

void CLocalHttpServer::WaitForDrip(int count)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // m_drips is a running total that is never reset: to wait for a second dripping answer after a
    // first, pass 2. A stopping server also ends the wait.
    m_changed.wait(lock, [&] { return m_drips >= count || m_stopping; });
}

void CLocalHttpServer::Release()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Stays set, so dripping answers that start later do not pause either.
        m_released = true;
    }
    m_changed.notify_all();
}

void CLocalHttpServer::SetKeepAlive(bool keepAlive)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_keepAlive = keepAlive;
}

int CLocalHttpServer::Connections() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_accepted;
}

void CLocalHttpServer::AcceptLoop()
{
    while (true) {
        const int fd = ::accept(m_listen, nullptr, nullptr);
        if (fd < 0)
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping) {
            ::close(fd);
            return;
        }
        m_openFds.push_back(fd);
        ++m_accepted;
        m_connections.emplace_back([this, fd] { Serve(fd); });
    }
}

void CLocalHttpServer::Serve(int fd)
{
    std::string received;
    char buffer[4096];
    bool open = true;
    while (open) {
        size_t end = std::string::npos;
        while ((end = received.find("\r\n\r\n")) == std::string::npos) {
            const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
            if (n <= 0)
                break;
            received.append(buffer, size_t(n));
        }
        if (end == std::string::npos)
            break;
        const std::string request = received.substr(0, end);
        received.erase(0, end + 4);
        const size_t first = request.find(' ');
        const size_t second = first == std::string::npos ? std::string::npos : request.find(' ', first + 1);
        // For "GET /a HTTP/1.1" the spaces are at 3 and 6, which gives the target "/a". A request
        // without two spaces ends the connection unanswered.
        open = second != std::string::npos && Answer(fd, request.substr(first + 1, second - first - 1));
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // Removed and closed under one lock, so the destructor cannot shut down a descriptor number
    // that has since been given to something else.
    m_openFds.erase(std::remove(m_openFds.begin(), m_openFds.end(), fd), m_openFds.end());
    ::close(fd);
}

void CLocalHttpServer::WaitUntil(bool released)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [&] { return m_stopping || (released && m_released); });
}

bool CLocalHttpServer::Answer(int fd, const std::string& target)
{
    SRoute route;
    bool keepAlive = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(target);
        auto found = m_routes.find(target);
        if (found == m_routes.end()) {
            route.status = 404;
            route.body = "no such route";
        } else {
            route = found->second;
        }
        // On an open connection the client finds the end of an answer by its length, so an answer
        // that announces none, or is of a kind that pauses or cuts the body, closes the connection
        // instead.
        keepAlive = m_keepAlive && route.kind == SRoute::kBody && route.announcedLength != SRoute::kNoLength;
    }
    const int64_t whole = std::max(route.generatedSize, int64_t(route.body.size()));
    const int64_t length = route.announcedLength >= 0 ? route.announcedLength : whole;
    std::string head = "HTTP/1.1 " + std::to_string(route.status) + " " + Reason(route.status) + "\r\n";
    if (route.status != 204 && route.status != 304 && route.announcedLength != SRoute::kNoLength)
        head += "Content-Length: " + std::to_string(length) + "\r\n";
    for (const std::string& header : route.headers)
        head += header + "\r\n";
    head += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    if (!SendAll(fd, head))
        return false;
    const size_t half = route.body.size() / 2;
    switch (route.kind) {
    case SRoute::kBody:
        // In a few pieces, so the client sees several chunks.
        for (int64_t at = 0; at < whole; at += 65536) {
            std::string chunk;
            if (at < int64_t(route.body.size()))
                chunk = route.body.substr(size_t(at), 65536);
            // With a body of 100 bytes and a generatedSize of 70000, the first chunk is the body
            // and 65436 spaces, the second 4464 spaces.
            chunk.resize(size_t(std::min<int64_t>(65536, whole - at)), ' ');
            if (!SendAll(fd, chunk))
                return false;
        }
        return keepAlive;
    case SRoute::kDrip:
    case SRoute::kStall:
        if (!SendAll(fd, route.body.substr(0, half)))
            return false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_drips;
        }
        m_changed.notify_all();
        WaitUntil(route.kind == SRoute::kDrip);
        if (route.kind == SRoute::kDrip)
            SendAll(fd, route.body.substr(half));
        break;
    case SRoute::kEarlyClose:
        SendAll(fd, route.body.substr(0, half));
        break;
    case SRoute::kTrickle:
        for (size_t at = 0; at < route.body.size(); ++at) {
            if (!SendAll(fd, route.body.substr(at, 1)))
                break;
            std::unique_lock<std::mutex> lock(m_mutex);
            // The pause is a wait on m_changed rather than a sleep, so the server's stop cuts it
            // short.
            if (m_changed.wait_for(lock, std::chrono::milliseconds(route.trickleMillis), [&] { return m_stopping; }))
                break;
        }
        break;
    }
    return false;
}

}  // namespace VaskTest

/*
 * Opens its listening socket in the constructor and leaves all accepting and answering to one
 * background thread. For each connection that thread counts it, reads the request head, waits out
 * the delay, sends the reply and closes. The reply is fixed before the thread starts and only read
 * afterwards, so it needs no lock; the stop flag is shared under the mutex, and the count is
 * atomic. Destruction ends both possible long waits, the delay and the accept, before it joins the
 * thread.
 */
#pragma once
// A tiny HTTP server on 127.0.0.1 for tests: answers every request with one scripted reply,
// optionally after a delay. Serves one connection at a time on its own thread.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#include <thread>

namespace engine::test {

class LoopbackHttpServer {
public:
    struct Reply {
        Reply(int status = 200, std::string body = {}, std::chrono::milliseconds delay = {}, std::string headers = {})
            : status(status), body(std::move(body)), delay(delay), headers(std::move(headers)) {}
        int status;
        std::string body;
        std::chrono::milliseconds delay;
        std::string headers;  // extra header lines, each ending in "\r\n"
    };

    explicit LoopbackHttpServer(Reply reply) : reply_(std::move(reply)) {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system choose a free port, so parallel runs don't collide; getsockname
        // below reads back which one it was.
        addr.sin_port = 0;
        ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listen_, 8);
        socklen_t len = sizeof addr;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // Started last, when the socket, port and reply that Serve or Url use are set.
        thread_ = std::thread([this] { Serve(); });
    }

    ~LoopbackHttpServer() {
        {
            // Setting the flag under the mutex means a thread about to wait out its delay can't
            // miss the wake-up.
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        ::shutdown(listen_, SHUT_RDWR);
        ::close(listen_);
        thread_.join();
    }

    std::string Url(const std::string& path = "/config.json") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int Requests() const { return requests_; }

private:
    void Serve() {
        for (;;) {
            int client = ::accept(listen_, nullptr, nullptr);
            if (client < 0) return;
            // Counted on connection, before anything is read, so a client that sends nothing
            // counts too.
            ++requests_;
            std::string head;
            char buf[1024];
            // The head may arrive in pieces, so it is gathered until the blank line that ends it.
            while (head.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = ::recv(client, buf, sizeof buf, 0);
                if (n <= 0) break;
                head.append(buf, static_cast<size_t>(n));
            }
            {
                std::unique_lock lock(mutex_);
                // Returns early once stop_ is set, so a long delay doesn't hold up the destructor.
                wake_.wait_for(lock, reply_.delay, [this] { return stop_; });
                if (stop_) {
                    ::close(client);
                    return;
                }
            }
            std::string out = "HTTP/1.1 " + std::to_string(reply_.status) + " X\r\nContent-Type: application/json\r\n" + reply_.headers +
                              "Content-Length: " + std::to_string(reply_.body.size()) + "\r\nConnection: close\r\n\r\n" +
                              reply_.body;
            size_t sent = 0;
            while (sent < out.size()) {
                // One send may take only part of the reply, hence the loop; MSG_NOSIGNAL turns a
                // client that has left into an error instead of a SIGPIPE.
                ssize_t n = ::send(client, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<size_t>(n);
            }
            ::close(client);
        }
    }

    Reply reply_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<int> requests_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace engine::test

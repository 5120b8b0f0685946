#pragma once

// A database server that accepts connections and never answers: a listening socket on a port of
// its own on the loopback interface, which nobody reads. The machine's real server is left alone.

#include <QString>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace endomira::shelltest {

class TSilentServer {
public:
    TSilentServer() {
        Socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof address;
        if (Socket_ >= 0 &&
            ::bind(Socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(Socket_, 8) == 0 &&
            ::getsockname(Socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            Port_ = ntohs(address.sin_port);
        }
    }
    ~TSilentServer() {
        if (Socket_ >= 0) {
            ::close(Socket_);
        }
    }
    TSilentServer(const TSilentServer&) = delete;
    TSilentServer& operator=(const TSilentServer&) = delete;

    bool IsValid() const { return Port_ != 0; }
    // The server part of a connection string: "127.0.0.1/port".
    QString Server() const { return QStringLiteral("127.0.0.1/%1").arg(Port_); }

private:
    int Socket_ = -1;
    int Port_ = 0;
};

} // namespace endomira::shelltest
